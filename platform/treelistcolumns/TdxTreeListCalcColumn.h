// The calculator column of a tree list and its in-place editor: a number typed into a one-line
// edit that takes only the characters of a number.
#pragma once

#include "platform/base/FormatSettings.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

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
    // A text that is not a number becomes "0".
    bool ValidateEdit() override;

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
