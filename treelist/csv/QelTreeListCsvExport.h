// The CSV export of one tree list: the set-up of the export being written, its buffered lines and
// the helper threads of a large export. Owned by the tree list, which forwards its CSV members here.
#pragma once

#include <QByteArray>

class QIODevice;
class QString;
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
    // Every thread the export starts has ended when this returns.
    bool WriteCsv(QIODevice &stream);

    struct TCsvExport;

private:
    // Writes node's line (and, when children is set, its expanded subtree) through csv.
    void writeCsvNode(TCsvExport &csv, TdxTreeListNode *node, QByteArray &number, bool children = true);
    bool writeCsvParallel();

    TQelTreeList &m_tree;
    TCsvExport *m_csv = nullptr; // the columns of the export being written
};
