// The typed columns of the data-aware grid: the key and rights set of every typed column, the
// summary settings the pivot grid reads, the display, drawing and editing rules of each class, the
// hour, percent and numeric columns with their shared percent editor, the unit's number texts, and
// the class rules by which the grid sorts and lists their values.
#pragma once

#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/dbgrid/TdxDBGridColumns.h"

#include <optional>

class TCustomdxDBGrid;
class TdxDBGridColumnRules;

// ---------------------------------------------------------------- unit functions

// The display form of a server number text: thousand separators and blanks removed, the first "."
// made the decimal separator, then the number with thousand separators and digits decimals. Raises
// EConvertError for a text that is no number.
QString GridFormatNumberText(const QString &text, int digits,
                             const TFormatSettings &fs = SystemFormatSettings());
// The value of a text typed into a currency editor; 0 for a text that is no number.
double GridCurrencyTextToFloat(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The amount of a currency text; none for a text that is no amount.
std::optional<double> GridCurrencyTextValue(const QString &text, const TFormatSettings &fs);
// The currency format without the currency symbol, 15 significant digits, digits decimals.
QString GridFormatCurrency(int digits, double value, const TFormatSettings &fs = SystemFormatSettings());
// Hundredths of a percent: 0 for the empty text, else the number / 100 (EConvertError for no number).
double PercentFromStored(const QString &text, const TFormatSettings &fs = SystemFormatSettings());
// The hundredths of a value, truncated toward zero on its decimal text (so 33.33 gives 3333).
QString StoredFromPercent(double value);
// The text before the first "#", and after it; empty without "#".
QString GridHourValueMinutes(const QString &value);
QString GridHourValueMinutesPerDay(const QString &value);

// True for every column of the family.
bool IsQelGridColumn(const TdxTreeListColumn *column);
// Clears QelIsDefaultCol on every typed grid column, in column order; nil does nothing.
void ClearQelGridDefaultColumns(TCustomdxTreeList *grid);
// Registers the 26 column classes by name, in the unit's order, and plugs the class rules into the
// platform grid; safe to repeat.
void RegisterQelGridColumnClasses();
// The class rules of the grid's sort keys and filter value lists.
TdxDBGridColumnRules &QelGridColumnRules();

using TOverridePercentValue = TOverrideValue;
using TOverrideHourValue = TOverrideValue;

// ---------------------------------------------------------------- key and rights set

class TQelGridColumn;

// The key and rights set of the grid family: the tree-list family's, with the grid's default-column
// rule and copy rule. extraBytes is the value of the two extra bytes at creation.
class TQelGridKeyRights : public TQelColumnKeyRights
{
public:
    TQelGridKeyRights(TdxTreeListColumn *self, quint8 extraBytes);
    void SetQelIsDefaultCol(bool Value) override;
    // From a TQelGridColumn (or a descendant): key, default flag, security id, bytes 1-8 and MaxChar,
    // and with copyExtra the two extra bytes; from any other class nothing.
    void AssignGridKeyRights(const TdxTreeListColumn &source, bool copyExtra);

    // Number and date texts of the column's display; the desktop's unless set.
    TFormatSettings GridSettings = SystemFormatSettings();
    const TFormatSettings &ValueSettings() const override { return GridSettings; }
    // Cells sort as numbers while the column's NumericSort is set.
    bool GridSortKey(const QString &text, const TFormatSettings &fs, QVariant &key) const override;

private:
    TdxTreeListColumn *m_grid;
};

// The summary settings the pivot grid reads.
struct TQelGridSummarySettings {
    TdxDBGridSummaryType SummaryGroupType = dstNone;
    QString SummaryFooterText;
};

#define QEL_GRID_SUMMARY_PROPERTIES                                                                          \
    Q_PROPERTY(int SummaryGroupType READ GetSummaryGroupType WRITE SetSummaryGroupType)                      \
    Q_PROPERTY(QString SummaryFooterText MEMBER SummaryFooterText)

#define QEL_GRID_SUMMARY_ACCESS                                                                              \
    int GetSummaryGroupType() const                                                                          \
    {                                                                                                        \
        return int(SummaryGroupType);                                                                        \
    }                                                                                                        \
    void SetSummaryGroupType(int value)                                                                      \
    {                                                                                                        \
        SummaryGroupType = TdxDBGridSummaryType(value);                                                      \
    }

// ---------------------------------------------------------------- base column

class TQelGridColumn : public TdxDBGridColumn, public TQelGridKeyRights, public TQelGridSummarySettings
{
    Q_OBJECT
    QEL_COLUMN_BASE_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(bool MultiLine MEMBER MultiLine)
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
    QEL_GRID_SUMMARY_PROPERTIES
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridColumn)
    bool IsMultiLine() const override { return MultiLine; }
    QEL_GRID_SUMMARY_ACCESS
    // Translated while NeedTranslate, then through OverrideValue.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;

    TOverrideValue OverrideValue;
    bool MultiLine = false;
    bool NeedTranslate = false;
};

