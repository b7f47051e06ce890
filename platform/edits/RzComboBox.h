// The combo box of the edit-control family: a drop-down list of texts, the selected item as
// ItemIndex and a change event for the user's choice. An owner-drawn combo measures and draws its
// items itself through MeasureItem and DrawItem.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/controls/NotifyEvent.h"

enum TComboBoxStyle : quint8 { csDropDown, csDropDownList, csOwnerDrawFixed };

class TRzComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TRzComboBox(QWidget *parent = nullptr) : QComboBox(parent)
    {
        connect(this, &QComboBox::activated, this, [this] {
            if (OnChange)
                OnChange(this);
        });
    }

    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style)
    {
        m_style = style;
        view()->setItemDelegate(style == csOwnerDrawFixed ? new Delegate(this)
                                                          : new QStyledItemDelegate(view()));
    }

    int Count() const { return count(); }
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }

    // The user picked an item.
    TNotifyEvent OnChange;

    // Owner-drawn: the height of item index (-1 for the edit part).
    virtual int MeasureItem(int index) const { return fontMetrics().height() + (index < 0 ? 0 : 2); }
    // Owner-drawn: draws item index into rect; the default is the style's item drawing.
    virtual void DrawItem(QPainter &painter, int index, QRect rect, bool selected)
    {
        if (selected)
            painter.fillRect(rect, palette().highlight());
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, itemText(index));
    }

private:
    class Delegate : public QStyledItemDelegate
    {
    public:
        explicit Delegate(TRzComboBox *combo) : QStyledItemDelegate(combo->view()), m_combo(combo) {}
        void paint(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const override
        {
            m_combo->DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
        }
        QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            return {option.rect.width(), m_combo->MeasureItem(index.row())};
        }

    private:
        TRzComboBox *m_combo;
    };

    TComboBoxStyle m_style = csDropDown;
};
