#include "platform/linux/xcb_hotkey.h"

#include "platform/linux/qt_xcb_connection.h"
#include "platform/linux/xcb_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace zorvend {
namespace {

// Every keycode that gives `keysym` in the current keyboard mapping.
std::vector<xcb_keycode_t> KeycodesOf(xcb_connection_t* c, xcb_keysym_t keysym)
{
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(c),
                                                                                &xcb_key_symbols_free);
    std::vector<xcb_keycode_t> codes;
    if (!symbols)
        return codes;
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> list(xcb_key_symbols_get_keycode(symbols.get(), keysym),
                                                              &std::free);
    for (const xcb_keycode_t* k = list.get(); k && *k != XCB_NO_SYMBOL; ++k)
        codes.push_back(*k);
    return codes;
}

} // namespace

class XcbHotkey::Filter : public QAbstractNativeEventFilter {
public:
    Filter(XcbHotkey& owner, std::function<void()> onPress) : owner_(owner), onPress_(std::move(onPress)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || owner_.grabs_.empty())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // The grabs report relative to the root (owner_events off), so a
        // press in one of our own windows still comes here and not to it.
        const bool ours = press->event == owner_.root_ &&
                          std::any_of(owner_.grabs_.begin(), owner_.grabs_.end(), [&](const Grab& g) {
                              return g.keycode == press->detail && (press->state & g.modifiers) == g.modifiers;
                          });
        if (!ours)
            return false;
        onPress_();
        return true;
    }

private:
    XcbHotkey& owner_;
    std::function<void()> onPress_;
};

XcbHotkey::XcbHotkey(std::function<void()> onPress) : filter_(std::make_unique<Filter>(*this, std::move(onPress)))
{
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

XcbHotkey::~XcbHotkey()
{
    Unregister();
    QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

bool XcbHotkey::Register()
{
    Unregister();
    xcb_connection_t* c = QtXcbConnection();
    if (!c)
        return false;
    root_ = ScreenOf(c, DisplayScreenNumber())->root;
    const int alt = XCB_MOD_MASK_1;
    const int numLock = XCB_MOD_MASK_2;
    const int capsLock = XCB_MOD_MASK_LOCK;

    std::vector<Grab> wanted;
    for (xcb_keycode_t code : KeycodesOf(c, XK_p)) {
        for (int locks : {0, numLock, capsLock, numLock | capsLock})
            wanted.push_back({code, static_cast<std::uint16_t>(alt | locks)});
    }
    if (wanted.empty())
        return false; // the keyboard has no P

    std::vector<xcb_void_cookie_t> cookies;
    for (const Grab& g : wanted) {
        cookies.push_back(xcb_grab_key_checked(c, 0, root_, g.modifiers, g.keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    grabs_ = std::move(wanted);
    if (refused) {
        // Releases only our own grabs; those of the client holding the key stay.
        Unregister();
        return false;
    }
    return true;
}

void XcbHotkey::Unregister()
{
    xcb_connection_t* c = QtXcbConnection();
    if (c && !grabs_.empty()) {
        for (const Grab& g : grabs_)
            xcb_ungrab_key(c, g.keycode, root_, g.modifiers);
        xcb_flush(c);
    }
    grabs_.clear();
}

} // namespace zorvend
