// The top-level windows whose pixels show in an area, which a hole in the overlay may have to show.

#include "platform/x11/covered_windows.h"

#include <algorithm>

namespace zorvend {

namespace {

// `piece` less `cut`: up to four rectangles, none of them empty.
void Subtract(const Rect& piece, const Rect& cut, std::vector<Rect>& out)
{
    const Rect common = Intersect(piece, cut);
    if (IsEmpty(common)) {
        out.push_back(piece);
        return;
    }
    const std::int32_t right = piece.Left + piece.Width, bottom = piece.Top + piece.Height;
    const std::int32_t commonRight = common.Left + common.Width, commonBottom = common.Top + common.Height;
    const Rect parts[] = {
        {piece.Left, piece.Top, piece.Width, common.Top - piece.Top}, // above
        {piece.Left, commonBottom, piece.Width, bottom - commonBottom}, // below
        {piece.Left, common.Top, common.Left - piece.Left, common.Height}, // left
        {commonRight, common.Top, right - commonRight, common.Height}, // right
    };
    for (const Rect& part : parts)
        if (!IsEmpty(part))
            out.push_back(part);
}

} // namespace

std::vector<std::uint32_t> WindowsShowingIn(const std::vector<StackedWindow>& bottomToTop, const Rect& area)
{
    std::vector<std::uint32_t> showing;
    std::vector<Rect> hiding; // the opaque windows above the one at hand
    std::vector<Rect> visible, rest;
    for (auto window = bottomToTop.rbegin(); window != bottomToTop.rend(); ++window) {
        if (!window->Viewable)
            continue;
        visible.assign(1, Intersect(window->Area, area));
        if (IsEmpty(visible.front()))
            visible.clear();
        for (auto cut = hiding.begin(); cut != hiding.end() && !visible.empty(); ++cut) {
            rest.clear();
            for (const Rect& piece : visible)
                Subtract(piece, *cut, rest);
            visible.swap(rest);
        }
        if (!visible.empty())
            showing.push_back(window->Id);
        if (window->Opaque)
            hiding.push_back(window->Area);
    }
    std::reverse(showing.begin(), showing.end());
    return showing;
}

} // namespace zorvend
