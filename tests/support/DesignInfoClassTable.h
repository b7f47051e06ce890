// The design-information export of one column of every registered class of a family: the table of
// the classes the export lists, in the order it tests them, and per registered class the attributes
// it writes (nullptr: not written), once with every setting at its default and once with every
// handler assigned and every written setting given.
#pragma once

#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumnsDesignInfo.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <span>

namespace testsupport
{
struct DesignInfoClassCase {
    const char *name;
    const char *as; // the listed class whose attributes it writes; nullptr: not written
    const char *bare;
    const char *full;
};

inline const char *const kDesignInfoDefaultSecurity =
    "<SECURITY SecureReadByte1=\"soB1_NONE\" SecureReadByte2=\"soB2_NonSecureData\" "
    "SecureWriteByte3=\"soB3_NONE\" SecureWriteByte4=\"soB4_NonSecureData\" SecureReadByte5=\"soB5_NONE\" "
    "SecureWriteByte6=\"soB6_NONE\" SecureWriteByte7=\"soB7_NONE\" SecureWriteByte8=\"soB8_NONE\"/>\r\n";

// The first listed class, in the listed order, that the class is or descends from; nullptr for none.
inline const char *FirstListedClass(const QMetaObject *meta, std::span<const char *const> listed)
{
    for (const char *name : listed)
        for (const QMetaObject *m = meta; m; m = m->superClass())
            if (qstrcmp(m->className(), name) == 0)
                return name;
    return nullptr;
}

inline const DesignInfoClassCase *DesignInfoCaseOf(std::span<const DesignInfoClassCase> cases,
                                                   const char *name)
{
    for (const DesignInfoClassCase &c : cases)
        if (qstrcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

// The family's registered classes in registry order, each found in the table.
inline std::vector<const DesignInfoClassCase *>
DesignInfoCasesOfFamily(std::span<const DesignInfoClassCase> cases, TQelColumnFamily family)
{
    std::vector<const DesignInfoClassCase *> found;
    int inFamily = 0;
    for (const TQelColumnClassRow &row : QelColumnClassRows()) {
        if (row.Family != family)
            continue;
        ++inFamily;
        const DesignInfoClassCase *c = DesignInfoCaseOf(cases, row.Name);
        EXPECT_NE(c, nullptr) << row.Name << " is registered but not in the design-information table";
        if (c)
            found.push_back(c);
    }
    EXPECT_EQ(inFamily, int(cases.size())) << "the table holds a class the registry's family does not";
    return found;
}

inline const TQelColumnClassRow *ColumnClassRowNamed(const char *name)
{
    for (const TQelColumnClassRow &row : QelColumnClassRows())
        if (qstrcmp(row.Name, name) == 0)
            return &row;
    return nullptr;
}

// Each row of the table says what its case says: listed for a class the export's table names, its
// rank following the table's order; written as its ancestor; or not written.
inline void ExpectRowsSayWhatTheTableSays(std::span<const DesignInfoClassCase> cases,
                                          std::span<const char *const> listed)
{
    for (const DesignInfoClassCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TQelColumnClassRow *row = ColumnClassRowNamed(c.name);
        ASSERT_NE(row, nullptr);
        const TQelDesignInfoUse use = !c.as                        ? TQelDesignInfoUse::NotWritten
                                      : qstrcmp(c.as, c.name) == 0 ? TQelDesignInfoUse::Listed
                                                                   : TQelDesignInfoUse::AsAncestor;
        EXPECT_EQ(int(row->DesignInfo.Use), int(use));
    }
    int rank = 0;
    for (const char *name : listed) {
        SCOPED_TRACE(name);
        const TQelColumnClassRow *row = ColumnClassRowNamed(name);
        ASSERT_NE(row, nullptr);
        EXPECT_GE(row->DesignInfo.Rank, rank) << "listed out of the table's order";
        rank = row->DesignInfo.Rank;
    }
}

// The COLUMN element of a column named "col<index>", captioned and typed by its class, 60 wide.
inline QByteArray DesignInfoColumnElement(int index, const DesignInfoClassCase &c, bool full)
{
    if (!c.as)
        return {};
    return "<COLUMN name=\"col" + QByteArray::number(index) + "\" caption=\"" + c.name + "\" type=\"" +
           c.name + "\" width=\"60\" " + (full ? c.full : c.bare) + ">\r\n" + kDesignInfoDefaultSecurity +
           "</COLUMN>\r\n";
}

// Adds one column of every class of the family to the owner's first band, named "col<index>",
// captioned by its class, 60 wide, keyed "KEY" of 10 characters, with every setting given when full;
// answers the COLUMN elements the export writes for them.
inline QByteArray AddColumnOfEveryClass(TCustomdxTreeList *owner, std::span<const DesignInfoClassCase> cases,
                                        TQelColumnFamily family, bool full,
                                        const std::function<void(TdxTreeListColumn *)> &giveEverySetting)
{
    QByteArray expected;
    int index = 0;
    for (const DesignInfoClassCase *c : DesignInfoCasesOfFamily(cases, family)) {
        const TQelColumnClassRow *row = ColumnClassRowNamed(c->name);
        TdxTreeListColumn *column = row ? row->Factory(owner) : nullptr;
        auto *keyed = dynamic_cast<TQelColumnKeyRights *>(column);
        if (!keyed) {
            ADD_FAILURE() << c->name << " makes no keyed column";
            continue;
        }
        column->setObjectName(QStringLiteral("col%1").arg(index));
        column->Caption = QString::fromLatin1(c->name);
        column->SetBandIndex(0);
        column->SetWidth(60);
        keyed->QelKey = QStringLiteral("KEY");
        keyed->MaxChar = 10;
        if (full)
            giveEverySetting(column);
        expected += DesignInfoColumnElement(index, *c, full);
        ++index;
    }
    return expected;
}
} // namespace testsupport