// Server timestamps as the local short date; "?" as it stands.
class TQelGridDateTimeColumn : public TQelGridColumn
{
    Q_OBJECT
public:
    explicit TQelGridDateTimeColumn(TCustomdxTreeList *owner);
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    TGridValueKind GridValueKind() const override { return TGridValueKind::Date; }
};

// The pivot grid's attribute columns.
class TQelGridAttributeColumn : public TQelGridColumn
{
    Q_OBJECT
public:
    using TQelGridColumn::TQelGridColumn;
};

// Durations "minutes#minutes per day" in days or hours with "0.00", the days-hours-minutes hint.
class TQelGridHourColumn : public TQelGridColumn, public IQelColumnCustomDraw
{
    Q_OBJECT
    QEL_HOUR_COLUMN_PROPERTIES
public:
    explicit TQelGridHourColumn(TCustomdxTreeList *owner);
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    void GetHintText(const QString &value, QString &text) const override;
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS

    // Empty for an empty value, a missing part, or a zero duration without ShowZero; a value that is
    // no number shows as it stands.
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    QString GridFormatDurationInUnit(const QString &value) const;
    QString GridFormatDurationHours(const QString &value) const;
    bool GridFilterText(const QString &value, const TFormatSettings &fs, QString &text,
                        int &mode) const override;

    bool ShowDays() const { return m_showDays; }
    void SetShowDays(bool value) { m_showDays = value; }
    bool ShowHours() const { return !m_showDays; }
    void SetShowHours(bool value) { m_showDays = !value; }

    bool ShowMinute = false; // kept; no effect
    mutable QString DayChar; // "d", "h", "w", "m" turn into their translation on the first display
    QChar SeperateChar = u',';
    bool ShowZero = false;
    bool Break40Limit = false;
    bool TurnRedOnNegative = false;
    bool TurnRedOnPositive = false;
    TOverrideHourValue OverrideHourValue;

private:
    bool m_showDays = true;
};

// ---------------------------------------------------------------- platform-derived columns

#define QEL_GRID_COMMON_PROPERTIES QEL_COLUMN_BASE_PROPERTIES

class TQelGridMaskColumn : public TdxDBGridMaskColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridMaskColumn)
};

// While DrawFirstLineOnly is set, a cell shows its text up to the first carriage return.
class TQelGridButtonColumn : public TdxDBGridButtonColumn,
                             public TQelGridKeyRights,
                             public IQelColumnCustomDraw
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(bool DrawFirstLineOnly MEMBER DrawFirstLineOnly)
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridButtonColumn)
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS
    bool DrawFirstLineOnly = true;
    bool NeedTranslate = false;
};

