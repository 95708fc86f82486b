// Alt+P as the GlobalShortcuts portal's shortcut, or one line on binding --trigger instead.

#include "platform/portal/portal_global_shortcut.h"

#include "core/fixed_behaviour.h"
#include "platform/portal/desktop_portal.h"
#include "platform/portal/portal_shortcuts.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

#include <utility>

namespace zorvend {

namespace {

// Every request goes through the portal's bus name and object path, and every signal is subscribed
// on them.
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// The id of the one shortcut in the session; TakeKey and OnActivated both match on it.
const QString kShortcutId = QStringLiteral("screenshot");
// Also the name under which KDE Plasma lists the shortcut.
const QString kSessionToken = QStringLiteral("zorvend");
// Ends every report of a missing shortcut, so each such line also says how to do without it.
const QString kInstead = QStringLiteral("; bind a key to 'zorvend --trigger' in the desktop's keyboard settings");

// The one shortcut asked for, sent both with CreateSession and with BindShortcuts. It can go into
// a QVariant only after RegisterPortalShortcutTypes has run.
PortalShortcuts Wanted()
{
    return {{kShortcutId,
        {{QStringLiteral("description"), QString::fromUtf8(kTakeScreenshotCaption)},
            {QStringLiteral("preferred_trigger"), QStringLiteral("ALT+p")}}}};
}

// A session handle comes as an object path or, from some portals, as a string.
QString PathOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

QString Refusal(const PortalAnswer& answer)
{
    if (!answer.Error.isEmpty())
        return answer.Error;
    // Without an Error, code 1 reads as "cancelled" and any other code as "refused"; for example,
    // code 2 gives "refused".
    return answer.Code == 1 ? QStringLiteral("cancelled") : QStringLiteral("refused");
}

} // namespace

PortalGlobalShortcut::PortalGlobalShortcut(
    DesktopPortal& portal, bool offered, std::function<void()> trigger, std::function<void(const QString&)> report)
    : portal_(portal), offered_(offered), trigger_(std::move(trigger)), report_(std::move(report))
{
    // The registration must come before Wanted() is wrapped in a QVariant or any answer is cast
    // with qdbus_cast.
    RegisterPortalShortcutTypes();
}

PortalGlobalShortcut::~PortalGlobalShortcut() = default;

bool PortalGlobalShortcut::Register()
{
    if (!offered_) {
        report_(QStringLiteral("zorvend: the desktop offers programs no global shortcut") + kInstead);
        // Returns true even here: without the portal, `--trigger` remains the way in.
        return true;
    }
    // Both signals are subscribed before any request. The slots ignore them until session_ is set.
    portal_.Bus().connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(OnActivated(QDBusMessage)));
    portal_.Bus().connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
        SLOT(OnShortcutsChanged(QDBusMessage)));
    // KDE Plasma 5.27 takes the shortcuts with the session, later desktops
    // when they are bound.
    portal_.Request(kShortcutsInterface, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), kSessionToken},
            {QStringLiteral("shortcuts"), QVariant::fromValue(Wanted())}},
        [this](const PortalAnswer& answer) { SessionCreated(answer); });
    return true;
}

