// The keyed one-line edit (TQelEdit) and memo (TQelMemo). Both count MaxLength in bytes of the
// text's UTF-8 form, the unit of the server's text limits: a typed character that would pass the
// limit is refused with the default beep, and a change that passes it (a paste, a drop, a text set
// by the program) is cut to the longest beginning that fits, also with the beep. The edit also tests
// its text against a simple position mask.
#pragma once

#include "platform/edits/RzEdit.h"
#include "platform/edits/RzMemo.h"
#include "ui/controls/QelControlsUnit.h"

class TQelEdit : public TRzEdit,
                 public TQelKeyedDataControl,
                 public TQelHelpProperties,
                 public TQelDisabledOnCheckOut,
                 public TQelChangeNotify,
                 public TQelSecureBytes8,
                 public TQelDragOverAdapter
{
    Q_OBJECT
public:
    explicit TQelEdit(QWidget *parent = nullptr);
    ~TQelEdit() override;

    // Longest text in UTF-8 bytes; 0 means no limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int maxLength) { m_maxLength = qMax(0, maxLength); }

    // While a form sets up the edit no length rule runs on changes.
    bool IsLoading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }

    // True when Mask is empty, or the text is at least as long as Mask and no position i of Mask
    // fails: the text's character i is ";", or the mask character is "L" (either case) and the
    // character is no letter, or it is "9" and the character is no digit 0 to 9. Other mask
    // characters accept anything; text beyond the mask is not tested.
    bool MatchesMask(const QString &Mask) const;

    // The edit was clicked with the mouse.
    TNotifyEvent OnClick;

protected:
    void KeyPress(QChar &key) override;
    void Change() override;
    // Runs OnClick, then the select-all armed by entering the edit.
    virtual void Click();

    // A Return that OnKeyPress left alone goes on to the window, so a dialog presses its default button.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void rememberSelection();

    int m_maxLength = 0;
    bool m_loading = false;
    bool m_truncating = false;
    bool m_selectOnClick = false;
    bool m_pressed = false;
    bool m_returnLeft = false; // the key press in progress is a Return its handler left alone
    int m_selStart = 0;        // selection at the last accepted change
    int m_selEnd = 0;
};

class TQelMemo : public TRzMemo,
                 public TQelKeyedDataControl,
                 public TQelHelpProperties,
                 public TQelDisabledOnCheckOut,
                 public TQelChangeNotify,
                 public TQelDragOverAdapter
{
    Q_OBJECT
public:
    explicit TQelMemo(QWidget *parent = nullptr);

    // MaxLength (of the memo) counts UTF-8 bytes of Text, with CR LF line breaks.

    bool IsLoading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }

    // Lines always wrap at the window edge; the value is kept for the form.
    void SetWordWrap(bool wrap) override;

protected:
    void KeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar &key) override;
    void Change() override;
    // While the main window's repainting is locked, the size handling runs without the frame.
    void resizeEvent(QResizeEvent *event) override;

private:
    void rememberSelection();

    bool m_loading = false;
    bool m_truncating = false;
    int m_selStart = 0;
    int m_selEnd = 0;
};