class TQelGridDateColumn : public TdxDBGridDateColumn,
                           public TQelGridKeyRights,
                           public TQelGridSummarySettings,
                           public IQelColumnCustomDraw
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_PROPERTY(bool AllowKeyEdit MEMBER AllowKeyEdit)
    Q_PROPERTY(bool EditableInGroupLevel MEMBER EditableInGroupLevel)
    QEL_GRID_SUMMARY_PROPERTIES
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridDateColumn)
    // The first 10 characters through GetDisplayValue.
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS
    QString FieldTextToDisplayText(const QString &text) const override
    {
        return GetDisplayValue(nullptr, text);
    }
    // The local short date of a server or local date text; a text that is no date as it stands.
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    QEL_GRID_SUMMARY_ACCESS
    // The server date of a stored date or timestamp; empty for none or a year 1899.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    QVariant GridFieldValue(const QString &cellText) const override;
    TGridValueKind GridValueKind() const override { return TGridValueKind::Date; }
    bool GridHasFooterSummary() const override { return true; }
    bool GridSortKey(const QString &, const TFormatSettings &, QVariant &) const override { return false; }
    bool GridFilterText(const QString &value, const TFormatSettings &fs, QString &text,
                        int &mode) const override;
    // A group row's date is stored into every row of its group; it opens for editing while the
    // column has a summary type and EditableInGroupLevel. Mixed dates are drawn grey.
    bool GridStoresGroupRowEdit() const override { return true; }
    bool GridGroupRowEditable() const override { return SummaryGroupType != dstNone && EditableInGroupLevel; }
    void GridGroupRowMixed(bool mixed) override { SetGrayInGroupRow(mixed); }

    TDateTime MinDate() const { return m_minDate; }
    void SetMinDate(TDateTime value);
    TDateTime MaxDate() const { return m_maxDate; }
    void SetMaxDate(TDateTime value);
    void SetGrayInGroupRow(bool value) { m_grayGroup = value; }
    bool GrayInGroupRow() const { return m_grayGroup; }

    bool AllowKeyEdit = false;
    bool EditableInGroupLevel = false;

private:
    TDateTime m_minDate = 0;
    TDateTime m_maxDate = 0;
    bool m_grayGroup = false;
};

class TQelGridCheckColumn : public TdxDBGridCheckColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridCheckColumn)
};

class TQelGridImageColumn : public TdxDBGridImageColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridImageColumn)
    // The translated description of the value's image; empty without one.
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const override;
    // No image ("" and "0") is -1, then through OverrideValue.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    TOverrideValue OverrideValue;
};

class TQelGridCalculatedImageColumn : public TQelGridImageColumn
{
    Q_OBJECT
public:
    explicit TQelGridCalculatedImageColumn(TCustomdxTreeList *owner);
    bool IsQelCalculatedColumn() const { return m_calculated; }
    void SetIsQelCalculatedColumn(bool value) { m_calculated = value; }
    QString QelFormula() const { return m_formula; }
    void SetQelFormula(const QString &value) { m_formula = value; }

private:
    bool m_calculated = false;
    QString m_formula;
};

class TQelGridMultyColumn : public TQelGridImageColumn
{
    Q_OBJECT
    Q_PROPERTY(QString Separator MEMBER Separator)
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
public:
    explicit TQelGridMultyColumn(TCustomdxTreeList *owner);
    // The values go to the per-value columns; the cell stays empty.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    QString Separator;
    bool NeedTranslate = false;
};

class TQelGridNewColumn : public TQelGridImageColumn
{
    Q_OBJECT
public:
    using TQelGridImageColumn::TQelGridImageColumn;
    // The per-value mark as it stands.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
};

class TQelGridSpinColumn : public TdxDBGridSpinColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(int ValueType READ GetValueType WRITE SetValueType)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridSpinColumn)
    int GetValueType() const { return int(ValueType); }
    void SetValueType(int value) { ValueType = TdxSpinValueType(value); }
};

// Hundredths of a percent shown as a percentage with DecimalPlaces decimals and " %".
class TQelGridPercentColumn : public TQelGridSpinColumn, public TQelGridSummarySettings
{
    Q_OBJECT
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(int DecimalPlaces MEMBER DecimalPlaces)
    Q_PROPERTY(double KeypressIncrement MEMBER KeypressIncrement)
    Q_PROPERTY(double Increment MEMBER Increment)
    Q_PROPERTY(bool HideZeroPercent MEMBER HideZeroPercent)
    QEL_GRID_SUMMARY_PROPERTIES
public:
    explicit TQelGridPercentColumn(TCustomdxTreeList *owner);
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    QString FieldTextToDisplayText(const QString &text) const override
    {
        return GetDisplayValue(nullptr, text);
    }
    // Raises EConvertError for a stored text that is no number.
    QString GetPercentText(const QString &value) const;
    // GetPercentText and " %"; a stored text that is no number shows as it stands.
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    QEL_GRID_SUMMARY_ACCESS
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    TGridValueKind GridValueKind() const override { return TGridValueKind::Number; }
    std::optional<QString> GridSumText(double value) const override;
    bool GridSkipsInGroup(double number) const override { return HideZeroPercent && number == 0; }
    bool GridFilterText(const QString &value, const TFormatSettings &fs, QString &text,
                        int &mode) const override;

