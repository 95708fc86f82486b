// Shows the real overlay on $DISPLAY with the real grab and file writer, for end-to-end tests.

// Shows the real overlay on $DISPLAY, as the program shows it after a
// trigger, with the real screen grab and file writer, for the end-to-end
// tests. Writes screenshots into the current directory and failures to
// standard error; SIGUSR1 is a trigger that brings it up again; runs until
// it is stopped.
#include "capture/capture_log.h"
#include "core/file_name/alternate_calendar.h"
#include "core/file_name/clock.h"
#include "core/file_name/locale_items.h"
#include "core/file_name/shot_file_name.h"
#include "overlay/selection_overlay.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_output_files.h"
#include "platform/x11/qt_overlay_window.h"
#include "platform/x11/qt_xcb_connection.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_screen_source.h"
#include "support/fallback_locale.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace zorvend;

// The signal handler only writes a byte; the loop reads it.
int triggerPipe[2];

void OnTrigger(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write(triggerPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    xcb_connection_t* connection = QtXcbConnection();
    if (!connection)
        return 2;
    XcbScreenSource screen(connection, DisplayScreenNumber());
    PosixOutputFiles files;
    test::FallbackLocale locale;
    test::NoAlternateCalendar calendar;
    PosixClock clock;
    ShotFileNamer namer(locale, calendar, clock);
    StandardErrorLog log;

    QtOverlayWindow window;
    SelectionOverlay overlay(window, CaptureServices{screen, namer, files, log});
    window.Create(overlay);
    window.OnCloseRequest = [&] { application.quit(); };
    const auto trigger = [&] {
        overlay.ResetFrame();
        overlay.SetVisible(true);
    };
    if (pipe2(triggerPipe, O_CLOEXEC) != 0)
        return 2;
    QSocketNotifier triggers(triggerPipe[0], QSocketNotifier::Read);
    QObject::connect(&triggers, &QSocketNotifier::activated, [&] {
        char byte = 0;
        if (read(triggerPipe[0], &byte, 1) == 1)
            trigger();
    });
    std::signal(SIGUSR1, OnTrigger);

    trigger();
    return application.exec();
}
