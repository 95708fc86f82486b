// A test's look at the windows on a private X server, and xcompmgr started on it.

#include "support/x_windows.h"

#include "platform/x11/xcb_reply.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <xcb/xcb.h>

namespace zorvend::test {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

} // namespace

XDisplay::XDisplay(const std::string& display)
{
    int screen = 0;
    c_ = xcb_connect(display.c_str(), &screen);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        throw std::runtime_error("cannot connect to " + display);
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
}

XDisplay::~XDisplay()
{
    xcb_disconnect(c_);
}

std::uint32_t XDisplay::Atom(const char* name)
{
    auto reply = Own(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

std::string XDisplay::AtomName(std::uint32_t atom)
{
    auto reply = Own(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atom), nullptr));
    if (!reply)
        return {};
    return std::string(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

std::string XDisplay::Property(std::uint32_t window, std::uint32_t property)
{
    auto reply = Own(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get()));
}

std::string XDisplay::Name(std::uint32_t window)
{
    const std::string name = Property(window, Atom("_NET_WM_NAME"));
    return name.empty() ? Property(window, XCB_ATOM_WM_NAME) : name;
}

std::vector<XWindow> XDisplay::Windows()
{
    const std::uint32_t windowType = Atom("_NET_WM_WINDOW_TYPE");
    std::vector<XWindow> found;
    std::vector<std::uint32_t> pending{root_};
    while (!pending.empty()) {
        const std::uint32_t parent = pending.back();
        pending.pop_back();
        auto tree = Own(xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr));
        if (!tree)
            continue; // gone meanwhile
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
            XWindow w;
            w.id = children[i];
            w.parent = parent;
            auto attributes = Own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w.id), nullptr));
            auto geometry = Own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w.id), nullptr));
            auto position = Own(
                xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w.id, root_, 0, 0), nullptr));
            if (!attributes || !geometry || !position)
                continue;
            w.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            w.overrideRedirect = attributes->override_redirect;
            w.x = position->dst_x;
            w.y = position->dst_y;
            w.width = geometry->width;
            w.height = geometry->height;
            w.name = Name(w.id);
            const std::string wmClass = Property(w.id, XCB_ATOM_WM_CLASS);
            w.instance = wmClass.substr(0, wmClass.find('\0'));
            const std::string types = Property(w.id, windowType);
            if (types.size() >= 4) {
                std::uint32_t first = 0;
                std::memcpy(&first, types.data(), 4);
                w.type = AtomName(first);
            }
            found.push_back(w);
            pending.push_back(w.id);
        }
    }
    return found;
}

void XDisplay::WatchMaps()
{
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

std::vector<std::int64_t> XDisplay::TakeMapEvents()
{
    // A round trip, so that everything the server sent so far is queued.
    Own(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    std::vector<std::int64_t> events;
    while (auto event = Own(xcb_poll_for_event(c_))) {
        // Leaves out the copies that clients send of their own unmaps (ICCCM withdrawal).
        switch (event->response_type) {
        case XCB_MAP_NOTIFY:
            events.push_back(reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window);
            break;
        case XCB_UNMAP_NOTIFY:
            events.push_back(-static_cast<std::int64_t>(reinterpret_cast<xcb_unmap_notify_event_t*>(event.get())->window));
            break;
        default:
            break;
        }
    }
    return events;
}

bool XDisplay::ShownAndHidden(const std::string& name, ShowSeen& seen)
{
    for (const std::int64_t event : TakeMapEvents()) {
        const auto window = static_cast<std::uint32_t>(event > 0 ? event : -event);
        if (!seen.shown && event > 0 && Name(window) == name)
            seen.shown = window;
        else if (seen.shown && window == *seen.shown && event < 0)
            seen.hidden = true;
    }
    return seen.hidden;
}

void XDisplay::SendDeleteWindow(std::uint32_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c_);
}

bool CompositorRuns(xcb_connection_t* connection)
{
    const auto atom = WaitReply(connection, xcb_intern_atom(connection, 0, 13, "_NET_WM_CM_S0"),
                                xcb_intern_atom_reply, "InternAtom");
    return WaitReply(connection, xcb_get_selection_owner(connection, atom->atom), xcb_get_selection_owner_reply,
                     "GetSelectionOwner")
               ->owner != XCB_NONE;
}

ChildProcess StartXcompmgr(const EnvChanges& env, xcb_connection_t* connection)
{
    ChildProcess compositor(std::vector<std::string>{"xcompmgr"}, env);
    if (!WaitUntil([&] { return CompositorRuns(connection); }))
        throw std::runtime_error("xcompmgr did not take the compositor selection");
    return compositor;
}

} // namespace zorvend::test
