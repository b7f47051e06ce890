// The published tree list of the platform: the banded control with the cell-value veto.
#pragma once

#include "TCustomdxTreeListControl.h"

class TdxTreeList : public TCustomdxTreeListControl
{
    Q_OBJECT
public:
    explicit TdxTreeList(QWidget *parent = nullptr);

    // Asked before an edited text is stored in a cell; allow false drops the text.
    std::function<void(TdxTreeList *, TdxTreeListNode *node, int column, const QString &value, bool &allow)>
        OnAllowValue;

    bool SetEditedText(TdxTreeListNode *node, int column, const QString &text) override;
};
