// The spin column of a tree list and its in-place spin editor: a number in a one-line edit that
// Up and Down step by an increment within a minimum and maximum.
#pragma once

#include "platform/base/FormatSettings.h"
#include "platform/edits/NumberTextCheck.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QValidator>

class TdxInplaceLineEdit;

class QKeyEvent;

enum TdxSpinValueType : quint8 { svtInteger, svtFloat };

// The spin editor. Its range, increment and value type are virtual so that descendants take them
// from their own column; the defaults are the members set by whoever creates the editor.
class TdxInplaceTreeListSpinEdit : public TdxInplaceEdit
{
public:
    TdxInplaceTreeListSpinEdit(QWidget *parent, const TFormatSettings &fs);
    ~TdxInplaceTreeListSpinEdit() override;

    QWidget *Widget() override;
    // Loads a stored value: the text, then EditValueLoaded.
    void SetText(const QString &text) override;
    // The text the host stores: GetEditValueText.
    QString Text() const override;
    void SetMaxLength(int bytes) override;
    void SelectAll() override;
    // Reads GetValue and writes it back within the range.
    bool ValidateEdit() override;

    // The editor's own text.
    QString EditText() const;
    void SetEditText(const QString &text);
    TdxInplaceLineEdit *LineEdit() const { return m_edit.get(); }
    const TFormatSettings &FormatSettings() const { return m_fs; }

    // The text as a number; a text that does not convert gives 0.
    virtual double GetValue() const;
    // The check of every text a paste, a drop or an input method would leave and of the text the
    // editor is left with: a number of NumberForm, or on its way to one. A typed key goes in when it
    // may stand in a number text (IsNumberTextKey of NumberForm).
    virtual QValidator::State TextState(const QString &text) const;
    // Whole numbers for svtInteger; a sign, the local decimal separator and an exponent otherwise.
    // The form of its texts: the settings' separators and grouping; a whole number of 64 bits, or a
    // number below kSpinLimit (written with its 15 significant digits, never with an exponent).
    virtual TNumberTextForm NumberForm() const;
    static constexpr double kSpinLimit = 1e15;
    // The number as the editor's text: whole numbers for svtInteger, 15 significant digits otherwise.
    virtual void SetValue(double value);
    virtual double GetMinValue() const { return MinValue; }
    virtual double GetMaxValue() const { return MaxValue; }
    virtual double GetIncrement() const { return Increment; }
    virtual TdxSpinValueType GetValueType() const { return ValueType; }
    // Ctrl with Up or Down steps by ten increments.
    virtual bool GetUseCtrlIncrement() const { return UseCtrlIncrement; }
    virtual bool IsReadOnly() const { return false; }
    virtual bool GetEditorEnabled() const { return true; }
    virtual QString GetEditValueText() const { return EditText(); }
    virtual void EditValueLoaded() {}
    // A key press: True takes it. The base steps on Up and Down.
    virtual bool KeyPress(QKeyEvent *event);

    double MinValue = 0; // equal bounds leave the value unbounded
    double MaxValue = 0;
    double Increment = 1;
    TdxSpinValueType ValueType = svtInteger;
    bool UseCtrlIncrement = false;

private:
    TFormatSettings m_fs;
    std::unique_ptr<TdxInplaceLineEdit> m_edit;
};

class TdxTreeListSpinColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    explicit TdxTreeListSpinColumn(TCustomdxTreeList *owner);

    double MinValue = 0;
    double MaxValue = 0;
    double Increment = 1;
    TdxSpinValueType ValueType = svtInteger;
    bool UseCtrlIncrement = false;

    // Settings of the number texts; the desktop's unless set.
    const TFormatSettings &FormatSettings() const { return m_fs; }
    void SetFormatSettings(const TFormatSettings &fs) { m_fs = fs; }

    void Assign(const TdxTreeListColumn &source) override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;

protected:
    // Gives a new editor the column's range, increment and value type.
    void SetupEditor(TdxInplaceTreeListSpinEdit &editor) const;

private:
    TFormatSettings m_fs;
};
