// The multi-type column: one column whose cells are, node by node, a text, an amount, a date, a
// whole number, a data-field choice, a button, a duration or a check box, each shown and edited
// like the column of that kind, with an in-place editor chosen by kind.
#pragma once

#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsNumber.h"
#include "platform/inspector/TdxInspectorTypes.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"
#include "platform/treelistcolumns/TdxTreeListSpinColumn.h"

#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>

enum TQelMultyTypeColumnType : quint8 {
    pmtText = 0,
    pmtCurrency = 1,
    pmtDate = 2,
    pmtNumeric = 3,
    pmtDatafield = 4,
    pmtPopup = 5,
    pmtHours = 6,
    pmtCheck = 7,
};

enum TdxPopupBorder { pbDefault, pbSingle, pbFrame3D, pbFlat };
enum TdxEditButtonStyle { ebsDown, ebsEllipsis, ebsGlyph, ebsSimple };
enum TdxShowButtonStyle { sbDefault, sbAlways, sbNone };

class QelTreeListMultyTypeColumn;

using TGetQelTreeListMultyType =
    std::function<TQelMultyTypeColumnType(QelTreeListMultyTypeColumn *Sender, TdxTreeListNode *ANode)>;
// Returns the list to offer, or nil for the column's own list.
using TGetQelTreeListMultyItems =
    std::function<const QStringList *(QelTreeListMultyTypeColumn *Sender, TdxTreeListNode *ANode)>;
using TdxToggleEvent = std::function<void(QObject *Sender, const QString &Text, TdxCheckBoxState State)>;

class QelTreeListMultyTypeColumn : public QelTreeListDateColumn
{
    Q_OBJECT
    Q_PROPERTY(
        int QelMultyTypeColumnType READ QelMultyTypeColumnTypeOrdinal WRITE SetQelMultyTypeColumnTypeOrdinal)
    Q_PROPERTY(int DecimalPlaces MEMBER DecimalPlaces)
    Q_PROPERTY(double MinValue MEMBER MinValue)
    Q_PROPERTY(double MaxValue MEMBER MaxValue)
    Q_PROPERTY(int QelDataFieldType MEMBER QelDataFieldType)
    Q_PROPERTY(bool NeedTranslate MEMBER NeedTranslate)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QStringList ItemKeys MEMBER ItemKeys)
    Q_PROPERTY(int DropDownRows MEMBER DropDownRows)
    Q_PROPERTY(bool ImmediateDropDown MEMBER ImmediateDropDown)
    Q_PROPERTY(int PopupBorder MEMBER PopupBorder)
    Q_PROPERTY(bool DropDownListStyle MEMBER DropDownListStyle)
    Q_PROPERTY(bool DrawFirstLineOnly MEMBER DrawFirstLineOnly)
    Q_PROPERTY(bool ButtonOnly READ ButtonOnly WRITE SetButtonOnly)
    Q_PROPERTY(int EditButtonStyle MEMBER EditButtonStyle)
    Q_PROPERTY(int ClickKey MEMBER ClickKey)
    Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(bool HideEditCursor MEMBER HideEditCursor)
    Q_PROPERTY(int ShowButtonStyle READ ShowButtonStyle WRITE SetShowButtonStyle)
    Q_PROPERTY(int PopupHeight READ PopupHeight WRITE SetPopupHeight)
    Q_PROPERTY(int PopupWidth READ PopupWidth WRITE SetPopupWidth)
    Q_PROPERTY(int PopupMinHeight READ PopupMinHeight WRITE SetPopupMinHeight)
    Q_PROPERTY(int PopupMinWidth READ PopupMinWidth WRITE SetPopupMinWidth)
    Q_PROPERTY(bool PopupSizable MEMBER PopupSizable)
    Q_PROPERTY(bool PopupShowClearButton MEMBER PopupShowClearButton)
    Q_PROPERTY(QChar SeperateChar MEMBER SeperateChar)
    Q_PROPERTY(bool ShowDays READ ShowDays WRITE SetShowDays)
    Q_PROPERTY(bool ShowHours READ ShowHours WRITE SetShowHours)
    Q_PROPERTY(bool ShowMinute MEMBER ShowMinute)
    Q_PROPERTY(QString DayChar MEMBER DayChar)
    Q_PROPERTY(bool ShowZero MEMBER ShowZero)
    Q_PROPERTY(bool TurnRedOnNegative MEMBER TurnRedOnNegative)
    Q_PROPERTY(bool TurnRedOnPositive MEMBER TurnRedOnPositive)
    Q_PROPERTY(bool Break40Limit MEMBER Break40Limit)
    Q_PROPERTY(bool UseCtrlIncrement MEMBER UseCtrlIncrement)
    Q_PROPERTY(bool Border3D READ Border3D WRITE SetBorder3D)
    Q_PROPERTY(int ShowNullFieldStyle READ ShowNullFieldStyle WRITE SetShowNullFieldStyle)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)
