/*
 * Implements a one-line edit that forwards key presses and text changes to optional callbacks and
 * fixes its height to the size hint while automatic sizing is on. The constructor, the frame
 * switch and font changes all lead to adjustHeight, which does nothing when sizing is off.
 */
#include "RzEdit.h"

#include <QEvent>
#include <QKeyEvent>

TRzEdit::TRzEdit(QWidget *parent) : TRzEdit(parent, true) {}

TRzEdit::TRzEdit(QWidget *parent, bool autoSize) : QLineEdit(parent), m_autoSize(autoSize)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString &) {
        if (OnChange)
            OnChange(this);
    });
    adjustHeight();
}

void TRzEdit::SetFrameFlat(bool flat)
{
    m_frameFlat = flat;
    setStyleSheet(flat ? QStringLiteral("QLineEdit { border: 1px solid palette(dark); }") : QString());
    // The style sheet's border can alter the size hint, so the height is taken again.
    adjustHeight();
}

void TRzEdit::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (autoSize) {
        adjustHeight();
    } else {
        // setFixedHeight sets both the minimum and the maximum, so both must be released before a
        // layout can resize the edit.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void TRzEdit::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (OnKeyDown) {
        OnKeyDown(this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TRzEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustHeight();
}

void TRzEdit::adjustHeight()
{
    if (m_autoSize)
        setFixedHeight(sizeHint().height());
}
