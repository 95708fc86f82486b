// Qt's application object on X11 or Wayland, and its loop, which a quit ends even when nested.

#pragma once

#include <memory>
#include <vector>

class QApplication;

namespace zorvend {

// The Qt platform the program runs Qt on.
enum class QtPlatform {
    // X11, also under XWayland: the hotkey, the overlay and the grab are X11's.
    Xcb,
    // Wayland: Qt for the tray, menus and boxes; the overlay and the grab
    // are the Wayland platform's own.
    Wayland,
};

// Qt's application object on the platform the program runs on.
class QtApplication {
public:
    // Throws with a plain message when no X display can be opened on Xcb
    // (Qt would abort the process instead).
    QtApplication(const char* programPath, QtPlatform platform);
    ~QtApplication();
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

    // Runs the loop until Quit and returns Quit's exit code; returns at
    // once when Quit came first.
    int Run();
    // Ends the loop, also from a loop nested in it (a message box). Before
    // Run, while a start-up box is up, it closes that box.
    void Quit(int exitCode = 0);

private:
    int argc_;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> app_;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

} // namespace zorvend
