/*
 * Turns the duration text "minutes#minutes per day" into a shown number of hours or days, and
 * typed durations back into that text. A server value enters through QelHourCellOfServerValue,
 * which appends the node's minutes per day, is shown through HourCellDisplay and FormatHourValue,
 * and leaves through QelServerMinutesOfHourCell with its minutes part alone. Colouring works on
 * the finished display text, not on the stored value. The spin editor depends on EditValueLoaded
 * having run first: that call fixes the unit, the minutes per day and the texts by which an edited
 * value is later told from an untouched one.
 */
#include "columns/typed/QelColumnsHour.h"

#include "core/QelNumberTexts.h"
#include "platform/base/SysUtils.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/window/Translation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

namespace
{
const QString kDayKey = QStringLiteral("day abbreviation");
const QString kHourKey = QStringLiteral("hour abbreviation");
const QString kWeekKey = QStringLiteral("week abbreviation");
const QString kMonthKey = QStringLiteral("month abbreviation");

QString dayLetter()
{
    return HourUnitLetter(kDayKey, TTimeLetter::Day);
}
QString hourLetter()
{
    return HourUnitLetter(kHourKey, TTimeLetter::Hour);
}

// The parts around the first separator; false without separator.
bool splitValue(const QString &value, QChar separator, QString &before, QString &after)
{
    // Cuts at the first separator: "1#2#3" gives "1" and "2#3", and the second part then fails as
    // a whole number. On false both outputs keep what they held.
    const qsizetype at = value.indexOf(separator);
    if (at < 0)
        return false;
    before = value.left(at);
    after = value.mid(at + 1);
    return true;
}

// ",0.00": thousand separators and two decimals.
QString twoDecimals(double value, const TFormatSettings &fs)
{
    return FloatToStrF(value, ffNumber, 15, 2, fs);
}

// Rounding of a number's hundredths, ties to even.
double roundEven(double value)
{
    // std::nearbyint follows the current floating-point rounding mode; under the default mode 2.5
    // gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}
} // namespace

QString HourUnitLetter(const QString &key, const QString &fallback)
{
    const QString text = TranslateText(key);
    // A translation equal to its key counts as missing, otherwise the whole phrase "day
    // abbreviation" would appear as a unit.
    return text.isEmpty() || text == key ? fallback : text;
}

QString GetHourValueMinutes(const QString &value)
{
    QString before, after;
    return splitValue(value, u'#', before, after) ? before : QString();
}

QString QelHourColumn::GetMinutesPerDay(const QString &value)
{
    QString before, after;
    return splitValue(value, u'#', before, after) ? after : QString();
}

// Example: "720#480" with the day unit gives 720 / 480, shown as 1.50 and the day letter. The unit
// is compared with the untranslated letters; a text that matches none of them, such as an already
// translated DayChar, is shown as it stands.
QString FormatDurationInUnit(const QString &value, const QString &unit, QChar separator,
                             const TFormatSettings &fs)
{
    QString before, after;
    if (value.trimmed().isEmpty() || !splitValue(value, separator, before, after))
        return {};
    qint64 minutes = 0, perDay = 0;
    // The check for 0 keeps the division below from producing infinity or NaN.
    if (!TryStrToInt64(before, minutes) || !TryStrToInt64(after, perDay) || perDay == 0)
        return {};
    QString unitText = unit;
    if (unit == TTimeLetter::Day)
        unitText = dayLetter();
    else if (unit == TTimeLetter::Hour)
        unitText = hourLetter();
    else if (unit == TTimeLetter::Week)
        unitText = HourUnitLetter(kWeekKey, TTimeLetter::Week);
    else if (unit == TTimeLetter::Month)
        unitText = HourUnitLetter(kMonthKey, TTimeLetter::Month);
    // The division is done in double; in whole numbers 720 / 480 would lose its half day.
    const QString number = twoDecimals(double(minutes) / double(perDay), fs);
    return unitText.isEmpty() ? number : number + u' ' + unitText;
}

QString FormatDurationHours(const QString &value, const QString &unit, QChar separator, bool keepHours,
                            const TFormatSettings &fs)
{
    QString before, after;
    qint64 minutes = 0;
    // Just the minutes are checked here. The minutes per day matter only in the days branch, where
    // FormatDurationInUnit checks them.
    if (!splitValue(value, separator, before, after) || !TryStrToInt64(before, minutes))
        return {};
    // 2400 minutes are 40 hours and still show as 40.00 hours; 2460 with 480 a day go on to the
    // days display as 5.13. Negative durations lie below the limit and stay in hours.
    if (minutes <= 2400 || keepHours)
        return twoDecimals(double(minutes) / 60.0, fs) + u' ' + hourLetter();
    return FormatDurationInUnit(value, unit, separator, fs);
}

QString FormatHourValue(const QString &value, const QString &unit, QChar separator, bool keepHours,
                        bool showDays, const TFormatSettings &fs)
{
    static const QString hidden = QStringLiteral("***");
    // The hidden markers are tested before the split because they carry no "#"; after it, a
    // minutes part of -1 counts as hidden too.
    if (value == QLatin1String("-1") || value == hidden)
        return hidden;
    QString minutes, perDay;
    // A value without "#" is not taken as minutes: a bare "90" goes on as a zero duration.
    if (!splitValue(value, u'#', minutes, perDay))
        minutes.clear();
    if (minutes == QLatin1String("-1"))
        return hidden;
    if (minutes.isEmpty())
        minutes = QStringLiteral("0");
    // A divisor of 1 keeps the days display from coming out empty: "960#0" becomes "960#1" and
    // shows 960.00.
    if (perDay.isEmpty() || perDay == QLatin1String("0") || perDay == QLatin1String("0.00"))
        perDay = QStringLiteral("1");
    // The parts are joined with "#", so the separator handed in has to be "#" as well; with
    // another one the formatters find nothing to split and return an empty text.
    const QString composed = minutes + u'#' + perDay;
    return showDays ? FormatDurationInUnit(composed, unit, separator, fs)
                    : FormatDurationHours(composed, unit, separator, keepHours, fs);
}

QString FormatDaysHoursMinutes(const QString &minutesText, const QString &perDayText, QChar separator)
{
    if (minutesText.isEmpty() || perDayText.isEmpty())
        return {};
    const qint64 minutes = StrToInt64(minutesText);
    const qint64 perDay = StrToInt64(perDayText);
    if (perDay == 0)
        return {};
    // Whole-number division peels off the units in turn: 1000 minutes with 480 a day give 2 days,
    // rest 40, then 0 hours and 40 minutes left.
    const qint64 days = minutes / perDay;
    const qint64 rest = minutes - days * perDay;
    const qint64 hours = rest / 60;
    const qint64 left = rest - hours * 60;
    // Division truncates towards zero, so a negative duration may show its sign only in the last
    // part: -40 with 480 a day gives 0 days, 0 hours and -40 left. That is why the three parts are
    // checked one by one.
    if (days < 0 || hours < 0 || left < 0)
        return {};
    return QString::number(days) + dayLetter() + separator + QString::number(hours) + hourLetter() +
           separator + QString::number(left) + HourUnitLetter(kMonthKey, TTimeLetter::Month);
}

// ---------------------------------------------------------------- column

QelHourColumn::QelHourColumn(TCustomdxTreeList *owner)
    : QelTreelistColumn(owner), m_fs(SystemFormatSettings())
{
    // The day letter is looked up once, here, and can be replaced through the property; the hour
    // letter is looked up at each display.
    DayChar = dayLetter();
    AlwaysShowHint = true;
    SetWidth(60);
    Alignment = Qt::AlignRight | Qt::AlignVCenter;
    HeaderAlignment = Qt::AlignRight | Qt::AlignVCenter;
    SetDisableFilter(false);
}

std::unique_ptr<TdxInplaceEdit> QelHourColumn::CreateInplaceEdit(QWidget *parent)
{
    // The editor keeps a reference to this column and reads its settings while open, so the column
    // has to outlive it.
    return std::make_unique<QelInplaceTreelistHourEdit>(parent, *this);
}

QString HourCellDisplay(const QString &value, const QString &dayChar, QChar separator, bool keepHours,
                        bool showDays, bool showZero, const TFormatSettings &fs)
{
    if (value.isEmpty())
        return {};
    const QString minutesText = GetHourValueMinutes(value);
    // Stricter than FormatHourValue, whose defaults for empty parts are therefore not reached from
    // here. A bare "-1" or "***" has no "#" and shows empty, while "-1#480" shows as hidden.
    if (minutesText.isEmpty() || QelHourColumn::GetMinutesPerDay(value).isEmpty())
        return {};
    qint64 minutes = 0;
    if (!TryStrToInt64(minutesText, minutes))
        return {};
    // Tests the parsed number, not the text, so "00#480" is hidden like "0#480".
    if (!showZero && minutes == 0)
        return {};
    return FormatHourValue(value, dayChar, separator, keepHours, showDays, fs);
}

QString HourHintText(const QString &value, QChar separateChar)
{
    try {
        // An empty part gives an empty hint before any conversion; the fallback to the value
        // itself is for parts such as "abc#480", where StrToInt64 raises.
        return FormatDaysHoursMinutes(GetHourValueMinutes(value), QelHourColumn::GetMinutesPerDay(value),
                                      separateChar);
    } catch (const EConvertError &) {
        return value;
    }
}

void HourColourRule(const QString &text, bool redOnNegative, bool redOnPositive, const TFormatSettings &fs,
                    QColor &fontColour, Qt::Alignment &alignment)
{
    if (text == QLatin1String("***")) {
        alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        return;
    }
    // The formatters put a blank between number and unit, so "-1.50 d" is read as -1.5. A text
    // without a blank, as when the unit is empty, keeps its colour.
    const qsizetype blank = text.indexOf(u' ');
    if (text.isEmpty() || blank < 0)
        return;
    double number = 0;
    if (!TryStrToFloat(text.left(blank), number, fs))
        return;
    // The negative rule takes precedence: with both flags on, positive numbers stay uncoloured,
    // because the second test is reached only when redOnNegative is off.
    if (redOnNegative) {
        if (number < 0)
            fontColour = QColor(255, 0, 0);
    } else if (redOnPositive && number > 0) {
        fontColour = QColor(255, 0, 0);
    }
}

QString QelHourColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    return HourCellDisplay(value, DayChar, ValueSeparator(), Break40Limit, m_showDays, ShowZero, m_fs);
}

void QelHourColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    text = GetDisplayValue(node, value);
}

void QelHourColumn::GetHintText(const QString &value, QString &text) const
{
    text = HourHintText(value, SeperateChar);
}

void QelHourColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                     bool selected, bool focused, QString &text, QColor &colour, QFont &font,
                                     QColor &fontColour, Qt::Alignment &alignment, bool &done)
{
    // The rule has to run before the inherited drawing, which receives the colour and alignment it
    // changes.
    HourColourRule(text, TurnRedOnNegative, TurnRedOnPositive, m_fs, fontColour, alignment);
    QelTreelistColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                        fontColour, alignment, done);
}

void QelHourColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *, TdxTreeListColumn *,
                                   QString &AText, QColor &, QFont &, QColor &AFontColor,
                                   Qt::Alignment &AAlignment, bool &)
{
    // Adjusts the passed attributes without painting and leaves the done flag as it came.
    HourColourRule(AText, TurnRedOnNegative, TurnRedOnPositive, m_fs, AFontColor, AAlignment);
}

// ---------------------------------------------------------------- editors

bool ParseHourValueText(const QString &text, QChar separator, qint64 &minutes, qint64 &minutesPerDay)
{
    QString before, after;
    // When the second part fails, minutes may already hold the first, so use the outputs only
    // after a true result.
    return splitValue(text, separator, before, after) && TryStrToInt64(before, minutes) &&
           TryStrToInt64(after, minutesPerDay);
}

