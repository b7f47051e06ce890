// The tree filter's drop-down: the distinct texts of one column to tick.
#pragma once

#include "platform/dbgrid/TdxPopupCheckList.h"

#include <QRect>
#include <functional>

class QToolButton;

// Where the drop-down opens and how large it is. Pixel inputs: header in screen coordinates,
// textWidth the widest row text, extraHeight the frame and button strip around the rows.
struct TQelFilterDropDownPlacement {
    QRect header;
    int fixedWidth = 0; // the filter's DropDownWidth, 0 = from the texts
    int clientWidth = 0;
    int textWidth = 0;
    int minWidth = 85;
    int dropDownCount = 12;
    int rowCount = 0;
    int rowHeight = 16;
    int extraHeight = 0;
    int frameWidth = 0; // the window frame
    int screenWidth = 0;
    QRect workArea; // of the monitor nearest to the header
    bool rightToLeft = false;

    struct Result {
        QRect geometry;
        int horizontalExtent = 0; // 0: no horizontal scrolling
    };
    Result Compute() const;
};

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
    // The height of one row and of what surrounds the rows (frame and the close button's strip).
    int RowHeight() const;
    int ExtraHeight() const;
    // Shows the drop-down on top at the given screen rectangle without taking the focus away.
    void ShowAt(const QRect &geometry);
    QToolButton *CloseButton() const { return m_closeButton; }

    std::function<void(TQelTreeFilterPopupListBox *)> OnAccept;
    // The close button accepts.
    void OnCloseBtnClick() { CloseUp(true); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_closeButton;
};
