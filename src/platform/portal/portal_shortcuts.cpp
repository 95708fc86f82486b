// The GlobalShortcuts portal's list of shortcuts, a(sa{sv}), marshalled for QtDBus.

#include "platform/portal/portal_shortcuts.h"

#include <QDBusMetaType>

namespace zorvend {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    // Written and read in the same order, id then properties, as the struct in a(sa{sv}) requires.
    argument.beginStructure();
    argument << shortcut.Id << shortcut.Properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.Id >> shortcut.Properties;
    argument.endStructure();
    return argument;
}

void RegisterPortalShortcutTypes()
{
    // Both types are registered; the list's array signature comes from the element's.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
}

} // namespace zorvend
