/*
 * Displays, edits and converts dates for two tree-list columns, one showing a day and one showing
 * a day with its time. Cells hold the server's text form; painting turns it into the column's
 * format settings, and the in-place editors turn typed text back. Each editor remembers the text
 * it loaded, so an untouched cell returns exactly what it held, including parts the display leaves
 * out. Display code shows a value it cannot convert as stored, whereas ServerToCell lets the
 * conversion error reach the host.
 */
#include "columns/typed/QelColumnsDate.h"

#include "core/Kx7DateUtils.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TimeFormatZone.h"
#include "platform/edits/dxDateEdit.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "platform/window/MessageBeep.h"
#include "platform/window/Translation.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QScopeGuard>
#include <cmath>

QString QelDateTimeToStr(TDateTime value, const TFormatSettings &fs)
{
    QString text = DateToStr(value, fs);
    QDate date;
    QTime time;
    // Midnight counts as no time and is left out: 45000.0 gives the date alone, 45000.5 gives the
    // date and noon. The C locale keeps the time text independent of the user's language.
    if (DecodeDateTime(value, date, time) && time != QTime(0, 0))
        text += u' ' + QLocale::c().toString(time, TimeFormatWithoutZone(fs.LongTimeFormat));
    return text;
}

namespace
{
QString longTimeText(TDateTime value, const TFormatSettings &fs)
{
    QDate date;
    QTime time;
    DecodeDateTime(value, date, time);
    // A value that does not decode leaves time invalid; midnight stands in, so the caller gets a
    // time text in any case.
    return QLocale::c().toString(time.isValid() ? time : QTime(0, 0),
                                 TimeFormatWithoutZone(fs.LongTimeFormat));
}

void warn(const QString &message)
{
    QVNDialogs::MessageDlg(message, QVNDialogs::mtWarning, {QVNDialogs::mbOK}, 0);
}
} // namespace

// ---------------------------------------------------------------- date column

QelTreeListDateColumn::QelTreeListDateColumn(TCustomdxTreeList *owner)
    : TdxTreeListDateColumn(owner), TQelColumnKeyRights(this)
{
    Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    HeaderAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    AlwaysShowHint = true;
    NumericSort = true;
    SetDisableFilter(false);
    // Today serves as the neutral start date: PrepareDropDown gives the calendar a start day only
    // when this differs from the current day.
    CalendarStartDate = EncodeDateTime(Today());
}

void QelTreeListDateColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListDateColumn::Assign(source);
    AssignKeyRights(source);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListDateColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListDateEdit>(parent, *this);
}

void QelTreeListDateColumn::SetMinDate(TDateTime value)
{
    // A minimum that is not below the maximum is ignored silently, so the order of calls matters.
    // To move a range from 10..20 to 30..40, set the maximum first: a minimum of 30 is dropped
    // while the maximum is still 20.
    if (value != m_minDate && (m_maxDate == 0 || value < m_maxDate))
        m_minDate = value;
}

void QelTreeListDateColumn::SetMaxDate(TDateTime value)
{
    // Zero removes the upper limit. Any other value must lie above the minimum, so when moving a
    // range down, set the minimum first.
    if (value != m_maxDate && (value == 0 || value > m_minDate))
        m_maxDate = value;
}

QString QelTreeListDateColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    // The cut text is used only for the conversion; when that fails, the uncut value is returned.
    const QString text = m_datePart ? ServerDatePart(value) : value;
    if (text.isEmpty() || text == QLatin1String("?"))
        return text;
    // No date: shown whole, as stored, found without the conversion's error; painting never raises.
    TDateTime when = 0;
    if (!TryKx7ToDateTime(text, when))
        return value;
    try {
        // The whole part of a TDateTime is the day and the fraction its time, so 45000.75 is
        // formatted as day 45000.
        return DateToStr(std::trunc(when), FormatSettings());
    } catch (const EConvertError &) {
        return value; // beyond the calendar
    }
}

void QelTreeListDateColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    text = GetDisplayValue(node, value);
}

// Applies only the date cut, because the caller passes a text that is already converted; colours,
// font and alignment stay as they came.
void QelTreeListDateColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *, TdxTreeListColumn *,
                                           QString &AText, QColor &, QFont &, QColor &, Qt::Alignment &,
                                           bool &)
{
    if (m_datePart)
        AText = ServerDatePart(AText);
}

// ---------------------------------------------------------------- date editor

QelInplaceTreeListDateEdit::QelInplaceTreeListDateEdit(QWidget *parent, QelTreeListDateColumn &column)
    : TdxInplaceTreeListDateEdit(parent, column)
{
}

