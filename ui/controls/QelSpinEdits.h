// The keyed numeric spin edit: the text shows Value divided by a conversion factor, values may be
// rounded up to a step of hundredths, typed fractions are limited to quarters, and leaving the edit
// re-formats its text.
#pragma once

#include "platform/edits/RzSpinEdit.h"
#include "ui/controls/QelControlsUnit.h"

// The spin buttons of the keyed spin edit: 17 by 17 pixels.
class TQelSpinButtons : public TRzSpinButtons
{
    Q_OBJECT
public:
    explicit TQelSpinButtons(QWidget *parent = nullptr);
};

class TQelSpinEdit : public TRzSpinEdit,
                     public TQelKeyedDataControl,
                     public TQelHelpProperties,
                     public TQelDisabledOnCheckOut,
                     public TQelChangeNotify,
                     public TQelSecureBytes8,
                     public TQelDragOverAdapter,
                     public IFrameControl
{
    Q_OBJECT
public:
    explicit TQelSpinEdit(QWidget *parent = nullptr);
    ~TQelSpinEdit() override;

    // The text shows Value / ConvertBy; never below 0.001 in magnitude.
    double ConvertBy() const { return m_convertBy; }
    void SetConvertBy(double factor);
    // Above 0: written values are rounded up to whole multiples of RoundAt hundredths of the shown unit.
    int RoundAt = 0;
    // Set by the form reader while it reads the control's properties.
    bool Reading = false;
    // Without a QelKey the value belongs to the frame's own controller: a check-in load keeps it.
    bool UseFrameController = false;

    // The edit text, and setting it only when it differs.
    virtual QString GetValueText() const;
    virtual void SetValueText(const QString &text);

    // The quarter-step filter for a typed digit or decimal separator; False refuses it. An
    // incomplete number (IsIncompleteNumber) is accepted; any other candidate text that is no number
    // raises EConvertError.
    bool FilterAccepts(QChar key) const;
    // Empty, a lone decimal separator, "-" and "-" with the separator: the beginnings of a number,
    // read as no value.
    bool IsIncompleteNumber(const QString &text) const;
    // Pasted or dropped text, typed character by character through the key filter at the caret;
    // False (and nothing changes) when the filter refuses any character or the result is no number.
    bool InsertFiltered(const QString &text);

    void SetFrameSettings(const TFrameSettings &settings) override;
    const TFrameSettings &FrameSettings() const { return m_frame; }

    void IncValue(double amount) override;
    void DecValue(double amount) override;

protected:
    double GetValue() const override;
    void SetValueVirtual(double value) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The key filter on a text, its caret and selection length, which it updates when it takes key.
    bool typeInto(QString &text, int &start, int &selLength, QChar key) const;
    bool filterAccepts(const QString &text, int start, int selLength, QChar key) const;

    double m_convertBy = 1.0;
    TFrameSettings m_frame;
};
