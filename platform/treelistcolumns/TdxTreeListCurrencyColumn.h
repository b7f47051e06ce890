// The currency column of a tree list and its in-place currency editor: an amount with a fixed
// number of decimal places between a minimum and a maximum.
#pragma once

#include "platform/base/FormatSettings.h"
#include "platform/edits/NumberTextCheck.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QValidator>

class TdxInplaceLineEdit;

class TdxTreeListCurrencyColumn;

class TdxInplaceCurrencyEdit : public TdxInplaceEdit
{
public:
    TdxInplaceCurrencyEdit(QWidget *parent, const TdxTreeListCurrencyColumn &column);
    // An editor whose settings come from elsewhere than a currency column.
    TdxInplaceCurrencyEdit(QWidget *parent, int decimalPlaces, double minValue, double maxValue,
                           const TFormatSettings &fs);
    ~TdxInplaceCurrencyEdit() override;

    QWidget *Widget() override;
    QString Text() const override;
    void SetText(const QString &text) override;
    void SetMaxLength(int bytes) override;
    void SelectAll() override;
    // Rewrites the text as the amount within the range with DecimalPlaces decimals; a text that is
    // no amount is refused with a beep and a message, and stays.
    bool ValidateEdit() override;

    // Whether a typed character goes into the text: one that may stand in a number text
    // (IsNumberTextKey of NumberForm); the whole text is judged when the editor is left.
    virtual bool IsValidChar(QChar key) const;
    // The check of every text a paste, a drop or an input method would leave and of the text the
    // editor is left with: an amount of NumberForm, or on its way to one.
    virtual QValidator::State TextState(const QString &text) const;
    // Signs, digits, the local separators (thousands only before the decimals) and at most
    // DecimalPlaces decimals, none for 0.
    virtual TNumberTextForm NumberForm() const;

    TdxInplaceLineEdit *LineEdit() const { return m_edit.get(); }
    const TFormatSettings &FormatSettings() const { return m_fs; }
    int DecimalPlaces = 2;
    double MinValue = 0; // equal bounds leave the amount unbounded
    double MaxValue = 0;

private:
    TFormatSettings m_fs;
    std::unique_ptr<TdxInplaceLineEdit> m_edit;
};

class TdxTreeListCurrencyColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    explicit TdxTreeListCurrencyColumn(TCustomdxTreeList *owner);

    int DecimalPlaces = 2;
    double MinValue = 0;
    double MaxValue = 0;

    const TFormatSettings &FormatSettings() const { return m_fs; }
    void SetFormatSettings(const TFormatSettings &fs) { m_fs = fs; }

    void Assign(const TdxTreeListColumn &source) override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;

private:
    TFormatSettings m_fs;
};
