// The tray menu on a wlroots compositor: Qt's QMenu painted on a layer surface at the pointer.

#pragma once

#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_seat.h"

#include <cstdint>
#include <memory>

class QAction;
class QMenu;

namespace zorvend {

// The tray icon's menu on a wlroots compositor, for tray hosts that ask the
// item to show its menu (swaybar calls ContextMenu): Qt would make the menu
// a window of its own there, which a tiling compositor tiles across the
// screen. Instead the very QMenu that Qt also exports to hosts drawing menus
// themselves is painted, by Qt's style, on a layer-shell surface at the
// pointer, over a transparent sheet that catches the click elsewhere which
// closes it; Escape closes it too. Its items act on the release of any button.
class LayerMenu final {
public:
    LayerMenu(WaylandConnection& connection, WaylandSeat& seat, QMenu& menu);
    ~LayerMenu();
    LayerMenu(const LayerMenu&) = delete;
    LayerMenu& operator=(const LayerMenu&) = delete;

    // Opens the menu at the pointer on the output the compositor picks;
    // an open menu moves there.
    void Open();
    void Close();
    bool IsOpen() const { return sheet_ != nullptr; }

private:
    class Sheet;
    class Panel;

    // The pointer is at (x, y) of the sheet: the panel goes there.
    void PlaceAt(double x, double y);
    void Choose(QAction* action);

    WaylandConnection& connection_;
    WaylandSeat& seat_;
    QMenu& menu_;
    std::unique_ptr<Sheet> sheet_;
    std::unique_ptr<Panel> panel_;
};

} // namespace zorvend
