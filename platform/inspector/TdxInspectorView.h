// The widgets an inspector is made of: the row view with caption and value columns and the
// delegate that paints and sizes rows through the inspector.
#pragma once

#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

class TCustomdxInspector;

class TdxInspectorView : public QTreeView
{
    Q_OBJECT
public:
    explicit TdxInspectorView(TCustomdxInspector *owner);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    TCustomdxInspector *m_owner;
    QPoint m_pressPos;
    bool m_pressed = false;
    // A press on the row that already had the focus: its release starts the click-to-edit delay,
    // which a double click stops.
    bool m_clickArmed = false;
    QTimer *m_clickEditTimer;
};

class TdxInspectorDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TdxInspectorDelegate(TCustomdxInspector *owner);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TCustomdxInspector *m_owner;
};
