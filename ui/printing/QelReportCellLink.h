// What a column that paints its own printed cells and header asks of the report link printing
// it: text output into a clip rectangle, the header and grid-line colours, and the device line
// width. TQelPainterReportLink answers it for a plain painter (a printer or an image).
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

class QPainter;

class IQelReportCellLink
{
public:
    virtual ~IQelReportCellLink() = default;
    // Writes text inside clip on background (an invalid colour leaves the background alone).
    virtual void ReportTextOut(QPainter &canvas, const QRect &clip, const QString &text, const QFont &font,
                               const QColor &textColour, const QColor &background,
                               Qt::Alignment alignment) = 0;
    virtual QColor ReportHeaderColor() const = 0;
    virtual QColor ReportGridLineColor() const = 0;
    // Width of a printed line in device pixels, at least 1.
    virtual int ReportLineWidth() const = 0;
};

// The report link of a plain painter: the given colours and line width, text clipped to its rectangle.
class TQelPainterReportLink : public QObject, public IQelReportCellLink
{
    Q_OBJECT
public:
    explicit TQelPainterReportLink(int lineWidth = 1, QObject *parent = nullptr);

    QColor HeaderColor{0xC0, 0xC0, 0xC0};
    QColor GridLineColor{0x80, 0x80, 0x80};

    void ReportTextOut(QPainter &canvas, const QRect &clip, const QString &text, const QFont &font,
                       const QColor &textColour, const QColor &background, Qt::Alignment alignment) override;
    QColor ReportHeaderColor() const override { return HeaderColor; }
    QColor ReportGridLineColor() const override { return GridLineColor; }
    int ReportLineWidth() const override { return m_lineWidth; }

private:
    int m_lineWidth;
};
