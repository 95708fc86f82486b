// Tests of screenshot files on a real POSIX file system: mode, taken names, errors, a full disk.

#include "platform/posix/posix_output_files.h"

#include "core/errors.h"
#include "core/jpeg/jpeg_file.h"
#include "support/jpeg_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvend {
namespace {

namespace fs = std::filesystem;

// Exercises PosixOutputFiles and SaveJpegFile on a real POSIX file system. The InTempDir fixture
// makes a fresh directory with mkdtemp and enters it for the test. On teardown it detaches any
// tmpfs it mounted, returns to the previous directory and removes the tree; both test suites share
// it under different names. MountTmpfs provides a small read-only or size-limited tmpfs for the
// error cases, and those tests skip when the process may not mount. Tests check the file mode,
// names already taken, the text of create and write errors, where a given output directory
// resolves, that a full disk leaves no partial file, and numbered names for a second shot.
std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes through stream-buffer iterators.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    // The stream is a temporary, so it flushes and closes at the end of this statement.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Each test runs in a fresh directory of its own as the current directory.
class InTempDir : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zorvend-files-XXXXXX").string();
        // mkdtemp rewrites the X's in place, so pattern then holds the created directory's name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The previous directory is saved first so TearDown can leave dir_ before deleting it.
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        if (mounted_)
            ::umount2(mounted_->c_str(), MNT_DETACH);
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    // A tmpfs of its own at `name` (needs root); false when this process may not mount.
    bool MountTmpfs(const std::string& name, const std::string& options, unsigned long flags = 0)
    {
        fs::create_directory(dir_ / name);
        // Without the needed privilege mount fails and sets errno, which the skip messages print.
        if (::mount("tmpfs", (dir_ / name).c_str(), "tmpfs", flags, options.c_str()) != 0)
            return false;
        // Recorded only on success, so TearDown unmounts only what was mounted; one mount per test
        // is tracked.
        mounted_ = dir_ / name;
        return true;
    }

    std::vector<fs::path> Entries(const fs::path& in) const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(in))
            names.push_back(entry.path().filename());
        return names;
    }

    fs::path dir_;

private:
    fs::path previous_;
    std::optional<fs::path> mounted_;
};

using PosixOutputFilesTest = InTempDir;

TEST_F(PosixOutputFilesTest, CreatesTheFileWithTheBytesAndUmaskedMode)
{
    // umask is process-wide, so it is set just around the creates and then put back; 027 strips
    // group write and all bits for others, leaving the 0640 checked below.
    const mode_t oldMask = ::umask(027);
    PosixOutputFiles files;
    const std::vector<std::uint8_t> bytes{0xFF, 0xD8, 1, 2, 3};
    EXPECT_EQ(files.CreateNewFile(u"Снимок 14.12.2025(9.05.07).jpg", bytes), CreateOutcome::Written);
    // An empty byte vector still creates the file, with size zero.
    EXPECT_EQ(files.CreateNewFile(u"empty.jpg", {}), CreateOutcome::Written);
    ::umask(oldMask);

    // The UTF-16 name is stored on disk as UTF-8 bytes.
    const fs::path written = dir_ / "Снимок 14.12.2025(9.05.07).jpg"; // UTF-8 on disk
    EXPECT_EQ(ReadFile(written), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(fs::file_size(dir_ / "empty.jpg"), 0u);
}

TEST_F(PosixOutputFilesTest, TakenNameIsLeftAlone)
{
    WriteFile("taken.jpg", {7, 7, 7});
    // Any existing entry counts as taken, even a link to nothing or a directory; a create that
    // followed the link would make target.jpg.
    fs::create_symlink(dir_ / "target.jpg", "link.jpg"); // dangling: must not create its target
    fs::create_directory("dir.jpg");
    PosixOutputFiles files;
    for (const char16_t* name : {u"taken.jpg", u"link.jpg", u"dir.jpg"})
        EXPECT_EQ(files.CreateNewFile(name, std::vector<std::uint8_t>{1}), CreateOutcome::NameTaken);
    EXPECT_EQ(ReadFile("taken.jpg"), (std::vector<std::uint8_t>{7, 7, 7}));
    EXPECT_FALSE(fs::exists(dir_ / "target.jpg"));
}

TEST_F(PosixOutputFilesTest, MissingDirectoryGivesCreateErrorWithFullPath)
{
    PosixOutputFiles files;
    try {
        // A relative name resolves against the current directory, and the error text gives the
        // absolute path followed by strerror's text.
        files.CreateNewFile(u"missing/shot.jpg", std::vector<std::uint8_t>{1});
        ADD_FAILURE() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + (dir_ / "missing/shot.jpg").string() + "\". " + std::strerror(ENOENT));
    }
}

