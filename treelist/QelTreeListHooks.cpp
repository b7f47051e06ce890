/*
 * Builds the default callbacks through which a tree list reaches typed columns, hour grids and the
 * web hint. The column callbacks take a plain base column and find the type they need by
 * dynamic_cast; a column of another type gives false. The answers go back in simple structures, so
 * a caller needs none of the concrete column classes.
 */
#include "treelist/QelTreeListHooks.h"

#include "columns/hourgrid/QelHourGrid.h"
#include "columns/typed/QelColumns.h"
#include "treelist/hints/QelHintControl.h"
#include "treelist/hints/QelTreeListWebHint.h"
#include "ui/QelWebHint.h"

TQelTreeListHooks TQelTreeListHooks::Defaults()
{
    // The lambdas capture nothing, so the returned set can be copied and kept without tying it to
    // an object's lifetime.
    TQelTreeListHooks hooks;
    hooks.IsDefaultTypedColumn = [](const TdxTreeListColumn *column) {
        const auto *typed = dynamic_cast<const TQelColumnKeyRights *>(column);
        return typed && IsQelTreeListColumn(column) && typed->QelIsDefaultCol();
    };
    hooks.GetColumnWriteRights = [](const TdxTreeListColumn *column,
                                    TQelTreeList::TQelColumnWriteRights &rights) {
        const auto *secured = dynamic_cast<const IQelSecuredColumn *>(column);
        if (!secured)
            return false;
        rights.Key = secured->GetQelKey();
        // The rights go by position, not by byte number: index 0 holds byte 3, index 2 byte 6 and
        // index 5 byte 21.
        rights.WriteBits = {secured->GetSecureWriteByte3(), secured->GetSecureWriteByte4(),
                            secured->GetSecureWriteByte6(), secured->GetSecureWriteByte7(),
                            secured->GetSecureWriteByte8(), secured->GetSecureWriteByte21()};
        return true;
    };
    hooks.ShowWebHint = [](QWidget *control, const QRect &rect, const QString &text, const QString &helpKey,
                           const QString &fallback, bool cellMode) {
        // ShowFor takes the three strings in the reverse order and cellMode before them; swapped
        // strings would still compile.
        EnsureWebHint()->ShowFor(control, rect, cellMode, fallback, helpKey, text);
    };
    hooks.WebHelpKeyOf = [](const TQelTreeList *tree) {
        return tree ? QelTreeListWebHelpKey(*tree) : QString();
    };
    // An hour grid's day column shows its grid's captions.
    hooks.HourGridHintOf = [](const TdxTreeListColumn *column, THourGridHintCaptions &captions) {
        // A column that is no day column, or one without a grid, returns false and leaves captions
        // unchanged.
        const auto *day = dynamic_cast<const TQelHourGridColumn *>(column);
        const TQelHourGrid *grid = day ? day->HourGrid() : nullptr;
        if (!grid)
            return false;
        captions.DisableHint = grid->DisableHint;
        captions.FirstValueHintCaption = grid->FirstValueHintCaption();
        captions.UnderlineValueHintCaption = grid->UnderlineValueHintCaption;
        captions.SecondValueHintCaption = grid->SecondValueHintCaption();
        captions.ThirdValueHintCaption = grid->ThirdValueHintCaption();
        captions.FourthValueHintCaption = grid->FourthValueHintCaption();
        captions.ShowState = grid->ShowState();
        captions.AfterSlashFontColor = grid->AfterSlashFontColor.ToQColor();
        return true;
    };
    return hooks;
}
