// Tests of screenshot files on Windows: Unicode names, never replacing, the full path in errors.

#include "platform/windows/win32_output_files.h"

#include "core/errors.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes through the stream buffer, so no newline or character
// translation alters them; the tests compare the result byte for byte.
std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test runs in a fresh directory of its own as the current directory.
class Win32OutputFilesTest : public testing::Test {
protected:
    // The directory name carries the process id, so test processes running at the same time never
    // share a scratch directory. Bare names passed to CreateNewFile land in it because it is the
    // current directory.
    test::ScratchDirectory scratch_{"zorvend-files-" + std::to_string(GetCurrentProcessId())};
    // This reference depends on scratch_ being declared, and so constructed, before it.
    const fs::path& dir_ = scratch_.Path();
    Win32OutputFiles files_;
};

const std::vector<std::uint8_t> kBytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};

TEST_F(Win32OutputFilesTest, WritesTheBytesUnderTheUnicodeName)
{
    const std::u16string name = u"Скрин 14.12.2025(9.05.07).jpg";
    EXPECT_EQ(files_.CreateNewFile(name, kBytes), CreateOutcome::Written);
    EXPECT_EQ(ReadFile(dir_ / fs::path(name)), kBytes);

    // An empty byte list must still create the file, with a size of 0.
    EXPECT_EQ(files_.CreateNewFile(u"empty.jpg", {}), CreateOutcome::Written);
    ASSERT_TRUE(fs::exists(dir_ / "empty.jpg"));
    EXPECT_EQ(fs::file_size(dir_ / "empty.jpg"), 0u);
}

TEST_F(Win32OutputFilesTest, NeverReplacesWhatHasTheName)
{
    const std::vector<std::uint8_t> old{1, 2, 3};
    // The three bytes written here equal `old`, so the comparison below shows the refused call
    // left the file untouched.
    std::ofstream(dir_ / "taken.jpg", std::ios::binary).write("\1\2\3", 3);
    EXPECT_EQ(files_.CreateNewFile(u"taken.jpg", kBytes), CreateOutcome::NameTaken);
    EXPECT_EQ(ReadFile(dir_ / "taken.jpg"), old);

    // A directory with the name counts as taken, just as a file does.
    fs::create_directory(dir_ / "folder.jpg");
    EXPECT_EQ(files_.CreateNewFile(u"folder.jpg", kBytes), CreateOutcome::NameTaken);
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.jpg"));
}

TEST_F(Win32OutputFilesTest, MissingDirectoryIsCreateErrorWithTheFullPath)
{
    try {
        // The backslashes make the name a path through 12 and 14, which do not exist. The error
        // must give the full path under dir_, and the check after the catch shows no folder was
        // made along the way.
        files_.CreateNewFile(u"12\\14\\2025.jpg", kBytes);
        FAIL() << "no error";
    } catch (const FileCreateError& error) {
        const std::string message = error.what();
        // rfind from position 0 returns 0 only when the message starts with this text.
        EXPECT_EQ(message.rfind("Cannot create file \"", 0), 0u) << message;
        EXPECT_NE(message.find((dir_ / "12" / "14" / "2025.jpg").string()), std::string::npos) << message;
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

} // namespace
} // namespace zorvend
