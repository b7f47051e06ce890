// The published tree list of the platform: the banded control with the cell-value veto.
#pragma once

#include "platform/treelistbase/TCustomdxTreeListControl.h"

class TdxTreeList : public TCustomdxTreeListControl
{
    Q_OBJECT
public:
    explicit TdxTreeList(QWidget *parent = nullptr);

    // Asked before an edited text is stored in a cell; allow false drops the text.
    using TOnAllowValue = std::function<void(TdxTreeList *, TdxTreeListNode *node, int column,
                                             const QString &value, bool &allow)>;
    TOnAllowValue OnAllowValue;

    bool SetEditedText(TdxTreeListNode *node, int column, const QString &text) override;

    // Zero-padded to at least SortIntMaxLength + 1 characters; a longer text is left unchanged.
    static QString PadSortNumber(const QString &text, const TdxTreeListColumn *column);

protected:
    // The column's OnQelGetNodeVariantSort when assigned, otherwise GetSortValue.
    QVariant GetSortVariant(TdxTreeListNode *node, int column) override;
    // Padded integers with CombinSort, days of hour columns, numbers of numeric-sort columns
    // (date and date-time columns excepted), otherwise the text.
    QVariant GetSortValue(TdxTreeListNode *node, int column) override;
};
