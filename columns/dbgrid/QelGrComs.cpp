/*
 * Gives the grid its typed columns: each class turns a stored cell text into the shown one,
 * colours it, builds its in-place editor and supplies sort keys and filter entries. Stored and
 * shown forms differ (a percentage is kept as hundredths, a duration as "minutes#minutes per
 * day"), so display runs from GetDisplayText to GetDisplayValue, while an editor converts in
 * EditValueLoaded, checks in ValidateEdit and converts back in GetEditValueText. Sorting and
 * filtering go through one shared TQelGridRules object, which looks up the column by index and
 * asks it through IQelColumnValues. That object must be plugged into TCustomdxDBGrid::ColumnRules
 * before a grid can use it; constructing a column's key and rights does so, as does
 * RegisterQelGridColumnClasses.
 */
#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumnClassRegistry.h"

#include "columns/typed/QelColumnsDate.h"
#include "core/Kx7DateUtils.h"
#include "core/QelTranslateHook.h"
#include "platform/base/NumberTextScan.h"
#include "platform/dbgrid/TCustomdxDBGrid.h"
#include "platform/edits/TdxInplaceLineEdit.h"
#include "platform/edits/dxDateEdit.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "platform/window/MessageBeep.h"
#include "platform/window/Translation.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <cmath>

namespace
{
// Font colour for the group rows of a date column that has m_grayGroup set.
const QColor kGray(0x80, 0x80, 0x80);

// Changes the first occurrence only: with a comma as decimal separator "1.2.3" becomes "1,2.3",
// which still holds a stray dot. A text without the character is left as it is.
void replaceFirst(QString &text, QChar from, QChar to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text[at] = to;
}

// The thousand separators go where the grouping puts them; a text with one anywhere else keeps it
// and reads as no number.
void removeThousands(QString &text, const TFormatSettings &fs)
{
    text = RemoveDigitGrouping(text, fs);
}

// A unit letter's translation, or the letter when the dictionary has none.
QString unitLetter(const QString &key, const QString &fallback)
{
    // A result equal to the key counts as no translation, so a cell shows "d" rather than the
    // words "day abbreviation".
    const QString t = QelTranslate(key);
    return t.isEmpty() || t == key ? fallback : t;
}

// Keeps what stands before the first carriage return; a text whose lines end in a bare line feed
// stays whole.
void cutAtFirstReturn(QString &text)
{
    const qsizetype cr = text.indexOf(u'\r');
    if (cr >= 0)
        text.truncate(cr);
}

// Judges by the text alone: a "-" anywhere makes it negative, and a text without one counts as
// positive, zero and empty text included. A caller that wants those uncoloured must sort them out
// first, as the numeric column's drawing does.
void redBySign(const QString &text, bool onNegative, bool onPositive, QColor &fontColour)
{
    const bool negative = text.contains(u'-');
    if (onNegative && negative)
        fontColour = QelRedFontColor;
    else if (onPositive && !negative)
        fontColour = QelRedFontColor;
}

// The number of a text in the server's form: digits with an optional sign and "." decimal part.
bool readServerNumber(const QString &text, double &value)
{
    // The pattern decides before the conversion does, so "-1234.50" passes while "1,234.50",
    // "1e3", "+5" and ".5" are left to the local reading. When the pattern does not match, value
    // keeps what the caller put in it.
    static const TFormatSettings server;
    static const QRegularExpression serverForm(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return serverForm.match(text).hasMatch() && TryStrToFloat(text, value, server);
}

// Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4, unlike std::round, which takes them away
// from zero.
double roundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds ties to even
}

// ---------------------------------------------------------------- the class rules

class TQelGridRules : public TdxDBGridColumnRules
{
public:
    // Returns true with key filled, or false to leave the sorting to the platform's own key.
    // CustomNumber columns get a double here; columns with another sort type are asked for their
    // GridSortKey, and a column without IQelColumnValues ends in false.
    bool SortValue(TCustomdxDBGrid &grid, int column, const QString &text, QVariant &key) override
    {
        // column must be a valid index, since c is used at once for its sort type.
        TdxTreeListColumn *c = grid.Columns(column);
        const TFormatSettings &fs =
            grid.DataSet() ? grid.DataSet()->FormatSettings() : SystemFormatSettings();
        const auto *rules = dynamic_cast<const IQelColumnValues *>(c);
        if (c->SortType() == CustomNumber) {
            // A number column reads its cells by its own rule: the server form, then its local form.
            if (rules && rules->GridValueKind() == IQelColumnValues::TGridValueKind::Number) {
                // A blank cell sorts as 0 and is not passed to the column's rule.
                const std::optional<double> number =
                    text.trimmed().isEmpty() ? 0.0 : rules->GridCellNumber(text);
                // Infinity and NaN are turned away as well: NaN compares false with every number,
                // so it would have no place in a sorted order.
                if (!number || !std::isfinite(*number))
                    return false; // the platform's key
                key = *number;
                return true;
            }
            // The column has no number rule of its own, so the cell is read by the format
            // settings: a blank text stands for 0, and the grouping comes out before the
            // conversion, "1,234.5" becoming "1234.5" where the comma groups.
            QString t = text.trimmed().isEmpty() ? QStringLiteral("0") : text;
            removeThousands(t, fs);
            double value = 0;
            if (!TryStrToFloat(t, value, fs))
                return false; // the platform's key
            key = value;
            return true;
        }
        return rules && rules->GridSortKey(text, fs, key);
    }

    // Lets the column rewrite text, the filter list entry for value, and set the list's mode.
    // False means that the column has no rule and text stays as it came. A null value is handed
    // over as an empty string.
    bool FilterValue(TCustomdxDBGrid &grid, int column, const QVariant &value, QString &text,
                     TdxFilterValueList &list, bool &add) override
    {
        const auto *rules = dynamic_cast<const IQelColumnValues *>(grid.Columns(column));
        const TFormatSettings &fs =
            grid.DataSet() ? grid.DataSet()->FormatSettings() : SystemFormatSettings();
        // Set for each value, with or without a column rule, so this method leaves no entry out of
        // the list.
        add = true;
        return rules &&
               rules->GridFilterText(value.isNull() ? QString() : value.toString(), fs, text, list.Mode);
    }
};

// A filter entry of a value shown through the column's display: "(None)" when it shows nothing.
bool displayedFilterText(const QString &shown, QString &text, int &mode)
{
    mode = 1;
    text = shown.isEmpty() ? u'(' + QelTranslate(QStringLiteral("None")) + u')' : shown;
    return true;
}

// The filter entry of a number cell: its display text in the pattern's form when it reads.
bool numberFilterText(const QString &pattern, const TFormatSettings &fs, QString &text, int &mode)
{
    // text comes in as the entry and is rewritten only when there is a pattern and the text reads
    // as a number: "1234.5" under "#,##0.00" becomes "1,234.50" with comma grouping. The result is
    // true in either case, so an empty or unreadable text goes into the list unchanged.
    mode = 1;
    if (!text.isEmpty()) {
        // The grouping is removed from a copy, because text must keep its original form when the
        // conversion fails.
        QString t = text;
        removeThousands(t, fs);
        double v = 0;
        if (!pattern.isEmpty() && TryStrToFloat(t, v, fs))
            text = FormatFloat(pattern, v, fs);
    }
    return true;
}

// Fills the hook only while it is empty, so rules installed earlier by other code stay in place
// and repeated calls do nothing.
void plugRules()
{
    if (!TCustomdxDBGrid::ColumnRules)
        TCustomdxDBGrid::ColumnRules = &QelGridColumnRules();
}

} // namespace

