// Screenshot files on a file system that takes fewer bytes than asked for.
// The test runs under a file size limit of kLimit bytes with SIGXFSZ
// ignored (tests/CMakeLists.txt), so a write past the limit falls short the
// way it does on a full disk, instead of ending the process.
#include "platform/windows/win32_output_files.h"

#include "core/errors.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kLimit = 64 * 1024;

class ShortWrite : public testing::Test {
protected:
    test::ScratchDirectory scratch_{"zorvend-short-" + std::to_string(GetCurrentProcessId())};
    const fs::path& dir_ = scratch_.Path();
};

TEST_F(ShortWrite, LeavesNoFileBehindAndSaysWhichFile)
{
    // The limit is there: a plain write past it falls short.
    const std::vector<std::uint8_t> bytes(4 * kLimit, 0xAB);
    {
        const HANDLE plain = CreateFileW(L"plain.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(plain, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        const BOOL wrote = WriteFile(plain, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(plain);
        fs::remove(dir_ / "plain.bin");
        ASSERT_TRUE(!wrote || written < bytes.size())
            << "no file size limit: run the test as tests/CMakeLists.txt does";
    }

    Win32OutputFiles files;
    try {
        files.CreateNewFile(u"14.12.2025(9.05.07).jpg", bytes);
        FAIL() << "a short write counted as written";
    } catch (const FileWriteError& error) {
        EXPECT_NE(std::string(error.what()).find((dir_ / "14.12.2025(9.05.07).jpg").string()), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fs::is_empty(dir_));

    // What fits is written whole.
    const std::vector<std::uint8_t> fits(kLimit / 2, 0xCD);
    EXPECT_EQ(files.CreateNewFile(u"fits.jpg", fits), CreateOutcome::Written);
    EXPECT_EQ(fs::file_size(dir_ / "fits.jpg"), fits.size());
}

} // namespace
} // namespace zorvend
