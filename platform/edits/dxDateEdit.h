// The drop-down date editor: an in-place editor whose calendar opens in a popup under its container,
// with Today and Clear buttons, and the editor container that hosts such in-place editors.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "platform/base/FormatSettings.h"

class QCalendarWidget;
class QPushButton;

// The calendar's "no date": what choosing Clear returns.
constexpr TDateTime CalendarNullDate = -700000;

// The screen position of a drop-down of the given size for an anchor (global rectangle): below the
// anchor, moved left to stay inside the work area, and above the anchor when there is no room below.
QPoint DropDownPosition(const QRect &anchor, QSize popup, const QRect &workArea);

// A container that hosts an in-place editor outside a grid.
class TCustomdxContainer : public QWidget
{
    Q_OBJECT
public:
    explicit TCustomdxContainer(QWidget *parent = nullptr);

    // Whether the hosted editor takes a typed character.
    virtual bool IsAcceptedKey(QChar key) const;
    // The text the container shows for the editor.
    virtual QString EditText() const;
    // The global rectangle under (or over) which a drop-down of the editor opens.
    virtual QRect DropDownAnchor() const;
};

// The popup of a date editor: a month calendar with Today and (optionally) Clear buttons.
class TdxDateCalendarPopup : public QFrame
{
    Q_OBJECT
public:
    TdxDateCalendarPopup(const QDate &start, bool showToday, bool showClear, QWidget *parent);

    QCalendarWidget *Calendar() const { return m_calendar; }
    QPushButton *TodayButton() const { return m_today; }
    QPushButton *ClearButton() const { return m_clear; }

Q_SIGNALS:
    // A day was chosen; CalendarNullDate for Clear. The popup closes itself first.
    void chosen(TDateTime date);

private:
    void choose(TDateTime date);

    QCalendarWidget *m_calendar;
    QPushButton *m_today;
    QPushButton *m_clear;
};

// A date editor: text in the settings' short date form, a calendar that drops down from it.
class TdxInplaceDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TdxInplaceDateEdit(QWidget *parent = nullptr);
    ~TdxInplaceDateEdit() override;

    TCustomdxContainer *Container() const { return m_container; }
    void SetContainer(TCustomdxContainer *container) { m_container = container; }

    const TFormatSettings &FormatSettings() const { return m_formatSettings; }
    void SetFormatSettings(const TFormatSettings &fs) { m_formatSettings = fs; }

    // Opens the calendar at the date of the text (today when the text is not a date). Does nothing
    // while the editor reports itself read-only.
    void DropDown();
    // The open calendar popup, or null.
    TdxDateCalendarPopup *Popup() const { return m_popup; }

    // The area of the editor's own drop-down button; an invalid rectangle draws none.
    virtual QRect DropDownButtonRect() const;
    virtual bool IsReadOnly() const { return isReadOnly(); }
    virtual bool ShowTodayButton() const { return true; }
    virtual bool ShowClearButton() const { return true; }

protected:
    // The calendar closed with a date (CalendarNullDate for Clear): sets the text, marks it modified
    // and reports the change.
    virtual void CloseUp(TDateTime date);
    // The text was changed by the user or by the calendar.
    virtual void DoChange() {}

    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TCustomdxContainer *m_container = nullptr;
    TFormatSettings m_formatSettings;
    QPointer<TdxDateCalendarPopup> m_popup;
};
