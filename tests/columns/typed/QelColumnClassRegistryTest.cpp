// The one table of typed column classes: every row makes its own class, which answers the key and
// rights and the value rules, and belongs to its own family only.
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelHourSpinColumns.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(QelColumnClassRegistry, EveryRowMakesItsClassWithTheValueRulesInItsFamilyOnly)
{
    TdxTreeList tree;
    QSet<QString> names;
    int treeListRows = 0;
    for (const TQelColumnClassRow &row : QelColumnClassRows()) {
        SCOPED_TRACE(row.Name);
        EXPECT_FALSE(names.contains(QString::fromLatin1(row.Name)));
        names.insert(QString::fromLatin1(row.Name));
        std::unique_ptr<TdxTreeListColumn> column(row.Factory(&tree));
        ASSERT_TRUE(column);
        EXPECT_EQ(column->ClassName(), QString::fromLatin1(row.Name));
        EXPECT_NE(dynamic_cast<IQelColumnValues *>(column.get()), nullptr);
        EXPECT_NE(dynamic_cast<IQelSecuredColumn *>(column.get()), nullptr);
        EXPECT_TRUE(IsQelColumnOfFamily(column.get(), row.Family));
        EXPECT_FALSE(IsQelColumnOfFamily(column.get(), row.Family == cfTreeList ? cfGrid : cfTreeList));
        EXPECT_EQ(IsQelTreeListColumn(column.get()), row.Family == cfTreeList);
        EXPECT_EQ(IsQelGridColumn(column.get()), row.Family == cfGrid);
        treeListRows += row.Family == cfTreeList;
    }
    EXPECT_EQ(treeListRows, 22);
    EXPECT_EQ(names.size(), 48);

    // Registration by name makes the same classes; a class derived from a family class belongs to it.
    RegisterQelColumnFamily(cfTreeList);
    RegisterQelColumnFamily(cfGrid);
    for (const char *name : {"QelTreeListMultyTypeColumn", "TQelGridNumericColumn"}) {
        std::unique_ptr<TdxTreeListColumn> made(CreateColumnOfClass(QString::fromLatin1(name), &tree));
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(made->ClassName(), QString::fromLatin1(name));
    }
    QelTreeListHourSpinColumn derived(&tree);
    EXPECT_TRUE(IsQelColumnOfFamily(&derived, cfTreeList));
    TdxTreeListColumn platform(&tree);
    EXPECT_FALSE(IsQelColumnOfFamily(&platform, cfTreeList));
    EXPECT_FALSE(IsQelColumnOfFamily(&platform, cfGrid));
    EXPECT_FALSE(IsQelColumnOfFamily(nullptr, cfTreeList));
}
