// The unit spin edit: a number with a duration or rate unit shown as a numerator letter and,
// unless single-unit, "/" and a denominator letter (8 h/d, 3 d/w, 50 %/d). Choosing a unit never
// converts the number; it changes the largest value, the step and the decimals. The DWM variant
// offers hours and days only.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "ui/controls/QelSpinEdits.h"
#include "ui/controls/QelUnitSpinState.h"

class TUnitSpinEdit;

// One unit letter of a unit spin edit; its text changes only through the spin edit's setters.
class TUnitEdit : public QLineEdit
{
    Q_OBJECT
public:
    TUnitEdit(TUnitSpinEdit *owner, int unitKind);

    // 1 numerator, 2 denominator.
    int UnitKind() const { return m_unitKind; }
    void SetAlignment(Qt::Alignment alignment) { setAlignment(alignment); }
    void SetOnEntered(std::function<void(TUnitEdit *)> callback) { m_onEntered = std::move(callback); }
    void StepUp();
    void StepDown();
    // A typed character reaches the form; 0 when the unit edit used it.
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void keyPress(QChar key);
    TUnitSpinEdit *m_owner;
    int m_unitKind;
    std::function<void(TUnitEdit *)> m_onEntered;
};

class TUnitSpinEdit : public TQelSpinEdit
{
    Q_OBJECT
public:
    explicit TUnitSpinEdit(QWidget *parent = nullptr);

    QString NumeratorLetter() const { return m_state.NumeratorLetter(); }
    QString DenominatorLetter() const { return m_state.DenominatorLetter(); }
    const QStringList &NumeratorLetters() const { return m_state.NumeratorLetters; }
    const QStringList &DenominatorLetters() const { return m_state.DenominatorLetters; }
    const TUnitSpinState &State() const { return m_state; }

    TNotifyEvent OnValueChange;
    TNotifyEvent OnUnitChange;
    TUnitEdit *NumeratorEdit() const { return m_numeratorEdit; }
    TUnitEdit *DenominatorEdit() const { return m_denominatorEdit; }
    QLabel *SlashText() const { return m_slash; }

    bool SingleUnit() const { return m_state.SingleUnit; }
    void SetSingleUnit(bool on);
    // Enter in a unit edit reaches that edit.
    bool UnitEditEnterEnabled = false;
    int ActivePart() const { return m_state.ActivePart; }
    double LastValue = 0;

    TUnit2States CurrentState() const { return m_state.CurrentState(); }
    void SetCurrentState(TUnit2States state);

    void SetNumeratorUnit(const QString &letter);
    void SetDenominatorUnit(const QString &letter);
    QString NextUnit() const { return m_state.NextUnit(); }
    QString PreviousUnit() const { return m_state.PreviousUnit(); }
    int UnitLimit() const;
    // Max := the limit (when there is one), and a larger number text is cut to it.
    void ApplyUnitLimit();
    double UnitIncrement() const { return m_state.UnitIncrement(); }
    void UpdateIncrement() { Increment = UnitIncrement(); }

    virtual void ActivateField(int part);
    // 2 while the numerator edit has the focus, 0 while the denominator edit has it, else 4.
    virtual int FocusedPart() const;
    void FocusValueField() { ActivateField(0); }
    void ActivateValueField() { m_state.ActivePart = 0; }
    void UnitEditEntered(TUnitEdit *edit);
    // Steps the unit of a part (1 numerator, 2 denominator) and activates it.
    void StepUnit(int part, bool up);
    // A letter typed into a part; nothing while the edit is read-only.
    void SetUnitFromKey(int part, const QString &letter);
    // Tab (or Shift+Tab) in a part (0 the number): the next part, else the next control.
    void TabFrom(int part, bool backwards);

    // After the form was read: the number is active; Max 999 when Max and Min are both 0.
    void Loaded();

    void IncValue(double amount) override;
    void DecValue(double amount) override;
    int IntValue() const { return int(std::lround(Value())); }

protected:
    void KeyPress(QChar &key) override;
    void Change() override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    TUnitSpinState m_state;

private:
    void afterUnitChange(TUnitSpinState::TResult result, bool numerator);
    void layoutUnits();
    TUnitEdit *m_numeratorEdit;
    TUnitEdit *m_denominatorEdit;
    QLabel *m_slash;
};

// The single-unit variant with hours and days.
class TQelDWMSpinEdit : public TUnitSpinEdit
{
    Q_OBJECT
public:
    explicit TQelDWMSpinEdit(QWidget *parent = nullptr);
};
