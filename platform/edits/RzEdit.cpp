#include "platform/edits/RzEdit.h"

#include "platform/window/KeyChar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

TRzEdit::TRzEdit(QWidget *parent) : TRzEdit(parent, true) {}

TRzEdit::TRzEdit(QWidget *parent, bool autoSize) : QLineEdit(parent), m_autoSize(autoSize)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString &) { Change(); });
    adjustHeight();
}

void TRzEdit::SetFrameFlat(bool flat)
{
    m_frameFlat = flat;
    m_frame.FrameFlat = flat;
    setStyleSheet(flat ? QStringLiteral("QLineEdit { border: 1px solid palette(dark); }") : QString());
    adjustHeight();
}

void TRzEdit::SetFrameLook(const TFrameSettings &settings)
{
    m_frame = settings;
    setFrame(!settings.FrameVisible);
    update();
}

void TRzEdit::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (autoSize) {
        adjustHeight();
    } else {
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
    const auto type = [&](QChar ch) {
        if (ch == QLatin1Char('\r')) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, event->modifiers(), QStringLiteral("\r"));
            QLineEdit::keyPressEvent(&enter);
        } else {
            insert(QString(ch));
        }
    };
    if (!KeyPressChar(
            *event, [this](QChar &c) { KeyPress(c); }, type))
        QLineEdit::keyPressEvent(event);
}

void TRzEdit::KeyPress(QChar &key)
{
    if (TabOnEnter && key == QLatin1Char('\r')) {
        key = QChar();
        focusNextChild();
        return;
    }
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TRzEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TRzEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!m_frame.FrameVisible)
        return;
    QPainter painter(this);
    DrawFrame(painter, rect(), m_frame, hasFocus() || underMouse(), palette());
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