QelInplaceHourSpinEdit::QelInplaceHourSpinEdit(QWidget *parent, const TFormatSettings &fs)
    : TdxInplaceTreeListSpinEdit(parent, fs)
{
    ValueType = svtFloat;
}

void QelInplaceHourSpinEdit::EditValueLoaded()
{
    TdxInplaceTreeListSpinEdit::EditValueLoaded();
    // The stored text is kept before the editor's text is replaced by a plain number;
    // GetEditValueText hands it back when nothing was edited.
    m_loadedValue = EditText();
    qint64 minutes = 0, perDay = 0;
    const bool parsed = ParseHourValueText(m_loadedValue, ValueSeparator(), minutes, perDay);
    if (parsed)
        m_minutesPerDay = int(perDay);
    // The cell's unit: its hours display turns to days above 2400 minutes.
    m_inDays = ShowsDays() || (parsed && !KeepsHours() && minutes > 2400);
    if (m_inDays && m_minutesPerDay == 0)
        m_minutesPerDay = 480; // no day to count in: the host's default day
    // "720#480" loads as 1.50 in days and as 12.00 in hours. A text that does not parse goes
    // through GetValue, which gives 0 for an empty cell.
    SetEditText(FloatToNumberText(DecimalPlaces, parsed ? double(minutes) / unitMinutes() : GetValue(),
                                  FormatSettings()));
    // Read back from the editor rather than taken from the formatted string, so that a change the
    // editor itself makes to the text does not count as an edit.
    m_loadedEditText = EditText();
    // The label and its layout are created on the first load; later loads change just the letter
    // and the margin, which keeps the digits from running under it.
    if (!m_unit) {
        m_unit = new QLabel(LineEdit());
        m_unit->setObjectName(QStringLiteral("UnitLabel"));
        auto *layout = new QHBoxLayout(LineEdit());
        layout->setContentsMargins(0, 0, 2, 0);
        layout->addStretch();
        layout->addWidget(m_unit);
    }
    m_unit->setText(m_inDays ? dayLetter() : hourLetter());
    LineEdit()->setTextMargins(0, 0, m_unit->sizeHint().width() + 2, 0);
}

