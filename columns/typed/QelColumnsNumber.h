// The number columns of the typed tree-list family: the currency column with its red-by-sign and
// hidden-zero display and its character-checking editor, the spin column whose editor keeps
// hidden and negative values at 0, and the calculator column.
#pragma once

#include "columns/QelLoadedTextEdit.h"
#include "columns/typed/QelColumns.h"
#include "platform/treelistcolumns/TdxTreeListCalcColumn.h"
#include "platform/treelistcolumns/TdxTreeListCurrencyColumn.h"
#include "platform/treelistcolumns/TdxTreeListSpinColumn.h"

using TOverrideCurrencyValue = TOverrideValue;

// The cell text of a server amount: every "." becomes the local decimal separator, and a text that
// is not empty the number text with digits decimals (thousand separators when thousands is set).
// Raises EConvertError for a text that is no number.
QString QelServerAmountToCell(QString value, int digits, bool thousands, const TFormatSettings &fs);

// The pure red of amounts drawn red.
inline const QColor QelRedFontColor = QColor(255, 0, 0);

class QelTreeListCurrencyColumn : public TdxTreeListCurrencyColumn,
                                  public TQelColumnKeyRights,
                                  public IQelColumnCustomDraw
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(int DecimalPlaces MEMBER DecimalPlaces)
    Q_PROPERTY(double MinValue MEMBER MinValue)
    Q_PROPERTY(double MaxValue MEMBER MaxValue)
    Q_PROPERTY(bool HideZero MEMBER HideZero)
    Q_PROPERTY(bool Thousands READ Thousands WRITE SetThousands)
    Q_PROPERTY(bool TurnRedOnNegative MEMBER TurnRedOnNegative)
    Q_PROPERTY(bool TurnRedOnPositive MEMBER TurnRedOnPositive)
    Q_PROPERTY(bool QelCurrencyConversion MEMBER QelCurrencyConversion)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListCurrencyColumn)
    QEL_COLUMN_CUSTOM_DRAW_MEMBERS

    const TFormatSettings &ValueSettings() const override { return FormatSettings(); }
    // A readable amount in the local number form after the page's hook.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The "." form of the amount shown, with its sign.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;
    // The amount shown, in the local form with its sign.
    double CellNumber(TdxTreeListNode *node, const QString &cellText,
                      const TFormatSettings &fs) const override;
    // A hidden zero filters as empty; without Thousands the search drops the thousand separators.
    void FilterTexts(TdxTreeListNode *node, const QString &stored, QString &text,
                     QString &value) const override;
    void SearchText(TdxTreeListNode *node, QString &text) const override;

    bool Thousands() const { return m_thousands; }
    // A new value makes the tree list lay out and repaint.
    void SetThousands(bool value);
    // "0", or "0", the decimal separator and DecimalPlaces zeros (at most eleven).
    QString ZeroText() const;

    bool HideZero = true;
    bool TurnRedOnNegative = false;
    bool TurnRedOnPositive = false;
    bool QelCurrencyConversion = true; // kept for the host
    TOverrideCurrencyValue OverrideCurrencyValue;

protected:
    // The readable amount rule with the column's hooks; handler (when given) computes the value.
    bool serverAmountToCell(const TQelCellValueContext &context, QString &value,
                            const TOverrideValueEx &handler, bool thousands);

private:
    // Steps 1 and 3 to 5 of the cell rule; the screen painting puts the platform's step between.
    void removeThousands(QString &text) const;
    void colourAndZero(QString &text, QColor &fontColour) const;

    bool m_thousands = true;
};

// Takes only changes that keep the text a number with at most DecimalPlaces decimals, or on its
// way to one (a sign, a leading decimal separator); leaving it writes the amount (0 for an empty
// text) within the column's range, and a text that is no amount keeps the editor open.
class QelInplaceTreeListCurrencyEdit : public TdxInplaceCurrencyEdit
{
public:
    QelInplaceTreeListCurrencyEdit(QWidget *parent, const QelTreeListCurrencyColumn &column);
    using TdxInplaceCurrencyEdit::TdxInplaceCurrencyEdit;
    // An amount or its beginning; an exponent only when it converts.
    QValidator::State TextState(const QString &text) const override;
    // Keeps the loaded text: an editor left as loaded hands it back unchanged.
    void SetText(const QString &text) override;
    // An edited amount becomes the number text with DecimalPlaces decimals and a leading "-" when
    // negative; a text left as loaded stays.
    bool ValidateEdit() override;

protected:
    // True while the text is the one loaded.
    bool Untouched() const { return Text() == m_loadedText; }
    void SetValidatedText(const QString &text) { TdxInplaceCurrencyEdit::SetText(text); }

private:
    QString m_loadedText;
};

class QelTreeListSpinColumn : public TdxTreeListSpinColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_TREE_COLUMN_COMMON_PROPERTIES
    Q_PROPERTY(double MinValue MEMBER MinValue)
    Q_PROPERTY(double MaxValue MEMBER MaxValue)
    Q_PROPERTY(double Increment MEMBER Increment)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListSpinColumn)

    const TFormatSettings &ValueSettings() const override { return FormatSettings(); }
    // A readable number in the local form after the page's hook.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The "." form of the number shown.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;
    // The number shown, in the local form or the server's (the classes made from it hold that).
    double CellNumber(TdxTreeListNode *node, const QString &cellText,
                      const TFormatSettings &fs) const override;

    TOverrideValue OverrideValue;
};

// The empty text reads as 0; "+" is never taken, "-" only when the minimum is below 0; a text that
// is no number keeps the editor open.
class QelInplaceTreeListSpinEdit : public TdxInplaceTreeListSpinEdit
{
public:
    using TdxInplaceTreeListSpinEdit::TdxInplaceTreeListSpinEdit;
    double GetValue() const override;
    // No "+"; a "-" only while the minimum is below 0: no sign dropped unnoticed.
    QValidator::State TextState(const QString &text) const override;
    TNumberTextForm NumberForm() const override;
    void EditValueLoaded() override { m_loadedText = EditText(); }
    // A text left as loaded is not rewritten.
    bool ValidateEdit() override;

private:
    QString m_loadedText;
};

// The calculator column keeps the platform's filter switch (no filter drop-down). Its cells hold the
// local number form, its editor's; the server gets the "." form, as from the spin column.
class QelTreeListCalcColumn : public TdxTreeListCalcColumn, public TQelColumnKeyRights
{
    Q_OBJECT
    QEL_COLUMN_KEY_PROPERTIES
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    QEL_COLUMN_RIGHTS_PROPERTIES
    Q_PROPERTY(QString QelFormulaName MEMBER QelFormulaName)
public:
    QEL_TYPED_COLUMN_MEMBERS(QelTreeListCalcColumn)

    const TFormatSettings &ValueSettings() const override { return FormatSettings(); }
    // A readable number in the local form.
    bool ServerToCell(const TQelCellValueContext &context, QString &value) override;
    // The "." form of the number shown.
    std::optional<Variant> CellToServer(const TQelCellValueContext &context, QString &cellText,
                                        const TQelStoredRowReader &storedRow) const override;
};

class QelInplaceTreeListCalcEdit : public TQelLoadedTextEdit<TdxInplaceTreeListCalcEdit>
{
public:
    using TQelLoadedTextEdit::TQelLoadedTextEdit;
    // A sign alone is nothing typed: the loaded text stays.
    bool ValidateEdit() override;
};