// Root writes into directories whatever their permission bits, so a
// read-only file system is what refuses it.
TEST_F(PosixOutputFilesTest, ReadOnlyFileSystemGivesCreateError)
{
    // Mounting needs root; without it the test is skipped.
    if (!MountTmpfs("ro", "size=64k", MS_RDONLY))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    PosixOutputFiles files;
    try {
        files.CreateNewFile(u"ro/shot.jpg", std::vector<std::uint8_t>{1});
        ADD_FAILURE() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + (dir_ / "ro/shot.jpg").string() + "\". " + std::strerror(EROFS));
    }
}

TEST_F(PosixOutputFilesTest, FullFileSystemLeavesNoPartialFile)
{
    if (!MountTmpfs("full", "size=64k"))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    PosixOutputFiles files;
    // 200 KiB cannot fit in a 64 KiB tmpfs, so the create succeeds and the write then fails with
    // ENOSPC.
    const std::vector<std::uint8_t> bytes(200 * 1024, 0x5A);
    try {
        files.CreateNewFile(u"full/shot.jpg", bytes);
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write file \"" + (dir_ / "full/shot.jpg").string() + "\". " + std::strerror(ENOSPC));
    }
    // The partly written file was removed, leaving the mount point empty.
    EXPECT_TRUE(Entries(dir_ / "full").empty());
}

TEST_F(PosixOutputFilesTest, GivenDirectoryTakesTheFilesAndNamesThemInErrors)
{
    fs::create_directories("shots/gone");
    PosixOutputFiles files("shots");
    // The trailing slash is not doubled in the path the error names.
    PosixOutputFiles gone("shots/gone/");
    // The directory vanishes after construction, so the failure shows only at create time.
    fs::remove("shots/gone");
    // Relative to the directory current when the files were set up.
    fs::create_directory("elsewhere");
    // Moving away shows the directory was resolved when the object was built, not at each create.
    fs::current_path("elsewhere");

    EXPECT_EQ(files.CreateNewFile(u"shot.jpg", std::vector<std::uint8_t>{1, 2}), CreateOutcome::Written);
    EXPECT_EQ(ReadFile(dir_ / "shots/shot.jpg"), (std::vector<std::uint8_t>{1, 2}));
    // A second create of the same name reports NameTaken instead of overwriting.
    EXPECT_EQ(files.CreateNewFile(u"shot.jpg", std::vector<std::uint8_t>{3}), CreateOutcome::NameTaken);
    EXPECT_TRUE(Entries(dir_ / "elsewhere").empty());
    try {
        gone.CreateNewFile(u"shot.jpg", std::vector<std::uint8_t>{1});
        ADD_FAILURE() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
            "Cannot create file \"" + (dir_ / "shots/gone/shot.jpg").string() + "\". " + std::strerror(ENOENT));
    }
}

