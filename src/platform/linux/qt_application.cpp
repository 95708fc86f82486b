#include "platform/linux/qt_application.h"

#include "platform/linux/program_icon.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <xcb/xcb.h>

namespace zorvend {
namespace {

void CheckDisplay()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(c);
    xcb_disconnect(c);
    if (error == 0)
        return;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        throw std::runtime_error("cannot open the X display: DISPLAY is not set");
    throw std::runtime_error(std::string("cannot open the X display \"") + display + "\"");
}

char platformOption[] = "-platform";
char platformName[] = "xcb";

} // namespace

QtApplication::QtApplication(const char* programPath)
    // The program takes no command line; Qt gets only its platform.
    : argc_(3), argv_{const_cast<char*>(programPath), platformOption, platformName, nullptr}
{
    CheckDisplay();
    app_ = std::make_unique<QApplication>(argc_, argv_.data());
    QApplication::setApplicationName(QStringLiteral("zorvend"));
    QApplication::setWindowIcon(ProgramIcon());
    // The loop ends only on a quit request; closing a message box while the
    // overlay is hidden must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
}

QtApplication::~QtApplication() = default;

void QtApplication::Run()
{
    if (!quitRequested_)
        QApplication::exec();
}

void QtApplication::Quit()
{
    quitRequested_ = true;
    QApplication::exit(0);
    if (QWidget* box = QApplication::activeModalWidget())
        box->close();
}

} // namespace zorvend
