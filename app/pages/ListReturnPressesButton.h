// Return in a picker's list presses the picker's OK button while the button is enabled and no cell
// editor is open; otherwise the list keeps the key (a node with children expands).
#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class TCustomdxTreeList;

class TListReturnPressesButton : public QObject
{
    Q_OBJECT
public:
    // Watches list's keys; owned by list.
    TListReturnPressesButton(TCustomdxTreeList *list, QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TCustomdxTreeList *m_list;
    QPointer<QAbstractButton> m_button;
};
