// The one table of typed column classes: every row makes its own class, which answers the key and
// rights and the value rules, and belongs to its own family only.
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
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
    EXPECT_EQ(treeListRows, 24);
    EXPECT_EQ(names.size(), 50);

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

// Every tree-list class publishes the key and rights set, each property wired to the member the
// secured-column interface answers; every class but the calculator publishes its filter switch.
TEST(QelColumnClassRegistry, EveryTreeListClassPublishesTheKeyAndRightsSet)
{
    TdxTreeList tree;
    struct Byte {
        const char *name;
        quint8 (IQelSecuredColumn::*get)() const;
    } const bytes[] = {
        {"SecureReadByte1", &IQelSecuredColumn::GetSecureReadByte1},
        {"SecureReadByte2", &IQelSecuredColumn::GetSecureReadByte2},
        {"SecureWriteByte3", &IQelSecuredColumn::GetSecureWriteByte3},
        {"SecureWriteByte4", &IQelSecuredColumn::GetSecureWriteByte4},
        {"SecureReadByte5", &IQelSecuredColumn::GetSecureReadByte5},
        {"SecureWriteByte6", &IQelSecuredColumn::GetSecureWriteByte6},
        {"SecureWriteByte7", &IQelSecuredColumn::GetSecureWriteByte7},
        {"SecureWriteByte8", &IQelSecuredColumn::GetSecureWriteByte8},
        {"SecureReadByte20", &IQelSecuredColumn::GetSecureReadByte20},
        {"SecureWriteByte21", &IQelSecuredColumn::GetSecureWriteByte21},
    };
    for (const TQelColumnClassRow &row : QelColumnClassRows()) {
        if (row.Family != cfTreeList)
            continue;
        SCOPED_TRACE(row.Name);
        std::unique_ptr<TdxTreeListColumn> column(row.Factory(&tree));
        auto *secured = dynamic_cast<IQelSecuredColumn *>(column.get());
        ASSERT_TRUE(secured);
        quint8 value = 1;
        for (const Byte &b : bytes) {
            SCOPED_TRACE(b.name);
            EXPECT_TRUE(column->setProperty(b.name, value));
            EXPECT_EQ((secured->*b.get)(), value);
            EXPECT_EQ(column->property(b.name).toInt(), value);
            ++value;
        }
        EXPECT_TRUE(column->setProperty("QelKey", QStringLiteral("KEY")));
        EXPECT_EQ(secured->GetQelKey(), QStringLiteral("KEY"));
        EXPECT_TRUE(column->setProperty("MaxChar", 40));
        EXPECT_EQ(secured->GetMaxChar(), 40);
        EXPECT_TRUE(column->setProperty("SecurID", 7));
        EXPECT_EQ(secured->GetSecurID(), 7);
        EXPECT_TRUE(column->setProperty("QelIsDefaultCol", true));
        EXPECT_TRUE(column->property("QelIsDefaultCol").toBool());
        EXPECT_TRUE(column->setProperty("ReadOnly", true));
        EXPECT_TRUE(column->ReadOnly);
        EXPECT_TRUE(column->setProperty("QelFormulaName", QStringLiteral("Amount")));
        EXPECT_EQ(dynamic_cast<TQelColumnKeyRights *>(column.get())->QelFormulaName,
                  QStringLiteral("Amount"));
        const bool filterSwitch = QString::fromLatin1(row.Name) != u"QelTreeListCalcColumn";
        EXPECT_EQ(column->metaObject()->indexOfProperty("DisableFilter") >= 0, filterSwitch);
        if (filterSwitch) {
            EXPECT_TRUE(column->setProperty("DisableFilter", true));
            EXPECT_TRUE(column->DisableFilter());
        }
    }
}

// Every row says how the design-information export writes its class: a listed row writes its own
// class's attributes and is the row the export finds for it; a descendant of a listed class is
// written as that class; a class without a listed ancestor is left out; a row that says nothing fails.
TEST(QelColumnClassRegistry, EveryRowSaysHowTheDesignInfoExportWritesItsClass)
{
    TdxTreeList tree;
    int listed[2] = {0, 0};
    for (const TQelColumnClassRow &row : QelColumnClassRows()) {
        SCOPED_TRACE(row.Name);
        std::unique_ptr<TdxTreeListColumn> column(row.Factory(&tree));
        const TQelColumnClassRow *written = QelDesignInfoRowOf(column.get(), row.Family);
        switch (row.DesignInfo.Use) {
        case TQelDesignInfoUse::Listed:
            ++listed[row.Family];
            EXPECT_NE(row.DesignInfo.Attributes, nullptr);
            EXPECT_GT(row.DesignInfo.Rank, 0);
            EXPECT_EQ(written, &row);
            break;
        case TQelDesignInfoUse::AsAncestor:
            ASSERT_NE(written, nullptr);
            EXPECT_NE(written, &row);
            EXPECT_TRUE(column->inherits(written->Name));
            break;
        case TQelDesignInfoUse::NotWritten:
            EXPECT_EQ(written, nullptr);
            break;
        case TQelDesignInfoUse::Unset:
            ADD_FAILURE() << row.Name << " does not say how the design-information export writes it";
            break;
        }
        EXPECT_EQ(QelDesignInfoRowOf(column.get(), row.Family == cfTreeList ? cfGrid : cfTreeList), nullptr);
    }
    EXPECT_EQ(listed[cfTreeList], 12);
    EXPECT_EQ(listed[cfGrid], 10);

    // A page's own descendant of a listed class is written as it; a platform column and none are not.
    struct PagePickColumn : QelTreeListPickColumn {
        using QelTreeListPickColumn::QelTreeListPickColumn;
    } pageColumn(&tree);
    const TQelColumnClassRow *pick = QelDesignInfoRowOf(&pageColumn, cfTreeList);
    ASSERT_NE(pick, nullptr);
    EXPECT_STREQ(pick->Name, "QelTreeListPickColumn");
    TdxTreeListColumn platform(&tree);
    EXPECT_EQ(QelDesignInfoRowOf(&platform, cfTreeList), nullptr);
    EXPECT_EQ(QelDesignInfoRowOf(nullptr, cfGrid), nullptr);
}