    int DecimalPlaces = 1;
    double KeypressIncrement = 0.1;
    bool HideZeroPercent = true;
    TOverridePercentValue OverridePercentValue;
};

// Plain numbers with DecimalPlaces decimals and a translated unit text.
class TQelGridNumericColumn : public TQelGridSpinColumn, public TQelGridSummarySettings
{
    Q_OBJECT
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(int DecimalPlaces MEMBER DecimalPlaces)
    Q_PROPERTY(double KeypressIncrement MEMBER KeypressIncrement)
    Q_PROPERTY(double Increment MEMBER Increment)
    Q_PROPERTY(bool HideZero MEMBER HideZero)
    Q_PROPERTY(QString Suffix READ Suffix WRITE SetSuffix)
    Q_PROPERTY(bool TurnRedOnNegative MEMBER TurnRedOnNegative)
    Q_PROPERTY(bool TurnRedOnPositive MEMBER TurnRedOnPositive)
    QEL_GRID_SUMMARY_PROPERTIES
public:
    explicit TQelGridNumericColumn(TCustomdxTreeList *owner);
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    void DoCustomDrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, bool selected,
                          bool focused, QString &text, QColor &colour, QFont &font, QColor &fontColour,
                          Qt::Alignment &alignment, bool &done) override;
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    QEL_GRID_SUMMARY_ACCESS
    // The "." number with DecimalPlaces decimals, at least 2.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    TGridValueKind GridValueKind() const override { return TGridValueKind::Number; }
    std::optional<QString> GridSumText(double value) const override;
    bool GridHasFooterSummary() const override { return true; }
    QString GridFooterText(const QString &result) const override;
    bool GridFilterText(const QString &value, const TFormatSettings &fs, QString &text,
                        int &mode) const override;

    QString Suffix() const { return m_suffix; }
    // Stores the dictionary translation of the text.
    void SetSuffix(const QString &value);

    int DecimalPlaces = 0;
    double KeypressIncrement = 0.1;
    bool HideZero = true;
    bool TurnRedOnNegative = false;
    bool TurnRedOnPositive = false;

private:
    QString m_suffix;
};

class TQelGridPickColumn : public TdxDBGridPickColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(bool MultiLine MEMBER MultiLine)
    Q_PROPERTY(QStringList Items MEMBER Items)
    Q_PROPERTY(bool DropDownListStyle MEMBER DropDownListStyle)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridPickColumn)
    bool IsMultiLine() const override { return MultiLine; }
    // The translated item of a stored index ("" is 0); an index out of range as it stands. Raises
    // EConvertError for a text that is no index while the column has items.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    bool MultiLine = false;
};

class TQelGridSubsetPickColumn : public TQelGridPickColumn
{
    Q_OBJECT
public:
    using TQelGridPickColumn::TQelGridPickColumn;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    TGetColumnData GetColumnData;
};

class TQelGridDataFieldColumn : public TdxDBGridPickColumn,
                                public TQelGridKeyRights,
                                public TQelGridSummarySettings
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(int QelDataFieldType READ QelDataFieldType WRITE SetQelDataFieldType)
    Q_PROPERTY(bool MultiLine MEMBER MultiLine)
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
    QEL_GRID_SUMMARY_PROPERTIES
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridDataFieldColumn)
    bool IsMultiLine() const override { return MultiLine; }
    QEL_GRID_SUMMARY_ACCESS
    // The item text of a stored code; with no type, the value (translated while NeedTranslate).
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    int QelDataFieldType() const { return m_type; }
    void SetQelDataFieldType(int value) { m_type = value; }

    bool MultiLine = false;
    bool NeedTranslate = false;
    QStringList ItemKeys; // the column's own item list: the stored code of each item

private:
    int m_type = 0;
};

class TQelGridCalcColumn : public TdxDBGridCalcColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridCalcColumn)
};

class TQelGridHyperLinkColumn : public TdxDBGridHyperLinkColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridHyperLinkColumn)
};

class TQelGridTimeColumn : public TdxDBGridTimeColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridTimeColumn)
};

