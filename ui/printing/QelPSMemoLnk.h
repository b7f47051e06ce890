// The memo report links: the memo's lines wrapped at the page width, one printed line per wrapped
// line, all of one height, in the memo's font.
#pragma once

#include "platform/printing/dxPSCore.h"

#include <QStringList>

class QPlainTextEdit;

// The height of one memo line in report units: the line spacing of the memo's font on the report's
// device (report units).
int MemoLineHeight(const QFont &memoFont);
// The memo's lines wrapped at width (report units) in its font; an empty line stays one line.
QStringList CloneMemo(const QStringList &lines, const QFont &memoFont, int width);

class TMemoReportLink : public TBasedxReportLink
{
    Q_OBJECT
public:
    explicit TMemoReportLink(QObject *owner = nullptr);
    QPlainTextEdit *Memo() const;

protected:
    void ConstructReport(TdxReportCells &cells) override;
    void GetDelimiters(const TdxReportCells &cells, std::vector<int> &horz,
                       std::vector<int> &vert) const override;
};

class TQelMemoReportLink : public TMemoReportLink
{
    Q_OBJECT
public:
    explicit TQelMemoReportLink(QObject *owner = nullptr);
};
