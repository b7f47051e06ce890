/*
 * Describes a layout control through the shared writer, testing the control's type before the
 * first tag so that a refusal leaves the writer untouched.
 */
#include "core/designinfo/QelLayoutDesignInfo.h"

#include "core/QelEnums.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/layout/TdxLayoutControl.h"

bool DescribeLayoutControl(QObject *control, int, int hitKind, int, int, TQelDesignInfoWriter &w)
{
    auto *layout = qobject_cast<TdxLayoutControl *>(control);
    if (!layout)
        return false;
    w.StartElement(QStringLiteral("DESCRIPTION"));
    // Hit kinds outside the view ids are written as plain numbers, so -1 gives view="-1".
    w.Attribute(QStringLiteral("view"), hitKind >= 0 && hitKind < TQelViewIDCount
                                            ? QelEnumName(TQelViewID(hitKind))
                                            : QString::number(hitKind));
    for (const TdxCustomLayoutItem *item : layout->AllItems()) {
        // With DESCRIPTION open, the empty tag stays unfinished until the next write, so both
        // attributes land in it.
        w.EmptyElement(QStringLiteral("PORTLET"));
        w.Attribute(QStringLiteral("name"), item->Name());
        w.Attribute(QStringLiteral("caption"), item->Caption);
    }
    w.EndElement();
    return true;
}
