// The GlobalShortcuts portal's list of shortcuts, a(sa{sv}), marshalled for QtDBus.

#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace zorvend {

// One shortcut as the GlobalShortcuts portal describes it: its id and a
// dictionary (description, preferred_trigger, trigger_description).
struct PortalShortcut {
    QString Id;
    QVariantMap Properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// Makes the two types known to QtDBus (as a(sa{sv})); call before use.
void RegisterPortalShortcutTypes();

} // namespace zorvend

Q_DECLARE_METATYPE(zorvend::PortalShortcut)
Q_DECLARE_METATYPE(zorvend::PortalShortcuts)
