// The tray icon's menu on a wlroots compositor: Qt's menu painted on a layer surface over a sheet that closes it.
#include "platform/wayland/layer_menu.h"

#include "platform/wayland/layer_surface.h"
#include "platform/wayland/wayland_cursor.h"

#include <QAction>
#include <QImage>
#include <QMenu>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace zorvend {

namespace {

constexpr std::uint32_t kAllEdges = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

} // namespace

// The transparent sheet over the whole output: where the pointer is when
// the menu opens, and the click outside the menu that closes it.
class LayerMenu::Sheet final : private SeatTarget {
public:
    explicit Sheet(LayerMenu& menu)
        : menu_(menu),
          surface_(menu.connection_, menu.seat_, *this, nullptr, "zorvend-menu"),
          cursor_(menu.connection_, {"left_ptr", "default"})
    {
        zwlr_layer_surface_v1_set_anchor(surface_.Layer(), kAllEdges);
        zwlr_layer_surface_v1_set_exclusive_zone(surface_.Layer(), -1);
        // The keyboard, for Escape, while the menu is open.
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            surface_.Layer(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        surface_.Configure();
        // One transparent pixel stretched over the sheet where a viewport
        // can do that, else a transparent buffer of its size.
        WaylandConnection& connection = menu.connection_;
        if (connection.Viewporter()) {
            pixels_ = std::make_unique<ShmBuffer>(connection.Shm(), 1, 1, 4, WL_SHM_FORMAT_ARGB8888);
            viewport_.reset(wp_viewporter_get_viewport(connection.Viewporter(), surface_.Surface()));
            wp_viewport_set_destination(viewport_.get(), surface_.Width(), surface_.Height());
        } else {
            pixels_ = std::make_unique<ShmBuffer>(
                connection.Shm(), surface_.Width(), surface_.Height(), surface_.Width() * 4, WL_SHM_FORMAT_ARGB8888);
        }
        std::fill_n(pixels_->Row(0), static_cast<std::size_t>(pixels_->Stride() / 4) * pixels_->Height(), 0u);
        wl_surface_attach(surface_.Surface(), pixels_->Handle(), 0, 0);
        wl_surface_commit(surface_.Surface());
        // Shown, the compositor tells where it is and, if it is there, where the pointer is.
        connection.RoundTrip();
        connection.RoundTrip();
    }

    const LayerSurface& Surface() const { return surface_; }

    // Leaves the menu's place at (left, top, width, height) to the menu:
    // the compositor then sends the pointer there to the menu's surface,
    // whichever of the two it puts on top.
    void LeaveOut(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
    {
        wl_region* region = wl_compositor_create_region(menu_.connection_.Compositor());
        wl_region_add(region, 0, 0, surface_.Width(), surface_.Height());
        wl_region_subtract(region, left, top, width, height);
        wl_surface_set_input_region(surface_.Surface(), region);
        wl_region_destroy(region);
        wl_surface_commit(surface_.Surface());
    }

    // Where the pointer entered the sheet, if it did.
    std::optional<std::pair<double, double>> PointerPosition() const { return pointer_; }

private:
    void PointerEnter(std::uint32_t serial, double x, double y) override
    {
        cursor_.Show(menu_.seat_.Pointer(), serial, 1);
        if (!pointer_) {
            pointer_.emplace(x, y);
            if (menu_.panel_)
                menu_.PlaceAt(x, y);
        }
    }
    void PointerMotion(double, double) override { }
    void PointerButton(std::uint32_t, bool pressed) override
    {
        if (pressed)
            menu_.Close();
    }
    void KeyPressed(std::uint32_t key) override
    {
        if (key == KEY_ESC)
            menu_.Close();
    }

    LayerMenu& menu_;
    LayerSurface surface_;
    WaylandCursor cursor_;
    Proxy<wp_viewport> viewport_;
    std::unique_ptr<ShmBuffer> pixels_;
    std::optional<std::pair<double, double>> pointer_;
};

// The menu itself, at its place on the sheet's output.
class LayerMenu::Panel final : private SeatTarget {
public:
    Panel(LayerMenu& menu, const wl_output* output, std::int32_t scale)
        : menu_(menu),
          surface_(menu.connection_, menu.seat_, *this, output, "zorvend-menu"),
          cursor_(menu.connection_, {"left_ptr", "default"}),
          scale_(scale)
    {
        menu_.menu_.ensurePolished();
        size_ = menu_.menu_.sizeHint();
        menu_.menu_.resize(size_);
        zwlr_layer_surface_v1_set_anchor(
            surface_.Layer(), ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        zwlr_layer_surface_v1_set_size(
            surface_.Layer(), static_cast<std::uint32_t>(size_.width()), static_cast<std::uint32_t>(size_.height()));
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            surface_.Layer(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        wl_surface_set_buffer_scale(surface_.Surface(), scale_);
    }

    QSize Size() const { return size_; }

    // Puts the menu's top-left corner at (x, y) of the output and shows it.
    void MoveTo(std::int32_t x, std::int32_t y)
    {
        zwlr_layer_surface_v1_set_margin(surface_.Layer(), y, 0, 0, x);
        if (!shown_) {
            surface_.Configure();
            shown_ = true;
        }
        Paint();
    }

private:
    void Paint()
    {
        const std::int32_t width = size_.width() * scale_;
        const std::int32_t height = size_.height() * scale_;
        ShmBuffer* free = nullptr;
        for (const auto& buffer : buffers_)
            if (!buffer->Busy())
                free = buffer.get();
        if (!free) {
            buffers_.push_back(
                std::make_unique<ShmBuffer>(menu_.connection_.Shm(), width, height, width * 4, WL_SHM_FORMAT_ARGB8888));
            free = buffers_.back().get();
        }
        // Qt's premultiplied ARGB32 is wl_shm's ARGB8888, byte for byte.
        QImage image(free->Data(), width, height, free->Stride(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale_);
        image.fill(Qt::transparent);
        menu_.menu_.render(&image);
        wl_surface_attach(surface_.Surface(), free->Handle(), 0, 0);
        wl_surface_damage_buffer(surface_.Surface(), 0, 0, width, height);
        wl_surface_commit(surface_.Surface());
        free->Attached();
        menu_.connection_.Send();
    }

    void Hover(double x, double y)
    {
        QAction* action = menu_.menu_.actionAt(QPoint(static_cast<int>(x), static_cast<int>(y)));
        if (action == menu_.menu_.activeAction())
            return;
        menu_.menu_.setActiveAction(action);
        Paint();
    }

    void PointerEnter(std::uint32_t serial, double x, double y) override
    {
        cursor_.Show(menu_.seat_.Pointer(), serial, scale_);
        position_ = QPoint(static_cast<int>(x), static_cast<int>(y));
        Hover(x, y);
    }
    void PointerLeave() override
    {
        menu_.menu_.setActiveAction(nullptr);
        Paint();
    }
    void PointerMotion(double x, double y) override
    {
        position_ = QPoint(static_cast<int>(x), static_cast<int>(y));
        Hover(x, y);
    }
    void PointerButton(std::uint32_t, bool pressed) override
    {
        if (pressed)
            return;
        QAction* action = menu_.menu_.actionAt(position_);
        if (action && action->isEnabled())
            menu_.Choose(action);
    }
    void KeyPressed(std::uint32_t key) override
    {
        if (key == KEY_ESC)
            menu_.Close();
    }

    LayerMenu& menu_;
    LayerSurface surface_;
    WaylandCursor cursor_;
    std::int32_t scale_;
    QSize size_;
    QPoint position_;
    bool shown_ = false;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
};

LayerMenu::LayerMenu(WaylandConnection& connection, WaylandSeat& seat, QMenu& menu)
    : connection_(connection), seat_(seat), menu_(menu)
{
}

LayerMenu::~LayerMenu() = default;

void LayerMenu::Open()
{
    Close();
    if (!connection_.LayerShell())
        return;
    sheet_ = std::make_unique<Sheet>(*this);
    const wl_output* output = sheet_->Surface().Output();
    const WaylandOutput* described = output ? connection_.Find(output) : nullptr;
    panel_ = std::make_unique<Panel>(*this, output, described ? std::max(described->Scale, 1) : 1);
    if (const auto pointer = sheet_->PointerPosition())
        PlaceAt(pointer->first, pointer->second);
    else
        // The pointer is elsewhere: the corner where tray areas usually are.
        PlaceAt(sheet_->Surface().Width(), sheet_->Surface().Height());
}

void LayerMenu::PlaceAt(double x, double y)
{
    const QSize size = panel_->Size();
    const std::int32_t width = sheet_->Surface().Width();
    const std::int32_t height = sheet_->Surface().Height();
    // Its top-left corner at the pointer, turned left or up where the
    // output ends.
    std::int32_t left = static_cast<std::int32_t>(std::floor(x));
    std::int32_t top = static_cast<std::int32_t>(std::floor(y));
    if (left + size.width() > width)
        left -= size.width();
    if (top + size.height() > height)
        top -= size.height();
    left = std::clamp(left, 0, std::max(width - size.width(), 0));
    top = std::clamp(top, 0, std::max(height - size.height(), 0));
    sheet_->LeaveOut(left, top, size.width(), size.height());
    panel_->MoveTo(left, top);
}

void LayerMenu::Choose(QAction* action)
{
    Close();
    action->trigger();
}

void LayerMenu::Close()
{
    panel_.reset();
    sheet_.reset();
    menu_.setActiveAction(nullptr);
    connection_.Send();
}

} // namespace zorvend
