// What the tree list asks of the program around it (typed columns, the hour grid, the web hint, the
// check-in controller), in one object. The program's defaults are in force until a scope installs others.
#pragma once

#include <functional>

#include "platform/base/HooksScope.h"
#include "treelist/QelTreeList.h"

struct TQelTreeListHooks {
    // Whether a column is a typed column marked as the default one (its QelIsDefaultCol property).
    std::function<bool(const TdxTreeListColumn *)> IsDefaultTypedColumn;
    // The broker of the tree list's kind from the check-in controller of the enclosing layout control;
    // Null or Empty when there is none. None by default.
    std::function<Variant(const TQelTreeList *)> ControllerBroker;
    // The secured-column interface of a column: false for a column without one.
    std::function<bool(const TdxTreeListColumn *, TQelTreeList::TQelColumnWriteRights &)>
        GetColumnWriteRights;
    // The shared web hint's ShowFor (control, rectangle, text, help key, fallback, cell hint).
    std::function<void(QWidget *, const QRect &, const QString &, const QString &, const QString &, bool)>
        ShowWebHint;
    // The screen the tool-tip window is kept on; the primary screen when none.
    std::function<QRect()> HintScreenRect;
    // The web-help key of the point under the mouse.
    std::function<QString(const TQelTreeList *)> WebHelpKeyOf;
    // The tool-tip captions of an hour-grid column; false for a column of another kind.
    std::function<bool(const TdxTreeListColumn *, THourGridHintCaptions &)> HourGridHintOf;

    // The program's own answers.
    static TQelTreeListHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TTreeListHooksScope = THooksScope<TQelTreeListHooks>;

// The hooks in force.
inline const TQelTreeListHooks &TreeListHooks()
{
    return TTreeListHooksScope::InForce();
}
