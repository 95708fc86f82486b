// Tests of saving a JPEG file: errors before naming, the next free name, empty files.

#include "core/jpeg/jpeg_file.h"

#include "core/errors.h"
#include "core/jpeg/jpeg_writer.h"
#include "support/jpeg_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace zorvend {
namespace {

using test::BusyPicture;

// Records what SaveJpegFile asks of the file system; names in `taken` exist.
class RecordingFiles : public OutputFiles {
public:
    std::set<std::u16string> taken;
    std::vector<std::u16string> tried;
    std::vector<std::uint8_t> written;

    CreateOutcome CreateNewFile(const std::u16string& name, std::span<const std::uint8_t> bytes) override
    {
        tried.push_back(name);
        if (taken.contains(name))
            return CreateOutcome::NameTaken;
        written.assign(bytes.begin(), bytes.end());
        return CreateOutcome::Written;
    }
};

TEST(SaveJpegFile, TooLargeImageThrowsLibjpegCodeBeforeNamingOrWriting)
{
    // libjpeg's limit is 65500 pixels a side (JPEG_MAX_DIMENSION).
    struct Case {
        int width, height;
        PixelFormat format;
    };
    for (const Case c : {Case{65501, 1, PixelFormat::Bgrx8888}, Case{1, 65501, PixelFormat::Bgr888},
                         Case{65501, 1, PixelFormat::Rgb565}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << static_cast<int>(c.format));
        const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height * 4);
        const ShotImage image{c.width, c.height, c.width * BytesPerPixel(c.format), c.format, pixels.data()};
        RecordingFiles files;
        ShotJpegEncoder encoder;
        int namesMade = 0;
        try {
            SaveJpegFile(encoder, image, [&] { ++namesMade; return std::u16string(u"x.jpg"); }, files);
            ADD_FAILURE() << "no error";
        } catch (const ImageEncodeError& e) {
            const auto* jpegError = dynamic_cast<const JpegError*>(&e);
            ASSERT_NE(jpegError, nullptr);
            EXPECT_EQ(jpegError->Code(), JERR_IMAGE_TOO_BIG);
            EXPECT_EQ(std::string(e.what()), "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG));
        }
        EXPECT_EQ(namesMade, 0);
        EXPECT_TRUE(files.tried.empty());
    }
}

TEST(SaveJpegFile, NamesOnceThenTakesTheNextFreeName)
{
    const std::vector<std::uint8_t> pixels = BusyPicture(20, 10);
    const ShotImage image{20, 10, 20 * 4, PixelFormat::Bgrx8888, pixels.data()};
    RecordingFiles files;
    files.taken = {u"17.12.2026(1.02.03).jpg", u"17.12.2026(1.02.03) (2).jpg"};
    int namesMade = 0;
    ShotJpegEncoder encoder;
    const std::u16string written = SaveJpegFile(encoder, image, [&] {
        ++namesMade;
        EXPECT_TRUE(files.tried.empty()) << "named after touching the file system";
        return std::u16string(u"17.12.2026(1.02.03).jpg");
    }, files);
    EXPECT_EQ(namesMade, 1);
    EXPECT_EQ(written, u"17.12.2026(1.02.03) (3).jpg");
    EXPECT_EQ(files.tried,
              (std::vector<std::u16string>{u"17.12.2026(1.02.03).jpg", u"17.12.2026(1.02.03) (2).jpg",
                                           u"17.12.2026(1.02.03) (3).jpg"}));
    EXPECT_EQ(files.written, EncodeJpeg(image));
}

TEST(SaveJpegFile, ZeroExtentWritesAnEmptyFile)
{
    RecordingFiles files;
    files.written = {1, 2, 3};
    int namesMade = 0;
    ShotJpegEncoder encoder;
    SaveJpegFile(encoder, ShotImage{0, 5, 0, PixelFormat::Bgrx8888, nullptr}, [&] {
        ++namesMade;
        return std::u16string(u"a.jpg");
    }, files);
    EXPECT_EQ(namesMade, 1);
    EXPECT_EQ(files.tried, std::vector<std::u16string>{u"a.jpg"});
    EXPECT_TRUE(files.written.empty());
}

TEST(NumberedFileName, GoesBeforeTheExtension)
{
    EXPECT_EQ(NumberedFileName(u"14.12.2025(9.05.07).jpg", 2), u"14.12.2025(9.05.07) (2).jpg");
    EXPECT_EQ(NumberedFileName(u"Снимок.jpg", 13), u"Снимок (13).jpg");
    EXPECT_EQ(NumberedFileName(u"no extension", 4), u"no extension (4)");
}

} // namespace
} // namespace zorvend
