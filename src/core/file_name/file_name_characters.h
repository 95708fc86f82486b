// Characters a file system refuses in a name, each replaced by "-" so no screenshot is lost.

#pragma once

#include <string>

namespace zorvend {

// Which file system's rules a name must follow.
enum class FileNameRules { Posix, Windows };

#ifdef _WIN32
inline constexpr FileNameRules kNativeFileNameRules = FileNameRules::Windows;
#else
inline constexpr FileNameRules kNativeFileNameRules = FileNameRules::Posix;
#endif

// Replaces with "-" every character the file system refuses inside a file
// name: NUL and "/" on POSIX; \ / : * ? " < > | and the control characters
// on Windows. A regional date separator such as "/" would otherwise turn the
// name into a path through directories that do not exist, and the
// screenshot would be lost.
std::u16string ReplaceRefusedNameCharacters(std::u16string name, FileNameRules rules);

} // namespace zorvend
