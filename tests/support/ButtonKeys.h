// The keys that press the button behind a cell or row by keys alone: its click key (Ctrl+Enter), F4
// and Alt+Down; and Ctrl+Shift+Enter, the nearest chord, which must press nothing.
#pragma once

#include <Qt>
#include <initializer_list>
#include <vector>

namespace testsupport
{

struct ButtonKey {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool presses;
};

// Those keys, then more of the caller's own.
inline std::vector<ButtonKey> buttonKeys(std::initializer_list<ButtonKey> more)
{
    std::vector<ButtonKey> keys = {
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, true},
        {"F4", Qt::Key_F4, Qt::NoModifier, true},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true},
        {"Ctrl+Shift+Enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false},
    };
    keys.insert(keys.end(), more);
    return keys;
}

} // namespace testsupport
