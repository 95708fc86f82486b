// The tray icon on Linux: a QSystemTrayIcon with its two-item menu, opened by the right button.

#include "platform/qt/qt_tray_icon.h"

#include "core/fixed_behaviour.h"
#include "platform/qt/program_icon.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace zorvend {

QtTrayIcon::QtTrayIcon(std::function<void()> takeShot, std::function<void()> exit)
    : menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>())
{
    // No '&' in the captions: the items have no keyboard access keys.
    QObject::connect(menu_->addAction(QString::fromUtf8(kTakeScreenshotCaption)), &QAction::triggered,
        [takeShot = std::move(takeShot)] { takeShot(); });
    QObject::connect(
        menu_->addAction(QString::fromUtf8(kExitCaption)), &QAction::triggered, [exit = std::move(exit)] { exit(); });
    icon_->setIcon(ProgramIcon());
    icon_->setToolTip(QString::fromUtf8(kTrayTooltip));
    // The context menu is the right button's. Of the activations only the
    // host's request for the menu is heard: left, double and middle clicks
    // do nothing.
    icon_->setContextMenu(menu_.get());
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        // The XEmbed tray opened the menu itself before telling.
        if (reason != QSystemTrayIcon::Context || menu_->isVisible())
            return;
        if (OnMenuRequested)
            OnMenuRequested();
        else
            menu_->popup(QCursor::pos());
    });
}

QtTrayIcon::~QtTrayIcon() = default;

void QtTrayIcon::SetVisible(bool visible)
{
    if (visible && icon_->icon().isNull())
        throw std::runtime_error(kTrayIconCreateFailedText);
    icon_->setVisible(visible);
}

void QtTrayIcon::ShowMessage(const std::string& title, const std::string& text)
{
    // Nothing while no tray shows the icon: Qt would still send a
    // StatusNotifierItem's message after its tray went away.
    if (!icon_->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    icon_->showMessage(QString::fromStdString(title), QString::fromStdString(text), QSystemTrayIcon::Warning,
        static_cast<int>(kNotSavedNoticeTime.count()));
}

} // namespace zorvend