// ---------------------------------------------------------------- unit functions

QString GridFormatNumberText(const QString &text, int digits, const TFormatSettings &fs)
{
    // The grouping must go before the dot is exchanged. With "." as thousand and "," as decimal
    // separator, "1.234,50" becomes "1234,50" and has no dot left; exchanging first would give
    // "1,234,50". A text such as "1234.5" has its dot outside a grouping place, keeps it in the
    // first step and then becomes "1234,5".
    QString t = text;
    removeThousands(t, fs);
    replaceFirst(t, u'.', fs.DecimalSeparator);
    t.remove(u' ');
    // StrToFloat throws on a text that is no number; the currency column's display and drawing
    // catch that and show the text as it stands.
    return FloatToStrF(StrToFloat(t, fs), ffNumber, 15, digits, fs);
}

// Reads an amount in local form, with or without the currency string, and tells "no number"
// (nullopt) apart from zero. The editor's ValidateEdit depends on that difference to refuse a
// text.
std::optional<double> GridCurrencyTextValue(const QString &text, const TFormatSettings &fs)
{
    QString t = text;
    if (!fs.CurrencyString.isEmpty()) {
        // Only the first occurrence is taken out, wherever it stands, and before the grouping is
        // examined, so that the grouping step meets digits and separators: "$1,234.50" becomes
        // "1,234.50" and then "1234.50".
        const qsizetype at = t.indexOf(fs.CurrencyString);
        if (at >= 0)
            t.remove(at, fs.CurrencyString.size());
    }
    removeThousands(t, fs);
    replaceFirst(t, u'.', fs.DecimalSeparator);
    double value = 0;
    if (!TryStrToFloat(t, value, fs))
        return std::nullopt;
    return value;
}

// Folds an unreadable text into 0. A caller that must tell it from a real zero needs
// GridCurrencyTextValue.
double GridCurrencyTextToFloat(const QString &text, const TFormatSettings &fs)
{
    return GridCurrencyTextValue(text, fs).value_or(0.0);
}

QString GridFormatCurrency(int digits, double value, const TFormatSettings &fs)
{
    // A copy is changed, so the caller's settings keep their currency string; the currency layout
    // is then applied without a sign, and 1234.5 with two digits gives "1,234.50" under comma
    // grouping.
    TFormatSettings plain = fs;
    plain.CurrencyString.clear();
    return FloatToStrF(value, ffCurrency, 15, digits, plain);
}

// The stored text counts hundredths: "3333" is 33.33. An empty text is 0, and a text that is no
// number throws, which callers must expect.
double PercentFromStored(const QString &text, const TFormatSettings &fs)
{
    if (text.isEmpty())
        return 0;
    return StrToFloat(text, fs) / 100.0;
}

// Goes back from the shown percentage to stored hundredths by moving the decimal point two places
// in the text. Further digits are cut, not rounded: 33.339 gives "33.3390" and then "3333".
QString StoredFromPercent(double value)
{
    // On the decimal text: 33.33 is 3333, not the 3332.99... of the binary product.
    QString text = FloatToStrF(value, ffFixed, 15, 4, TFormatSettings());
    // The sign is set aside so that the padding and the removal of leading zeros work on digits
    // alone.
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // The fraction is padded to two digits so that the places stay right: 5 gives "5" plus "00",
    // that is 500, and 0.07 gives "0" plus "07", from which the loop below makes "7". The loop
    // stops at one digit, so zero stays "0".
    whole += fraction.left(2).leftJustified(2, u'0');
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // The sign comes back only for a value other than zero: -0.001 has been cut to "0" by now and
    // must not be stored as "-0".
    return negative && whole != QLatin1String("0") ? u'-' + whole : whole;
}

// The part before the first "#" of a stored duration: "960" for "960#480". Without a "#" the
// result is empty, which callers take as no duration or replace by a default.
QString GridHourValueMinutes(const QString &value)
{
    const qsizetype hash = value.indexOf(u'#');
    return hash < 0 ? QString() : value.left(hash);
}

// The part after the first "#", "480" for "960#480". Both "960" and "960#" give an empty text.
QString GridHourValueMinutesPerDay(const QString &value)
{
    const qsizetype hash = value.indexOf(u'#');
    return hash < 0 ? QString() : value.mid(hash + 1);
}

bool IsQelGridColumn(const TdxTreeListColumn *column)
{
    return IsQelColumnOfFamily(column, cfGrid);
}

// Takes the default flag from the grid family's columns and leaves other columns alone. It goes
// through SetQelIsDefaultCol(false), and that does not lead back here, because the setter calls
// this function only when the new value is true.
void ClearQelGridDefaultColumns(TCustomdxTreeList *grid)
{
    if (!grid)
        return;
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        TdxTreeListColumn *column = grid->Columns(i);
        if (!IsQelGridColumn(column))
            continue;
        if (auto *secured = dynamic_cast<IQelSecuredColumn *>(column))
            secured->SetQelIsDefaultCol(false);
    }
}

// One object, made on the first call and alive until the program ends, serves all grids through
// the hook. It must therefore hold no state that belongs to one grid.
TdxDBGridColumnRules &QelGridColumnRules()
{
    static TQelGridRules rules;
    return rules;
}

void RegisterQelGridColumnClasses()
{
    RegisterQelColumnFamily(cfGrid);
    plugRules();
}

// ---------------------------------------------------------------- key and rights

TQelGridKeyRights::TQelGridKeyRights(TdxTreeListColumn *self, quint8 extraBytes)
    : TQelColumnKeyRights(self), m_grid(self)
{
    // Both bytes start with the same value: 0 from TQelGridColumn, 20 from the column classes
    // derived directly from a platform type. The hour column comes through TQelGridColumn and sets
    // its 20 itself.
    ExtraSecureByte1 = extraBytes;
    ExtraSecureByte2 = extraBytes;
    // Makes sure that the first column built installs the rules, even when
    // RegisterQelGridColumnClasses has not run.
    plugRules();
}

void TQelGridKeyRights::SetQelIsDefaultCol(bool Value)
{
    // Setting the present value again has no effect, so the other columns of the grid keep their
    // flags too.
    if (Value == QelIsDefaultCol())
        return;
    // In design mode a grid keeps one default column: the flags of all grid-family columns are
    // cleared before this one is set. The order matters, as clearing afterwards would take the
    // flag from this column as well.
    if (Designing && Value)
        ClearQelGridDefaultColumns(m_grid ? m_grid->TreeList() : nullptr);
    // The inherited setter runs with Designing off, and the former value is put back after it.
    const bool designing = std::exchange(Designing, false);
    TQelColumnKeyRights::SetQelIsDefaultCol(Value);
    Designing = designing;
}

