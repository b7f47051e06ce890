// The push button of the edit-control family: a click event; and the bitmap button, which shows
// its own bitmaps instead of a caption.
#pragma once

#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "platform/controls/NotifyEvent.h"

class TRzButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TRzButton(QWidget *parent = nullptr) : QPushButton(parent)
    {
        connect(this, &QPushButton::clicked, this, [this] { Click(); });
    }
    TNotifyEvent OnClick;

protected:
    // The button was clicked: raises OnClick.
    virtual void Click()
    {
        if (OnClick)
            OnClick(this);
    }
};

// Shows Up while enabled and Disabled (Up when none) while disabled.
class TRzBmpButton : public TRzButton
{
    Q_OBJECT
public:
    explicit TRzBmpButton(QWidget *parent = nullptr) : TRzButton(parent) {}

    const QImage &UpBitmap() const { return m_up; }
    void SetUpBitmap(const QImage &bitmap)
    {
        m_up = bitmap;
        showBitmap();
    }
    const QImage &DisabledBitmap() const { return m_disabled; }
    void SetDisabledBitmap(const QImage &bitmap)
    {
        m_disabled = bitmap;
        showBitmap();
    }
    // The bitmap the button shows now.
    const QImage &ShownBitmap() const { return isEnabled() || m_disabled.isNull() ? m_up : m_disabled; }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            showBitmap();
        TRzButton::changeEvent(event);
    }

private:
    void showBitmap()
    {
        const QImage &shown = ShownBitmap();
        setIcon(shown.isNull() ? QIcon() : QIcon(QPixmap::fromImage(shown)));
        if (!shown.isNull())
            setIconSize(shown.size());
    }

    QImage m_up;
    QImage m_disabled;
};
