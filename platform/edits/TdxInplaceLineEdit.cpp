#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/window/KeyChar.h"

#include <QKeyEvent>

TdxInplaceLineEdit::TdxInplaceLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
}

void TdxInplaceLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (PassEditKeyToList(*event))
        return;
    if (OnKey && OnKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
