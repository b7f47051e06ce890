/*
 * Holds a one-line edit to a limit counted in UTF-8 bytes and to a letter case. A typed character
 * is tested before the edit takes it; the resulting text is looked at again in textChanged, which
 * cuts or recases it. m_secondLastText and the saved selection describe the last accepted state,
 * which the corrections fall back on. Flags raised while the program sets the text keep a
 * correction from being taken for a new change.
 */
#include "platform/edits/dx2_dxEditor.h"

#include "platform/base/UTF8Utils.h"
#include "platform/controls/Utf8LimitValidator.h"
#include "platform/window/MessageBeep.h"

#include <QKeyEvent>

void Tdx2_dxInplaceLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Control characters such as Backspace (8) and keys without text skip the check, so a full
    // edit can still be shortened.
    if (!text.isEmpty() && text.at(0).unicode() >= 32 && OnTypedChar && !OnTypedChar(text)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

Tdx2_dxInplaceTextEdit::Tdx2_dxInplaceTextEdit(QWidget *parent, bool directEditText)
    : m_edit(std::make_unique<Tdx2_dxInplaceLineEdit>(parent)), m_directEditText(directEditText)
{
    m_creating = true;
    m_edit->setObjectName(QStringLiteral("InplaceEdit"));
    m_edit->setFrame(false);
    m_edit->setValidator(new Utf8LimitValidator(m_edit.get(), m_maxBytes, &m_programSet));
    m_edit->OnTypedChar = [this](const QString &ch) {
        // The selected text is passed too because the typed character replaces it.
        if (Utf8LengthFits(Text() + ch, m_edit->selectedText(), m_maxBytes))
            return true;
        MessageBeep();
        return false;
    };
    QObject::connect(m_edit.get(), &QLineEdit::textEdited, m_edit.get(),
                     [this](const QString &t) { m_lastText = t; });
    QObject::connect(m_edit.get(), &QLineEdit::textChanged, m_edit.get(), [this] { textChanged(); });
    m_creating = false;
}

Tdx2_dxInplaceTextEdit::~Tdx2_dxInplaceTextEdit() = default;

QWidget *Tdx2_dxInplaceTextEdit::Widget()
{
    return m_edit.get();
}

QString Tdx2_dxInplaceTextEdit::Text() const
{
    return m_edit->text();
}

void Tdx2_dxInplaceTextEdit::SetMaxLength(int bytes)
{
    // 0 means no limit, and a negative value becomes 0.
    m_maxBytes = std::max(bytes, 0);
}

void Tdx2_dxInplaceTextEdit::SelectAll()
{
    m_edit->selectAll();
}

QString Tdx2_dxInplaceTextEdit::applyCase(const QString &text) const
{
    switch (CharCase) {
    case ecUpperCase:
        return text.toUpper();
    case ecLowerCase:
        return text.toLower();
    case ecNormal:
        break;
    }
    return text;
}

void Tdx2_dxInplaceTextEdit::setOwnText(const QString &text)
{
    const bool was = m_settingText;
    // setText emits textChanged at once; the flag makes that notification return, so a correction
    // does not start another.
    m_settingText = true;
    m_programSet = true;
    const int cursor = m_edit->cursorPosition();
    m_edit->setText(text);
    m_edit->setCursorPosition(std::min(cursor, int(text.size())));
    m_programSet = false;
    m_settingText = was;
}

void Tdx2_dxInplaceTextEdit::saveSelection()
{
    if (m_edit->hasSelectedText()) {
        m_selStart = m_edit->selectionStart();
        m_selLength = int(m_edit->selectedText().size());
    } else {
        m_selStart = m_edit->cursorPosition();
        m_selLength = 0;
    }
}

void Tdx2_dxInplaceTextEdit::restoreSelection()
{
    const int length = int(Text().size());
    // The text may be shorter than when the selection was saved: start 6 and length 4 on a text of
    // 8 select 2 characters.
    const int start = std::clamp(m_selStart, 0, length);
    m_edit->setSelection(start, std::clamp(m_selLength, 0, length - start));
}

// The change notification.
void Tdx2_dxInplaceTextEdit::textChanged()
{
    if (Loading || m_applyingCase || m_settingText)
        return;
    const QString text = Text();
    if (m_maxBytes > 0 && Utf8Length(text) > m_maxBytes) {
        const QString cut = TruncateToUtf8Length(text, m_maxBytes);
        setOwnText(cut);
        m_secondLastText = cut;
        restoreSelection();
        MessageBeep();
    } else {
        const QString cased = applyCase(text);
        if (cased != text) {
            m_applyingCase = true;
            setOwnText(cased);
            m_applyingCase = false;
        }
        m_secondLastText = cased;
        saveSelection();
    }
    // Comes once, after the text has been corrected, since the inner notification returned early.
    if (!m_creating && OnChange)
        OnChange();
}

void Tdx2_dxInplaceTextEdit::SetText(const QString &text)
{
    // Outside Loading, the notification applies the limit and the case here and calls OnChange;
    // the path below does both itself and leaves OnChange silent.
    if (m_directEditText) {
        m_programSet = true;
        m_edit->setText(text); // the change notification checks it
        m_programSet = false;
        return;
    }
    if (Loading || m_applyingCase) {
        setOwnText(text);
        return;
    }
    if (m_maxBytes > 0 && Utf8Length(text) > m_maxBytes) {
        // Too long a text is refused, not cut as in textChanged: the last accepted one comes back.
        setOwnText(m_secondLastText);
        restoreSelection();
        return;
    }
    const QString cased = applyCase(text);
    setOwnText(cased);
    m_secondLastText = cased;
    saveSelection();
}
