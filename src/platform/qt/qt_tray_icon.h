// The tray icon on Linux: a QSystemTrayIcon with its two-item menu, opened by the right button.

#pragma once

#include "tray/tray_icon.h"

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace zorvend {

// The notification-area icon (XEmbed, or a StatusNotifier item where a
// session bus offers one) with its tooltip and its menu of exactly
// "Сделать Скрин" and "Выход". Only the right button opens the menu; other
// clicks do nothing. Qt docks the icon again whenever a tray host appears
// or restarts.
//
// An XEmbed tray and StatusNotifier hosts that draw the exported menu
// themselves open it on their own. Hosts that ask the item to show its menu
// (the ContextMenu call, which swaybar makes) get it from OnMenuRequested.
class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon(std::function<void()> takeShot, std::function<void()> exit);
    ~QtTrayIcon() override;
    QtTrayIcon(const QtTrayIcon&) = delete;
    QtTrayIcon& operator=(const QtTrayIcon&) = delete;

    void SetVisible(bool visible) override;
    // Where the icon is a StatusNotifierItem, Qt sends it to the desktop's
    // notification service; by an XEmbed icon it shows a balloon of its own.
    void ShowMessage(const std::string& title, const std::string& text) override;

    // The menu, as Qt exports it to tray hosts.
    QMenu& Menu() const { return *menu_; }
    // Shows the menu when the tray host asks for it. Unset, the menu opens
    // at the pointer as Qt finds it, which is right on X11.
    std::function<void()> OnMenuRequested;

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace zorvend
