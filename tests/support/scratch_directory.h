// A fresh temporary directory, the current one while a test runs, then removed with its contents.

#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zorvend::test {

// A fresh, empty directory `name` in the temporary directory, made the
// current one for as long as the object lives; then the previous current
// directory comes back and the directory goes with what it holds.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& name)
        : previous_(std::filesystem::current_path()), path_(std::filesystem::temp_directory_path() / name)
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directory(path_);
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

} // namespace zorvend::test
