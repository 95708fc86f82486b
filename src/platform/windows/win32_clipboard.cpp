// The clipboard on Windows: the screenshot as CF_DIB and "PNG", made when a program pastes.

#include "platform/windows/win32_clipboard.h"

#include "platform/windows/win32_text.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

namespace zorvend {
namespace {

// The clipboard opened for `window`, closed when it goes. Another program
// may hold it open for a moment: a few tries, then the failure.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND window)
    {
        for (int attempt = 0; attempt < 10 && !opened_; ++attempt) {
            opened_ = OpenClipboard(window) != 0;
            if (!opened_)
                Sleep(10);
        }
    }
    ~OpenedClipboard()
    {
        if (opened_)
            CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;

    bool Opened() const { return opened_; }

private:
    bool opened_ = false;
};

// Global memory owned here until the clipboard takes it.
struct GlobalMemory {
    HGLOBAL handle;
    ~GlobalMemory()
    {
        if (handle != nullptr)
            GlobalFree(handle);
    }
};

} // namespace

Win32Clipboard::Win32Clipboard() : owner_(L"", kClipboardWindowClass), pngFormat_(RegisterClipboardFormatW(L"PNG"))
{
    if (pngFormat_ == 0)
        throw std::runtime_error(SystemMessage(GetLastError()));
    owner_.On(WM_RENDERFORMAT, [this](WPARAM format, LPARAM) {
        Render(static_cast<UINT>(format));
        return LRESULT{0};
    });
    owner_.On(WM_RENDERALLFORMATS, [this](WPARAM, LPARAM) {
        RenderAll();
        return LRESULT{0};
    });
    // Another program emptied the clipboard, or the next picture comes.
    owner_.On(WM_DESTROYCLIPBOARD, [this](WPARAM, LPARAM) {
        picture_.reset();
        return LRESULT{0};
    });
}

Win32Clipboard::~Win32Clipboard()
{
    // Before the window goes: its handlers no longer run while it is destroyed.
    RenderAll();
}

void Win32Clipboard::Hold(ClipboardPicture picture)
{
    const OpenedClipboard clipboard(owner_.Handle());
    if (!clipboard.Opened())
        throw std::runtime_error("the clipboard is in use by another program: " + SystemMessage(GetLastError()));
    // Frees the picture before through WM_DESTROYCLIPBOARD, and makes the
    // window the clipboard's owner.
    if (!EmptyClipboard())
        throw std::runtime_error("the clipboard could not be emptied: " + SystemMessage(GetLastError()));
    picture_ = std::move(picture);
    SetClipboardData(CF_DIB, nullptr);
    SetClipboardData(pngFormat_, nullptr);
}

bool Win32Clipboard::Render(UINT format)
{
    if (!picture_ || (format != CF_DIB && format != pngFormat_))
        return false;
    try {
        const std::vector<std::uint8_t> bytes = format == CF_DIB ? picture_->Dib() : picture_->Png();
        GlobalMemory memory{GlobalAlloc(GMEM_MOVEABLE, bytes.size())};
        if (memory.handle == nullptr)
            throw std::runtime_error(SystemMessage(GetLastError()));
        std::memcpy(GlobalLock(memory.handle), bytes.data(), bytes.size());
        GlobalUnlock(memory.handle);
        if (SetClipboardData(format, memory.handle) == nullptr)
            throw std::runtime_error(SystemMessage(GetLastError()));
        memory.handle = nullptr; // the clipboard's now
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvend: the screenshot could not be pasted as %s: %s\n",
            format == CF_DIB ? "a bitmap" : "PNG", e.what());
        return false;
    }
}

void Win32Clipboard::RenderAll()
{
    if (!picture_)
        return;
    const OpenedClipboard clipboard(owner_.Handle());
    // Another program may have taken the clipboard meanwhile.
    if (clipboard.Opened() && GetClipboardOwner() == owner_.Handle()) {
        Render(CF_DIB);
        Render(pngFormat_);
    }
}

} // namespace zorvend
