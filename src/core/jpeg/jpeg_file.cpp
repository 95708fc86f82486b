// A screenshot's JPEG file: encoded, then named, and written under the next free name.

#include "core/jpeg/jpeg_file.h"

#include <string_view>
#include <vector>

namespace zorvend {

std::u16string NumberedFileName(const std::u16string& name, std::uint64_t number)
{
    const std::string digits = std::to_string(number);
    std::u16string suffix = u" (";
    // The decimal digits are ASCII, so each char widens unchanged to one char16_t.
    suffix.append(digits.begin(), digits.end());
    suffix += u')';
    static constexpr std::u16string_view kExtension = u".jpg";
    std::u16string numbered = name;
    // The ".jpg" test is case-sensitive: "shot.jpg" with 3 gives "shot (3).jpg", but "shot.JPG"
    // gives "shot.JPG (3)".
    numbered.insert(name.ends_with(kExtension) ? name.size() - kExtension.size() : name.size(), suffix);
    return numbered;
}

std::u16string WriteJpegFile(std::span<const std::uint8_t> jpeg,
                             const std::function<std::u16string()>& makeFileName, OutputFiles& files)
{
    const std::u16string name = makeFileName();
    if (files.CreateNewFile(name, jpeg) == CreateOutcome::Written)
        return name;
    // Each numbered name is built from the first name, not the previous try, so the names tried
    // are "a (2).jpg", "a (3).jpg" and so on. The loop ends only on a Written outcome or an
    // exception from `files`.
    for (std::uint64_t number = 2;; ++number) {
        std::u16string numbered = NumberedFileName(name, number);
        if (files.CreateNewFile(numbered, jpeg) == CreateOutcome::Written)
            return numbered;
    }
}

std::u16string SaveJpegFile(ShotJpegEncoder& encoder, const ShotImage& image,
                            const std::function<std::u16string()>& makeFileName, OutputFiles& files)
{
    return WriteJpegFile(encoder.Encode(image), makeFileName, files);
}

} // namespace zorvend
