// The band JPEG encoder: the writer's exact stream, coded in bands of MCU rows on both cores.

#pragma once

#include "core/jpeg/mcu_row_blocks.h"
#include "core/jpeg/worker_pool.h"
#include "core/shot_image.h"

#include <cstdint>
#include <vector>

namespace zorvend {

// The stream EncodeJpeg writes, coded in `bands` bands of MCU rows (fewer
// when the picture has fewer rows of MCUs) that `pool` codes side by side,
// with the float quantizer rounding as `rounding` says. Byte for byte
// EncodeJpeg's stream when the linked libjpeg rounds that way (see
// ShotJpegEncoder, which finds out). Each band starts from the DC values
// the band above ends with, so the joined bands are one scan without
// restart markers. Empty when either extent is 0. Throws JpegError for a
// size beyond the format's limit and OutOfResourcesError when memory runs
// out.
std::vector<std::uint8_t> EncodeJpegInBands(const ShotImage& image, QuantizerRounding rounding, int bands,
                                            WorkerPool& pool);

} // namespace zorvend