// Copies from a source that is a TQelGridColumn or derives from it; with any other source the key
// and rights of this column stay as they are.
void TQelGridKeyRights::AssignGridKeyRights(const TdxTreeListColumn &source, bool copyExtra)
{
    const auto *from = dynamic_cast<const TQelGridColumn *>(&source);
    if (!from)
        return;
    QelKey = from->QelKey;
    // Calls the inherited setter directly, so copying a set flag does not clear the other columns
    // of the grid as this class's own setter would in design mode.
    const bool designing = std::exchange(Designing, false);
    TQelColumnKeyRights::SetQelIsDefaultCol(from->QelIsDefaultCol());
    Designing = designing;
    SecurID = from->SecurID;
    // Assigns just the TQelSecureBytes8 part of the object. A wider assignment would also
    // overwrite m_grid and leave this column pointing to the source.
    static_cast<TQelSecureBytes8 &>(*this) = static_cast<const TQelSecureBytes8 &>(*from);
    MaxChar = from->MaxChar;
    // TQelGridColumn::Assign passes false and keeps its own two bytes; the Assign methods made by
    // QEL_GRID_ASSIGN pass true.
    if (copyExtra) {
        ExtraSecureByte1 = from->ExtraSecureByte1;
        ExtraSecureByte2 = from->ExtraSecureByte2;
    }
}

// ---------------------------------------------------------------- base, date-time and attribute

TQelGridColumn::TQelGridColumn(TCustomdxTreeList *owner) : TdxDBGridColumn(owner), TQelGridKeyRights(this, 0)
{
    SetDisableFilter(false);
}

void TQelGridColumn::Assign(const TdxTreeListColumn &source)
{
    TdxDBGridColumn::Assign(source);
    AssignGridKeyRights(source, false);
}

std::unique_ptr<TdxInplaceEdit> TQelGridColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<QelInplaceTreelistEdit>(parent);
}

TQelGridDateTimeColumn::TQelGridDateTimeColumn(TCustomdxTreeList *owner) : TQelGridColumn(owner)
{
    // NumericSort makes GridSortKey turn the stored text into a number where it reads as one;
    // without it the platform's key decides.
    NumericSort = true;
    Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    HeaderAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
}

QString TQelGridDateTimeColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    // An empty text and "?" are shown as stored without trying a conversion. A text that the
    // conversion rejects comes back unchanged as well, so the cell still shows what it holds.
    if (value.isEmpty() || value == QLatin1String("?"))
        return value;
    try {
        return DateToStr(Kx7ToDate(value), GridSettings);
    } catch (const Exception &) {
        return value;
    }
}

void TQelGridDateTimeColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    text = GetDisplayValue(node, value);
}

// ---------------------------------------------------------------- hour column

TQelGridHourColumn::TQelGridHourColumn(TCustomdxTreeList *owner) : TQelGridColumn(owner)
{
    SetDisableFilter(false);
    ExtraSecureByte1 = ExtraSecureByte2 = 20;
    DayChar = unitLetter(QStringLiteral("day abbreviation"), QStringLiteral("d"));
    AlwaysShowHint = true;
    SetWidth(60);
    Alignment = Qt::AlignRight | Qt::AlignVCenter;
    HeaderAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

QString TQelGridHourColumn::GridFormatDurationInUnit(const QString &value) const
{
    if (value.trimmed().isEmpty() || !value.contains(u'#'))
        return {};
    try {
        const double minutes = std::round(StrToFloat(GridHourValueMinutes(value), GridSettings));
        const int perDay = StrToInt(GridHourValueMinutesPerDay(value));
        if (perDay == 0)
            return {};
        static const struct {
            const char *letter, *key;
        } units[] = {{"d", "day abbreviation"},
                     {"h", "hour abbreviation"},
                     {"w", "week abbreviation"},
                     {"m", "month abbreviation"}};
        // A DayChar that is one of the plain letters is exchanged for its translation, and the
        // field keeps it for later calls although the method is const.
        for (const auto &u : units)
            if (DayChar == QLatin1String(u.letter))
                DayChar = unitLetter(QLatin1String(u.key), QLatin1String(u.letter));
        const QString days = FormatFloat(QStringLiteral("0.00"), minutes / perDay, GridSettings);
        return DayChar.isEmpty() ? days : days + u' ' + DayChar;
    } catch (const Exception &) {
        return {};
    }
}

QString TQelGridHourColumn::GridFormatDurationHours(const QString &value) const
{
    try {
        const double minutes = std::round(StrToFloat(GridHourValueMinutes(value), GridSettings));
        // 2400 minutes are 40 hours. Up to there the text is in hours, beyond it in the day unit
        // unless Break40Limit is set: "2400#480" shows "40.00 h" and "2880#480" shows "6.00 d".
        // The minutes are rounded before the comparison, so 2400.4 still counts as 40 hours.
        if (minutes <= 2400 || Break40Limit)
            return FormatFloat(QStringLiteral("0.00"), minutes / 60, GridSettings) + u' ' +
                   unitLetter(QStringLiteral("hour abbreviation"), QStringLiteral("h"));
        return GridFormatDurationInUnit(value);
    } catch (const Exception &) {
        return {};
    }
}

QString TQelGridHourColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    // Both parts must be there: hash is below 0 for "960", 0 for "#480" and at the last character
    // for "960#", and each of these shows nothing.
    const qsizetype hash = value.indexOf(u'#');
    if (value.isEmpty() || hash <= 0 || hash == value.size() - 1)
        return {};
    // With ShowZero off the test uses rounded minutes, as the formatting does, so "0.4#480" is
    // hidden like a plain zero.
    if (!ShowZero) {
        double minutes = 0;
        if (!TryStrToFloat(GridHourValueMinutes(value), minutes, GridSettings))
            return {}; // the zero test cannot read it
        if (std::round(minutes) == 0)
            return {};
    }
    return m_showDays ? GridFormatDurationInUnit(value) : GridFormatDurationHours(value);
}

void TQelGridHourColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    // "-1" has no "#" and would come out empty from GetDisplayValue, so it is caught here before
    // that call. DoCustomDrawCell centres the same value.
    text = value == QLatin1String("-1") ? QStringLiteral("***") : GetDisplayValue(node, value);
}

