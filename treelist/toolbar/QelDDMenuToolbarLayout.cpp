/*
 * Lays the menu buttons out from the right edge leftwards, then gives the element buttons what
 * remains on the left. If they fit, they stand side by side from the left; if not, two scroll
 * buttons may appear and showElementsFrom places a run beginning at FirstShown. LastShown and the
 * last button's right edge from one arrangement feed the next, so the caller must pass them back
 * in.
 */
#include "treelist/toolbar/QelDDMenuToolbarLayout.h"

namespace
{
int sum(const std::vector<int> &widths)
{
    int total = 0;
    for (int w : widths)
        total += w;
    return total;
}

void showElementsFrom(const TToolbarLayoutInput &in, int free, TToolbarLayout &out)
{
    const int count = int(in.ElementWidths.size());
    int first = out.FirstShown;
    // Steps back by one element when the end of the list was already showing and there is room for
    // the element before the first one.
    if (first > 0 && in.LastShown == count - 1 &&
        free >= in.LastButtonRight + in.ElementWidths[size_t(first - 1)])
        --first;
    out.FirstShown = first;
    int x = in.Indent + in.ScrollWidth;
    out.LastShown = 0;
    for (int i = 0; i < count; ++i) {
        // The left edge decides: with free at 85 and widths of 60 from x 27, the first element is
        // placed and the second, at 87, is hidden.
        if (i < first || x > free) {
            out.ElementLeft[size_t(i)] = -1;
            continue;
        }
        out.ElementLeft[size_t(i)] = x;
        out.LastShown = i;
        x += in.ElementWidths[size_t(i)];
    }
    out.LeftScrollEnabled = first > 0;
    const int last = count - 1;
    const int lastRight = last >= 0 && out.ElementLeft[size_t(last)] >= 0
                              ? out.ElementLeft[size_t(last)] + in.ElementWidths[size_t(last)]
                              : 0;
    out.RightScrollEnabled =
        out.LastShown < last || (out.LastShown == last && lastRight > out.RightScrollLeft && last >= 0 &&
                                 free >= in.ElementWidths[size_t(last)]);
}
} // namespace

TToolbarLayout ArrangeToolbarButtons(const TToolbarLayoutInput &in)
{
    TToolbarLayout out;
    out.FirstShown = in.FirstShown;
    out.ElementLeft.assign(in.ElementWidths.size(), -1);
    out.LeftScrollLeft = in.Indent + 2;
    int menuArea = in.Indent;
    for (int i = 6; i >= 0; --i) {
        if (!in.MenuVisible[size_t(i)])
            continue;
        out.MenuLeft[size_t(i)] = in.ClientWidth - menuArea - in.ButtonWidth;
        menuArea += in.ButtonWidth;
    }
    int free = in.ClientWidth - (menuArea + in.Indent);
    out.RightScrollLeft = in.ClientWidth - menuArea - in.ScrollWidth;
    const int total = sum(in.ElementWidths);
    // With 45 pixels or fewer no element is placed, but the scroll position is kept for a wider
    // toolbar.
    if (free <= 45) {
        out.LastShown = in.LastShown;
        return out;
    }
    if (free < total) {
        out.LeftScrollVisible = out.RightScrollVisible = true;
        free -= 2 * in.ScrollWidth;
        if (free < in.ScrollWidth)
            out.LeftScrollVisible = out.RightScrollVisible = false;
        showElementsFrom(in, free, out);
        return out;
    }
    int x = in.Indent + 2;
    for (size_t i = 0; i < in.ElementWidths.size(); ++i) {
        out.ElementLeft[i] = x;
        x += in.ElementWidths[i];
    }
    out.FirstShown = 0;
    out.LastShown = int(in.ElementWidths.size()) - 1;
    return out;
}
