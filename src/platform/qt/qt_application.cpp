// Qt's application object on X11 or Wayland, and its loop, which a quit ends even when nested.

#include "platform/qt/qt_application.h"

#include "platform/qt/program_icon.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <xcb/xcb.h>

namespace zorvend {
namespace {

// Qt aborts the program when it cannot use the display, so it is tried first.
void CheckDisplay()
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    const bool connected = xcb_connection_has_error(c) == 0;
    // The display name may ask for a screen the server does not have, such
    // as ":0.1" on a server with one screen.
    const int screens = connected ? xcb_setup_roots_length(xcb_get_setup(c)) : 0;
    xcb_disconnect(c);
    if (connected && screen < screens)
        return;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        throw std::runtime_error("cannot open the X display: DISPLAY is not set");
    const std::string name = std::string("cannot open the X display \"") + display + "\"";
    if (connected)
        throw std::runtime_error(name + ": it has no screen " + std::to_string(screen));
    throw std::runtime_error(name);
}

char platformOption[] = "-platform";
char xcbName[] = "xcb";
char waylandName[] = "wayland";

} // namespace

QtApplication::QtApplication(const char* programPath, QtPlatform platform)
    // Qt gets only its platform, none of the program's options.
    : argc_(3),
      argv_{
          const_cast<char*>(programPath), platformOption, platform == QtPlatform::Xcb ? xcbName : waylandName, nullptr}
{
    if (platform == QtPlatform::Xcb)
        CheckDisplay();
    app_ = std::make_unique<QApplication>(argc_, argv_.data());
    QApplication::setApplicationName(QStringLiteral("zorvend"));
    QApplication::setWindowIcon(ProgramIcon());
    // The loop ends only on a quit request; closing a message box while the
    // overlay is hidden must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
}

QtApplication::~QtApplication() = default;

int QtApplication::Run()
{
    if (!quitRequested_)
        QApplication::exec();
    return exitCode_;
}

void QtApplication::Quit(int exitCode)
{
    quitRequested_ = true;
    exitCode_ = exitCode;
    QApplication::exit(exitCode);
    if (QWidget* box = QApplication::activeModalWidget())
        box->close();
}

} // namespace zorvend