void TQelGridHourColumn::GetHintText(const QString &value, QString &text) const
{
    // Splits the duration into days, hours and minutes for the hint. With "1530#480" the days are
    // 3 (1440 minutes), the rest is 90, and that gives 1 hour and 30 minutes. When a part is
    // missing, or the minutes per day are 0, the hint stays empty.
    text.clear();
    const QString minutesText = GridHourValueMinutes(value), perDayText = GridHourValueMinutesPerDay(value);
    if (minutesText.isEmpty() || perDayText.isEmpty())
        return;
    try {
        const qint64 perDay = StrToInt(perDayText);
        if (perDay == 0)
            return;
        // Whole minutes are needed for the integer division and remainder. Both cut toward zero,
        // so a negative duration has the sign in each part: -1530 with 480 per day gives -3, -1
        // and -30.
        const qint64 minutes = qint64(std::round(StrToFloat(minutesText, GridSettings)));
        const qint64 days = minutes / perDay, rest = minutes % perDay;
        const QString sep(SeperateChar);
        text = QString::number(days) + unitLetter(QStringLiteral("day abbreviation"), QStringLiteral("d")) +
               sep + QString::number(rest / 60) +
               unitLetter(QStringLiteral("hour abbreviation"), QStringLiteral("h")) + sep +
               QString::number(rest % 60) +
               unitLetter(QStringLiteral("month abbreviation"), QStringLiteral("m"));
    } catch (const Exception &) {
        text = value;
    }
}

void TQelGridHourColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                          bool selected, bool focused, QString &text, QColor &colour,
                                          QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                          bool &done)
{
    // text is the display already; the colour step reads the stored value.
    const QString value = node ? node->Strings(Index()) : QString();
    if (value == QLatin1String("-1")) {
        alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    } else if (!value.isEmpty()) {
        // Missing parts get neutral values, so the sign can be judged even where the display is
        // empty: a value without "#" is taken as minutes, absent minutes as 0, and absent or zero
        // minutes per day as 1. "-120" is thus tested as -120 / 1.
        QString minutes = GridHourValueMinutes(value), perDay = GridHourValueMinutesPerDay(value);
        if (!value.contains(u'#'))
            minutes = value;
        if (minutes.isEmpty())
            minutes = QStringLiteral("0");
        if (perDay.isEmpty() || perDay == QLatin1String("0"))
            perDay = QStringLiteral("1");
        double m = 0, d = 0;
        // A part that is no number keeps the colour (the display shows the text as it stands).
        if (TryStrToFloat(minutes, m, GridSettings) && TryStrToFloat(perDay, d, GridSettings) && d != 0) {
            // The sign is taken from the quotient rounded to two decimals. "-1#480" is about
            // -0.002, rounds to zero and keeps the normal colour.
            double rounded = 0;
            TryStrToFloat(FormatFloat(QStringLiteral("0.00"), m / d, GridSettings), rounded, GridSettings);
            if (TurnRedOnNegative && rounded < 0)
                fontColour = QelRedFontColor;
            else if (TurnRedOnPositive && rounded > 0)
                fontColour = QelRedFontColor;
        }
    }
    // The inherited drawing comes last so that it receives the alignment and font colour chosen
    // above.
    TQelGridColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font, fontColour,
                                     alignment, done);
}

void TQelGridHourColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *, TdxTreeListColumn *,
                                        QString &AText, QColor &, QFont &, QColor &AFontColor,
                                        Qt::Alignment &, bool &)
{
    redBySign(AText, TurnRedOnNegative, TurnRedOnPositive, AFontColor);
}

// ---------------------------------------------------------------- plain platform-derived columns

#define QEL_GRID_ASSIGN(Class, Base)                                                                         \
    void Class::Assign(const TdxTreeListColumn &source)                                                      \
    {                                                                                                        \
        Base::Assign(source);                                                                                \
        AssignGridKeyRights(source, true);                                                                   \
    }

// Each of these lines defines an Assign that first lets the platform class copy its own properties
// and then copies key and rights with the extra bytes. The second argument must name the platform
// class the column derives from, which for the data-field column is the pick column's.
QEL_GRID_ASSIGN(TQelGridMaskColumn, TdxDBGridMaskColumn)
QEL_GRID_ASSIGN(TQelGridButtonColumn, TdxDBGridButtonColumn)
QEL_GRID_ASSIGN(TQelGridDateColumn, TdxDBGridDateColumn)
QEL_GRID_ASSIGN(TQelGridCheckColumn, TdxDBGridCheckColumn)
QEL_GRID_ASSIGN(TQelGridImageColumn, TdxDBGridImageColumn)
QEL_GRID_ASSIGN(TQelGridSpinColumn, TdxDBGridSpinColumn)
QEL_GRID_ASSIGN(TQelGridPickColumn, TdxDBGridPickColumn)
QEL_GRID_ASSIGN(TQelGridDataFieldColumn, TdxDBGridPickColumn)
QEL_GRID_ASSIGN(TQelGridCalcColumn, TdxDBGridCalcColumn)
QEL_GRID_ASSIGN(TQelGridHyperLinkColumn, TdxDBGridHyperLinkColumn)
QEL_GRID_ASSIGN(TQelGridTimeColumn, TdxDBGridTimeColumn)
QEL_GRID_ASSIGN(TQelGridCurrencyColumn, TdxDBGridCurrencyColumn)
QEL_GRID_ASSIGN(TQelGridMemoColumn, TdxDBGridMemoColumn)
#undef QEL_GRID_ASSIGN

TQelGridMaskColumn::TQelGridMaskColumn(TCustomdxTreeList *owner)
    : TdxDBGridMaskColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
}

std::unique_ptr<TdxInplaceEdit> TQelGridMaskColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridMaskEdit>(parent);
}

TQelGridButtonColumn::TQelGridButtonColumn(TCustomdxTreeList *owner)
    : TdxDBGridButtonColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
}

std::unique_ptr<TdxInplaceEdit> TQelGridButtonColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridButtonEdit>(parent);
}

void TQelGridButtonColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                            bool selected, bool focused, QString &text, QColor &colour,
                                            QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                            bool &done)
{
    // The cut must come before the inherited call, which then draws the shortened text. The stored
    // value of the node is not touched.
    if (DrawFirstLineOnly)
        cutAtFirstReturn(text);
    TdxDBGridButtonColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                            fontColour, alignment, done);
}

void TQelGridButtonColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *, TdxTreeListColumn *,
                                          QString &AText, QColor &, QFont &, QColor &, Qt::Alignment &,
                                          bool &)
{
    if (DrawFirstLineOnly)
        cutAtFirstReturn(AText);
}

TQelGridCheckColumn::TQelGridCheckColumn(TCustomdxTreeList *owner)
    : TdxDBGridCheckColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
}

std::unique_ptr<TdxInplaceEdit> TQelGridCheckColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridCheckEdit>(parent, *this);
}

TQelGridCalcColumn::TQelGridCalcColumn(TCustomdxTreeList *owner)
    : TdxDBGridCalcColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
    NumericSort = true;
}

std::unique_ptr<TdxInplaceEdit> TQelGridCalcColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridCalcEdit>(parent, FormatSettings());
}

TQelGridHyperLinkColumn::TQelGridHyperLinkColumn(TCustomdxTreeList *owner)
    : TdxDBGridHyperLinkColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
}

std::unique_ptr<TdxInplaceEdit> TQelGridHyperLinkColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridHyperLinkEdit>(parent);
}

TQelGridTimeColumn::TQelGridTimeColumn(TCustomdxTreeList *owner)
    : TdxDBGridTimeColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
}