QString QelInplaceHourSpinEdit::UnitText() const
{
    return m_unit ? m_unit->text() : QString();
}

TNumberTextForm QelInplaceHourSpinEdit::NumberForm() const
{
    TNumberTextForm form = TNumberTextForm::Of(FormatSettings(), true);
    form.Blanks = false;
    form.Limit = kSpinLimit;
    // Both the translated and the untranslated letters are accepted, so a habitual "2h" is
    // understood under any dictionary.
    form.Units = {dayLetter(),       hourLetter(),        TTimeLetter::Day,
                  TTimeLetter::Hour, QStringLiteral("d"), QStringLiteral("h")};
    return form;
}

bool QelInplaceHourSpinEdit::typedMinutes(const QString &text, double &minutes) const
{
    double number = 0;
    QString unit;
    if (ReadNumberText(text, NumberForm(), &number, &unit) != QValidator::Acceptable)
        return false;
    // A number without a letter is in the editor's unit. In a days editor with 480 minutes a day,
    // "2" is 960 minutes, "2h" is 120 and "1.5 d" is 720.
    double factor = unitMinutes();
    if (!unit.isEmpty()) {
        const bool day = unit.compare(dayLetter(), Qt::CaseInsensitive) == 0 ||
                         unit.compare(TTimeLetter::Day, Qt::CaseInsensitive) == 0 ||
                         unit.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0;
        factor = day ? double(m_minutesPerDay) : 60.0;
    }
    minutes = number * factor;
    return true;
}

double QelInplaceHourSpinEdit::GetValue() const
{
    QString text = EditText();
    if (text.trimmed().isEmpty())
        return 0;
    // The editor may still hold the stored "minutes#minutes per day" text instead of a typed
    // number. Reading it also takes over its minutes per day, which is why that field is mutable.
    if (text.contains(ValueSeparator())) {
        qint64 minutes = 0, perDay = 0;
        if (!ParseHourValueText(text, ValueSeparator(), minutes, perDay))
            return GetMinValue();
        m_minutesPerDay = int(perDay);
        if (ShowsDays())
            return perDay != 0 ? double(minutes) / double(perDay) : GetMinValue();
        return double(minutes) / 60.0;
    }
    double minutes = 0;
    if (!typedMinutes(text, minutes))
        return GetMinValue(); // never stored: ValidateEdit refuses such a text
    return minutes / unitMinutes();
}

void QelInplaceHourSpinEdit::SetValue(double value)
{
    value = std::clamp(value, GetMinValue(), GetMaxValue());
    SetEditText(FloatToStrF(value, ffGeneral, 15, 0, FormatSettings()));
}

bool QelInplaceHourSpinEdit::ValidateEdit()
{
    // Putting the loaded text back makes Edited() false, so the next check lets the editor close
    // without a change.
    if (Edited() && NothingTyped(EditText(), TextState(EditText())))
        SetEditText(m_loadedEditText); // a sign alone: the duration stays as it was
    if (!Edited())
        return true;
    double minutes = 0;
    // An emptied editor means a duration of 0, not a missing one.
    if (EditText().trimmed().isEmpty()) {
        SetEditText(QStringLiteral("0"));
    } else if (!typedMinutes(EditText(), minutes) || minutes / unitMinutes() < GetMinValue() ||
               minutes / unitMinutes() > GetMaxValue()) {
        RefuseNumberText(EditText(), NumberForm()); // no duration the column holds: the editor stays open
        return false;
    }
    return TdxInplaceTreeListSpinEdit::ValidateEdit();
}

