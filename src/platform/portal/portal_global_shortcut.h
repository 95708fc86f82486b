// Alt+P as the GlobalShortcuts portal's shortcut, or one line on binding --trigger instead.

#pragma once

#include "tray/hotkey.h"

#include <QObject>
#include <QString>

#include <functional>

class QDBusMessage;

namespace zorvend {

class DesktopPortal;
struct PortalAnswer;

// Alt+P as a global shortcut that the desktop grants through
// org.freedesktop.portal.GlobalShortcuts (KDE Plasma 5.27 and later,
// GNOME 48 and later, Hyprland): one shortcut with the preferred trigger
// ALT+p, whose activations run the trigger. The desktop or the user may
// give it another key; that key is then the trigger. The desktop remembers
// the shortcut, so it is bound only when the desktop does not list it yet
// (binding asks the user on some desktops).
//
// Where the portal lacks the interface, or the desktop refuses or later
// closes the shortcut, one line through `report` says how to bind
// `zorvend --trigger` instead.
class PortalGlobalShortcut final : public QObject, public Hotkey {
    Q_OBJECT

public:
    // `offered`: whether the portal offers the interface at all.
    PortalGlobalShortcut(
        DesktopPortal& portal, bool offered, std::function<void()> trigger, std::function<void(const QString&)> report);
    ~PortalGlobalShortcut() override;

    // Asks the desktop for the shortcut; the answers come later. Never
    // fails: without the shortcut, `zorvend --trigger` is the way in.
    bool Register() override;
    // Gives the shortcut back (closes the session).
    void Unregister() override;

    // The key the desktop names for the shortcut; empty until it has named one.
    const QString& Key() const { return key_; }
    // Whether the desktop holds a session with the shortcut for Zorvend.
    bool Bound() const { return !session_.isEmpty(); }

private slots:
    void OnActivated(const QDBusMessage& signal);
    void OnShortcutsChanged(const QDBusMessage& signal);
    void OnSessionClosed();

private:
    void SessionCreated(const PortalAnswer& answer);
    void Listed(const PortalAnswer& answer);
    void ShortcutsBound(const PortalAnswer& answer);
    // Takes the key from the desktop's list of the session's shortcuts;
    // false when the list lacks Zorvend's.
    bool TakeKey(const QVariant& shortcuts);
    void GiveUp(const QString& why);
    void ListenToSession(bool listen);

    DesktopPortal& portal_;
    bool offered_;
    std::function<void()> trigger_;
    std::function<void(const QString&)> report_;
    QString session_;
    QString key_;
};

} // namespace zorvend