std::unique_ptr<TdxInplaceEdit> TQelGridTimeColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridTimeEdit>(parent);
}

TQelGridMemoColumn::TQelGridMemoColumn(TCustomdxTreeList *owner)
    : TdxDBGridMemoColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
}

std::unique_ptr<TdxInplaceEdit> TQelGridMemoColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridMemoEdit>(parent);
}

TQelGridRTFColumn::TQelGridRTFColumn(TCustomdxTreeList *owner) : TQelGridMemoColumn(owner)
{
    // Runs after the memo constructor, which has just switched filtering on, and so has the last
    // word.
    SetDisableFilter(true);
}

// ---------------------------------------------------------------- date column and editor

TQelGridDateColumn::TQelGridDateColumn(TCustomdxTreeList *owner)
    : TdxDBGridDateColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
    NumericSort = true;
    Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    HeaderAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    AlwaysShowHint = true;
}

std::unique_ptr<TdxInplaceEdit> TQelGridDateColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridDateEdit>(parent, *this);
}

// Ignores, without a message, a minimum that is not below the maximum; a maximum of 0 means no
// upper limit. Order counts when both limits move: from 100..200 to 300..400, SetMinDate(300) has
// no effect while the maximum is still 200, so the maximum must be set first.
void TQelGridDateColumn::SetMinDate(TDateTime value)
{
    if (value != m_minDate && (m_maxDate == 0 || value < m_maxDate))
        m_minDate = value;
}

void TQelGridDateColumn::SetMaxDate(TDateTime value)
{
    // 0 is accepted at any time and lifts the upper limit; another value must lie above the
    // minimum. To move both limits to earlier dates, set the minimum first.
    if (value != m_maxDate && (value == 0 || value > m_minDate))
        m_maxDate = value;
}

QString TQelGridDateColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    if (value.isEmpty())
        return {};
    try {
        // The text may be in any form AnyTextToDateTime reads; one it rejects is shown as stored.
        return DateToStr(AnyTextToDateTime(value, GridSettings), GridSettings);
    } catch (const Exception &) {
        return value;
    }
}

void TQelGridDateColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    // Ten characters hold the date and drop a time after it: "2024-03-15 08:30:00" goes on as
    // "2024-03-15".
    text = GetDisplayValue(node, value.left(10));
}

void TQelGridDateColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                          bool selected, bool focused, QString &text, QColor &colour,
                                          QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                          bool &done)
{
    // Set before the inherited call, so that the group row is drawn with it. node may be null
    // here, hence the test.
    if (m_grayGroup && node && node->RowKind() == rkGroup)
        fontColour = kGray;
    TdxDBGridDateColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                          fontColour, alignment, done);
}

void TQelGridDateColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *, TdxTreeListColumn *,
                                        QString &AText, QColor &, QFont &, QColor &, Qt::Alignment &, bool &)
{
    AText = ServerDatePart(AText);
}

TQelInplaceGridDateEdit::TQelInplaceGridDateEdit(QWidget *parent, TQelGridDateColumn &column)
    : TdxInplaceDBTreeListDateEdit(parent, column), m_column(column)
{
}

void TQelInplaceGridDateEdit::EditValueLoaded()
{
    // The editor shows the date without a time. m_shownText is taken after the cut, so it equals
    // what the user sees and not the longer loaded text.
    SetEditText(EditText().left(10));
    m_shownText = EditText();
}

QString TQelInplaceGridDateEdit::GetEditValueText() const
{
    const QString text = EditText().trimmed();
    // An untouched or blank editor gives back its text without conversion. Anything else is read
    // in the local form and returned in the stored form through DateToKx7.
    if (Untouched() || text.isEmpty())
        return EditText();
    TDateTime date = 0;
    if (TryAnyTextToDateTime(text, date, FormatSettings()))
        return DateToKx7(date);
    return EditText();
}

bool TQelInplaceGridDateEdit::ValidateEdit()
{
    const QString text = EditText().trimmed();
    TDateTime date = 0;
    if (Untouched() || text.isEmpty() || TryAnyTextToDateTime(text, date, FormatSettings()))
        return true;
    // The name is put in after the translation, so the dictionary needs one entry for the sentence
    // and not one for each typed text.
    QVNDialogs::MessageDlg(
        TranslateText(QStringLiteral("%s is not a valid date.")).replace(QStringLiteral("%s"), EditText()),
        QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
    return false;
}

// Takes the date picked in the calendar. A date outside the column's limits brings a warning and
// changes nothing; a read-only editor ignores the choice.
void TQelInplaceGridDateEdit::CloseUp(TDateTime date)
{
    if (IsReadOnly())
        return;
    auto warn = [](const QString &message) {
        QVNDialogs::MessageDlg(message, QVNDialogs::mtWarning, {QVNDialogs::mbOK}, 0);
    };
    // Tested before the limits, because CalendarNullDate stands for "no date" and must not be
    // compared as a day.
    if (date == CalendarNullDate) {
        SetEditText(QString());
    } else if (m_column.MaxDate() != 0 && date > m_column.MaxDate()) {
        warn(QStringLiteral("Cannot select date after ") + DateToStr(m_column.MaxDate(), FormatSettings()) +
             QStringLiteral("!"));
        return;
    } else if (date < m_column.MinDate()) {
        warn(QStringLiteral("Cannot select date before ") + DateToStr(m_column.MinDate(), FormatSettings()) +
             QStringLiteral("!"));
        return;
    } else {
        SetEditText(QelDateTimeToStr(date, FormatSettings()));
    }
    // Reached for an accepted or an emptied date. Both refusals return earlier, so the editor
    // keeps its text and is not marked as changed by them.
    SetModified(true);
}

bool TQelInplaceGridDateEdit::KeyPress(QKeyEvent *event)
{
    // Without AllowKeyEdit a printable character or Delete is answered with a beep and reported as
    // handled. Keys that give no printable text, such as the arrows, go on to the normal handling.
    if (!m_column.AllowKeyEdit) {
        const QString typed = event->text();
        if (event->key() == Qt::Key_Delete || (!typed.isEmpty() && typed.at(0).isPrint())) {
            MessageBeep();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- image columns

TQelGridImageColumn::TQelGridImageColumn(TCustomdxTreeList *owner)
    : TdxDBGridImageColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
    AlwaysShowHint = true;
}

std::unique_ptr<TdxInplaceEdit> TQelGridImageColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridImageEdit>(parent, *this);
}

QString TQelGridImageColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    // Values and Descriptions run in parallel: the position of the stored value picks the text. An
    // unknown value, or a Descriptions list that is too short, gives an empty text.
    const qsizetype index = Values.indexOf(value);
    if (index < 0 || index >= Descriptions.size())
        return {};
    return QelTranslate(Descriptions.at(index));
}

TQelGridCalculatedImageColumn::TQelGridCalculatedImageColumn(TCustomdxTreeList *owner)
    : TQelGridImageColumn(owner)
{
    // The position is the stored value: "0" has no text, "1" is Gray and "6" is Yellow. Changing
    // the list means changing the loop's 7 as well, and moving an entry would change what stored
    // values show.
    const char *colours[] = {"", "Gray", "Orange", "Red", "Blue", "Green", "Yellow"};
    for (int i = 0; i < 7; ++i) {
        Values << QString::number(i);
        Descriptions << QelTranslate(QLatin1String(colours[i]));
    }
}

TQelGridMultyColumn::TQelGridMultyColumn(TCustomdxTreeList *owner) : TQelGridImageColumn(owner)
{
    SetVisible(false);
    DisableCustomizing = true;
}

// ---------------------------------------------------------------- spin, percent and numeric

TQelGridSpinColumn::TQelGridSpinColumn(TCustomdxTreeList *owner)
    : TdxDBGridSpinColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
}

