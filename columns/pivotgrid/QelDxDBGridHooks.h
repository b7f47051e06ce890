// What the pivot data grid asks of the program around it (the calculated-columns dialog, the layout
// sharing items of its header menu, the web hint, the trace of a load), in one object. The program's
// defaults are in force until a scope installs others.
#pragma once

#include "platform/base/HooksScope.h"

#include <QString>
#include <functional>

class QMenu;
class QRect;
class QWidget;
class TQelDxDBGrid;

struct TQelDxDBGridHooks {
    // What the header menu's "Calculated Columns" opens; the item is hidden while there is none.
    std::function<void(TQelDxDBGrid *)> OpenCalculatedColumns;
    // Adds the layout-sharing items to the header menu; none by default (the layouts install them).
    std::function<void(TQelDxDBGrid *, QMenu *)> AddLayoutSharingItems;
    // Shows a web hint: target, rectangle, cell mode, fallback text, help key, text.
    std::function<void(QWidget *, const QRect &, bool, const QString &, const QString &, const QString &)>
        ShowWebHint;
    // Trace lines of a load; written to standard output when it is a terminal.
    std::function<void(const QString &line)> Trace;

    // The program's own answers.
    static TQelDxDBGridHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TQelDxDBGridHooksScope = THooksScope<TQelDxDBGridHooks>;

// The hooks in force.
inline const TQelDxDBGridHooks &DxDBGridHooks()
{
    return TQelDxDBGridHooksScope::InForce();
}
