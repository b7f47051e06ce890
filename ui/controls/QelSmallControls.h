// The keyed check box (with its user-name and date companions), the keyed radio button with the
// values stored for its two states, and the keyed label that mirrors by right alignment.
#pragma once

#include <QPointer>

#include "platform/base/FormatSettings.h"
#include "platform/edits/RzCheckBox.h"
#include "platform/edits/RzEdit.h"
#include "platform/edits/RzLabel.h"
#include "platform/edits/RzRadioButton.h"
#include "platform/window/Translation.h"
#include "ui/controls/QelControlsUnit.h"

// A control that shows the date a check box was ticked; the keyed date picker implements it.
class IQelCompanionDate
{
public:
    virtual ~IQelCompanionDate() = default;
    // 0 clears the date.
    virtual void SetCompanionDate(TDateTime date) = 0;
};

// Keeps the frame settings the shared controller hands out.
class TQelFramedSettings : public IFrameControl
{
public:
    void SetFrameSettings(const TFrameSettings &settings) override { m_frame = settings; }
    const TFrameSettings &FrameSettings() const { return m_frame; }

private:
    TFrameSettings m_frame;
};

class TQelCheckBox : public TRzCheckBox,
                     public TQelKeyedDataControl,
                     public TQelHelpProperties,
                     public TQelDisabledOnCheckOut,
                     public TQelChangeNotify,
                     public TQelSecureBytes8,
                     public TQelDragOverAdapter,
                     public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelCheckBox(QWidget *parent = nullptr);

    // The edit that shows who ticked the box.
    TRzEdit *QelLabel() const { return m_label; }
    void SetQelLabel(TRzEdit *edit) { m_label = edit; }
    // The control that shows when the box was ticked; a widget without IQelCompanionDate is refused
    // (returns False and the companion stays).
    QWidget *QelDate() const { return m_date; }
    bool SetQelDate(QWidget *picker);

    // What the check-in controller does after the user ticked (user's name, today) or cleared
    // (both cleared) the box.
    void UpdateCompanions(bool checked, const QString &userName, TDateTime today);

private:
    QPointer<TRzEdit> m_label;
    QPointer<QWidget> m_date;
};

class TQelRadioButton : public TRzRadioButton,
                        public TQelKeyedDataControl,
                        public TQelHelpProperties,
                        public TQelDisabledOnCheckOut,
                        public TQelDragOverAdapter,
                        public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelRadioButton(QWidget *parent = nullptr);

    // The values the check-in controller stores for the checked and the cleared state.
    QString QelCheckedValue;
    QString QelUnCheckedValue;
};

class TQelLabel : public TRzLabel,
                  public TQelKeyedDataControl,
                  public TQelHelpProperties,
                  public TQelDragOverAdapter,
                  public TQelFramedSettings,
                  public IMirrorableControl
{
    Q_OBJECT
public:
    explicit TQelLabel(QWidget *parent = nullptr);

    // Mirrored when right-aligned or sized to its text.
    bool IsMirrored() const override;
    // A left-aligned label of fixed size becomes right-aligned.
    void Mirror() override;
};