std::unique_ptr<TdxInplaceEdit> TQelGridSpinColumn::CreateInplaceEdit(QWidget *parent)
{
    auto editor = std::make_unique<TQelInplaceGridSpinEdit>(parent, FormatSettings());
    SetupEditor(*editor);
    return editor;
}

TQelGridPercentColumn::TQelGridPercentColumn(TCustomdxTreeList *owner) : TQelGridSpinColumn(owner)
{
    SetDisableFilter(false);
    ValueType = svtFloat;
    NumericSort = true;
    // CustomNumber sends the cells through the numeric branch of TQelGridRules::SortValue.
    SetSortType(CustomNumber);
}

QString TQelGridPercentColumn::GetPercentText(const QString &value) const
{
    // "3333" becomes 33.33, and an empty text counts as 0 and is hidden with HideZeroPercent. An
    // unreadable text throws; GetDisplayValue catches it and shows the stored text.
    const double x = PercentFromStored(value, GridSettings);
    if (HideZeroPercent && x == 0)
        return {};
    return FloatToStrF(x, ffFixed, 18, DecimalPlaces, GridSettings);
}

QString TQelGridPercentColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    try {
        const QString text = GetPercentText(value);
        // A hidden zero stays fully empty, without a lone " %".
        return text.isEmpty() ? text : text + QStringLiteral(" %");
    } catch (const Exception &) {
        return value;
    }
}

void TQelGridPercentColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    text = GetDisplayValue(node, value);
}

std::unique_ptr<TdxInplaceEdit> TQelGridPercentColumn::CreateInplaceEdit(QWidget *parent)
{
    // The closing true marks the values as percentages, so the editor converts from and to stored
    // hundredths. The numeric column uses the same editor with false and stores the number itself.
    return std::make_unique<TQelGridPercentEdit>(
        parent, GridSettings,
        TQelGridPercentEdit::Steps{DecimalPlaces, Increment, KeypressIncrement, MinValue, MaxValue, true});
}

TQelGridNumericColumn::TQelGridNumericColumn(TCustomdxTreeList *owner) : TQelGridSpinColumn(owner)
{
    SetDisableFilter(false);
    ValueType = svtFloat;
    Alignment = Qt::AlignRight | Qt::AlignVCenter;
    NumericSort = true;
    SetSortType(CustomNumber);
}

void TQelGridNumericColumn::SetSuffix(const QString &value)
{
    // The translation is taken when the suffix is set and kept; the display only appends it.
    m_suffix = QelTranslate(value);
}

QString TQelGridNumericColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    // The stored "." text first (the editor writes it), then the local text the pivot grid puts in.
    double x = 0;
    // The order settles ambiguous texts: where "." groups thousands, a stored "1.234" must be read
    // as 1.234 and not as 1234. An empty text leaves x at 0, and an unreadable one becomes 0
    // through GridCurrencyTextToFloat, so HideZero hides both.
    if (!value.isEmpty() && !readServerNumber(value, x))
        x = GridCurrencyTextToFloat(value, GridSettings);
    if (HideZero && x == 0)
        return {};
    QString text = FloatToStrF(x, ffFixed, 18, DecimalPlaces, GridSettings);
    if (!m_suffix.isEmpty())
        text += u' ' + m_suffix;
    return text;
}

void TQelGridNumericColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    text = GetDisplayValue(node, value);
}

void TQelGridNumericColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                             bool selected, bool focused, QString &text, QColor &colour,
                                             QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                             bool &done)
{
    TQelGridSpinColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                         fontColour, alignment, done);
    // HideZero is switched off for one call, because GetDisplayValue would otherwise return an
    // empty text and not the zero as shown, decimals and suffix included. The former value is
    // restored before the comparison.
    const bool hide = HideZero;
    const_cast<TQelGridNumericColumn *>(this)->HideZero = false;
    const QString zero = GetDisplayValue(node, QStringLiteral("0"));
    const_cast<TQelGridNumericColumn *>(this)->HideZero = hide;
    // Comparing shown texts means that a value which rounds to the same text as zero is not
    // coloured either.
    if (!text.isEmpty() && text != zero)
        redBySign(text, TurnRedOnNegative, TurnRedOnPositive, fontColour);
}

std::unique_ptr<TdxInplaceEdit> TQelGridNumericColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelGridPercentEdit>(
        parent, GridSettings,
        TQelGridPercentEdit::Steps{DecimalPlaces, Increment, KeypressIncrement, MinValue, MaxValue, false});
}

// ---------------------------------------------------------------- pick and data-field columns

TQelGridPickColumn::TQelGridPickColumn(TCustomdxTreeList *owner)
    : TdxDBGridPickColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
    DropDownListStyle = true;
}

std::unique_ptr<TdxInplaceEdit> TQelGridPickColumn::CreateInplaceEdit(QWidget *parent)
{
    auto editor = std::make_unique<TQelInplaceGridPickEdit>(parent, this);
    editor->LoadItems();
    return editor;
}

bool TQelInplaceGridPickEdit::GetDropDownListStyle()
{
    const TdxTreeListPickColumn *column = Column();
    // Without a column the platform editor's own setting applies.
    return column ? column->DropDownListStyle : TdxInplaceDBTreeListPickEdit::GetDropDownListStyle();
}

std::unique_ptr<TdxInplaceEdit> TQelGridSubsetPickColumn::CreateInplaceEdit(QWidget *parent)
{
    auto editor = std::make_unique<TQelInplaceGridSubsetPickEdit>(parent, this);
    // Called on the finished editor and not from a constructor, where virtual calls would not yet
    // reach the subset editor's GetItems.
    editor->LoadItems();
    return editor;
}

QStringList TQelInplaceGridSubsetPickEdit::GetItems()
{
    // The column's GetColumnData callback, when set, decides alone: leaving data empty gives an
    // empty list, not the fixed letters below. The list is copied out, and the unique_ptr frees
    // the callback's object on return.
    auto *column = dynamic_cast<TQelGridSubsetPickColumn *>(Column());
    if (column && column->GetColumnData) {
        std::unique_ptr<QStringList> data;
        column->GetColumnData(nullptr, column->QelKey, data);
        return data ? *data : QStringList();
    }
    return {QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("F")};
}

