// The CSV export of one tree list: the set-up of the export being written and its buffered lines.
// Owned by the tree list, which forwards its CSV members here.
#pragma once

#include <QString>

class QIODevice;
class TQelTreeList;
class TdxTreeListNode;

class TQelTreeListCsvExport
{
public:
    explicit TQelTreeListCsvExport(TQelTreeList &tree);
    ~TQelTreeListCsvExport();
    TQelTreeListCsvExport(const TQelTreeListCsvExport &) = delete;
    TQelTreeListCsvExport &operator=(const TQelTreeListCsvExport &) = delete;

    void WriteCsvHeader(QIODevice &stream);
    void WriteCsvNode(QIODevice &stream, TdxTreeListNode *node, const QString &number);
    void WriteCsvLine(const QString &text, QIODevice &stream);
    bool WriteCsv(QIODevice &stream);

    struct TCsvExport;

private:
    // Writes node's line and its expanded subtree through csv; number is the node's place.
    void writeCsvNode(TCsvExport &csv, TdxTreeListNode *node, QString &number);

    TQelTreeList &m_tree;
    TCsvExport *m_csv = nullptr; // the columns of the export being written
};
