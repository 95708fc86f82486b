// A client of the trigger endpoint for tests: connects, sends what it is told, or stays silent.

#pragma once

#include <string>
#include <string_view>

namespace zorvend::test {

// A client of the trigger endpoint's socket that does what `zorvend
// --trigger` never does: says nothing, sends part of a request, or looks at
// the answer while the endpoint works, without ever waiting.
class TriggerClient {
public:
    // Connects to the socket at `path`; throws when it cannot.
    explicit TriggerClient(const std::string& path);
    ~TriggerClient();
    TriggerClient(const TriggerClient&) = delete;
    TriggerClient& operator=(const TriggerClient&) = delete;

    void Send(std::string_view bytes);
    // What the endpoint has sent so far, left unread.
    std::string Answer();
    // Whether the endpoint has closed the connection without a word.
    bool Dropped();

private:
    int fd_;
};

} // namespace zorvend::test
