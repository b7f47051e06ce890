/*
 * An edit box with a calendar button whose date is held as text in a hidden TQelDateEdit, while
 * the box shows what the user types. Typed text is handed over in CheckForErrors and a calendar
 * choice arrives in DateSelected; both end in applyDateEditText, which checks the bounds, gives
 * both edits the same text and fires OnDateChange. CMEnter remembers the text that a failed
 * validation puts back, and CMExit starts the check. SetDate skips the bounds and the event.
 */
#include "columns/pickers/QelDatePickers.h"

#include <QEvent>
#include <QScopeGuard>

#include "columns/pickers/QelDateEdit.h"
#include "core/Kx7DateUtils.h"
#include "platform/base/SysUtils.h"
#include "ui/dialogs/QVNDialogs.h"

namespace
{

// A date in the short form; month names of the settings are read as well, so that a short form
// with month names reads back its own texts.
bool tryShortDate(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    return TryStrToDate(MonthNamesToNumbers(text, fs), value, fs);
}

TDateTime shortDate(const QString &text, const TFormatSettings &fs)
{
    TDateTime value = 0;
    if (!tryShortDate(text, value, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return value;
}

} // namespace

TQelDateTimePickers::TQelDateTimePickers(QWidget *parent)
    : TRzButtonEdit(parent), m_formatSettings(SystemFormatSettings()), m_dateEdit(new TQelDateEdit(this))
{
    SetButtonKind(bkDropDown);
    AllowKeyEdit = true;
    m_dateEdit->setObjectName(QStringLiteral("DateEdit"));
    m_dateEdit->SetFormatSettings(m_formatSettings);
    m_dateEdit->OnChange = [this] { DateSelected(); };
    placeDateEdit();
}

TQelDateTimePickers::~TQelDateTimePickers() = default;

TDateTime TQelDateTimePickers::Date() const
{
    return m_dateEdit->GetDate();
}

void TQelDateTimePickers::SetDate(TDateTime value)
{
    // Zero stands for no date, so day 0 of TDateTime, 30 December 1899, shows as empty.
    const QString text = value == 0 ? QString() : DateToStr(value, m_formatSettings);
    setText(text);
    m_dateEdit->SetText(text);
}

QString TQelDateTimePickers::Text() const
{
    // Built from the held date and not from the box, so typed text that has not been checked yet
    // does not count here.
    const TDateTime date = Date();
    return date == 0 ? QString() : DateToStr(date, m_formatSettings);
}

void TQelDateTimePickers::SetText(const QString &value)
{
    // Text that is no date raises EConvertError before SetDate runs, which leaves the old date in
    // place.
    if (value.trimmed().isEmpty())
        SetDate(0);
    else
        SetDate(shortDate(value, m_formatSettings));
}

void TQelDateTimePickers::SetMinDate(TDateTime value)
{
    // A minimum that meets or passes the maximum is ignored without notice: with a maximum of 100,
    // both 100 and 120 are dropped. To move the range upwards, set the maximum first.
    if (value != m_minDate && (m_maxDate == 0 || value < m_maxDate))
        m_minDate = value;
}

void TQelDateTimePickers::SetMaxDate(TDateTime value)
{
    // Zero is accepted whatever the minimum and lifts the upper bound; another value must lie
    // above the minimum.
    if (value != m_maxDate && (value == 0 || value > m_minDate))
        m_maxDate = value;
}

bool TQelDateTimePickers::ShowClearButton() const
{
    return m_dateEdit->Editor()->ShowClear;
}

void TQelDateTimePickers::SetShowClearButton(bool show)
{
    m_dateEdit->Editor()->ShowClear = show;
}

void TQelDateTimePickers::SetEnabled(bool enabled)
{
    TRzButtonEdit::SetEnabled(enabled);
    SetButtonVisible(enabled);
}

void TQelDateTimePickers::SetFormatSettings(const TFormatSettings &fs)
{
    m_formatSettings = fs;
    m_dateEdit->SetFormatSettings(fs);
}

QString TQelDateTimePickers::GetKx7DateText() const
{
    return DateToKx7(Date());
}

QString TQelDateTimePickers::GetKx7TimestampText() const
{
    return DateTimeToKx7(Date()).left(19);
}

QString TQelDateTimePickers::GetKx7TimeText() const
{
    return Date() != 0 ? QStringLiteral("00:00:00") : QString();
}

void TQelDateTimePickers::AfterLoadValue(const QString &) {}

void TQelDateTimePickers::Clear()
{
    SetDate(0);
    setText(QString());
    m_dateEdit->SetText(QString());
}

bool TQelDateTimePickers::ValidateText(bool showMessages)
{
    const QString text = this->text();
    if (!text.isEmpty()) {
        TDateTime value = 0;
        if (tryShortDate(text, value, m_formatSettings))
            return true;
        if (showMessages) {
            QVNDialogs::MessageDlg(
                TranslateText(QStringLiteral("%s is not a valid date.")).replace(QStringLiteral("%s"), text),
                QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
            SetText(m_textOnEntry);
        }
        return false;
    }
    // A blank is valid only where the calendar also offers to clear the date.
    if (ShowClearButton())
        return true;
    if (showMessages) {
        QVNDialogs::MessageDlg(TranslateText(QStringLiteral("You cannot enter a blank date.")),
                               QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        SetText(m_textOnEntry);
    }
    return false;
}

bool TQelDateTimePickers::CheckForErrors(bool acceptBlank)
{
    // The date edit holds the picker's date; a typed date that the bounds refuse must not stay there.
    const QString held = m_dateEdit->GetText();
    // Has to come before the checks, because applyDateEditText reads the date edit and not the
    // box.
    m_dateEdit->SetText(text());
    // With acceptBlank an empty box passes even when the Clear button is hidden, as ValidateText
    // is not asked.
    if (acceptBlank && text().isEmpty()) {
        DateSelected();
        return true;
    }
    // On failure ValidateText has already put the entry text back into both edits, so held is not
    // needed here.
    if (!ValidateText(true))
        return false;
    if (!applyDateEditText()) {
        // Refused by the bounds: the box shows the date the picker still holds.
        setText(held);
        // Needed because refuse has just copied the refused text from the box into the date edit.
        m_dateEdit->SetText(held);
        selectAll();
        return false;
    }
    return true;
}

void TQelDateTimePickers::DateSelected()
{
    applyDateEditText();
}

bool TQelDateTimePickers::applyDateEditText()
{
    QString chosen = m_dateEdit->GetText();
    if (!chosen.isEmpty()) {
        const TDateTime date = shortDate(chosen, m_formatSettings);
        // Both bounds are inclusive: a date equal to the maximum or the minimum passes. An empty
        // text never gets here, so clearing the date is not subject to them.
        if (m_maxDate != 0 && date > m_maxDate) {
            refuse(TranslateText(QStringLiteral("Cannot select date after ")) +
                   DateToStr(m_maxDate, m_formatSettings) + u'!');
            return false;
        }
        // A minimum of 0 is compared like any other and refuses dates before 30 December 1899.
        if (date < m_minDate) {
            refuse(TranslateText(QStringLiteral("Cannot select date before ")) +
                   DateToStr(m_minDate, m_formatSettings) + u'!');
            return false;
        }
        // The box and its date edit show the date in the short form, as typed or not.
        chosen = DateToStr(date, m_formatSettings);
        m_dateEdit->SetText(chosen);
    }
    setText(chosen);
    if (OnDateChange)
        OnDateChange(this);
    return true;
}

void TQelDateTimePickers::refuse(const QString &message)
{
    // The message box and the return of the focus can run CMEnter, which would overwrite the
    // remembered entry text; it is put back at the end.
    const QString remembered = m_textOnEntry;
    QVNDialogs::MessageDlg(message, QVNDialogs::mtWarning, {QVNDialogs::mbOK}, 0);
    // After a calendar choice the box still shows the previous text, so this removes the refused
    // date from the date edit.
    m_dateEdit->SetText(text());
    selectAll();
    setFocus(Qt::OtherFocusReason);
    m_textOnEntry = remembered;
}

void TQelDateTimePickers::ButtonClick()
{
    TRzButtonEdit::ButtonClick();
    m_dateEdit->DropDown();
}

void TQelDateTimePickers::CMEnter()
{
    if (!m_checking)
        m_textOnEntry = text();
}

void TQelDateTimePickers::CMExit()
{
    if (!CheckForErrorsOnFocusChange || m_checking)
        return;
    bool ok = true;
    {
        // A message box shown by the check moves the focus and could start a second check from
        // within the first. The guard lowers the flag even when the check throws.
        m_checking = true;
        const auto endChecking = qScopeGuard([this] { m_checking = false; });
        ok = CheckForErrors(false);
    }
    // Runs with the flag down again, so a CMEnter that follows remembers the text now in the box.
    if (!ok)
        setFocus(Qt::OtherFocusReason);
}

void TQelDateTimePickers::resizeEvent(QResizeEvent *event)
{
    TRzButtonEdit::resizeEvent(event);
    placeDateEdit();
}

void TQelDateTimePickers::showEvent(QShowEvent *event)
{
    TRzButtonEdit::showEvent(event);
    placeDateEdit();
}

void TQelDateTimePickers::changeEvent(QEvent *event)
{
    TRzButtonEdit::changeEvent(event);
    // Qt sets WA_ForceDisabled when the widget itself is disabled, not when a parent is, so
    // disabling a parent leaves the button visible.
    if (event->type() == QEvent::EnabledChange)
        SetButtonVisible(!testAttribute(Qt::WA_ForceDisabled));
}

void TQelDateTimePickers::placeDateEdit()
{
    // The date edit sits without area at the bottom edge of the box and has to be moved whenever
    // the height changes.
    m_dateEdit->setGeometry(0, height(), 0, 0);
}

TQelDateTimePicker::TQelDateTimePicker(QWidget *parent) : TQelDateTimePickers(parent)
{
    SetShowClearButton(true);
}

void TQelDateTimePicker::SetCompanionDate(TDateTime date)
{
    // SetDate does not fire the event, so it is raised here; the bounds are not checked on this
    // path.
    SetDate(date);
    if (OnDateChange)
        OnDateChange(this);
}
