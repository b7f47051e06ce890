// Where the drag-and-drop toolbar puts its buttons: a pure function of the widths, the visible menu
// buttons and the first element button to show.
#pragma once

#include <array>
#include <vector>

struct TToolbarLayoutInput {
    int ClientWidth = 0;
    int Indent = 2;
    int ButtonWidth = 23;
    int ScrollWidth = 25;
    std::array<bool, 7> MenuVisible{};
    std::vector<int> ElementWidths;
    int FirstShown = 0;
    // From the arrangement before: the last shown index and the right edge of the last button.
    int LastShown = -1;
    int LastButtonRight = 0;
};

struct TToolbarLayout {
    std::array<int, 7> MenuLeft{};
    bool LeftScrollVisible = false;
    bool RightScrollVisible = false;
    bool LeftScrollEnabled = false;
    bool RightScrollEnabled = false;
    int LeftScrollLeft = 0;
    int RightScrollLeft = 0;
    std::vector<int> ElementLeft; // -1: hidden
    int FirstShown = 0;
    int LastShown = -1;
};

TToolbarLayout ArrangeToolbarButtons(const TToolbarLayoutInput &in);
