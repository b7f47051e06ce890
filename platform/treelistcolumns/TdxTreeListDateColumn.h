// The date column of a tree list and its in-place date editor, whose calendar drops down from the
// cell (its arrow button, F4, Alt+Down or DropDown) with the Today and Clear buttons the column's
// DateButtons offer.
#pragma once

#include "platform/edits/DateButtons.h"

#include "platform/base/FormatSettings.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QFlags>

class QCalendarWidget;
class QKeyEvent;
class TdxTreeListDateColumn;
class TdxTreeListDateEditWidget;

class TdxInplaceTreeListDateEdit : public TdxInplaceEdit
{
public:
    TdxInplaceTreeListDateEdit(QWidget *parent, TdxTreeListDateColumn &column);
    ~TdxInplaceTreeListDateEdit() override;

    QWidget *Widget() override;
    // The stored value goes in, then EditValueLoaded.
    void SetText(const QString &text) override;
    // The text the host stores: GetEditValueText.
    QString Text() const override;
    void SetMaxLength(int bytes) override;
    void SelectAll() override;
    bool IsDateEditor() const override { return true; }

    // The editor's own text and modified flag.
    QString EditText() const;
    void SetEditText(const QString &text);
    bool Modified() const;
    void SetModified(bool value);
    bool IsReadOnly() const;

    TdxTreeListDateColumn &Column() const { return m_column; }
    TdxTreeListDateEditWidget *LineEdit() const { return m_edit.get(); }
    const TFormatSettings &FormatSettings() const;

    // Opens the calendar, then PrepareDropDown.
    void DropDown();
    // The open calendar, or null.
    QCalendarWidget *Calendar() const;

    virtual QString GetEditValueText() const { return EditText(); }
    virtual void EditValueLoaded() {}
    virtual void PrepareDropDown(QCalendarWidget *) {}
    // The calendar closed with a date (CalendarNullDate for Clear): the short date becomes the text.
    virtual void CloseUp(TDateTime date);
    virtual void FocusEditor();
    // A key press before the edit handles it; True takes it.
    virtual bool KeyPress(QKeyEvent *) { return false; }

private:
    TdxTreeListDateColumn &m_column;
    std::unique_ptr<TdxTreeListDateEditWidget> m_edit;
};

class TdxTreeListDateColumn : public TdxTreeListColumn
{
    Q_OBJECT
public:
    explicit TdxTreeListDateColumn(TCustomdxTreeList *owner);
    bool HasDropDown() const override { return true; }

    TDateButtons DateButtons = btnToday | btnClear;

    const TFormatSettings &FormatSettings() const { return m_fs; }
    void SetFormatSettings(const TFormatSettings &fs) { m_fs = fs; }

    void Assign(const TdxTreeListColumn &source) override;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override;

private:
    TFormatSettings m_fs;
};
