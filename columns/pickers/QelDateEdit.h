// The hidden date editor that carries the drop-down calendar into a plain edit box: a container
// without visible area and the in-place date editor it hosts.
#pragma once

#include <functional>

#include "platform/edits/dxDateEdit.h"

class TQelDateEdit;

// The in-place date editor of TQelDateEdit: no button of its own, never read-only, Clear on the
// calendar only while ShowClear is set.
class TQelInplaceDateEdit : public TdxInplaceDateEdit
{
    Q_OBJECT
public:
    explicit TQelInplaceDateEdit(QWidget *parent = nullptr);

    // Whether the calendar shows its Clear button.
    bool ShowClear = true;
    std::function<void()> OnChange;

    QRect DropDownButtonRect() const override { return QRect(QPoint(-1, -1), QPoint(-1, -1)); }
    bool IsReadOnly() const override { return false; }
    bool ShowTodayButton() const override { return true; }
    bool ShowClearButton() const override { return ShowClear; }

    // The calendar closed with a date, CalendarNullDate for its Clear button.
    void CloseUp(TDateTime date) override;

protected:
    void DoChange() override;
};

class TQelDateEdit : public TCustomdxContainer
{
    Q_OBJECT
public:
    explicit TQelDateEdit(QWidget *parent = nullptr);
    ~TQelDateEdit() override;

    TQelInplaceDateEdit *Editor() const { return m_editor; }

    void SetFormatSettings(const TFormatSettings &fs);
    const TFormatSettings &FormatSettings() const { return m_editor->FormatSettings(); }

    void DropDown();
    // 0 for an empty text; otherwise the text read as a server text or a local text with month names.
    TDateTime GetDate() const;
    void SetText(const QString &text);
    QString GetText() const;

    // Fired when the editor reports a change (a date chosen in the calendar).
    std::function<void()> OnChange;

    bool IsAcceptedKey(QChar key) const override;
    QString EditText() const override;
    // Under the parent widget (the edit box the calendar belongs to), when there is one.
    QRect DropDownAnchor() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void editorChanged();

    TQelInplaceDateEdit *m_editor;
};
