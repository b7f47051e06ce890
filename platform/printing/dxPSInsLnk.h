// The inspector report link: one printed row per visible inspector row, the caption in the fixed
// part left of the divider and the value right of it, children indented below their parent.
#pragma once

#include "platform/printing/dxPSCore.h"

class TCustomdxInspector;
class TdxInspectorNode;

class TdxInspectorReportLink : public TBasedxReportLink
{
    Q_OBJECT
public:
    explicit TdxInspectorReportLink(QObject *owner = nullptr);
    TCustomdxInspector *Inspector() const;

    // Prints the children of collapsed rows as well.
    bool AutoNodesExpand = false;
    // Stretches the rows to the page width.
    bool AutoWidth = false;
    bool FixedTransparent = false;
    QColor FixedColor = QColor(0xC0, 0xC0, 0xC0);
    QColor GridLineColor = QColor(0x80, 0x80, 0x80);
    int IndentWidth = 12;
    QFont FixedFont, GroupFont, OddFont;

protected:
    void ConstructReport(TdxReportCells &cells) override;

private:
    void addNode(TdxReportCells &cells, TdxInspectorNode *node, int level, int &y, int width, int divider,
                 int fixedFont, int valueFont);
};
