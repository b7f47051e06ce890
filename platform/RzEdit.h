// The framed one-line edit of the edit-control family: key-down and change events, a flat
// frame switch and a height that follows the font.
#pragma once

#include <QLineEdit>

#include "NotifyEvent.h"

class TRzEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TRzEdit(QWidget *parent = nullptr);

    // Sender, key (0 swallows it), modifiers.
    std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    // The text changed, by the user or by the program.
    TNotifyEvent OnChange;

    // A flat one-pixel frame instead of the sunken one.
    bool FrameFlat() const { return m_frameFlat; }
    void SetFrameFlat(bool flat);
    // The height follows the font.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

protected:
    // For descendants whose height is set from outside (autoSize false).
    TRzEdit(QWidget *parent, bool autoSize);

    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void adjustHeight();
    bool m_frameFlat = false;
    bool m_autoSize = true;
};