public:
    explicit QelTreeListMultyTypeColumn(TCustomdxTreeList *owner);

    void Assign(const TdxTreeListColumn &source) override;
    // The editor of the kind asked with a nil node.
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;
    // The popup kind's button is pressed by ClickKey.
    bool IsButtonKey(int key, Qt::KeyboardModifiers modifiers) const override;
    // Only the date and data-field kinds drop down.
    bool HasDropDown() const override;
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override;
    // Not while an event picks a row's kind.
    bool CsvTextsByStoredText() const override;
    // The days-hours-minutes hint; the raw value when a part is not a whole number.
    void GetHintText(const QString &value, QString &text) const override;
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS

    QString GetDisplayValue(TdxTreeListNode *node, const QString &value) const;
    // By the node's kind: amounts and numbers in the local form, durations with the minutes per
    // day, dates as the date column, data-field codes as their item texts; the button kind writes
    // nothing.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    QString EditedTextToCell(const TQelCellValueContext &context, const QString &text) const override;
    // By the node's kind: "." numbers, minutes, the server date, the item's code.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;
    // Number and currency cells in the local form; the others as the date column reads them.
    double CellNumber(TdxTreeListNode *node, const QString &cellText,
                      const TFormatSettings &fs) const override;
    // The filter and the search take the cell's text as it stands; the hint is the kind's own.
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;
    void SearchText(TdxTreeListNode *node, QString &text) const override;
    std::optional<QString> HintText(TdxTreeListNode *node, const QString &value) const override;
    // Whether the edit button shows at point (x, y) of a cell whose rectangle is cell.
    bool ShowEditButtonAt(const QRect &cell, int x, int y, bool byDefault) const;
    void RestoreDefaults();

    // The node's kind: the event's answer when assigned, else QelMultyTypeColumnType.
    TQelMultyTypeColumnType KindOf(TdxTreeListNode *node) const;
    TQelMultyTypeColumnType QelMultyTypeColumnType() const { return KindOf(nullptr); }
    void SetQelMultyTypeColumnType(TQelMultyTypeColumnType value) { m_type = value; }
    int QelMultyTypeColumnTypeOrdinal() const { return int(QelMultyTypeColumnType()); }
    void SetQelMultyTypeColumnTypeOrdinal(int value) { m_type = TQelMultyTypeColumnType(quint8(value)); }

    TdxCheckBoxState CheckState(const QString &text) const;
    QString CheckStateText(TdxCheckBoxState state) const;

    QStringList Items() const;
    void SetItems(const QStringList &items);
    bool ButtonOnly() const { return m_buttonOnly; }
    void SetButtonOnly(bool value);
    int ShowButtonStyle() const { return m_showButtonStyle; }
    void SetShowButtonStyle(int value);
    QImage Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph) { m_glyph = glyph; }
    int PopupHeight() const { return m_popupHeight; }
    void SetPopupHeight(int value) { m_popupHeight = std::max(value, m_popupMinHeight); }
    int PopupWidth() const { return m_popupWidth; }
    void SetPopupWidth(int value) { m_popupWidth = std::max(value, m_popupMinWidth); }
    int PopupMinHeight() const { return m_popupMinHeight; }
    void SetPopupMinHeight(int value);
    int PopupMinWidth() const { return m_popupMinWidth; }
    void SetPopupMinWidth(int value);
    QWidget *PopupControl() const { return m_popupControl; }
    // Stored only; the reference clears itself when that control is freed.
    void SetPopupControl(QWidget *control) { m_popupControl = control; }
    bool ShowDays() const { return m_showDays; }
    void SetShowDays(bool value) { m_showDays = value; }
    bool ShowHours() const { return !m_showDays; }
    void SetShowHours(bool value) { m_showDays = !value; }
    bool Border3D() const { return m_border3D; }
    void SetBorder3D(bool value);
    int ShowNullFieldStyle() const { return m_nullStyle; }
    void SetShowNullFieldStyle(int value);
    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &value);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &value);
    bool IsMinValueStored() const { return MinValue != 0; }
    bool IsMaxValueStored() const { return MaxValue != 0; }
    QChar ValueSeparator() const { return u'#'; }

    TGetQelTreeListMultyType OnGetQelTreeListMultyType;
    TGetQelTreeListMultyItems OnGetQelTreeListMultyItems;
    int DecimalPlaces = 2;
    double MinValue = 0;
    double MaxValue = 0;
    int QelDataFieldType = 0;
    bool NeedTranslate = false;
    QStringList ItemKeys; // the stored code of each item of the data-field kind
    int DropDownRows = 7;
    bool ImmediateDropDown = true;
    int PopupBorder = pbDefault;
    bool DropDownListStyle = false;
    std::function<void(QObject *Sender, QString &Value, bool &Accept)> OnCloseUp;
    std::function<void(QObject *Sender, int ItemIndex, bool &Accept)> OnCloseUpEx;
    std::function<void(QObject *Sender, int &ItemIndex)> OnDropDownEx;
    bool DrawFirstLineOnly = true;
    int EditButtonStyle = ebsEllipsis;
    int ClickKey = 16397; // Ctrl+Enter as a shortcut value (Ctrl flag 0x4000 and key 13)
    bool HideEditCursor = false;
    bool PopupSizable = true;
    bool PopupShowClearButton = false;
    std::function<void(TdxTreeListColumn *Sender)> OnEditButtonClick;
    QChar SeperateChar = u',';
    bool ShowMinute = false;
    QString DayChar;
    bool ShowZero = false;
    TOverrideValue OverrideHourValue;
    bool TurnRedOnNegative = false;
    bool TurnRedOnPositive = false;
    bool Break40Limit = false;
    bool UseCtrlIncrement = false;
    TdxToggleEvent OnToggleClick;