TQelGridDataFieldColumn::TQelGridDataFieldColumn(TCustomdxTreeList *owner)
    : TdxDBGridPickColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
    ImmediateDropDown = true;
}

std::unique_ptr<TdxInplaceEdit> TQelGridDataFieldColumn::CreateInplaceEdit(QWidget *parent)
{
    auto editor = std::make_unique<TQelInplaceGridDataFieldEdit>(parent, this);
    editor->LoadItems();
    return editor;
}

// ---------------------------------------------------------------- currency column and editor

TQelGridCurrencyColumn::TQelGridCurrencyColumn(TCustomdxTreeList *owner)
    : TdxDBGridCurrencyColumn(owner), TQelGridKeyRights(this, 20)
{
    SetDisableFilter(false);
    // Must precede MinValue, which is derived from it. Both limits are handed to the editor, whose
    // ValidateEdit holds an amount within them.
    MaxValue = 9999999999999.99;
    MinValue = -MaxValue; // a negative amount is an amount
    NumericSort = true;
    Alignment = Qt::AlignRight | Qt::AlignVCenter;
    HeaderAlignment = Qt::AlignRight | Qt::AlignVCenter;
    SetSortType(CustomNumber);
}

std::unique_ptr<TdxInplaceEdit> TQelGridCurrencyColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TQelInplaceGridCurrencyEdit>(parent, DecimalPlaces, MinValue, MaxValue,
                                                         GridSettings);
}

// Zero exactly as a cell shows it, "0.00" with two decimals and "." as separator. The callers
// compare texts with it, so an amount such as 0.004, which is shown the same way, counts as zero
// too.
QString TQelGridCurrencyColumn::ZeroText() const
{
    return GridFormatNumberText(QStringLiteral("0"), DecimalPlaces, GridSettings);
}

QString TQelGridCurrencyColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    if (value.isEmpty())
        return {};
    try {
        // The server's "." text the load stores first, then the local text the editor writes.
        double x = 0;
        // The strict server reading must come first: where "." groups thousands,
        // GridFormatNumberText would take the dot of "1.234" for grouping and show 1234.
        const QString text = readServerNumber(value, x)
                                 ? FloatToStrF(x, ffNumber, 15, DecimalPlaces, GridSettings)
                                 : GridFormatNumberText(value, DecimalPlaces, GridSettings);
        return HideZero && text == ZeroText() ? QString() : text;
    } catch (const Exception &) {
        return value;
    }
}

void TQelGridCurrencyColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    text = GetDisplayValue(node, value);
}

void TQelGridCurrencyColumn::DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                                              bool selected, bool focused, QString &text, QColor &colour,
                                              QFont &font, QColor &fontColour, Qt::Alignment &alignment,
                                              bool &done)
{
    TdxDBGridCurrencyColumn::DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font,
                                              fontColour, alignment, done);
    if (!text.isEmpty()) // a shown zero included
        redBySign(text, TurnRedOnNegative, TurnRedOnPositive, fontColour);
}

void TQelGridCurrencyColumn::CustomDrawCell(QPainter *, const QRect &, TdxTreeListNode *, TdxTreeListColumn *,
                                            QString &AText, QColor &, QFont &, QColor &AFontColor,
                                            Qt::Alignment &, bool &)
{
    if (AText.isEmpty())
        return;
    try {
        // AText is brought into the display form before the comparison with ZeroText; an
        // unformatted "0" would not match "0.00". A zero keeps its colour here, and HideZero
        // empties it.
        AText = GridFormatNumberText(AText, DecimalPlaces, GridSettings);
    } catch (const Exception &) {
        return; // shown as it stands
    }
    const QString zero = ZeroText();
    if (AText != zero)
        redBySign(AText, TurnRedOnNegative, TurnRedOnPositive, AFontColor);
    else if (HideZero)
        AText.clear();
}

bool TQelInplaceGridCurrencyEdit::ValidateEdit()
{
    // An editor the user has not changed is left alone, so closing it does not reformat or clamp
    // the loaded text.
    if (Untouched())
        return true;
    const QString text = Text();
    double value = 0;
    // A blank text is accepted as an amount of 0 and then goes through the limits like a typed
    // one.
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> read = GridCurrencyTextValue(text, FormatSettings());
        if (!read) {
            RefuseNumberText(text, NumberForm()); // no amount: the editor stays open with it
            return false;
        }
        value = *read;
    }
    // Equal limits mean no limits. The two are put in order first, because std::clamp is undefined
    // when the lower bound is above the upper one.
    if (MinValue != MaxValue)
        value = std::clamp(value, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
    // The number form with a leading "-": the currency pattern's "(5.50)" would read back as 0.
    SetValidatedText(FloatToStrF(value, ffNumber, 15, DecimalPlaces, FormatSettings()));
    return true;
}

// ---------------------------------------------------------------- percent editor

TQelGridPercentEdit::TQelGridPercentEdit(QWidget *parent, const TFormatSettings &fs, const Steps &steps)
    : TdxInplaceDBTreeListSpinEdit(parent, fs), m_steps(steps)
{
    // The limits go to the platform editor here, while SetValue reads its own copy in m_steps. A
    // later change to one does not reach the other.
    MinValue = steps.MinValue;
    MaxValue = steps.MaxValue;
    Increment = steps.Increment;
    ValueType = svtFloat;
    Widget()->setMinimumWidth(MinimumWidth());
    // Every user's change, not only keys: a pasted number keeps its digits as a typed one.
    QObject::connect(LineEdit(), &QLineEdit::textEdited, LineEdit(), [this] { m_typed = true; });
}

bool TQelGridPercentEdit::ValidateEdit()
{
    const QString text = EditText();
    // A blank text passes and counts as 0. Otherwise the text must be Acceptable; an Intermediate
    // one, which could still grow into a number, is refused when the editor is left.
    if (!text.trimmed().isEmpty() && TextState(text) != QValidator::Acceptable) {
        RefuseNumberText(text, NumberForm()); // no number: the editor stays open, the loaded value untouched
        return false;
    }
    return TdxInplaceDBTreeListSpinEdit::ValidateEdit();
}

