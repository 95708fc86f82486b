// Tests of the error box: the full stop added to its text, and handlers' escaped errors shown.

#include "app/error_box.h"

#include "tray/tray_fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zorvend::test {
namespace {

TEST(ErrorBoxText, AddsFullStopOnlyAfterCharactersAboveIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Cannot remove shell notification icon", "Cannot remove shell notification icon."},
        {"JPEG error #42", "JPEG error #42."},
        {"Out of system resources.", "Out of system resources."},
        {"Done!", "Done!"},       // '!' is below '.'
        {"Wait -", "Wait -"},     // '-' is below '.'
        {"Path a/b/", "Path a/b/."}, // '/' is just above '.'
        {"Нет файла", "Нет файла."}, // a Cyrillic letter is far above '.'
        {"", ""},
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(ErrorBoxText(message), text) << message;
}

TEST(RunHandler, ShowsEscapedErrorAndReturns)
{
    FakeMessageBox messages;
    RunHandler(messages, [] { throw std::runtime_error("Cannot remove shell notification icon"); });
    RunHandler(messages, [] { throw 42; });
    bool ran = false;
    RunHandler(messages, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(messages.shown,
              (std::vector<ShownBox>{
                  {"Зорвенд v1.0", "Cannot remove shell notification icon.", MessageIcon::Error},
                  {"Зорвенд v1.0", "Unknown error.", MessageIcon::Error},
              }));
}

} // namespace
} // namespace zorvend::test
