// The framed multi-line edit of the edit-control family. Its text is the host's memo text: lines
// joined by CR LF. Key-down, key-press, change and resize events, scroll bars, word wrap, an
// alignment and the frame look of the suite.
#pragma once

#include <QPlainTextEdit>

#include "platform/controls/FrameController.h"
#include "platform/controls/NotifyEvent.h"

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TRzMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TRzMemo(QWidget *parent = nullptr);

    // The lines joined by CR LF; setting accepts CR LF, LF or CR as line breaks.
    QString Text() const;
    void SetText(const QString &text);
    // The selected text in the same form.
    QString SelText() const;
    // Selection as character positions of the document (a line break is one position).
    int SelStart() const;
    int SelEnd() const;
    void SetSelection(int start, int end);

    // Longest text allowed; 0 means no limit. The memo stores it for its descendants, which decide
    // what it counts.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int maxLength) { m_maxLength = qMax(0, maxLength); }

    // Tab types a tab character only in a memo that asks for tabs; otherwise it moves the focus on.
    bool WantTabs() const { return !tabChangesFocus(); }
    void SetWantTabs(bool wantTabs) { setTabChangesFocus(!wantTabs); }

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle scrollBars);
    bool WordWrap() const { return m_wordWrap; }
    virtual void SetWordWrap(bool wrap);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);

    const TFrameSettings &FrameLook() const { return m_frame; }
    void SetFrameLook(const TFrameSettings &settings);
    bool FrameVisible() const { return m_frame.FrameVisible; }
    void SetFrameVisible(bool visible);

    // Sender, key (0 swallows it), modifiers.
    std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    // Sender, character of a typed key (Enter is '\r'); 0 drops the key. Raised for every character
    // key, with 0 when a descendant already dropped it.
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;
    // The text changed, by the user or by the program.
    TNotifyEvent OnChange;
    // The memo took a new size.
    TNotifyEvent OnResize;

protected:
    // A key went down: raises OnKeyDown.
    virtual void KeyDown(int &key, Qt::KeyboardModifiers shift);
    // A character key after KeyDown: raises OnKeyPress.
    virtual void KeyPress(QChar &key);
    // The text changed: raises OnChange.
    virtual void Change();

    // Switches the frame flag alone, leaving margins and painting as they are (for a descendant's
    // size handling).
    void SetFrameVisibleQuiet(bool visible) { m_frame.FrameVisible = visible; }

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyFrame();

    TFrameSettings m_frame;
    TScrollStyle m_scrollBars = ssNone;
    bool m_wordWrap = true;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_maxLength = 0;
};