QString QelInplaceHourSpinEdit::GetEditValueText() const
{
    // Recomputing an untouched value would alter it: 100 minutes of 480 show as 0.21 days, and
    // 0.21 * 480 = 100.8 would be stored as 101.
    if (!Edited())
        return m_loadedValue;
    const double value = GetValue();
    return QString::number(std::llround(value * unitMinutes())) + u'#' + QString::number(m_minutesPerDay);
}

QelInplaceTreelistHourEdit::QelInplaceTreelistHourEdit(QWidget *parent, QelHourColumn &column)
    : QelInplaceHourSpinEdit(parent, column.FormatSettings()), m_column(column)
{
}

bool QelInplaceTreelistHourEdit::IsReadOnly() const
{
    return m_column.ReadOnly;
}

double QelInplaceTreelistHourEdit::GetMaxValue() const
{
    return m_column.MaxValue != 0 ? m_column.MaxValue : 9999999.99;
}

bool QelInplaceTreelistHourEdit::GetUseCtrlIncrement() const
{
    return m_column.UseCtrlIncrement;
}

void QelInplaceTreelistHourEdit::SetValue(double value)
{
    if (!m_column.RoundTime) {
        QelInplaceHourSpinEdit::SetValue(value);
        return;
    }
    // Rounds down to the step, handling whole part and hundredths apart. With a step of 0.25, 3.40
    // keeps 3 and its 40 hundredths lose 15, giving 3.25; with a step of 2, 5.75 becomes 4. A step
    // of 0 drops the fraction.
    value = std::clamp(value, GetMinValue(), GetMaxValue());
    const double increment = m_column.RoundIncrement;
    const double wholeStep = std::trunc(increment);
    // Rounding clears binary noise: 0.29 * 100 comes out just below 29 and would otherwise spoil
    // the remainder taken below.
    const double hundredthStep = roundEven((increment - wholeStep) * 100);
    double whole = std::trunc(value);
    if (wholeStep >= 1)
        whole -= std::fmod(whole, wholeStep);
    double result = whole;
    if (hundredthStep > 0) {
        double hundredths = roundEven((value - std::trunc(value)) * 100);
        hundredths -= std::fmod(hundredths, hundredthStep);
        result += hundredths / 100;
    }
    SetEditText(FloatToStrF(result, ffFixed, 15, 2, FormatSettings()));
}

void QelHourCellOfServerValue(QObject *sender, const TOverrideHourValue &overrideHour,
                              const TQelCellValueContext &context, QString &value)
{
    if (value.isEmpty())
        value = QStringLiteral("0");
    if (overrideHour)
        overrideHour(sender, context.Row, value);
    // For "90" and 480 minutes a day the cell gets "90#480". The hook has run for an unreadable
    // value too, but its result is dropped here.
    value = context.Readable ? value + u'#' + context.MinutesPerDay : QString();
}

Variant QelServerMinutesOfHourCell(const QString &cellText)
{
    const QString minutes = GetHourValueMinutes(cellText);
    // The minutes go out as text. A cell such as "#480", which holds only the day's length, gives
    // Null rather than 0.
    return minutes.isEmpty() ? Variant::null() : Variant(minutes);
}

bool QelHourColumn::ServerToCell(const TQelCellValueContext &context, QString &value)
{
    QelHourCellOfServerValue(this, OverrideHourValue, context, value);
    return true;
}

std::optional<Variant> QelHourColumn::CellToServer(const TQelCellValueContext &, QString &cellText,
                                                   const TQelStoredRowReader &) const
{
    return QelServerMinutesOfHourCell(cellText);
}

void QelHourColumn::FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                                QString &value) const
{
    // Unlike GetHourValueMinutes, section returns the whole text when there is no "#".
    value = stored.section(QLatin1Char('#'), 0, 0);
    GetDisplayText(node, stored, text);
    if (value.isEmpty() && !text.isEmpty() && ShowZero)
        value = QStringLiteral("0");
    // A zero that is not shown gets an empty filter value, the same pair of empty texts as a cell
    // without a duration.
    if (value == QLatin1String("0") && text.isEmpty() && !ShowZero)
        value.clear();
}

void QelHourColumn::SearchText(TdxTreeListNode *node, QString &text) const
{
    GetDisplayText(node, node->ValueById(Id()), text);
}

std::optional<QString> QelHourColumn::HintText(TdxTreeListNode *, const QString &value) const
{
    // Returns a text in every case, even an empty one, so the caller does not see nullopt from an
    // hour column.
    QString text;
    GetHintText(value, text);
    return text;
}
