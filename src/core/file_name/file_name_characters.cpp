// Characters a file system refuses in a name, each replaced by "-" so no screenshot is lost.

#include "core/file_name/file_name_characters.h"

#include <algorithm>
#include <string_view>

namespace zorvend {
namespace {

bool Refused(char16_t c, FileNameRules rules)
{
    if (rules == FileNameRules::Posix)
        return c == u'\0' || c == u'/';
    return c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos;
}

} // namespace

std::u16string ReplaceRefusedNameCharacters(std::u16string name, FileNameRules rules)
{
    std::replace_if(
        name.begin(), name.end(), [rules](char16_t c) { return Refused(c, rules); }, u'-');
    return name;
}

} // namespace zorvend
