// The framed one-line edit of the edit-control family: key-down, key-press and change events,
// Enter as Tab, a flat frame switch, the frame look of the suite and a height that follows the font.
// It holds one line: a text the user brings in whole (a paste by keys, the context menu or the
// selection's middle click, a drop, an input method's commit) loses one line end after it, and a text
// with a line break before its end is refused with a beep, the edit keeping its text and selection
// (TakeSingleLine). A text the program sets is taken as it is.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <optional>

#include "platform/controls/FrameController.h"
#include "platform/controls/NotifyEvent.h"
#include "platform/edits/LineEditSelection.h"

class TRzEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TRzEdit(QWidget *parent = nullptr);

    // Sender, key (0 swallows it), modifiers.
    std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    // Sender, character of a typed key (Enter is '\r'); a handler may change it, 0 drops the key.
    // Raised for every character key, with 0 when a descendant already dropped it.
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;
    // The text changed, by the user or by the program.
    TNotifyEvent OnChange;

    // Enter moves the focus on like Tab instead of reaching OnKeyPress.
    bool TabOnEnter = false;

    // The frame drawn around the edit while FrameVisible (instead of the style's frame).
    const TFrameSettings &FrameLook() const { return m_frame; }
    void SetFrameLook(const TFrameSettings &settings);

    // A flat one-pixel frame instead of the sunken one.
    bool FrameFlat() const { return m_frameFlat; }
    void SetFrameFlat(bool flat);
    // The height follows the font.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

protected:
    // For descendants whose height is set from outside (autoSize false).
    TRzEdit(QWidget *parent, bool autoSize);

    // A character key after OnKeyDown: turns Enter into Tab when TabOnEnter, then raises OnKeyPress.
    virtual void KeyPress(QChar &key);
    // The text changed: raises OnChange.
    virtual void Change();

    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // A paste of the clipboard's text under the one-line rule; false, nothing done, when the text holds
    // no line break (the line edit's own paste then runs).
    bool pasteOneLine(QClipboard::Mode mode);
    void adjustHeight();
    using TBeforeComposition = TLineEditSelection;
    std::optional<TBeforeComposition> m_beforeComposition;
    TFrameSettings m_frame;
    bool m_frameFlat = false;
    bool m_autoSize = true;
};
