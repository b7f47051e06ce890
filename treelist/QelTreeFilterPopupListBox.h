// The tree filter's drop-down: the distinct texts of one column to tick.
#pragma once

#include "dbgrid/TdxPopupCheckList.h"

#include <functional>

class TQelTreeFilterPopupListBox : public TdxPopupCheckList
{
    Q_OBJECT
public:
    explicit TQelTreeFilterPopupListBox(QWidget *parent = nullptr);

    int Column = -1; // the column it was opened for
    int MinWidth = 85;
    // Hides the drop-down; with accept set, OnAccept gets the ticked texts and whether the first row
    // ("(All)") is ticked.
    void CloseUp(bool accept);
    // Ticked texts in list order, the first row included.
    QStringList TickedTexts() const;
    bool FirstRowTicked() const;

    std::function<void(TQelTreeFilterPopupListBox *)> OnAccept;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