int TQelGridPercentEdit::MinimumWidth() const
{
    // Leaves room for "888.8" in the current font plus the width of a scroll bar. The cast is
    // needed because Widget() is not const.
    const QWidget *w = const_cast<TQelGridPercentEdit *>(this)->Widget();
    return w->fontMetrics().horizontalAdvance(QStringLiteral("888.8")) +
           QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TQelGridPercentEdit::EditValueLoaded()
{
    // Kept before the text is converted: GetEditValueText returns it when the editor holds no
    // number at the end.
    m_stored = EditText();
    m_typed = false;
    double value = 0;
    if (m_stored.isEmpty()) {
        value = 0;
    } else if (m_steps.Percent) {
        try {
            value = PercentFromStored(m_stored, FormatSettings());
        } catch (const Exception &) {
            return; // the stored text shows as it stands
        }
    } else {
        QString dot = m_stored;
        replaceFirst(dot, u'.', FormatSettings().DecimalSeparator);
        // The text with its first dot exchanged is tried first, so "12.5" reads as 12.5 under a
        // decimal comma; the text as stored is the second try. When both fail, the editor keeps
        // showing the stored text.
        if (!TryStrToFloat(dot, value, FormatSettings()) && !TryStrToFloat(m_stored, value, FormatSettings()))
            return;
    }
    SetEditText(FloatToStrF(value, ffFixed, 15, m_steps.DecimalPlaces, FormatSettings()));
}

// Keeps two cases apart: a blank text is the number 0, a text that is no number gives nullopt.
// GetEditValueText needs this to store 0 for the first and the loaded value for the second.
std::optional<double> TQelGridPercentEdit::TypedValue() const
{
    const QString text = EditText();
    if (text.trimmed().isEmpty())
        return 0.0;
    double value = 0;
    if (ReadNumberText(text, NumberForm(), &value) != QValidator::Acceptable)
        return std::nullopt;
    return value;
}

double TQelGridPercentEdit::GetValue() const
{
    return TypedValue().value_or(0.0); // a step from no number starts at 0; leaving refuses it
}

void TQelGridPercentEdit::SetValue(double x)
{
    // As in the currency editor, equal limits switch the clamping off, and the bounds are sorted
    // because std::clamp needs them in order.
    if (m_steps.MinValue != m_steps.MaxValue)
        x = std::clamp(x, std::min(m_steps.MinValue, m_steps.MaxValue),
                       std::max(m_steps.MinValue, m_steps.MaxValue));
    if (m_typed && !m_steps.Percent) {
        // A typed number keeps every digit typed: the column's decimals are its display only.
        m_typed = false;
        SetEditText(FloatToStrF(x, ffGeneral, 15, 0, FormatSettings()));
        return;
    }
    // From here on m_typed can be true only for a percentage, since typed plain numbers have
    // returned above. A typed percentage follows KeypressIncrement, one reached by stepping
    // follows Increment.
    const double step = m_typed ? m_steps.KeypressIncrement : m_steps.Increment;
    const double wholeStep = std::trunc(step);
    // The step is split into whole units and hundredths so that each is handled as a whole number:
    // 1.5 gives 1 and 50, 0.25 gives 0 and 25. Rounding removes the small binary remainder of the
    // subtraction.
    const double hundredthsStep = roundHalfEven((step - wholeStep) * 100);
    // The value is cut toward zero to a multiple of the step. With step 0.25, 7.68 keeps its 7,
    // its 68 hundredths become 2 * 25 = 50, and the result is 7.5. With step 5, 12.4 becomes 10
    // and the fraction is dropped. The tests for a positive step also keep the divisions from
    // dividing by zero.
    double result = std::trunc(x);
    if (wholeStep > 0)
        result = std::trunc(result / wholeStep) * wholeStep;
    if (hundredthsStep > 0) {
        double hundredths = roundHalfEven((x - std::trunc(x)) * 100);
        hundredths = std::trunc(hundredths / hundredthsStep) * hundredthsStep;
        result += hundredths / 100;
    }
    // The typed text has been dealt with; until the user edits again, the next call uses
    // Increment.
    m_typed = false;
    SetEditText(FloatToStrF(result, ffFixed, 15, m_steps.DecimalPlaces, FormatSettings()));
}

QString TQelGridPercentEdit::GetEditValueText() const
{
    // Percentages go back to hundredths, "33.33" to "3333". Other numbers are stored with a "."
    // whatever the local separator is, which is the form GetDisplayValue tries first.
    const std::optional<double> value = TypedValue();
    if (!value)
        return m_stored; // no number: the loaded value comes back
    if (m_steps.Percent)
        return StoredFromPercent(*value);
    return FloatToStrF(*value, ffGeneral, 15, 0, TFormatSettings()); // "." decimals
}

bool TQelGridPercentEdit::KeyPress(QKeyEvent *event)
{
    const QString typed = event->text();
    if (!typed.isEmpty()) {
        // Marks the text as typed before the inherited handling, so that a SetValue made while the
        // key is processed already sees it.
        const QChar c = typed.at(0);
        if (c.isDigit() || c == FormatSettings().DecimalSeparator || c == u'-' || c == u'+')
            m_typed = true;
    }
    return TdxInplaceDBTreeListSpinEdit::KeyPress(event);
}

// ---------------------------------------------------------------- sort keys and filter entries

bool TQelGridKeyRights::GridSortKey(const QString &text, const TFormatSettings &fs, QVariant &key) const
{
    // Without NumericSort the method declines, and the platform's key is used.
    if (!m_grid->NumericSort)
        return false;
    if (text.isEmpty()) {
        key = 0.0;
        return true;
    }
    QString t = text;
    removeThousands(t, fs);
    double value = 0;
    // A text that is no number becomes its own key, so one column can hold both number and string
    // keys. An empty cell has already been given 0 above.
    key = TryStrToFloat(t, value, fs) ? QVariant(value) : QVariant(text);
    return true;
}

bool TQelGridHourColumn::GridFilterText(const QString &value, const TFormatSettings &, QString &text,
                                        int &mode) const
{
    // A null node is enough, as GetDisplayValue does not use it. With the hour display "960#480"
    // is listed as "16.00 h", and a value without both parts as "(None)".
    return displayedFilterText(GetDisplayValue(nullptr, value), text, mode);
}

bool TQelGridPercentColumn::GridFilterText(const QString &value, const TFormatSettings &, QString &text,
                                           int &mode) const
{
    // The entry has the cell's form, so "3333" with two decimals is listed as "33.33 %". A zero
    // hidden by HideZeroPercent is listed as "(None)".
    return displayedFilterText(GetDisplayValue(nullptr, value), text, mode);
}

bool TQelGridCurrencyColumn::GridFilterText(const QString &, const TFormatSettings &fs, QString &text,
                                            int &mode) const
{
    // The entries have two decimals whatever DecimalPlaces says.
    return numberFilterText(QStringLiteral("#,##0.00"), fs, text, mode);
}

bool TQelGridNumericColumn::GridFilterText(const QString &, const TFormatSettings &fs, QString &text,
                                           int &mode) const
{
    const char *patterns[] = {"#,##0", "#,##0.0", "#,##0.00"};
    // The range is checked before DecimalPlaces is used as an index. With other numbers of
    // decimals the pattern is empty, and the entry keeps the text it came with.
    const bool patterned = DecimalPlaces >= 0 && DecimalPlaces <= 2;
    numberFilterText(patterned ? QLatin1String(patterns[DecimalPlaces]) : QString(), fs, text, mode);
    // The suffix is added after the number has been formatted, since a text that already had it
    // would not read as a number.
    text += Suffix();
    return true;
}

bool TQelGridDateColumn::GridFilterText(const QString &, const TFormatSettings &, QString &text,
                                        int &mode) const
{
    mode = 2;
    // Cuts off a time after the ten characters of the date, as GetDisplayText does for the cell.
    text = text.left(10);
    return true;
}
