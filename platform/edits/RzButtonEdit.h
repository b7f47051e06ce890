// A one-line edit with a button inside its right edge (drop-down, lookup or a plain button), the base
// of the program's date and lookup edits. Its height is set from outside.
#pragma once

#include "platform/controls/NotifyEvent.h"
#include "platform/edits/RzEdit.h"

class QToolButton;

enum TButtonKind : quint8 { bkCustom, bkDropDown, bkLookup };

class TRzButtonEdit : public TRzEdit
{
    Q_OBJECT
public:
    explicit TRzButtonEdit(QWidget *parent = nullptr);
    ~TRzButtonEdit() override;

    TButtonKind ButtonKind() const { return m_buttonKind; }
    void SetButtonKind(TButtonKind kind);
    bool ButtonVisible() const { return m_buttonVisible; }
    void SetButtonVisible(bool visible);
    bool FlatButtons() const { return m_flatButtons; }
    void SetFlatButtons(bool flat);
    // False: typing and deleting do not change the text; the button still works.
    bool AllowKeyEdit = true;

    // Enabled state of the edit; a disabled edit does not take the focus and its button does nothing.
    bool Enabled() const { return isEnabled(); }
    virtual void SetEnabled(bool enabled);

    QToolButton *Button() const { return m_button; }

    TNotifyEvent OnButtonClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    // The button was clicked: fires OnButtonClick.
    virtual void ButtonClick();
    // Focus moved to or away from the edit among its window's controls; the window losing and getting
    // back the activation, or a popup opening and closing, does not count.
    virtual void CMEnter();
    virtual void CMExit();

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeButton();

    QToolButton *m_button;
    TButtonKind m_buttonKind = bkCustom;
    bool m_buttonVisible = true;
    bool m_flatButtons = false;
    bool m_entered = false; // the focus is in the edit as far as the window's controls go
};
