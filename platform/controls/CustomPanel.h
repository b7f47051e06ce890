// The host's panel: a control with a caption that it paints centred over its colour, a click that
// a descendant may extend, mouse-move and click events, and an alignment inside its parent.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/controls/Controls.h"
#include "platform/controls/NotifyEvent.h"

using TMouseMoveEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

class TCustomPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TCustomPanel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign align) { ::SetAlign(this, align); }

    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;

    // A left button pressed and released over the panel; raises OnClick.
    virtual void Click();

protected:
    // The host panel's own painting: the caption centred on the panel's colour.
    virtual void Paint(QPainter &painter);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString m_caption;
    bool m_pressed = false;
};
