// The errors a screenshot can fail with: encoding, file creation and writing, resources, the display lost.

#pragma once

#include <stdexcept>
#include <string>

// The errors a screenshot can fail with. what() is the message text.
namespace zorvend {

// A picture that cannot be turned into an image file.
class ImageEncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fatal error of the JPEG library; Code() is the library's message code.
class JpegError : public ImageEncodeError {
public:
    explicit JpegError(int code) : ImageEncodeError("JPEG error #" + std::to_string(code)), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// The output file could not be made. SystemMessage() is the system's reason
// alone, without the file's path.
class FileError : public std::runtime_error {
public:
    const std::string& SystemMessage() const noexcept { return systemMessage_; }

protected:
    FileError(const std::string& message, const std::string& systemMessage)
        : std::runtime_error(message), systemMessage_(systemMessage)
    {
    }

private:
    std::string systemMessage_;
};

// The output file cannot be created; nothing was written.
class FileCreateError : public FileError {
public:
    FileCreateError(const std::string& fullPath, const std::string& systemMessage)
        : FileError("Cannot create file \"" + fullPath + "\". " + systemMessage, systemMessage)
    {
    }
};

// The output file was created but writing it failed or fell short; the
// partial file has been removed.
class FileWriteError : public FileError {
public:
    FileWriteError(const std::string& fullPath, const std::string& systemMessage)
        : FileError("Cannot write file \"" + fullPath + "\". " + systemMessage, systemMessage)
    {
    }
};

// The display system went away or broke its connection with the program:
// the program ends, and says why once, in its own place.
class DisplayLostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Memory or another system resource ran out.
class OutOfResourcesError : public std::runtime_error {
public:
    OutOfResourcesError() : std::runtime_error("Out of system resources") {}
    explicit OutOfResourcesError(const std::string& systemMessage) : std::runtime_error(systemMessage) {}
};

} // namespace zorvend
