// How a Wayland surface is drawn at the output's physical pixels: a buffer scale or a viewport.

#pragma once

#include <cstdint>
#include <optional>

namespace zorvend {

// What the compositor says of the output a surface covers.
struct OutputScaling {
    // The output's physical pixels as it shows them (turned when it is).
    std::int32_t ShownWidth = 0;
    // wl_output.scale: a whole number, rounded up from a fractional scale.
    std::int32_t WholeScale = 1;
    // wp_fractional_scale_v1's preferred scale for the surface, in 120ths;
    // none where the compositor lacks the protocol or has not sent it.
    std::optional<std::uint32_t> Preferred;
    // Whether the compositor offers wp_viewporter.
    bool Viewporter = false;
};

// How a surface of `logicalWidth` units is drawn at the output's physical
// resolution: physical pixels per logical unit, and either a whole buffer
// scale (wl_surface.set_buffer_scale) or, for a fractional factor, a
// viewport that maps the buffer of round(logical size x factor) pixels onto
// the logical size (BufferScale 0).
struct SurfaceScale {
    double Factor = 1;
    std::int32_t BufferScale = 1;
};

// The compositor's preferred fractional scale where it sends one and a
// viewport can draw it; else the output's pixels over the surface's logical
// width; a fractional factor without a viewport falls back to the whole
// wl_output.scale.
SurfaceScale ScaleSurface(std::int32_t logicalWidth, const OutputScaling& output);

} // namespace zorvend
