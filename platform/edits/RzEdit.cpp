/*
 * Adds to the line edit a one-line rule for text brought in whole, event callbacks, a drawn frame
 * and a height taken from the size hint. A key press passes OnKeyDown, then the paste check, then
 * KeyPressChar with KeyPress as its filter, and what none of them takes goes to QLineEdit. Keys,
 * middle click and context menu share pasteOneLine; drops and input method commits apply
 * HoldsLineBreak and TakeSingleLine themselves and hand QLineEdit a rebuilt event.
 */
#include "platform/edits/RzEdit.h"

#include "platform/controls/SingleLine.h"
#include "platform/window/KeyChar.h"
#include "platform/window/MessageBeep.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

TRzEdit::TRzEdit(QWidget *parent) : TRzEdit(parent, true) {}

TRzEdit::TRzEdit(QWidget *parent, bool autoSize) : QLineEdit(parent), m_autoSize(autoSize)
{
    // The lambda calls the virtual Change, so a descendant's override is reached for typed and
    // program-set text alike.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &) { Change(); });
    adjustHeight();
}

void TRzEdit::SetFrameFlat(bool flat)
{
    m_frameFlat = flat;
    m_frame.FrameFlat = flat;
    // An empty sheet gives the style's own frame back. The border changes the size hint, so the
    // height is worked out again afterwards.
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
        // Only 0 has an effect: another value written by the handler is not read again, since the
        // steps below use the event.
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (!isReadOnly() && event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the selection where the desktop has one, as the line edit does.
        const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                               event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (pasteOneLine(selection ? QClipboard::Selection : QClipboard::Clipboard)) {
            event->accept();
            return;
        }
    }
    // Enter must reach the line edit as a Return key press, which can raise returnPressed; insert
    // would treat it as text.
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

bool TRzEdit::pasteOneLine(QClipboard::Mode mode)
{
    QString text = QGuiApplication::clipboard()->text(mode);
    if (!HoldsLineBreak(text))
        return false;
    // The text abc with a line end goes in as abc, while a and b on two lines only beeps; both
    // count as handled, so the line edit's own paste does not run. A lone line end leaves an empty
    // text, inserted just to delete a selection.
    if (!TakeSingleLine(text))
        MessageBeep();
    else if (!text.isEmpty() || hasSelectedText())
        insert(text);
    return true;
}

void TRzEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection where the desktop has one; its press placed the cursor.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        // insert replaces selected text, so the selection is dropped first and the paste only adds
        // at the cursor.
        deselect();
        if (pasteOneLine(QClipboard::Selection)) {
            event->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TRzEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // popup returns at once, so the menu has to free itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste (the action the line edit connected to its paste) passes the one-line rule as
    // the keys' paste does.
    for (QAction *action : menu->actions()) {
        // A disconnect succeeds only on the action that was wired to paste, so it serves as the
        // test; both ways of connecting are tried.
        if (!disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) &&
            !disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
            continue;
        action->setObjectName(QStringLiteral("edit-paste"));
        connect(action, &QAction::triggered, this, [this] {
            if (!pasteOneLine(QClipboard::Clipboard))
                paste();
        });
    }
    menu->popup(event->globalPos());
}

void TRzEdit::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (isReadOnly() || !data || !data->hasText() || !HoldsLineBreak(data->text())) {
        QLineEdit::dropEvent(event);
        return;
    }
    QString line = data->text();
    if (!TakeSingleLine(line)) {
        MessageBeep();
        // IgnoreAction tells the source that nothing was taken, so a move does not delete its
        // text.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        QDragLeaveEvent leave; // the drop cursor goes
        QLineEdit::dragLeaveEvent(&leave);
        return;
    }
    QMimeData taken;
    taken.setText(line);
    QDropEvent drop(event->position(), event->possibleActions(), &taken, event->buttons(),
                    event->modifiers());
    drop.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&drop);
    // The source reads the outcome from the original event, so action and acceptance are copied
    // back.
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

void TRzEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Taken at the first event of a composition and kept through its later ones, because the
    // selection may be gone by the time a commit is refused.
    if (!m_beforeComposition)
        m_beforeComposition =
            TBeforeComposition{text(), selectionStart(), int(selectedText().size()), cursorPosition()};
    const bool ends = event->preeditString().isEmpty();
    QString commit = event->commitString();
    if (isReadOnly() || !HoldsLineBreak(commit)) {
        QLineEdit::inputMethodEvent(event);
    } else if (TakeSingleLine(commit)) {
        QInputMethodEvent taken(event->preeditString(), event->attributes());
        taken.setCommitString(commit, event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&taken);
        event->setAccepted(taken.isAccepted());
    } else {
        MessageBeep();
        // The composition ends without its text, and the text and selection come back.
        QInputMethodEvent end;
        QLineEdit::inputMethodEvent(&end);
        // A copy, since restoring the text can run change handlers, and the member could be reset
        // meanwhile.
        const TBeforeComposition before = *m_beforeComposition;
        before.RestoreTo(*this);
        event->accept();
    }
    if (ends)
        m_beforeComposition.reset();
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
