// TArrowButton: a painted triangle button that clicks on release and repeats its click while held
// (first after 400 ms, then every 100 ms).
#pragma once

#include "platform/controls/NotifyEvent.h"
#include "platform/window/Timers.h"

#include <QColor>
#include <QPolygon>
#include <QRegion>
#include <QWidget>
#include <memory>

enum TButtonDirection { arwUP, arwRIGHT, arwLEFT, arwDOWN };

class TArrowButton : public QWidget
{
    Q_OBJECT
public:
    explicit TArrowButton(QWidget *parent = nullptr);
    ~TArrowButton() override;

    TButtonDirection Direction() const { return m_direction; }
    void SetDirection(TButtonDirection direction);
    QColor ButtonColor() const { return m_color; }
    void SetButtonColor(const QColor &color);
    TNotifyEvent OnClick;

    bool Pressed() const { return m_pressed; }
    // The triangle over the full client size, and the hit region made from it.
    QPolygon FullCorners() const;
    QPolygon InsetCorners() const;
    QRegion HitRegion() const { return QRegion(FullCorners()); }
    ITimer *RepeatTimer() const { return m_timer.get(); }

protected:
    virtual void DrawPressed(QPainter &painter);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void click();
    void timerTick();

    TButtonDirection m_direction = arwUP;
    QColor m_color{0x00, 0x80, 0x80};
    bool m_pressed = false;
    std::unique_ptr<ITimer> m_timer;
};
