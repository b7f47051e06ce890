// The framed list box of the edit-control family: rows with an attached value each, the
// selected row as ItemIndex, a click event and a height given in visible rows.
#pragma once

#include <QListWidget>
#include <QVariant>

#include "platform/controls/NotifyEvent.h"

class TRzListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TRzListBox(QWidget *parent = nullptr);

    int Count() const { return count(); }
    // Appends a row carrying the value; returns its index.
    int AddItem(const QString &text, const QVariant &object = {});
    void InsertItem(int index, const QString &text, const QVariant &object = {});
    QString ItemText(int index) const;
    // The value attached to the row; invalid outside the list.
    QVariant ItemObject(int index) const;
    void Clear() { clear(); }

    // The selected row, -1 for none; writing selects the row (or none) without a click.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // The height of the list shows this many rows (at least 1) plus the frame.
    int VisibleRows() const { return m_visibleRows; }
    void SetVisibleRows(int rows);

    // A row was clicked with the mouse.
    TNotifyEvent OnClick;

private:
    int m_visibleRows = 0;
};