QelTreeListDateColumn &QelInplaceTreeListDateEdit::dateColumn() const
{
    // The cast holds because the constructor accepts nothing but a QelTreeListDateColumn.
    return static_cast<QelTreeListDateColumn &>(Column());
}

QString QelInplaceTreeListDateEdit::GetEditValueText() const
{
    // Returning the loaded text keeps a time of day that the editor does not show; converting the
    // visible date would drop it.
    if (Untouched())
        return m_loadedText;
    const QString text = EditText().trimmed();
    TDateTime date = 0;
    try {
        // A text already in server form skips the local parser, which could read its parts in
        // another order. Month names become numbers first, so a short date form with "MMM" can be
        // read.
        if (!text.isEmpty() && !IsKx7DateText(text) &&
            TryStrToDate(MonthNamesToNumbers(text, FormatSettings()), date, FormatSettings()))
            return DateToKx7(date);
    } catch (const EConvertError &) {
        // A text shaped like a server date with letters in it: stored as typed, refused there.
    }
    return EditText();
}

void QelInplaceTreeListDateEdit::EditValueLoaded()
{
    // Taken before the text is reformatted below, since this is what GetEditValueText gives back
    // for an untouched cell.
    m_loadedText = EditText();
    // Runs on every way out, the early return and the failed conversion included, so m_shownText
    // matches what the editor finally shows.
    const auto keepShown = qScopeGuard([this] { m_shownText = EditText(); });
    const QString text = ServerDatePart(EditText());
    if (text.size() < EditText().size())
        m_fullText = EditText();
    if (text.trimmed().isEmpty())
        return;
    try {
        SetEditText(DateToStr(Kx7ToDate(text), FormatSettings()));
    } catch (const EConvertError &) {
        // Not a server date ("?"): the whole text stays for the user to replace.
    }
    // Reformatting is not an edit by the user, so the modified mark it may have left is taken off.
    SetModified(false);
}

void QelInplaceTreeListDateEdit::PrepareDropDown(QCalendarWidget *calendar)
{
    const TDateTime today = EncodeDateTime(Today());
    const TDateTime start = dateColumn().CalendarStartDate;
    QDate startDate;
    QTime time;
    // A start date other than today is taken as chosen for this column and is selected even if it
    // lies in the past.
    if (start != today) {
        if (DecodeDateTime(start, startDate, time))
            calendar->setSelectedDate(startDate);
    } else if (calendar->selectedDate() < Today()) {
        // Without such a start date, a past selection moves up to today and a later one stays.
        calendar->setSelectedDate(Today());
    }
}

void QelInplaceTreeListDateEdit::CloseUp(TDateTime date)
{
    if (IsReadOnly())
        return;
    const QelTreeListDateColumn &column = dateColumn();
    // The null date stands for clearing the cell, so it is handled before the limits and never
    // judged as a day out of range.
    if (date == CalendarNullDate) {
        SetEditText(QString());
        SetModified(true);
    } else if (column.MaxDate() != 0 && date > column.MaxDate()) {
        // A refused date leaves the editor's text and its modified mark unchanged. Both limits are
        // inclusive, and a maximum of 0 means there is none.
        warn(QStringLiteral("Cannot select date after ") + DateToStr(column.MaxDate(), FormatSettings()) +
             QStringLiteral("!"));
    } else if (date >= column.MinDate()) {
        SetEditText(QelDateTimeToStr(date, FormatSettings()));
        SetModified(true);
    } else {
        warn(QStringLiteral("Cannot select date before ") + DateToStr(column.MinDate(), FormatSettings()) +
             QStringLiteral("!"));
    }
}

