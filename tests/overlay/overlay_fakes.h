// Fakes for the overlay's tests: a window that keeps its paints, a screen, files, a clipboard and a clock.

#pragma once

#include "capture/screen_grab.h"
#include "capture/shot_clipboard.h"
#include "core/errors.h"
#include "core/file_name/alternate_calendar.h"
#include "core/file_name/clock.h"
#include "core/file_name/locale_items.h"
#include "core/file_name/shot_file_name.h"
#include "core/output_files.h"
#include "overlay/overlay_window.h"
#include "overlay/selection_overlay.h"
#include "support/fallback_locale.h"
#include "support/recording_log.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvend::test {

// A system window that keeps what it would show: Flush paints exactly the
// invalidated areas, like the window system's next paint.
class FakeOverlayWindow : public OverlayWindow {
public:
    void Attach(const SelectionOverlay& overlay)
    {
        overlay_ = &overlay;
        shown_.assign(static_cast<std::size_t>(overlay.Width()) * overlay.Height(), 0xDEAD);
        pending_.push_back(Rect{0, 0, overlay.Width(), overlay.Height()});
        Flush();
    }

    void Invalidate(const Rect& area) override { pending_.push_back(area); }
    void PaintNow() override
    {
        ++paintsNow;
        Flush();
    }
    // The overlay sizes itself to the display at each show; so does the window.
    void Show() override
    {
        ++shows;
        sizesAtShow.push_back(Rect{0, 0, overlay_->Width(), overlay_->Height()});
        if (shown_.size() != static_cast<std::size_t>(overlay_->Width()) * overlay_->Height())
            Attach(*overlay_);
    }
    void Hide() override { ++hides; }

    // Paints every pending area; returns the number of pixels painted.
    std::size_t Flush()
    {
        std::size_t painted = 0;
        for (const Rect& area : pending_) {
            const Rect clip = Intersect(area, Rect{0, 0, overlay_->Width(), overlay_->Height()});
            if (IsEmpty(clip))
                continue;
            overlay_->Paint(Canvas{clip,
                                   &shown_[static_cast<std::size_t>(clip.Top) * overlay_->Width() + clip.Left],
                                   overlay_->Width()});
            painted += static_cast<std::size_t>(clip.Width) * clip.Height;
        }
        pending_.clear();
        return painted;
    }

    // What the window shows at (x, y) since the last paint.
    Color Shown(std::int32_t x, std::int32_t y) const
    {
        return shown_[static_cast<std::size_t>(y) * overlay_->Width() + x];
    }
    const std::vector<std::uint32_t>& ShownPixels() const { return shown_; }
    const std::vector<Rect>& Pending() const { return pending_; }
    void ForgetPending() { pending_.clear(); }

    int paintsNow = 0;
    int shows = 0;
    // The overlay's size as each show found it.
    std::vector<Rect> sizesAtShow;
    int hides = 0;

private:
    const SelectionOverlay* overlay_ = nullptr;
    std::vector<std::uint32_t> shown_;
    std::vector<Rect> pending_;
};

// The colour of the fake screen's pixel (x, y): every pixel differs from its
// neighbours.
inline std::uint32_t ScreenPixel(std::int32_t x, std::int32_t y)
{
    return static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 | static_cast<std::uint32_t>((y * 5) & 0xFF) << 8 |
           static_cast<std::uint32_t>((x + y) & 0xFF);
}

// A display of a given size whose pixels are ScreenPixel. `onCopy` runs
// at the grab, before the copy; it may throw to make the grab fail.
class FakeScreen : public ScreenSource {
public:
    FakeScreen(std::int32_t width, std::int32_t height) : width(width), height(height) {}

    DisplayInfo PrimaryDisplay() override
    {
        if (broken)
            throw std::runtime_error("no display");
        return DisplayInfo{width, height, PixelFormat::Bgrx8888, left, top, grabbable};
    }

    // Copies from the display `display` describes; ScreenPixel is in its
    // coordinates, and its size is the one it was read at.
    void CopyRect(const DisplayInfo& display, const Rect& area, Bitmap& target) override
    {
        ++grabs;
        grabbedFrom.push_back(display);
        if (onCopy)
            onCopy(area);
        for (std::int32_t y = 0; y < area.Height; ++y) {
            std::uint8_t* row = target.Row(y);
            for (std::int32_t x = 0; x < area.Width; ++x) {
                const std::int32_t sx = area.Left + x, sy = area.Top + y;
                const bool onScreen = sx >= 0 && sy >= 0 && sx < display.Width && sy < display.Height;
                const std::uint32_t pixel = onScreen ? ScreenPixel(sx, sy) : 0xFFFFFF;
                row[4 * x] = pixel & 0xFF;
                row[4 * x + 1] = pixel >> 8 & 0xFF;
                row[4 * x + 2] = pixel >> 16 & 0xFF;
                row[4 * x + 3] = 0;
            }
        }
    }

    std::int32_t width;
    std::int32_t height;
    // Where the display lies on the desktop.
    std::int32_t left = 0;
    std::int32_t top = 0;
    bool broken = false;
    // Whether the display's pixels can be read (false: X at depth 8).
    bool grabbable = true;
    int grabs = 0;
    // The display reading each grab was given.
    std::vector<DisplayInfo> grabbedFrom;
    std::function<void(const Rect&)> onCopy;
};

// Files kept in memory; `failWith` makes every creation throw it.
class MemoryFiles : public OutputFiles {
public:
    CreateOutcome CreateNewFile(const std::u16string& name, std::span<const std::uint8_t> bytes) override
    {
        if (unwritable)
            throw FileCreateError("/read-only/screenshot.jpg", "Permission denied");
        if (files.contains(name))
            return CreateOutcome::NameTaken;
        files[name].assign(bytes.begin(), bytes.end());
        return CreateOutcome::Written;
    }

    bool unwritable = false;
    std::map<std::u16string, std::vector<std::uint8_t>> files;
};

// A clipboard that keeps the file bytes of each picture it is given;
// `refuses` makes taking it fail.
class FakeClipboard : public ShotClipboard {
public:
    void Hold(ClipboardPicture picture) override
    {
        if (refuses)
            throw std::runtime_error("the clipboard is taken");
        held.push_back(picture.Jpeg());
    }

    bool refuses = false;
    std::vector<std::vector<std::uint8_t>> held;
};

// A clock that stands still.
class StoppedClock : public Clock {
public:
    LocalDateTime Now() override { return LocalDateTime{2025, 12, 14, 15, 5, 7, 0}; }
};

// An overlay on a small display with every collaborator faked; with
// `copy`, captures are copied to `clipboard` as well.
struct OverlayRig {
    explicit OverlayRig(std::int32_t width = 400, std::int32_t height = 300, bool copy = false)
        : screen(width, height), overlay(window, CaptureServices{screen, namer, files, log, copy ? &clipboard : nullptr})
    {
        window.Attach(overlay);
    }

    FakeOverlayWindow window;
    FakeScreen screen;
    FallbackLocale locale;
    NoAlternateCalendar calendar;
    StoppedClock clock;
    ShotFileNamer namer{locale, calendar, clock};
    MemoryFiles files;
    RecordingLog log;
    FakeClipboard clipboard;
    SelectionOverlay overlay;
};

} // namespace zorvend::test
