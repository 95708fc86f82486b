#pragma once

#include <memory>
#include <vector>

class QApplication;

namespace zorvend {

// Qt's application object on its xcb platform, also under XWayland: the
// hotkey and the screen grab are X11's.
class QtApplication {
public:
    // Throws with a plain message when no X display can be opened (Qt
    // would abort the process instead).
    explicit QtApplication(const char* programPath);
    ~QtApplication();
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

    // Runs the loop until Quit; returns at once when Quit came first.
    void Run();
    // Ends the loop, also from a loop nested in it (a message box). Before
    // Run, while a start-up box is up, it closes that box.
    void Quit();

private:
    int argc_;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> app_;
    bool quitRequested_ = false;
};

} // namespace zorvend
