#include "platform/edits/TdxInplaceLineEdit.h"

#include <QKeyEvent>

TdxInplaceLineEdit::TdxInplaceLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
}

void TdxInplaceLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        break;
    }
    if (OnKey && OnKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
