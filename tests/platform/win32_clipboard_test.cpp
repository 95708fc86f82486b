// The Windows clipboard's owner under Wine: each format made on request, freed when emptied, made whole at the end.

#include "core/jpeg/jpeg_writer.h"
#include "platform/windows/win32_clipboard.h"
#include "support/jpeg_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

std::vector<std::uint8_t> ShotJpeg()
{
    const std::vector<std::uint8_t> pixels = test::DesktopPicture(90, 50);
    return EncodeJpeg(ShotImage{90, 50, 90 * 4, PixelFormat::Bgrx8888, pixels.data()});
}

// The bytes of `format` as a program that pastes gets them; none when the
// clipboard does not have it.
std::vector<std::uint8_t> Paste(UINT format)
{
    std::vector<std::uint8_t> bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (HANDLE data = GetClipboardData(format)) {
        const auto* at = static_cast<const std::uint8_t*>(GlobalLock(data));
        bytes.assign(at, at + GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

TEST(Win32Clipboard, MakesEachFormatOnRequestAndLetsGoWhenAnotherProgramCopies)
{
    const ClipboardPicture picture(ShotJpeg());
    const UINT png = RegisterClipboardFormatW(L"PNG");
    Win32Clipboard clipboard;
    clipboard.Hold(picture);
    EXPECT_TRUE(clipboard.Holding());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(png));
    // GlobalSize may round up.
    std::vector<std::uint8_t> dib = Paste(CF_DIB);
    ASSERT_GE(dib.size(), picture.Dib().size());
    dib.resize(picture.Dib().size());
    EXPECT_EQ(dib, picture.Dib());
    std::vector<std::uint8_t> pngBytes = Paste(png);
    ASSERT_GE(pngBytes.size(), picture.Png().size());
    pngBytes.resize(picture.Png().size());
    EXPECT_EQ(pngBytes, picture.Png());

    // Another program empties the clipboard: the picture goes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(clipboard.Holding());
    EXPECT_TRUE(Paste(CF_DIB).empty());
}

TEST(Win32Clipboard, AtTheEndTheHeldPictureIsMadeInBothFormats)
{
    const ClipboardPicture picture(ShotJpeg());
    {
        Win32Clipboard clipboard;
        clipboard.Hold(picture);
    }
    EXPECT_GE(Paste(CF_DIB).size(), picture.Dib().size());
    EXPECT_GE(Paste(RegisterClipboardFormatW(L"PNG")).size(), picture.Png().size());
}

} // namespace
} // namespace zorvend