private:
    void hourColour(const QString &text, QColor &fontColour, Qt::Alignment &alignment) const;

    TQelMultyTypeColumnType m_type = pmtText;
    QStringList m_items;
    bool m_buttonOnly = false;
    int m_showButtonStyle = sbDefault;
    QImage m_glyph;
    int m_popupHeight = 100;
    int m_popupWidth = 100;
    int m_popupMinHeight = 0;
    int m_popupMinWidth = 0;
    QPointer<QWidget> m_popupControl;
    bool m_showDays = true;
    bool m_border3D = false;
    int m_nullStyle = nsUnchecked;
    QString m_valueChecked;
    QString m_valueUnchecked;
};

// An amount with the column's decimals and range.
class QelInplaceTreeListMultyTypeCurrencyEdit : public QelInplaceTreeListCurrencyEdit
{
public:
    QelInplaceTreeListMultyTypeCurrencyEdit(QWidget *parent, QelTreeListMultyTypeColumn &column,
                                            int decimals);
    QelInplaceTreeListMultyTypeCurrencyEdit(QWidget *parent, QelTreeListMultyTypeColumn &column);
    bool IsReadOnly() const { return m_column.ReadOnly; }

protected:
    QelTreeListMultyTypeColumn &m_column;
};

// A whole number within the column's range: empty gives 0; a text that is no whole number (also one
// with a decimal separator) keeps the editor open.
class QelInplaceTreeListMultyTypeNumericEdit : public QelInplaceTreeListMultyTypeCurrencyEdit
{
public:
    QelInplaceTreeListMultyTypeNumericEdit(QWidget *parent, QelTreeListMultyTypeColumn &column);
    bool ValidateEdit() override;
};

