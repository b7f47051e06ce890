// The calculator column of a tree list and its in-place editor: a number typed into a one-line
// edit that takes only the characters of a number.
#pragma once

#include "platform/base/FormatSettings.h"
#include "platform/base/NumberTextScan.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QValidator>

class TdxInplaceLineEdit;

class TdxInplaceTreeListCalcEdit : public TdxInplaceEdit
{
public:
    TdxInplaceTreeListCalcEdit(QWidget *parent, const TFormatSettings &fs);
    ~TdxInplaceTreeListCalcEdit() override;

    QWidget *Widget() override;
    QString Text() const override;
    void SetText(const QString &text) override;
    void SetMaxLength(int bytes) override;
    void SelectAll() override;
    // A text that is not a number is refused with a beep and a message, and stays; a leading decimal
    // separator gets its "0".
    bool ValidateEdit() override;
    // The check of every text a paste, a drop or an input method would leave and of the text the
    // editor is left with: a number of NumberForm, or on its way to one. A typed key goes in when it
    // may stand in a number text (IsNumberTextKey).
    QValidator::State TextState(const QString &text) const;
    // A sign, the settings' separators and grouping, and an exponent.
    TNumberTextForm NumberForm() const;

    TdxInplaceLineEdit *LineEdit() const { return m_edit.get(); }

private:
    TFormatSettings m_fs;
    std::unique_ptr<TdxInplaceLineEdit> m_edit;
};

class TdxTreeListCalcColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    explicit TdxTreeListCalcColumn(TCustomdxTreeList *owner);

    const TFormatSettings &FormatSettings() const { return m_fs; }
    void SetFormatSettings(const TFormatSettings &fs) { m_fs = fs; }

    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;

private:
    TFormatSettings m_fs;
};