class TQelGridCurrencyColumn : public TdxDBGridCurrencyColumn,
                               public TQelGridKeyRights,
                               public TQelGridSummarySettings,
                               public IQelColumnCustomDraw
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(int DecimalPlaces MEMBER DecimalPlaces)
    Q_PROPERTY(bool HideZero MEMBER HideZero)
    Q_PROPERTY(bool TurnRedOnNegative MEMBER TurnRedOnNegative)
    Q_PROPERTY(bool TurnRedOnPositive MEMBER TurnRedOnPositive)
    QEL_GRID_SUMMARY_PROPERTIES
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridCurrencyColumn)
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS
    // Empty for an empty value; the number display; empty for zero while HideZero; a text that is no
    // number as it stands.
    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    QString ZeroText() const;
    QEL_GRID_SUMMARY_ACCESS
    // The "." number with 2 decimals, then through OverrideCurrencyValue.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    TGridValueKind GridValueKind() const override { return TGridValueKind::Number; }
    std::optional<QString> GridSumText(double value) const override;
    bool GridHasFooterSummary() const override { return true; }
    QString GridFooterText(const QString &result) const override;
    bool GridFilterText(const QString &value, const TFormatSettings &fs, QString &text,
                        int &mode) const override;

    bool HideZero = true;
    bool TurnRedOnNegative = false;
    bool TurnRedOnPositive = false;
    TOverrideCurrencyValue OverrideCurrencyValue;
};

class TQelGridCalculatedColumn : public TQelGridCurrencyColumn
{
    Q_OBJECT
public:
    using TQelGridCurrencyColumn::TQelGridCurrencyColumn;
    bool IsQelCalculatedColumn = false;
    QString QelFormula;
    TOverrideValueEx OverrideValueEx;
};

class TQelGridMemoColumn : public TdxDBGridMemoColumn, public TQelGridKeyRights
{
    Q_OBJECT
    QEL_GRID_COMMON_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
public:
    QEL_TYPED_COLUMN_MEMBERS(TQelGridMemoColumn)
    bool NeedTranslate = false;
};

class TQelGridTranslatedColumn : public TQelGridMemoColumn
{
    Q_OBJECT
public:
    using TQelGridMemoColumn::TQelGridMemoColumn;
};

class TQelGridRTFColumn : public TQelGridMemoColumn
{
    Q_OBJECT
    Q_PROPERTY(bool DisableFilter READ DisableFilter WRITE SetDisableFilter)
public:
    explicit TQelGridRTFColumn(TCustomdxTreeList *owner);
    // The plain text of rich text unless the context keeps it; plain text as it stands.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    TOverrideValue OverrideValue;
};

// ---------------------------------------------------------------- editors

class TQelInplaceGridMaskEdit : public TdxInplaceTextEdit
{
public:
    using TdxInplaceTextEdit::TdxInplaceTextEdit;
};
class TQelInplaceGridButtonEdit : public TdxInplaceDBTreeListButtonEdit
{
public:
    using TdxInplaceDBTreeListButtonEdit::TdxInplaceDBTreeListButtonEdit;
};

// Calendar dates within the column's bounds; pick-only while AllowKeyEdit is False; the loaded text
// cut to 10 characters. A typed server or local date is handed back as the server's date; any other
// text is refused with a message while the editor stays open.
class TQelInplaceGridDateEdit : public TdxInplaceDBTreeListDateEdit
{
public:
    TQelInplaceGridDateEdit(QWidget *parent, TQelGridDateColumn &column);
    void EditValueLoaded() override;
    void CloseUp(TDateTime date) override;
    bool KeyPress(QKeyEvent *event) override;
    QString GetEditValueText() const override;
    bool ValidateEdit() override;

private:
    bool Untouched() const { return EditText() == m_shownText; }

    TQelGridDateColumn &m_column;
    QString m_shownText; // the text shown after loading
};

class TQelInplaceGridCheckEdit : public TdxInplaceDBTreeListCheckEdit
{
public:
    using TdxInplaceDBTreeListCheckEdit::TdxInplaceDBTreeListCheckEdit;
};
class TQelInplaceGridImageEdit : public TdxInplaceDBTreeListImageEdit
{
public:
    using TdxInplaceDBTreeListImageEdit::TdxInplaceDBTreeListImageEdit;
};

