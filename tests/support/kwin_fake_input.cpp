// Pointer and keys in a headless KWin session through its fake-input protocol.

#include "support/headless_kwin.h"

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvend::test {

namespace {

// What the child is asked, with two numbers: a position (logical units
// times 256, as wl_fixed_t), a button or key and its state.
enum Request : std::uint32_t { kMove, kButton, kKey };

// Sent as raw bytes over the socket pair; both ends are the same program after fork, so the layout
// matches.
struct Message {
    std::uint32_t request;
    std::int32_t first;
    std::int32_t second;
};

// Loops over short reads; end of file or any error returns false, which both sides read as the
// other end having gone.
bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The child: as `user`, with its executable readable to KWin, connects to
// `socket`, says whether it has the fake input (one byte), then sends each
// request that comes through `channel` and answers once KWin has it.
int ServeInput(const std::string& socket, int channel, const passwd& user)
{
    // Groups are dropped and the group changed while still privileged, before setuid gives up the
    // right to do so; PR_SET_DUMPABLE turns back on what the change of user turned off.
    if (setgroups(0, nullptr) != 0 || setgid(user.pw_gid) != 0 || setuid(user.pw_uid) != 0 ||
        prctl(PR_SET_DUMPABLE, 1) != 0)
        return 1;
    wl_display* display = wl_display_connect(socket.c_str());
    org_kde_kwin_fake_input* input = nullptr;
    if (display) {
        static constexpr wl_registry_listener registryListener{
            .global =
                [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
                    // Binds version 4 of the fake-input global if the compositor lists it; `input`
                    // stays null otherwise.
                    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
                        *static_cast<org_kde_kwin_fake_input**>(data) = static_cast<org_kde_kwin_fake_input*>(
                            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
                },
            .global_remove = [](void*, wl_registry*, std::uint32_t) {},
        };
        wl_registry* registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registryListener, &input);
        // One roundtrip is enough for the registry to list every global before it is checked.
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
    }
    const char ready = input ? 1 : 0;
    // The parent waits for this byte, so it learns within its constructor whether fake input can
    // be used.
    if (write(channel, &ready, 1) != 1 || !input)
        return 1;
    // Sent once, before any event.
    org_kde_kwin_fake_input_authenticate(input, "zorvend tests", "drive the program under test");
    Message message{};
    // Ends when the parent closes its end, which makes ReadAll fail.
    while (ReadAll(channel, &message, sizeof message)) {
        switch (message.request) {
        case kMove:
            org_kde_kwin_fake_input_pointer_motion_absolute(input, message.first, message.second);
            break;
        case kButton:
            org_kde_kwin_fake_input_button(input, static_cast<std::uint32_t>(message.first),
                static_cast<std::uint32_t>(message.second));
            break;
        case kKey:
            org_kde_kwin_fake_input_keyboard_key(input, static_cast<std::uint32_t>(message.first),
                static_cast<std::uint32_t>(message.second));
            break;
        }
        // The roundtrip returns only after KWin has handled the request, so the answer means the
        // event is in; an unknown request is answered too, without an event.
        const char done = wl_display_roundtrip(display) >= 0 ? 1 : 0;
        if (write(channel, &done, 1) != 1 || !done)
            return 1;
    }
    // The clean shutdown happens only on a normal end of the channel; error paths just return.
    org_kde_kwin_fake_input_destroy(input);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}

} // namespace

// The scale converts the tests' pixel positions to KWin's logical units in MoveTo.
FakeInput::FakeInput(const HeadlessKWin& kwin) : scale_(kwin.Setup().scale)
{
    // Hands the session directory to the test user so the child, running as that user, can reach
    // the Wayland socket in it.
    HeadlessSway::GiveToUser(kwin.Directory());
    const passwd user = *getpwnam(HeadlessSway::kUser);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    const std::string socket = kwin.WaylandSocket();
    child_ = fork();
    if (child_ == 0) {
        // Each side closes the other's end, so a closed end is seen as end of file by the side
        // that stays.
        close(ends[0]);
        // _exit rather than exit, so the child runs none of the parent's cleanup.
        _exit(ServeInput(socket, ends[1], user));
    }
    close(ends[1]);
    channel_ = ends[0];
    char ready = 0;
    // A failed fork, a child that died or a child that has no fake input all end here.
    if (child_ < 0 || !ReadAll(channel_, &ready, 1) || !ready) {
        this->~FakeInput();
        throw std::runtime_error("KWin offers no fake input");
    }
}

FakeInput::~FakeInput()
{
    // Closing the channel ends the child's read loop, so waitpid does not wait forever.
    if (channel_ != -1)
        close(channel_);
    channel_ = -1;
    // The child ends when its channel does.
    if (child_ > 0)
        waitpid(child_, nullptr, 0);
    child_ = -1;
}

// Blocks until the child answers that KWin has the event, so calls take effect in order.
void FakeInput::Send(std::uint32_t request, std::int32_t first, std::int32_t second)
{
    const Message message{request, first, second};
    char done = 0;
    if (write(channel_, &message, sizeof message) != static_cast<ssize_t>(sizeof message) ||
        !ReadAll(channel_, &done, 1) || !done)
        throw std::runtime_error("KWin went away");
}

// Example: at scale 2, x = 300 becomes 150.0 logical units, sent as the fixed-point 38400.
void FakeInput::MoveTo(int x, int y)
{
    // KWin places the pointer in logical units.
    Send(kMove, wl_fixed_from_double(double(x) / scale_), wl_fixed_from_double(double(y) / scale_));
}

void FakeInput::Press(std::uint32_t button)
{
    Send(kButton, static_cast<std::int32_t>(button), WL_POINTER_BUTTON_STATE_PRESSED);
}

void FakeInput::Release(std::uint32_t button)
{
    Send(kButton, static_cast<std::int32_t>(button), WL_POINTER_BUTTON_STATE_RELEASED);
}

// The move halfway through makes the compositor see motion while the button is held, not a jump.
void FakeInput::Drag(int fromX, int fromY, int toX, int toY, std::uint32_t button)
{
    MoveTo(fromX, fromY);
    Press(button);
    MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
    MoveTo(toX, toY);
    Release(button);
}

// Presses in order and releases in reverse, like a chord: {Ctrl, Shift, S} gives Ctrl, Shift, S
// down, then S, Shift, Ctrl up.
void FakeInput::Keys(const std::vector<std::uint32_t>& keys)
{
    for (const std::uint32_t key : keys)
        Send(kKey, static_cast<std::int32_t>(key), WL_KEYBOARD_KEY_STATE_PRESSED);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        Send(kKey, static_cast<std::int32_t>(*key), WL_KEYBOARD_KEY_STATE_RELEASED);
}

} // namespace zorvend::test
