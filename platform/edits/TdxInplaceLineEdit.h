// The one-line text window of the number and date in-place editors: every key press goes to its
// editor first, which may take it; Return, Enter and Escape go on to the tree list.
#pragma once

#include <QLineEdit>
#include <functional>

class TdxInplaceLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TdxInplaceLineEdit(QWidget *parent);

    // True when the editor took the key (refused or handled it); the edit does nothing more.
    std::function<bool(QKeyEvent *)> OnKey;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