void PortalGlobalShortcut::SessionCreated(const PortalAnswer& answer)
{
    const QString session = PathOf(answer.Results.value(QStringLiteral("session_handle")));
    // A non-zero code or a missing handle counts as a refusal; session_ stays empty, so later
    // signals stay ignored.
    if (answer.Code != 0 || session.isEmpty()) {
        GiveUp(QStringLiteral("the desktop did not grant a global shortcut (") + Refusal(answer) + QLatin1Char(')'));
        return;
    }
    session_ = session;
    // ListenToSession subscribes by the session's path, so session_ must be set first.
    ListenToSession(true);
    portal_.Request(kShortcutsInterface, QStringLiteral("ListShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_))}, {}, [this](const PortalAnswer& listed) { Listed(listed); });
}

void PortalGlobalShortcut::Listed(const PortalAnswer& answer)
{
    // An empty session_ means the session was closed or given back while this request was pending,
    // so the answer is dropped.
    if (session_.isEmpty())
        return;
    // When the desktop already lists the shortcut, nothing is bound and nobody is asked. Otherwise
    // BindShortcuts is sent with an empty parent window.
    if (answer.Code == 0 && TakeKey(answer.Results.value(QStringLiteral("shortcuts"))))
        return;
    portal_.Request(kShortcutsInterface, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(Wanted()), QString()}, {},
        [this](const PortalAnswer& bound) { ShortcutsBound(bound); });
}

void PortalGlobalShortcut::ShortcutsBound(const PortalAnswer& answer)
{
    if (session_.isEmpty())
        return;
    if (answer.Code != 0) {
        GiveUp(QStringLiteral("the desktop did not bind the global shortcut (") + Refusal(answer) + QLatin1Char(')'));
        return;
    }
    // If the bound list lacks the id, key_ stays as it was, but the session is kept.
    TakeKey(answer.Results.value(QStringLiteral("shortcuts")));
}

bool PortalGlobalShortcut::TakeKey(const QVariant& shortcuts)
{
    // An absent or unreadable list casts to an empty one, which gives false.
    for (const PortalShortcut& shortcut : qdbus_cast<PortalShortcuts>(shortcuts)) {
        if (shortcut.Id != kShortcutId)
            continue;
        // A missing trigger_description leaves key_ empty.
        key_ = shortcut.Properties.value(QStringLiteral("trigger_description")).toString();
        return true;
    }
    return false;
}

void PortalGlobalShortcut::OnActivated(const QDBusMessage& signal)
{
    const QVariantList arguments = signal.arguments();
    // Only the first two arguments are read: the session handle and the shortcut id. Signals for
    // other sessions, or from before a session exists, are ignored.
    if (session_.isEmpty() || arguments.size() < 2 || PathOf(arguments.at(0)) != session_ ||
        arguments.at(1).toString() != kShortcutId)
        return;
    trigger_();
}

void PortalGlobalShortcut::OnShortcutsChanged(const QDBusMessage& signal)
{
    const QVariantList arguments = signal.arguments();
    if (session_.isEmpty() || arguments.size() < 2 || PathOf(arguments.at(0)) != session_)
        return;
    const QString before = key_;
    // Reports only a change: a list naming the same key again prints nothing, while a new key
    // prints one line.
    if (TakeKey(arguments.at(1)) && key_ != before)
        report_(QStringLiteral("zorvend: the desktop's shortcut for screenshots is now ") + key_);
}

void PortalGlobalShortcut::OnSessionClosed()
{
    ListenToSession(false);
    // Cleared before GiveUp, so Bound() is already false when the report runs.
    session_.clear();
    key_.clear();
    GiveUp(QStringLiteral("the desktop withdrew the global shortcut"));
}

void PortalGlobalShortcut::GiveUp(const QString& why)
{
    report_(QStringLiteral("zorvend: ") + why + kInstead);
}

void PortalGlobalShortcut::ListenToSession(bool listen)
{
    // Connect and disconnect match on session_'s current value, so every caller stops listening
    // before clearing it.
    if (listen)
        portal_.Bus().connect(
            kPortalService, session_, kSessionInterface, QStringLiteral("Closed"), this, SLOT(OnSessionClosed()));
    else
        portal_.Bus().disconnect(
            kPortalService, session_, kSessionInterface, QStringLiteral("Closed"), this, SLOT(OnSessionClosed()));
}

void PortalGlobalShortcut::Unregister()
{
    if (session_.isEmpty())
        return;
    ListenToSession(false);
    // The Close call is not awaited. Having stopped listening for Closed first, giving the
    // shortcut back prints no "withdrew" line.
    portal_.Bus().asyncCall(
        QDBusMessage::createMethodCall(kPortalService, session_, kSessionInterface, QStringLiteral("Close")));
    session_.clear();
    key_.clear();
}

} // namespace zorvend
