// The edit box for one date with a drop-down calendar, lower and upper bounds, a rule for blank
// dates and the server text its date becomes; and its keyed, rights-aware form.
#pragma once

#include "ui/controls/QelControlsUnit.h"

#include <QString>
#include <functional>

#include "core/QelEnums.h"
#include "core/QelSecurity.h"
#include "platform/base/FormatSettings.h"
#include "platform/controls/NotifyEvent.h"
#include "platform/edits/RzButtonEdit.h"
#include "platform/window/Translation.h"
#include "ui/controls/QelSmallControls.h"

class TQelDateEdit;

// Which server text a picker's date becomes.
enum TDateTimeKind : quint8 { dtkDate = 0, dtkTime = 1, dtkDateTime = 2 };

// Dates are day numbers (days since 30 December 1899); 0 is no date. The picker shows its date in
// the short date form of its format settings and keeps a second copy of the text in a hidden date
// edit that the calendar drops down from; typed text reaches Date only through CheckForErrors.
class TQelDateTimePickers : public TRzButtonEdit, public IMirrorableControl
{
    Q_OBJECT
public:
    explicit TQelDateTimePickers(QWidget *parent = nullptr);
    ~TQelDateTimePickers() override;

    TNotifyEvent OnDateChange;
    // Selects the server text only; the display is always the short date.
    TDateTimeKind Kind = dtkDate;
    // Leaving the picker runs CheckForErrors without accepting blanks and keeps the focus on failure.
    bool CheckForErrorsOnFocusChange = false;

    TDateTime Date() const;
    void SetDate(TDateTime value);
    // The short-date text of Date, empty for no date.
    QString Text() const;
    // Empty after trimming: no date. Raises EConvertError "'%s' is not a valid date".
    void SetText(const QString &value);

    TDateTime MinDate() const { return m_minDate; }
    // Ignored unless it differs and MaxDate is 0 or above it.
    void SetMinDate(TDateTime value);
    // 0 is no upper bound. Ignored unless it differs and is 0 or above MinDate.
    TDateTime MaxDate() const { return m_maxDate; }
    void SetMaxDate(TDateTime value);

    // Whether a blank date is allowed and the calendar offers Clear.
    bool ShowClearButton() const;
    void SetShowClearButton(bool show);

    // A disabled picker shows no drop-down button.
    void SetEnabled(bool enabled) override;

    const TFormatSettings &FormatSettings() const { return m_formatSettings; }
    void SetFormatSettings(const TFormatSettings &fs);

    // Server texts by kind: "yyyy-mm-dd", "yyyy-mm-dd 00:00:00" and "00:00:00"; empty for no date.
    QString GetKx7DateText() const;
    QString GetKx7TimestampText() const;
    QString GetKx7TimeText() const;
    // The loaded server text of a time picker; it is not used.
    void AfterLoadValue(const QString &text);

    // No date, and both copies of the text empty.
    virtual void Clear();
    // Whether the visible text is a date (or blank while ShowClearButton is set); on failure, with
    // messages, shows the error and puts the text on entry back.
    bool ValidateText(bool showMessages);
    // Takes the visible text as the picker's date. A text that does not validate, or a date the
    // bounds refuse (after their warning), gives False and leaves the picker's date in the box.
    bool CheckForErrors(bool acceptBlank);
    // Applies the date edit's text: refused with a warning when out of bounds, otherwise it becomes
    // the visible text and OnDateChange fires.
    void DateSelected();

    TQelDateEdit *DateEdit() const { return m_dateEdit; }
    QString TextOnEntry() const { return m_textOnEntry; }

    bool IsMirrored() const override { return true; }
    void Mirror() override {}

protected:
    void ButtonClick() override;
    void CMEnter() override;
    void CMExit() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeDateEdit();
    // DateSelected; False when the bounds refused the date.
    bool applyDateEditText();
    void refuse(const QString &message);

    TDateTime m_minDate = 0;
    TDateTime m_maxDate = 0;
    QString m_textOnEntry;
    bool m_checking = false;
    TFormatSettings m_formatSettings;
    TQelDateEdit *m_dateEdit;
};

// The keyed picker of the forms: the key, broker kind and rights the check-in controller reads, and
// the event it raises after it has taken a changed date.
class TQelDateTimePicker : public TQelDateTimePickers,
                           public TQelKeyedDataControl,
                           public TQelHelpProperties,
                           public TQelDisabledOnCheckOut,
                           public TQelSecureBytes8,
                           public IQelCompanionDate,
                           public TQelDragOverAdapter
{
    Q_OBJECT
public:
    explicit TQelDateTimePicker(QWidget *parent = nullptr);

    // The date of a check box's tick (0: cleared): Date, then OnDateChange as for a chosen date, so
    // that the check-in controller records it.
    void SetCompanionDate(TDateTime date) override;

    TNotifyEvent OnQelDateChange;
};
