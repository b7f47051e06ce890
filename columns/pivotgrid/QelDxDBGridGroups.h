// The group rows and footer summaries of one pivot grid: the text a group row shows per column by the
// column's summary type and its cache, group-row date edits, the footer summaries over the leaf rows,
// the summary choice of the header menu and the summary type in layouts. Owned by the grid, which
// offers the steps its callers use under its own names.
#pragma once

#include "platform/dbgrid/TdxDBGridColumns.h"

#include <QHash>
#include <QString>

class QMenu;
class TIniFile;
class TQelDxDBGrid;
class TdxTreeListColumn;
class TdxTreeListNode;

// One summarised column of RefreshSummaries.
struct TQelDxDBGridSummaryData {
    double Sum = 0;
    QString MinText;
    QString MaxText;
    int ColumnIndex = -1;
    TdxDBGridSummaryType SummaryType = dstNone;
};

class TQelDxDBGridGroups
{
public:
    explicit TQelDxDBGridGroups(TQelDxDBGrid &grid) : m_grid(grid) {}

    // A caption with the suffix of a summary type, and the caption proper (the text before the suffix).
    static QString SummaryCaption(const QString &captionProper, TdxDBGridSummaryType type);
    static QString CaptionProper(const QString &caption);

    void RefreshSummaries();
    int SummaryPasses() const { return m_summaryPasses; }
    // The column of the last header menu with summary items; -1 before the first.
    int SummaryMenuColumn() const { return m_summaryColumn; }
    // The header menu's summary items for a right click on the column, when its summary type is one
    // the menu offers; the column is remembered for the choice.
    void AddSummaryItems(QMenu *menu, int column);
    void SummaryItemChosen(const QString &itemName);

    bool GroupRowHasValue(int column);
    QString GetGroupRowText(int column, TdxTreeListNode *groupNode);
    bool CanEditGroupRow(TdxTreeListNode *groupNode, int column);
    bool SetGroupRowEditedText(TdxTreeListNode *groupNode, int column, const QString &text);
    QString GetFooterText(int column);
    // After the grid's rows changed: the group-row texts and the footer are worked out again.
    void RowsChanged();
    // The column's summary type in a layout section, key "SummaryGroupType".
    void ReadColumnSummary(TIniFile &ini, const QString &section, TdxTreeListColumn *column);
    void WriteColumnSummary(TIniFile &ini, const QString &section, TdxTreeListColumn *column);

private:
    struct TGroupCell {
        TdxDBGridSummaryType type = dstNone;
        QString text;
        bool mixed = false;
    };
    TGroupCell groupCell(TdxTreeListNode *groupNode, int column, TdxDBGridSummaryType type);
    void summaryChosen(int column, TdxDBGridSummaryType type);

    TQelDxDBGrid &m_grid;
    // Group-row texts by built row and column, worked out on first paint after the rows change.
    QHash<quint64, TGroupCell> m_groupCells;
    bool m_summariesDirty = true;
    int m_summaryPasses = 0;
    int m_summaryColumn = -1;
};
