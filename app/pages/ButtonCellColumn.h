// A button column whose cell editor carries the ellipsis button; the button (or its click key, F4,
// Alt+Down, also from the rows) raises the column's OnButtonClick once the editor has gone. With
// ButtonOnly the text cannot be typed.
#pragma once

#include "columns/typed/QelColumnsPick.h"

class TButtonCellColumn : public QelTreeListButtonColumn
{
    Q_OBJECT
public:
    explicit TButtonCellColumn(TCustomdxTreeList *owner) : QelTreeListButtonColumn(owner) {}
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    bool ButtonOnly = false;
};
