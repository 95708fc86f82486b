// The real xdg-desktop-portal in front of the tests' fake backend, on a private session bus.

#include "support/private_portal.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace zorvend::test {

namespace {

// The backend's bus name; the portal file written below names the same one.
const QString kBackendName = QStringLiteral("org.freedesktop.impl.portal.desktop.zorvendtest");
const char kFrontend[] = "/usr/libexec/xdg-desktop-portal";

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// The check on isConnected comes first, so a bus that is not up yet reads as false.
bool NameOwned(const QDBusConnection& bus, const QString& name)
{
    return bus.isConnected() && bus.interface()->isServiceRegistered(name).value();
}

} // namespace

// The condition is tested before each wait, so one that already holds returns at once; between
// tests, Qt events run for up to 20 ms and the thread then sleeps 5 ms.
bool ProcessEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

PrivatePortal::PrivatePortal(const std::string& fakeBackend)
{
    // mkdtemp replaces the X's in place, so `pattern` then holds the directory's name.
    char pattern[] = "/tmp/zorvend-portal-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    address_ = "unix:path=" + directory_ + "/bus";
    // A connection name unique to this bus, so Qt's cache of named connections does not return one
    // to another bus.
    connectionName_ = QString::fromStdString("zorvend-test-" + directory_);

    // A bus with no service directories: nothing is started on demand.
    WriteFile(directory_ + "/bus.conf",
        "<busconfig><type>session</type><listen>" + address_ +
            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    // Read by the frontend through XDG_DESKTOP_PORTAL_DIR; UseIn matches the XDG_CURRENT_DESKTOP
    // that `session` sets.
    std::filesystem::create_directory(directory_ + "/portals");
    WriteFile(directory_ + "/portals/zorvendtest.portal",
        "[portal]\nDBusName=" + kBackendName.toStdString() +
            "\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts;org.freedesktop.impl.portal.Screenshot;"
            "org.freedesktop.impl.portal.Access;\nUseIn=zorvendtest\n");

    bus_.emplace(std::vector<std::string>{
        "dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + directory_ + "/bus.conf"});
    const EnvChanges session{{"DBUS_SESSION_BUS_ADDRESS", address_}, {"XDG_RUNTIME_DIR", directory_},
        {"XDG_CURRENT_DESKTOP", "zorvendtest"}, {"XDG_DESKTOP_PORTAL_DIR", directory_ + "/portals"}};
    // Qt returns a cached connection for a name, even a failed one, so the name is dropped before
    // each try.
    const auto connected = [this] {
        QDBusConnection::disconnectFromBus(connectionName_);
        return Bus().isConnected();
    };
    if (!WaitUntil(connected))
        throw std::runtime_error("the private session bus did not come up");
    // The backend before the portal, which looks it up once, at its start.
    backend_.emplace(std::vector<std::string>{fakeBackend, kBackendName.toStdString()}, session);
    if (!WaitUntil([this] { return NameOwned(Bus(), kBackendName); }))
        throw std::runtime_error("the fake portal backend did not come up");
    // Only the backend and the frontend get `session`; the tests reach the bus through Bus().
    frontend_.emplace(std::vector<std::string>{kFrontend}, session);
    if (!WaitUntil([this] { return NameOwned(Bus(), QStringLiteral("org.freedesktop.portal.Desktop")); }))
        throw std::runtime_error("xdg-desktop-portal did not come up");
}

PrivatePortal::~PrivatePortal()
{
    // Stopped in the reverse order of the start: the client's connection, the frontend, the
    // backend, the bus, then the directory.
    QDBusConnection::disconnectFromBus(connectionName_);
    frontend_.reset();
    backend_.reset();
    bus_.reset();
    std::filesystem::remove_all(directory_);
}

QDBusConnection PrivatePortal::Bus() const
{
    // Connects once and then returns the same named connection.
    return QDBusConnection::connectToBus(QString::fromStdString(address_), connectionName_);
}

QVariantList PrivatePortal::Fake(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kBackendName, QStringLiteral("/org/zorvend/test"), QStringLiteral("org.zorvend.test.FakePortal"), method);
    call.setArguments(arguments);
    // A blocking call; an error reply or no reply throws.
    const QDBusMessage reply = Bus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("the fake portal backend did not answer " + method.toStdString());
    return reply.arguments();
}

QStringList PrivatePortal::FakeEvents() const
{
    // The first answer as a list of strings; a reply with no arguments gives an empty list.
    return Fake(QStringLiteral("Events")).value(0).toStringList();
}

} // namespace zorvend::test
