/*
 * Gives a plain edit box its drop-down calendar by way of a hidden container and the in-place
 * editor inside it. A date chosen in the calendar becomes the editor's text, and the notice then
 * travels from the editor's OnChange through editorChanged to the container's OnChange. The text
 * is the store of the date, so GetDate parses it anew at each call.
 */
#include "columns/pickers/QelDateEdit.h"

#include <cmath>

#include "core/Kx7DateUtils.h"

TQelInplaceDateEdit::TQelInplaceDateEdit(QWidget *parent) : TdxInplaceDateEdit(parent) {}

void TQelInplaceDateEdit::CloseUp(TDateTime date)
{
    // The fraction of a TDateTime is its time of day, so 45000.75 is cut to 45000 before it is
    // written as a date.
    if (date == CalendarNullDate)
        setText(QString());
    else
        setText(DateToStr(std::trunc(date), FormatSettings()));
    setModified(true);
    setCursorPosition(0);
    // Comes last, so that a listener that reads the text finds the new date.
    DoChange();
}

void TQelInplaceDateEdit::DoChange()
{
    if (OnChange)
        OnChange();
}

TQelDateEdit::TQelDateEdit(QWidget *parent)
    : TCustomdxContainer(parent), m_editor(new TQelInplaceDateEdit(this))
{
    m_editor->setObjectName(QStringLiteral("InplaceDateEdit"));
    m_editor->setFocusPolicy(Qt::NoFocus);
    m_editor->SetContainer(this);
    m_editor->OnChange = [this] { editorChanged(); };
    m_editor->setGeometry(1, 0, width() - 1, height());
}

TQelDateEdit::~TQelDateEdit() = default;

void TQelDateEdit::SetFormatSettings(const TFormatSettings &fs)
{
    m_editor->SetFormatSettings(fs);
}

void TQelDateEdit::DropDown()
{
    m_editor->DropDown();
}

TDateTime TQelDateEdit::GetDate() const
{
    const QString text = m_editor->text();
    if (text.isEmpty())
        return 0;
    return AnyTextToDateTime(text, m_editor->FormatSettings());
}

void TQelDateEdit::SetText(const QString &text)
{
    m_editor->setText(text);
}

QString TQelDateEdit::GetText() const
{
    return m_editor->text();
}

bool TQelDateEdit::IsAcceptedKey(QChar) const
{
    return true;
}

QString TQelDateEdit::EditText() const
{
    return m_editor->text();
}

QRect TQelDateEdit::DropDownAnchor() const
{
    if (const QWidget *owner = parentWidget())
        return QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    return TCustomdxContainer::DropDownAnchor();
}

void TQelDateEdit::resizeEvent(QResizeEvent *event)
{
    TCustomdxContainer::resizeEvent(event);
    // The width is held at 0 or more, since a container of width 0 would otherwise give the editor
    // -1.
    m_editor->setGeometry(1, 0, qMax(0, width() - 1), height());
}

void TQelDateEdit::editorChanged()
{
    if (OnChange)
        OnChange();
}
