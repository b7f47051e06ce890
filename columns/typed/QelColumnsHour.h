// Durations in tree lists: the value text "minutes#minutes per day", its display in hours or days
// with unit letters, the days-hours-minutes hint, and the hour column with its spin editor that
// works in the shown unit and writes minutes back.
#pragma once

class QLabel;

#include "columns/typed/QelColumns.h"
#include "platform/treelistcolumns/TdxTreeListSpinColumn.h"

// The unit letter under a dictionary key ("day abbreviation", "hour abbreviation", "week
// abbreviation", "month abbreviation"); the fallback when the dictionary does not translate it.
QString HourUnitLetter(const QString &key, const QString &fallback);

// The text before the first "#"; empty without "#".
QString GetHourValueMinutes(const QString &value);
// The value in days (minutes / minutes per day) with ",0.00" and a blank and the unit text; "d",
// "h", "w" and "m" stand for their unit letters. Empty for an empty value, a value without the
// separator, a part that is not a whole number or 0 minutes per day.
QString FormatDurationInUnit(const QString &value, const QString &unit, QChar separator,
                             const TFormatSettings &fs = SystemFormatSettings());
// The value in hours up to 2400 minutes (or always with keepHours), in days above; empty on any
// conversion failure.
QString FormatDurationHours(const QString &value, const QString &unit, QChar separator, bool keepHours,
                            const TFormatSettings &fs = SystemFormatSettings());
// The display text: "***" for a hidden value, else the days or hours display with an empty minutes
// part read as 0 and an empty or zero minutes per day read as 1.
QString FormatHourValue(const QString &value, const QString &unit, QChar separator, bool keepHours,
                        bool showDays, const TFormatSettings &fs = SystemFormatSettings());
// Days, hours and minutes left with their letters between separators ("2d,0h,40m"); empty for an
// empty part, 0 minutes per day or a negative part. Raises EConvertError for a part that is not a
// whole number.
QString FormatDaysHoursMinutes(const QString &minutes, const QString &minutesPerDay, QChar separator);
// Reads "minutes<separator>minutes per day"; false without the separator or when a part is not a
// whole number.
bool ParseHourValueText(const QString &text, QChar separator, qint64 &minutes, qint64 &minutesPerDay);
// The cell display of a duration: empty for an empty value, a missing part, minutes that are not a
// whole number, or 0 minutes without showZero; else FormatHourValue.
QString HourCellDisplay(const QString &value, const QString &dayChar, QChar separator, bool keepHours,
                        bool showDays, bool showZero, const TFormatSettings &fs);
// The days-hours-minutes hint; the value itself when a part is not a whole number.
QString HourHintText(const QString &value, QChar separateChar);
// "***" centred; otherwise red by the sign of the number before the first blank.
void HourColourRule(const QString &text, bool redOnNegative, bool redOnPositive, const TFormatSettings &fs,
                    QColor &fontColour, Qt::Alignment &alignment);

using TOverrideHourValue = TOverrideValue;

// The cell text of a server duration: empty becomes "0", the page's hook sees it, then "#" and the
// node's minutes per day follow; a value the user may not read shows empty.
void QelHourCellOfServerValue(QObject *sender, const TOverrideHourValue &overrideHour,
                              const TQelCellValueContext &context, QString &value);
// The server value of a duration cell: its minutes, Null when there are none.
Variant QelServerMinutesOfHourCell(const QString &cellText);

// The published display settings of an hour column of either family, in the order they publish them.
#define QEL_HOUR_COLUMN_PROPERTIES                                                                           \
    Q_PROPERTY(bool ShowDays READ ShowDays WRITE SetShowDays)                                                \
    Q_PROPERTY(bool ShowHours READ ShowHours WRITE SetShowHours)                                             \
    Q_PROPERTY(bool ShowMinute MEMBER ShowMinute)                                                            \
    Q_PROPERTY(QString DayChar MEMBER DayChar)                                                               \
    Q_PROPERTY(QChar SeperateChar MEMBER SeperateChar)                                                       \
    Q_PROPERTY(bool ShowZero MEMBER ShowZero)                                                                \
    Q_PROPERTY(bool Break40Limit MEMBER Break40Limit)                                                        \
    Q_PROPERTY(bool TurnRedOnNegative MEMBER TurnRedOnNegative)                                              \
    Q_PROPERTY(bool TurnRedOnPositive MEMBER TurnRedOnPositive)

