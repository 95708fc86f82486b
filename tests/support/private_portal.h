// The real xdg-desktop-portal in front of the tests' fake backend, on a private session bus.

#pragma once

#include "support/child_process.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <string>

namespace zorvend::test {

// The real xdg-desktop-portal in front of the test's fake backend
// (fake_portal_backend), on a private session bus that starts nothing by
// itself: no display, no other portal, nothing of the machine's session.
class PrivatePortal {
public:
    // `fakeBackend` is the path of fake_portal_backend. Throws when the bus,
    // the backend or the portal does not come up.
    explicit PrivatePortal(const std::string& fakeBackend);
    ~PrivatePortal();
    PrivatePortal(const PrivatePortal&) = delete;
    PrivatePortal& operator=(const PrivatePortal&) = delete;

    const std::string& BusAddress() const { return address_; }
    // A connection of the test's own to the bus.
    QDBusConnection Bus() const;

    // Calls a method of the fake's test interface (org.zorvend.test.FakePortal).
    QVariantList Fake(const QString& method, const QVariantList& arguments = {}) const;
    // What the fake backend was asked so far.
    QStringList FakeEvents() const;

private:
    std::string directory_;
    std::string address_;
    QString connectionName_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> backend_;
    std::optional<ChildProcess> frontend_;
};

// Runs Qt's events until `condition` holds or `timeout` passes.
bool ProcessEventsUntil(
    const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace zorvend::test
