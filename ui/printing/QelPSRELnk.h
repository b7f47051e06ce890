// The rich-edit report links: a clone of the rich text laid out at the page width, one printed row
// per layout line, each drawn by painting the clone clipped to its line.
#pragma once

#include "platform/printing/dxPSCore.h"

#include <QTextDocument>

class TRzRichEdit;

// One line of a rich text: the characters StartChar up to EndChar of the creator's clone, whose
// layout puts the line at DocTop.
class TdxReportCellRTF : public TdxReportItem
{
public:
    TdxReportCellRTF();
    std::unique_ptr<TdxReportItem> Clone() const override
    {
        return std::make_unique<TdxReportCellRTF>(*this);
    }
    void Draw(const TdxReportRenderContext &context, const QRect &rect) const override;
    bool Paints() const override { return Creator != nullptr; }
    // The characters of the line.
    QString Text() const;

    std::shared_ptr<QTextDocument> Creator;
    int StartChar = 0;
    int EndChar = 0;
    qreal DocTop = 0;
};

// A copy of the rich edit's text laid out width report units wide (at most 98,300), with the
// bullet characters removed; its layout is in report units.
std::shared_ptr<QTextDocument> CloneRichEdit(TRzRichEdit *richEdit, int width);

class TRichEditReportLink : public TBasedxReportLink
{
    Q_OBJECT
public:
    explicit TRichEditReportLink(QObject *owner = nullptr);
    TRzRichEdit *RichEdit() const;

protected:
    void ConstructReport(TdxReportCells &cells) override;
    // One row and one line item per layout line that holds characters and has a height.
    void AddLineCells(TdxReportCell *root, const std::shared_ptr<QTextDocument> &clone, int width);
    void AddLineCell(TdxReportCell *root, const std::shared_ptr<QTextDocument> &clone, int width, int &y,
                     int startChar, int endChar, qreal docTop, qreal height);
    void GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                       std::vector<int> &vert) const override;
};

class TQelRichEditReportLink : public TRichEditReportLink
{
    Q_OBJECT
public:
    explicit TQelRichEditReportLink(QObject *owner = nullptr);
};