bool QelInplaceTreeListDateEdit::ValidateDate(bool showMessages)
{
    const QString text = EditText();
    if (text.trimmed().isEmpty()) {
        // Whether a blank date is allowed follows from the clear button: a column that offers it
        // accepts an empty text.
        if (dateColumn().DateButtons.testFlag(btnClear))
            return true;
        if (showMessages)
            QVNDialogs::MessageDlg(TranslateText(QStringLiteral("Blank dates are not allowed.")),
                                   QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return false;
    }
    // The editor's own text may name the month (a short date form with "MMM").
    TDateTime value = 0;
    // Month names are replaced as in GetEditValueText, so a local date accepted here can also be
    // converted there.
    if (TryStrToDate(MonthNamesToNumbers(text, FormatSettings()), value, FormatSettings()))
        return true;
    if (showMessages)
        QVNDialogs::MessageDlg(
            TranslateText(QStringLiteral("%s is not a valid date.")).replace(QStringLiteral("%s"), text),
            QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
    return false;
}

bool QelInplaceTreeListDateEdit::KeyPress(QKeyEvent *event)
{
    const bool allowKeys = dateColumn().AllowKeyEdit;
    const QString typed = event->text();
    const int key = event->key();
    if (!allowKeys) {
        // With key editing off, Delete and printable characters are refused with a beep; other
        // keys, such as the arrows, go on as usual.
        if (key == Qt::Key_Delete || (!typed.isEmpty() && typed.at(0).isPrint())) {
            MessageBeep();
            return true;
        }
        return false;
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // These keys would leave the cell, so an invalid text holds the user there with a message.
        // The untouched test comes first, so a loaded "?" does not trap anyone who is only passing
        // through.
        return !Untouched() && !ValidateDate(true); // a text left as loaded passes as it is
    default:
        return false;
    }
}

// ---------------------------------------------------------------- date-time column

QelTreeListDateTimeColumn::QelTreeListDateTimeColumn(TCustomdxTreeList *owner)
    : QelTreelistColumn(owner), m_fs(SystemFormatSettings())
{
    NumericSort = true;
    Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    HeaderAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
}

QString QelTreeListDateTimeColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    TDateTime when = 0;
    if (value.isEmpty() || !TryKx7ToDateTime(value, when))
        return value; // painting never raises
    QString date;
    if (!DisplayDate(when, date))
        return value;
    // DisplayTime brings its own leading space, so an empty result leaves no trailing blank after
    // the date.
    return date + DisplayTime(when);
}

bool QelTreeListDateTimeColumn::DisplayDate(TDateTime when, QString &date) const
{
    try {
        date = DateToStr(when, m_fs);
        return true;
    } catch (const EConvertError &) {
        return false; // beyond the calendar
    }
}

QString QelTreeListDateTimeColumn::DisplayTime(TDateTime when) const
{
    // With QelShowZeroTime a stored midnight is written out; without it, the code below returns an
    // empty text for midnight.
    if (QelShowZeroTime)
        return u' ' + longTimeText(when, m_fs);
    QDate date;
    QTime time;
    if (DecodeDateTime(when, date, time) && time != QTime(0, 0))
        return u' ' + QLocale::c().toString(time, TimeFormatWithoutZone(m_fs.LongTimeFormat));
    return {};
}

void QelTreeListDateTimeColumn::GetDisplayText(TdxTreeListNode *node, const QString &value,
                                               QString &text) const
{
    text = GetDisplayValue(node, value);
}

std::unique_ptr<TdxInplaceEdit> QelTreeListDateTimeColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreeListDateTimeEdit>(parent, *this);
}

QString QelTreeListDateTimeColumn::TypedServerStamp(const QString &typed, const TFormatSettings &fs)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // Server forms are tried before the user's own format, so their year, month and day order is
    // fixed. Missing parts become zero: "2024-03-05 14:30" gives "2024-03-05 14:30:00", and
    // "2024-03-05" gives midnight.
    for (const char *form : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime stamp = QDateTime::fromString(text, QLatin1String(form));
        if (stamp.isValid())
            return stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    TDateTime value = 0;
    // A time typed without a date parses to a fraction of day 0, for example 14:30 to about 0.604,
    // and is refused by the test against 1.
    if (!TryStrToDateTime(MonthNamesToNumbers(text, fs), value, fs) || value < 1)
        return {}; // no date in it
    try {
        // Nineteen characters are exactly "yyyy-MM-dd HH:mm:ss"; anything finer than a second is
        // cut off.
        return DateTimeToKx7(value).left(19);
    } catch (const EConvertError &) {
        return {};
    }
}

QelInplaceTreeListDateTimeEdit::QelInplaceTreeListDateTimeEdit(QWidget *parent,
                                                               const QelTreeListDateTimeColumn &column)
    : QelInplaceTreelistEdit(parent), m_column(column)
{
}

void QelInplaceTreeListDateTimeEdit::SetText(const QString &text)
{
    m_loaded = text;
    QelInplaceTreelistEdit::SetText(m_column.GetDisplayValue(nullptr, text));
    // Read back from the editor instead of reusing the display text, because the base editor may
    // cut a text to its byte limit.
    m_shown = QelInplaceTreelistEdit::Text();
}

QString QelInplaceTreeListDateTimeEdit::Text() const
{
    if (Untouched())
        return m_loaded;
    const QString typed = QelInplaceTreelistEdit::Text();
    if (typed.trimmed().isEmpty())
        return QString();
    const QString stamp = QelTreeListDateTimeColumn::TypedServerStamp(typed, m_column.FormatSettings());
    // A text that gives no stamp is returned as typed; ValidateEdit is the step that refuses it.
    return stamp.isEmpty() ? typed : stamp;
}

