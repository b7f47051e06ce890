// The run-time columns of one pivot grid: dynamic columns read from the result set's column names,
// attribute columns built from attribute texts, per-value columns of the multi-value columns, the
// clean-up between loads, and the name rules every server name passes first. Owned by the grid, which
// offers the steps its callers use under its own names.
#pragma once

#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridNames.h"

#include <QHash>
#include <QSet>

// A per-value column and its field, made for a value met in a multi-value column.
struct TQelDxDBGridPerValue {
    QString Value;
    QPointer<TdxTreeListColumn> Column; // null when its name was refused
    TField *Field = nullptr;
};

class TQelDxDBGridRunTimeColumns
{
public:
    using TQelPerValue = TQelDxDBGridPerValue;
    explicit TQelDxDBGridRunTimeColumns(TQelDxDBGrid &grid) : m_grid(grid) {}

    TQelNameOrigin ColumnOrigin(const TdxTreeListColumn *column) const;
    TQelNameOrigin FieldOrigin(const QString &fieldName) const;
    void SetNameOrigin(TdxTreeListColumn *column, const QString &fieldName, TQelNameOrigin origin);
    bool ClaimNames(TQelNameOrigin origin, const QString &serverName, const QString &columnName,
                    const QString &fieldName);
    void RefuseName(TQelNameOrigin origin, const QString &name, const char *why);

    // The column step of a load: frees what the previous load made at run time (with DynamicColumns
    // every field but "RecId", every column and band) and, with DynamicColumns, builds the columns.
    void PrepareRunTimeColumns(const Variant &resultSet);
    void ClearRunTimeColumns();
    void BuildDynamicColumns(const Variant &resultSet);
    // The attribute pass over every row, and the column builder over one attribute text.
    void BuildAttributeColumns(const Variant &resultSet);
    void BuildAttributeColumnsFromText(const QString &attributesColumn, const QString &text);
    // The multi-value pass: a per-value column and field for each value not met before.
    void BuildPerValueColumns(const Variant &resultSet);
    // Before the rows are transferred; then, per row, the attribute values and the per-value marks.
    void PrepareRunTimeTransfer();
    void FillRunTimeCells(const Variant &row);
    void MarkPerValues(TdxTreeListColumn *multiColumn, const QString &value);

    std::vector<TQelPerValue> PerValues;

private:
    struct TAttributeTarget {
        QPointer<TdxTreeListColumn> Column;
        TField *Field = nullptr;
        bool Currency = false;
    };
    TField *newRunTimeColumn(TdxTreeListColumn *column, TQelNameOrigin origin, const QString &baseName,
                             const QString &caption, int band, int fieldSize);
    TdxTreeListBand *runTimeBand(const QString &name, const QString &caption, bool attribute);
    void buildAttributeLine(const QString &attributesColumn, const QString &line);
    void rememberBuilt(QSet<QString> &built, const QString &text);
    void fillAttributeText(int slot, const QString &attributesColumn, const QString &text);
    void forEachResultRow(const Variant &resultSet, const std::function<void(const Variant &row)> &visit);
    // Indexes the names for the length of a pass; forgetNames ends it.
    void indexNames();
    void forgetNames();
    const TAttributeTarget *attributeTarget(const QString &baseName) const;
    void addAttributeTarget(const QString &baseName, const TAttributeTarget &target);

    TQelDxDBGrid &m_grid;
    QHash<QString, int> m_perValueIndex;                 // value -> index in PerValues
    QHash<QString, TAttributeTarget> m_attributeTargets; // base name ("Att_Name" + key) as first met
    // Per attributes column (the grid's AttributesField, AttributesFieldEx): the field texts of each
    // attribute text met in this load, in the order they are set.
    QHash<QString, std::vector<std::pair<TField *, QString>>> m_attributeCells[2];
    QHash<QString, QString> m_attributeNames;          // lower-case base name -> base name
    QHash<QString, TQelNameOrigin> m_fieldOrigins;     // lower-case field name
    QHash<QString, TdxTreeListColumn *> m_columnNames; // lower-case column name, while indexed
    QSet<QString> m_fieldNames;                        // lower-case field name, while indexed
    bool m_namesIndexed = false;
    // While BuildAttributeColumns runs: the attribute texts and lines already built in the pass.
    bool m_rememberBuilt = false;
    QSet<QString> m_builtTexts;
    QSet<QString> m_builtLines;
    qsizetype m_builtChars = 0;
    QSet<QString> m_refusedNames;
};