class QelHourColumn : public QelTreelistColumn, public IQelColumnCustomDraw
{
    Q_OBJECT
    QEL_HOUR_COLUMN_PROPERTIES
    Q_PROPERTY(bool UseCtrlIncrement MEMBER UseCtrlIncrement)
    Q_PROPERTY(double MaxValue MEMBER MaxValue) // stored in form files only when not 0: IsMaxValueStored
    Q_PROPERTY(bool RoundTime MEMBER RoundTime)
    Q_PROPERTY(double RoundIncrement MEMBER RoundIncrement)
    Q_PROPERTY(Qt::Alignment HeaderAlignment MEMBER HeaderAlignment)
public:
    explicit QelHourColumn(TCustomdxTreeList *owner);

    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    // The display is GetDisplayValue, so the painted and exported text is already the duration.
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    void GetHintText(const QString &value, QString &text) const override;
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS

    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The minutes of the cell, as the server keeps durations.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;
    const TFormatSettings &ValueSettings() const override { return m_fs; }
    // The shown duration for the CSV export (under a caption naming the unit), the filter's text
    // and the search; the filter lists the minutes. The hint is the column's hint text.
    TQelCsvTextKind CsvTextKind() const override { return TQelCsvTextKind::HourShown; }
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;
    void SearchText(TdxTreeListNode *node, QString &text) const override;
    std::optional<QString> HintText(TdxTreeListNode *node, const QString &value) const override;
    // The text after the first "#"; empty without "#".
    static QString GetMinutesPerDay(const QString &value);

    bool ShowDays() const { return m_showDays; }
    void SetShowDays(bool value) { m_showDays = value; }
    bool ShowHours() const { return !m_showDays; }
    void SetShowHours(bool value) { m_showDays = !value; }
    bool IsMaxValueStored() const { return MaxValue != 0; }
    QChar ValueSeparator() const { return u'#'; }

    bool ShowMinute = false; // kept; no effect
    QString DayChar;
    QChar SeperateChar = u',';
    bool ShowZero = false;
    bool Break40Limit = false;
    bool TurnRedOnNegative = false;
    bool TurnRedOnPositive = false;
    TOverrideHourValue OverrideHourValue;
    bool UseCtrlIncrement = false;
    double MaxValue = 0; // 0 means 9999999.99
    bool RoundTime = false;
    double RoundIncrement = 0;

    const TFormatSettings &FormatSettings() const { return m_fs; }
    void SetFormatSettings(const TFormatSettings &fs) { m_fs = fs; }

private:
    bool m_showDays = true;
    TFormatSettings m_fs;
};

// The value flow of the duration editors: the loaded value shows with two decimals in the unit its
// cell shows (days, or hours up to 40 hours and above them only while the column keeps hours); a
// text the user did not change hands back the loaded value as it was, an edited one gives the
// nearest whole minutes, "#" and the loaded minutes per day. A number typed with the hour or the day
// letter ("2h", "1.5 d") is taken in that unit.
class QelInplaceHourSpinEdit : public TdxInplaceTreeListSpinEdit
{
public:
    QString GetEditValueText() const override;
    void EditValueLoaded() override;
    // The duration in the editor's unit.
    double GetValue() const override;
    // Thousand separators and decimals in the local form, a "-" (a negative is refused on leaving
    // while the minimum is 0) and the unit letters.
    TNumberTextForm NumberForm() const override;
    // The number within minimum and maximum in the general format.
    void SetValue(double value) override;
    // A text left as loaded is not rewritten; a text that is no duration, or one outside the
    // minimum and maximum, is refused with a beep and keeps the editor open.
    bool ValidateEdit() override;
    bool GetEditorEnabled() const override { return true; }
    TdxSpinValueType GetValueType() const override { return svtFloat; }
    double GetIncrement() const override { return 1; }
    double GetMinValue() const override { return 0; }

    int MinutesPerDay() const { return m_minutesPerDay; }
    // The unit the number is typed in, shown at the editor's right end: the day or the hour letter,
    // the unit the cell shows.
    QString UnitText() const;
    // True while the editor works in days.
    bool InDays() const { return m_inDays; }
    // True once the shown text differs from the one shown after loading.
    bool Edited() const { return EditText() != m_loadedEditText; }
    static constexpr int DecimalPlaces = 2;

protected:
    QelInplaceHourSpinEdit(QWidget *parent, const TFormatSettings &fs);
    virtual bool ShowsDays() const = 0;
    // The hours display keeps hours above 40 hours.
    virtual bool KeepsHours() const = 0;
    virtual QChar ValueSeparator() const = 0;

private:
    // The minutes a typed text stands for; false for a text that is no duration.
    bool typedMinutes(const QString &text, double &minutes) const;
    double unitMinutes() const { return m_inDays ? double(m_minutesPerDay) : 60.0; }

    bool m_inDays = false;
    QString m_loadedValue;
    QString m_loadedEditText;
    mutable int m_minutesPerDay = 480;
    QLabel *m_unit = nullptr; // owned by the line edit
};

// The hour column's editor, with the column's range and step rounding.
class QelInplaceTreelistHourEdit : public QelInplaceHourSpinEdit
{
public:
    QelInplaceTreelistHourEdit(QWidget *parent, QelHourColumn &column);

    bool IsReadOnly() const override;
    void SetValue(double value) override;
    double GetMaxValue() const override;
    bool GetUseCtrlIncrement() const override;

protected:
    bool ShowsDays() const override { return m_column.ShowDays(); }
    bool KeepsHours() const override { return m_column.Break40Limit; }
    QChar ValueSeparator() const override { return m_column.ValueSeparator(); }

private:
    QelHourColumn &m_column;
};
