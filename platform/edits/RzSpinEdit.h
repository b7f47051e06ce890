// The spin edit of the edit-control family: a number edit with up and down buttons at its right
// edge, bounds, a step, decimals, an input filter and stepping by arrow and page keys.
#pragma once

#include <QPointer>
#include <QToolButton>
#include <functional>

#include "platform/base/FormatSettings.h"
#include "platform/edits/RzEdit.h"

// A pair of up and down buttons; FocusControl gets the focus when one is clicked.
class TRzSpinButtons : public QWidget
{
    Q_OBJECT
public:
    // MakeButton gives descendants their own button class; unset, plain tool buttons.
    explicit TRzSpinButtons(QWidget *parent = nullptr,
                            const std::function<QToolButton *(QWidget *parent)> &MakeButton = {});

    QWidget *FocusControl() const { return m_focusControl; }
    void SetFocusControl(QWidget *control) { m_focusControl = control; }
    QToolButton *UpButton() const { return m_up; }
    QToolButton *DownButton() const { return m_down; }

    TNotifyEvent OnUpLeftClick;
    TNotifyEvent OnDownRightClick;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void clicked(bool up);
    QToolButton *m_up;
    QToolButton *m_down;
    QPointer<QWidget> m_focusControl;
};

class TRzSpinEdit : public TRzEdit
{
    Q_OBJECT
public:
    explicit TRzSpinEdit(QWidget *parent = nullptr);
    ~TRzSpinEdit() override;

    double Min = 0;
    double Max = 100;
    double Increment = 1;
    double PageSize = 10;
    bool IntegersOnly = true;
    // Decimals shown when IntegersOnly is off.
    int Decimals = 0;
    // Typing changes the text; without it only the buttons and keys step the value.
    bool AllowKeyEdit = false;
    // Enter moves to the next control instead of reaching OnKeyPress.
    bool TabOnEnter = false;
    // 0: no limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    // The settings that the text's number format follows.
    TFormatSettings FormatSettings = SystemFormatSettings();

    double Value() const { return GetValue(); }
    void SetValue(double value) { SetValueVirtual(value); }
    // The value clamped to Min and Max.
    double CheckValue(double value) const;

    // Steps the value by the amount (up or down).
    virtual void IncValue(double amount);
    virtual void DecValue(double amount);

    TRzSpinButtons *Buttons() const { return m_buttons; }
    // Replaces the buttons (the edit owns them).
    void SetButtons(TRzSpinButtons *buttons);

    // A typed character reaches the edit; setting it to 0 drops it.
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;
    // The edit lost the focus.
    TNotifyEvent OnExit;

protected:
    virtual double GetValue() const;
    virtual void SetValueVirtual(double value);
    // Whether the character may be typed (the family's filter: digits, one separator, a sign).
    virtual bool IsValidChar(QChar key);
    // Key-down handling before typing; returns True when the key was used.
    virtual bool KeyDown(int key, Qt::KeyboardModifiers shift);
    // A typed character; 0 drops it.
    void KeyPress(QChar &key) override;
    virtual void DoExit();
    // Lays the buttons out again.
    void layoutButtons();

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TRzSpinButtons *m_buttons = nullptr;
    int m_maxLength = 0;
};
