// What users see and rely on: the program's texts, its hide tick and the overlay's geometry.

#pragma once

#include "core/rect.h"

#include <chrono>
#include <cstdint>

// What users see of Zorvend and may rely on: its texts, its one timing and
// the overlay's geometry. This is fixed behaviour: users, their scripts (the
// overlay window found by its title) and the tests depend on every value here
// exactly as it stands, so none of them changes. Texts are UTF-8.
namespace zorvend {

// The overlay window's title, which is also its taskbar button's label.
inline constexpr char kOverlayTitle[] = "Form4";

// The tray icon's tooltip and its menu of two items.
inline constexpr char kTrayTooltip[] = "Зорвенд";
inline constexpr char kTakeScreenshotCaption[] = "Сделать Скрин";
inline constexpr char kExitCaption[] = "Выход";

// The caption of every box the running program shows.
inline constexpr char kBoxCaption[] = "Зорвенд v1.0";
// The box's text when Alt+P cannot be had, for example because another
// program holds it.
inline constexpr char kHotkeyFailedText[] = "Unable to assign Alt-P as hotkey.";
// The caption of the box that says why the program could not start.
inline constexpr char kStartupErrorCaption[] = "Application Error";
// The error box's text for an error that carries no message.
inline constexpr char kUnknownErrorText[] = "Unknown error";
// The errors of the notification-area icon and of the timer, as the error
// box shows them.
inline constexpr char kTrayIconCreateFailedText[] = "Cannot create shell notification icon";
inline constexpr char kTrayIconRemoveFailedText[] = "Cannot remove shell notification icon";
inline constexpr char kNoTimerText[] = "Not enough timers available";

// The tray icon's notification of a screenshot that could not be saved: its
// title, how its one sentence begins (the reason follows, such as "no space
// left on device."), and how long it stays where the desktop leaves that to
// the program.
inline constexpr char kNotSavedTitle[] = "Зорвенд";
inline constexpr char kNotSavedNoticeStart[] = "Screenshot not saved: ";
// The start of the notice when the desktop gave no picture to take one from.
inline constexpr char kNoScreenshotNoticeStart[] = "No screenshot: ";
inline constexpr std::chrono::milliseconds kNotSavedNoticeTime{10000};

// A display whose pixels no grab reads (depth 8): why each capture on it
// fails, and the box's text at start.
inline constexpr char kUngrabbableDisplayReason[] = "the display's colour depth is not supported";
inline constexpr char kUngrabbableDisplayText[] = "Screenshots cannot be taken at this colour depth.";

// How often the hide tick looks at the overlay while it is up and disarmed:
// a disarmed overlay goes within one interval.
inline constexpr std::chrono::milliseconds kHideTickInterval{100};

// The overlay's opacity over the screen, of 255. The colour-key pixels (the
// selection frame's inside) are fully transparent.
inline constexpr std::uint8_t kOverlayOpacity = 150;
// The crosshair at the overlay's centre: a horizontal and a vertical line,
// each this many pixels long and one pixel wide.
inline constexpr std::int32_t kCrosshairLength = 160;
// The overlay's size when the primary display's cannot be read.
inline constexpr std::int32_t kFallbackOverlayWidth = 640;
inline constexpr std::int32_t kFallbackOverlayHeight = 480;
// The selection frame's bounds before anything has moved it, and after each
// trigger: a 1 x 1 speck out of the way.
inline constexpr Rect kFrameInitialBounds{120, 96, 1, 1};
inline constexpr Rect kFrameResetBounds{100, 100, 1, 1};

} // namespace zorvend