// A choice from the column's items; the list opens as soon as the editor is shown.
class QelInplaceTreeListMultyTypeDatafieldEdit : public TdxInplacePickEdit
{
public:
    QelInplaceTreeListMultyTypeDatafieldEdit(QWidget *parent, QelTreeListMultyTypeColumn &column);
    ~QelInplaceTreeListMultyTypeDatafieldEdit() override;
    QStringList GetItems() override;
    bool GetDropDownListStyle() override;
    bool GetDropDownOnShow() override { return true; }
    bool GetImmediateDropDown() const { return m_column.ImmediateDropDown; }
    int GetDropDownRows() const { return m_column.DropDownRows; }
    int GetPopupBorder() const { return m_column.PopupBorder; }
    // OnDropDownEx with the index preset to -1.
    int GetDropDownItemIndex();
    bool DoCloseUpEx(int itemIndex);
    bool DoCloseUp(QString &value);

private:
    QelTreeListMultyTypeColumn &m_column;
    std::unique_ptr<QObject> m_keyFilter;
};

// A text with a button that raises the column's OnEditButtonClick.
class QelInplaceTreeListMultyTypeButtonEdit : public TdxInplaceTextEdit
{
public:
    QelInplaceTreeListMultyTypeButtonEdit(QWidget *parent, QelTreeListMultyTypeColumn &column);
    ~QelInplaceTreeListMultyTypeButtonEdit() override;
    void ButtonClick();
    bool PressButton() override
    {
        ButtonClick();
        return true;
    }

private:
    QelTreeListMultyTypeColumn &m_column;
    std::unique_ptr<QObject> m_keyFilter;
};

// The duration editor: the hour column's value flow on this column's unit, range and separator,
// always in the general format (no step rounding).
class QelInplaceTreeListMultyTypeHourEdit : public QelInplaceHourSpinEdit
{
public:
    QelInplaceTreeListMultyTypeHourEdit(QWidget *parent, QelTreeListMultyTypeColumn &column);
    bool IsReadOnly() const override { return m_column.ReadOnly; }
    double GetMaxValue() const override { return m_column.MaxValue != 0 ? m_column.MaxValue : 9999999.99; }
    bool GetUseCtrlIncrement() const override { return m_column.UseCtrlIncrement; }

protected:
    bool ShowsDays() const override { return m_column.ShowDays(); }
    bool KeepsHours() const override { return m_column.Break40Limit; }
    QChar ValueSeparator() const override { return m_column.ValueSeparator(); }

private:
    QelTreeListMultyTypeColumn &m_column;
};

// A three-state check over the column's check texts; Toggle flips it and raises OnToggleClick.
class QelInplaceTreeListMultyTypeCheckEdit : public TdxInplaceCheckEdit
{
public:
    QelInplaceTreeListMultyTypeCheckEdit(QWidget *parent, QelTreeListMultyTypeColumn &column);
    QString Text() const override { return m_text; }
    void SetText(const QString &text) override;
    bool IsReadOnly() const { return m_column.ReadOnly; }
    TdxCheckBoxState GetStateFromText(const QString &text) const { return m_column.CheckState(text); }
    bool GetBorder3D() const { return m_column.Border3D(); }
    int GetShowNullFieldStyle() const { return m_column.ShowNullFieldStyle(); }
    void Toggle();

private:
    QelTreeListMultyTypeColumn &m_column;
    QString m_text;
};
