// A screenshot's JPEG file: encoded, then named, and written under the next free name.

#pragma once

#include "core/jpeg/shot_jpeg_encoder.h"
#include "core/output_files.h"
#include "core/shot_image.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace zorvend {

// `name` with " (number)" inserted before its ".jpg" (appended when it has
// none): the name tried when `name` is taken.
std::u16string NumberedFileName(const std::u16string& name, std::uint64_t number);

// Calls `makeFileName` exactly once and writes `jpeg` into a new file of
// that name; when the name is taken, the next free NumberedFileName from 2
// on is used, so no file is ever replaced. Returns the name written. File
// errors come from `files`.
std::u16string WriteJpegFile(std::span<const std::uint8_t> jpeg,
                             const std::function<std::u16string()>& makeFileName, OutputFiles& files);

// Encodes `image` with `encoder`, then calls `makeFileName` exactly once and
// writes the stream into a new file of that name; when the name is taken, the next free
// NumberedFileName from 2 on is used, so no file is ever replaced. Returns the
// name written. An encoding error throws before `makeFileName` is called and
// leaves the file system untouched; file errors come from `files`.
std::u16string SaveJpegFile(ShotJpegEncoder& encoder, const ShotImage& image,
                            const std::function<std::u16string()>& makeFileName, OutputFiles& files);

} // namespace zorvend
