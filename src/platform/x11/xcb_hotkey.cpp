// Alt+P on X11: passive key grabs on the root window, following each change of keymap.

#include "platform/x11/xcb_hotkey.h"

#include "platform/x11/hotkey_keys.h"
#include "platform/x11/qt_xcb_connection.h"
#include "platform/x11/xcb_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <X11/extensions/XKB.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace zorvend {
namespace {

struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

// The keys of the core keyboard's current keymap, read through XKB; none
// when the server has no XKB.
std::vector<KeymapKey> ReadKeymap(xcb_connection_t* c)
{
    std::vector<KeymapKey> keys;
    const std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(c);
    if (!context || device < 0)
        return keys;
    const std::unique_ptr<xkb_keymap, KeymapFree> keymap(
        xkb_x11_keymap_new_from_device(context.get(), c, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return keys;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap.get()); code <= xkb_keymap_max_keycode(keymap.get());
         ++code) {
        KeymapKey key;
        key.Keycode = code;
        if (const char* name = xkb_keymap_key_get_name(keymap.get(), code))
            key.Position = name;
        const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap.get(), code);
        for (xkb_layout_index_t group = 0; group < groups; ++group) {
            const xkb_keysym_t* symbols = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap.get(), code, group, 0, &symbols) == 1)
                key.Symbols.push_back(symbols[0]);
        }
        keys.push_back(std::move(key));
    }
    return keys;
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
        const std::uint8_t type = event->response_type & 0x7f;
        if (IsKeymapChange(event, type)) {
            // Qt reads the new keymap from the same event; so do we, once
            // it is handled and however many of these come at once.
            if (!owner_.keymapFollowPending_) {
                owner_.keymapFollowPending_ = true;
                QTimer::singleShot(0, [&owner = owner_] { owner.FollowKeymap(); });
            }
            return false;
        }
        if (type != XCB_KEY_PRESS)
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
    // A new keyboard, a changed keymap (setxkbmap, a layout switcher), or
    // the core protocol's notice of it.
    bool IsKeymapChange(const xcb_generic_event_t* event, std::uint8_t type) const
    {
        if (type == XCB_MAPPING_NOTIFY)
            return reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request == XCB_MAPPING_KEYBOARD;
        if (owner_.xkbEvents_ == 0 || type != owner_.xkbEvents_)
            return false;
        // Every XKB event has XKB's own event type in its second byte.
        const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
        return xkbType == XkbNewKeyboardNotify || xkbType == XkbMapNotify;
    }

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

std::vector<XcbHotkey::Grab> XcbHotkey::WantedGrabs() const
{
    const int alt = XCB_MOD_MASK_1;
    const int numLock = XCB_MOD_MASK_2;
    const int capsLock = XCB_MOD_MASK_LOCK;
    std::vector<Grab> wanted;
    for (const std::uint32_t code : HotkeyKeycodes(ReadKeymap(QtXcbConnection())))
        for (const int locks : {0, numLock, capsLock, numLock | capsLock})
            wanted.push_back({static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(alt | locks)});
    return wanted;
}

std::vector<XcbHotkey::Grab> XcbHotkey::GrabAll(const std::vector<Grab>& grabs)
{
    xcb_connection_t* c = QtXcbConnection();
    std::vector<xcb_void_cookie_t> cookies;
    for (const Grab& g : grabs)
        cookies.push_back(
            xcb_grab_key_checked(c, 0, root_, g.modifiers, g.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::vector<Grab> refused;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookies[i])) {
            refused.push_back(grabs[i]);
            std::free(error);
        }
    }
    return refused;
}

void XcbHotkey::UngrabAll(const std::vector<Grab>& grabs)
{
    xcb_connection_t* c = QtXcbConnection();
    if (!c || grabs.empty())
        return;
    for (const Grab& g : grabs)
        xcb_ungrab_key(c, g.keycode, root_, g.modifiers);
    xcb_flush(c);
}

bool XcbHotkey::Register()
{
    Unregister();
    xcb_connection_t* c = QtXcbConnection();
    if (!c)
        return false;
    root_ = ScreenOf(c, DisplayScreenNumber())->root;
    // Qt has set XKB up on its connection and asked for its keymap events;
    // this gives their code.
    std::uint8_t xkbEvents = 0;
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEvents, nullptr))
        xkbEvents_ = xkbEvents;

    std::vector<Grab> wanted = WantedGrabs();
    if (wanted.empty())
        return false; // the keyboard has no P
    const bool refused = !GrabAll(wanted).empty();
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
    UngrabAll(grabs_);
    grabs_.clear();
}

void XcbHotkey::FollowKeymap()
{
    keymapFollowPending_ = false;
    if (grabs_.empty())
        return;
    std::vector<Grab> wanted = WantedGrabs();
    if (wanted.empty()) {
        // A keymap without P's key at all: keep the keys held until there is one.
        std::fputs("zorvend: the new keyboard layout has no key for Alt+P; the previous key stays\n", stderr);
        return;
    }
    std::vector<Grab> added, dropped;
    for (const Grab& g : wanted)
        if (std::find(grabs_.begin(), grabs_.end(), g) == grabs_.end())
            added.push_back(g);
    for (const Grab& g : grabs_)
        if (std::find(wanted.begin(), wanted.end(), g) == wanted.end())
            dropped.push_back(g);
    const std::vector<Grab> refused = GrabAll(added);
    if (!refused.empty()) {
        std::fputs("zorvend: another program holds Alt+P on the new keyboard layout's P key\n", stderr);
        for (const Grab& g : refused)
            wanted.erase(std::find(wanted.begin(), wanted.end(), g));
    }
    UngrabAll(dropped);
    grabs_ = std::move(wanted);
}

} // namespace zorvend
