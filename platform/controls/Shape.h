// The host's shape control in its rectangle form: the control's area outlined with a pen and
// filled with a brush; the pen colour is the line colour of a one-pixel border line.
#pragma once

#include <QColor>
#include <QWidget>

#include "platform/controls/Controls.h"

class TShape : public QWidget
{
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);

    QColor PenColor() const { return m_penColor; }
    void SetPenColor(const QColor &color);
    QColor BrushColor() const { return m_brushColor; }
    void SetBrushColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_penColor = Qt::black;
    QColor m_brushColor = Qt::white;
};
