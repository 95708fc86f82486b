// The local wall clock on Windows (GetLocalTime).

#include "platform/windows/win32_clock.h"

#include "platform/windows/windows_api.h"

namespace zorvend {

LocalDateTime Win32Clock::Now()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

} // namespace zorvend