TEST_F(PosixOutputFilesTest, OutputDirectoryProblemSaysWhyNoFileCanBeCreated)
{
    fs::create_directory("shots");
    WriteFile("file", {1});
    // nullopt means files can be created there; otherwise the result is strerror's text for the
    // reason.
    EXPECT_EQ(OutputDirectoryProblem("shots"), std::nullopt);
    EXPECT_EQ(OutputDirectoryProblem((dir_ / "shots/").string()), std::nullopt);
    EXPECT_EQ(OutputDirectoryProblem("missing"), std::strerror(ENOENT));
    // An empty name is treated like a missing directory.
    EXPECT_EQ(OutputDirectoryProblem(""), std::strerror(ENOENT));
    EXPECT_EQ(OutputDirectoryProblem("file"), std::strerror(ENOTDIR));
    EXPECT_EQ(OutputDirectoryProblem("file/"), std::strerror(ENOTDIR));
    // Root ignores permission bits, so the access check runs only for other users.
    if (::geteuid() != 0) {
        fs::create_directory("locked");
        fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(OutputDirectoryProblem("locked"), std::strerror(EACCES));
        // Write access comes back so TearDown can delete the directory.
        fs::permissions("locked", fs::perms::owner_all);
    }
    // Root may write into any directory; a read-only file system still refuses.
    if (!MountTmpfs("ro", "size=64k", MS_RDONLY))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    EXPECT_EQ(OutputDirectoryProblem("ro"), std::strerror(EROFS));
}

// The writer and the file system together, as a capture uses them.
using SaveJpegFileOnDisk = InTempDir;

TEST_F(SaveJpegFileOnDisk, SecondShotInTheSameSecondGetsNumberedName)
{
    const std::vector<std::uint8_t> picture = test::BusyPicture(64, 48);
    // Stride is 64 * 4 = 256 bytes, one 4-byte BGRX pixel per column.
    const ShotImage image{64, 48, 64 * 4, PixelFormat::Bgrx8888, picture.data()};
    // The namer returns the same name on every call, so only the numbering separates the shots.
    const auto name = [] { return std::u16string(u"17.12.2026(1.02.03).jpg"); };
    WriteFile("17.12.2026(1.02.03).jpg", {1, 2, 3});
    PosixOutputFiles files;
    ShotJpegEncoder encoder;

    // The existing file holds the plain name, so the first shot gets (2) before the extension and
    // the next one (3).
    EXPECT_EQ(SaveJpegFile(encoder, image, name, files), u"17.12.2026(1.02.03) (2).jpg");
    EXPECT_EQ(SaveJpegFile(encoder, image, name, files), u"17.12.2026(1.02.03) (3).jpg");

    EXPECT_EQ(ReadFile("17.12.2026(1.02.03).jpg"), (std::vector<std::uint8_t>{1, 2, 3}));
    const auto decoded = test::DecodeJpeg(ReadFile("17.12.2026(1.02.03) (2).jpg"));
    EXPECT_EQ(decoded.width, 64);
    EXPECT_EQ(decoded.height, 48);
    // The same image through the same encoder gives identical bytes in both files.
    EXPECT_EQ(ReadFile("17.12.2026(1.02.03) (3).jpg"), ReadFile("17.12.2026(1.02.03) (2).jpg"));
}

TEST_F(SaveJpegFileOnDisk, ZeroExtentWritesZeroBytes)
{
    PosixOutputFiles files;
    ShotJpegEncoder encoder;
    // An empty ShotImage encodes to nothing, yet the file is still created under its name.
    EXPECT_EQ(SaveJpegFile(encoder, ShotImage{}, [] { return std::u16string(u"click.jpg"); }, files), u"click.jpg");
    EXPECT_EQ(fs::file_size("click.jpg"), 0u);
}

TEST_F(SaveJpegFileOnDisk, FullFileSystemLeavesNothingBehind)
{
    if (!MountTmpfs("full", "size=64k"))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::vector<std::uint8_t> picture = test::BusyPicture(400, 300); // far more than 64 KiB encoded
    const ShotImage image{400, 300, 400 * 4, PixelFormat::Bgrx8888, picture.data()};
    PosixOutputFiles files;
    ShotJpegEncoder encoder;
    // The encoded JPEG outgrows the 64 KiB tmpfs, so saving throws FileWriteError.
    EXPECT_THROW(SaveJpegFile(encoder, image, [] { return std::u16string(u"full/shot.jpg"); }, files),
                 FileWriteError);
    EXPECT_TRUE(Entries(dir_ / "full").empty());
}

} // namespace
} // namespace zorvend
