// Whether the desktop keeps a "Deny" or an "Allow" to screenshots for unsandboxed programs, and how to lift a Deny.

#pragma once

#include <QDBusConnection>
#include <QString>

namespace zorvend {

// Whether the desktop's permission store (org.freedesktop.impl.portal.
// PermissionStore, behind xdg-desktop-portal on every desktop) holds "no"
// for screenshots by programs outside a sandbox, which Zorvend is one of:
// then each screenshot is refused at once, without asking, until it is
// changed. GNOME 43 stores the answer to its "Allow Applications to Take
// Screenshots?" dialog there.
bool ScreenshotsDenied(QDBusConnection& bus);

// Whether it holds "yes" for them: the user has allowed screenshots.
bool ScreenshotsAllowed(QDBusConnection& bus);

// The command that allows those screenshots again.
QString AllowScreenshotsCommand();

} // namespace zorvend