bool QelInplaceTreeListDateTimeEdit::ValidateEdit()
{
    const QString typed = QelInplaceTreelistEdit::Text();
    // Uses the same conversion as Text(), so what passes here is also what gets stored. Untouched
    // and blank texts pass without it.
    if (Untouched() || typed.trimmed().isEmpty() ||
        !QelTreeListDateTimeColumn::TypedServerStamp(typed, m_column.FormatSettings()).isEmpty())
        return true;
    QVNDialogs::MessageDlg(
        TranslateText(QStringLiteral("%s is not a valid date.")).replace(QStringLiteral("%s"), typed),
        QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
    // The whole text is selected so that the next typing replaces it.
    SelectAll();
    return false;
}

bool QelTreeListDateColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    // Readable is tested first, so a value the user may not see is never converted and cannot
    // raise an error. The cut to 16 characters keeps hours and minutes: "2024-03-05 14:30:00"
    // becomes "2024-03-05 14:30". A value with no real server year leaves the cell empty.
    value = context.Readable && QelHasServerYear(Kx7ToDate(value)) ? value.left(16) : QString();
    return true;
}

std::optional<Variant> QelTreeListDateColumn::CellToServer(const TQelCellValueContext &, QString &cellText,
                                                           const TQelStoredRowReader &) const
{
    const QString date = QelServerDateOfCell(cellText);
    // Only the date goes to the server, even when the cell text holds a time; an empty cell sends
    // Null, which clears the value.
    return date.isEmpty() ? Variant::null() : Variant(date);
}

QString QelTreeListDateColumn::EditedTextToCell(const TQelCellValueContext &, const QString &text) const
{
    const QString trimmed = text.trimmed();
    TDateTime date = 0;
    // Only a local date text is rewritten to server form. Blank text, text already in server form
    // and text that does not parse come back as they were, with their outer spaces.
    if (!trimmed.isEmpty() && !IsKx7DateText(trimmed) &&
        TryStrToDate(MonthNamesToNumbers(trimmed, FormatSettings()), date, FormatSettings()))
        return DateToKx7(date);
    return text;
}

bool QelTreeListDateTimeColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    if (!context.Readable) {
        value.clear();
        return true;
    }
    const TDateTime stamp = Kx7ToDateTime(value);
    // The stamp is rebuilt from the parsed value, not cut from the incoming text, so cells share
    // one 19-character form whatever detail the server text had.
    value = QelHasServerYear(stamp) ? DateTimeToKx7(stamp).left(19) : QString();
    return true;
}

// ---------------------------------------------------------------- texts outside the cell

namespace
{
QString shownText(const TdxTreeListColumn &column, TdxTreeListNode *node, const QString &stored)
{
    QString shown;
    column.GetDisplayText(node, stored, shown);
    return shown;
}
} // namespace

void QelTreeListDateColumn::FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                                        QString &value) const
{
    // Cut in the drop-down as in the row test, so that every listed text can match.
    text = shownText(*this, node, stored).left(10);
    // List entry and row text are the same ten characters, enough for a date such as "05.03.2024";
    // a longer display text is cut on both sides alike.
    value = text;
}

void QelTreeListDateColumn::SearchText(TdxTreeListNode *, QString &text) const
{
    // Limits the search to the ten characters the filter also uses, so both match on the same part
    // of the text.
    text = text.left(10);
}

std::optional<QString> QelTreeListDateColumn::HintText(TdxTreeListNode *, const QString &value) const
{
    // An empty string is a hint without text; returning no value would bring up the tree list's
    // own tooltip instead.
    if (value.isEmpty())
        return QString();
    TDateTime when = 0;
    try {
        when = Kx7ToDateTime(value);
    } catch (const EConvertError &) {
        return value; // shown as it stands, as in the cell
    }
    QDate date;
    QTime time;
    DecodeDateTime(when, date, time);
    // Adds the time that the cell itself hides, midnight included, in the system's short time
    // format and not the column's.
    return DateToStr(when) + QLatin1Char(' ') + time.toString(SystemFormatSettings().ShortTimeFormat);
}

void QelTreeListDateTimeColumn::FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                                            QString &value) const
{
    // The drop-down offers the display text, so the row test compares the same form.
    if (!text.isEmpty())
        text = shownText(*this, node, stored);
    // An empty text skips the conversion above and is listed as empty, so blank cells stay
    // together under one entry.
    value = text;
}
