// The CSV export of one tree list: its settings and event, the set-up of the export being written
// and its buffered lines. Owned by the tree list, which forwards its CSV members here.
#pragma once

#include "platform/base/FormatSettings.h"

#include <QString>
#include <functional>

class QIODevice;
class QObject;
class TQelTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;

// Raised for every exported cell: caption holds the cell's text, cellData the line written so far;
// both may be changed.
using TQelCsvCaptionEvent = std::function<void(
    QObject *sender, TdxTreeListNode *node, TdxTreeListColumn *column, QString &caption, QString &cellData)>;

class TQelTreeListCsvExport
{
public:
    explicit TQelTreeListCsvExport(TQelTreeList &tree);
    ~TQelTreeListCsvExport();
    TQelTreeListCsvExport(const TQelTreeListCsvExport &) = delete;
    TQelTreeListCsvExport &operator=(const TQelTreeListCsvExport &) = delete;

    // The list, decimal and thousands separators of the export; the desktop's unless set.
    TFormatSettings FormatSettings = SystemFormatSettings();
    // Raised with the tree list as the sender.
    TQelCsvCaptionEvent OnOverrideCSVCaption;

    // Asks for a file, writes the rows the user can see to it (UTF-8 with BOM, atomically) and
    // offers to open it; a file that cannot be written shows an error, keeps an earlier file and
    // offers nothing.
    void ExportToCsv();
    // Asks whether to open the file and opens it with the desktop's program for it.
    void OfferToLaunch(const QString &fileName);
    // The header line and an empty line.
    void WriteCsvHeader(QIODevice &stream);
    // The node's line and, while it is expanded, its children's lines, depth first.
    void WriteCsvNode(QIODevice &stream, TdxTreeListNode *node, const QString &number);
    // The text and "\r\n", in UTF-8; a failed write fails the running export.
    void WriteCsvLine(const QString &text, QIODevice &stream);
    // The BOM, the header and every root node; false when a write failed.
    bool WriteCsv(QIODevice &stream);
    // A cell that a spreadsheet would read as a formula (=, +, -, @, tab or carriage return first)
    // gets a leading "'", unless it reads wholly as a number in fs.
    static QString CsvFormulaGuard(const QString &cell, const TFormatSettings &fs);

    struct TCsvExport;

private:
    // Writes node's line and its expanded subtree through csv; number is the node's place.
    void writeCsvNode(TCsvExport &csv, TdxTreeListNode *node, QString &number);

    TQelTreeList &m_tree;
    TCsvExport *m_csv = nullptr; // the columns of the export being written
};