// The tree-list spin editor's value rules ("-1" and empty read 0, negatives 0); keys go to the platform.
class TQelInplaceGridSpinEdit : public QelInplaceTreeListSpinEdit
{
public:
    using QelInplaceTreeListSpinEdit::QelInplaceTreeListSpinEdit;
    bool KeyPress(QKeyEvent *event) override { return TdxInplaceTreeListSpinEdit::KeyPress(event); }
    TNumberTextForm NumberForm() const override { return TdxInplaceTreeListSpinEdit::NumberForm(); }
    QValidator::State TextState(const QString &text) const override
    {
        return TdxInplaceTreeListSpinEdit::TextState(text);
    }
};

class TQelInplaceGridPickEdit : public TdxInplaceDBTreeListPickEdit
{
public:
    using TdxInplaceDBTreeListPickEdit::TdxInplaceDBTreeListPickEdit;
    bool GetDropDownListStyle() override;
};

// GetColumnData's list by the column's key; without it "S", "A" and "F".
class TQelInplaceGridSubsetPickEdit : public TdxInplaceDBTreeListPickEdit
{
public:
    using TdxInplaceDBTreeListPickEdit::TdxInplaceDBTreeListPickEdit;
    QStringList GetItems() override;
};

class TQelInplaceGridDataFieldEdit : public TdxInplaceDBTreeListPickEdit
{
public:
    using TdxInplaceDBTreeListPickEdit::TdxInplaceDBTreeListPickEdit;
};
class TQelInplaceGridCalcEdit : public TdxInplaceDBTreeListCalcEdit
{
public:
    using TdxInplaceDBTreeListCalcEdit::TdxInplaceDBTreeListCalcEdit;
};
class TQelInplaceGridHyperLinkEdit : public TdxInplaceDBTreeListHyperLinkEdit
{
public:
    using TdxInplaceDBTreeListHyperLinkEdit::TdxInplaceDBTreeListHyperLinkEdit;
};
class TQelInplaceGridTimeEdit : public TdxInplaceDBTreeListTimeEdit
{
public:
    using TdxInplaceDBTreeListTimeEdit::TdxInplaceDBTreeListTimeEdit;
};

// The tree-list currency editor's characters; leaving it writes the amount within the column's range
// (0 for an empty or unreadable text) in the number form, a negative one with its leading "-".
class TQelInplaceGridCurrencyEdit : public QelInplaceTreeListCurrencyEdit
{
public:
    using QelInplaceTreeListCurrencyEdit::QelInplaceTreeListCurrencyEdit;
    bool ValidateEdit() override;
};

class TQelInplaceGridMemoEdit : public TdxInplaceDBTreeListMemoEdit
{
public:
    using TdxInplaceDBTreeListMemoEdit::TdxInplaceDBTreeListMemoEdit;
};

// The editor of percent and numeric cells: it snaps typed and spun values to the column's steps.
// A percent cell edits the percentage of its hundredths; a numeric cell edits and stores the number
// itself as a "." text, a typed one with every digit typed.
class TQelGridPercentEdit : public TdxInplaceDBTreeListSpinEdit
{
public:
    struct Steps {
        int DecimalPlaces = 1;
        double Increment = 1;
        double KeypressIncrement = 0.1;
        double MinValue = 0;
        double MaxValue = 0;
        bool Percent = true;
    };
    TQelGridPercentEdit(QWidget *parent, const TFormatSettings &fs, const Steps &steps);

    void EditValueLoaded() override;
    // A text that is no number is refused with a beep, the editor open.
    bool ValidateEdit() override;
    double GetValue() const override;
    void SetValue(double value) override;
    // The stored text; a text that is no number hands back the loaded value.
    QString GetEditValueText() const override;
    bool KeyPress(QKeyEvent *event) override;
    TdxSpinValueType GetValueType() const override { return svtFloat; }
    double GetIncrement() const override { return m_steps.Increment; }
    // The width asked for, raised to "888.8" in the editor's font and a scroll bar.
    int MinimumWidth() const;

    bool Typed() const { return m_typed; }
    const QString &StoredValue() const { return m_stored; }

private:
    // The text as the check reads it, with its grouping: 0 for an empty text, none for no number.
    std::optional<double> TypedValue() const;

    Steps m_steps;
    QString m_stored;
    bool m_typed = false;
};
