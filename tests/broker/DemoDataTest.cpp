// The demo store of the employee-filtering, address-book and XML-message pages: enough of every kind
// of row to use each page, and rows that refer to each other consistently.
#include "broker/StoreDemoEmployees.h"
#include "tests/support/BrokerFixture.h"

#include <QSet>

namespace
{

// A fresh store file is built for each test, so a test may rely on the seeded rows and on nothing
// left by another test.
class DemoData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BrokerTestHooks::AllowWeakHashIterations(true);
        store = EmbeddedStore::create(m_dir.path() + "/demo.db", 1000);
        // Both seeds run inside one transaction, base data first, and it is committed before a
        // test reads anything.
        store->begin();
        SeedBaseData(*store);
        admin = SeedDemoData(*store, "admin", "Adm1nSecret");
        store->commitTransaction();
    }
    // Every element under parentId, depth first, with its type.
    void walk(const QString &parentId, const std::function<void(const RowPtr &)> &visit)
    {
        // An empty parentId stands for the top of the tree, where only organisations and queues
        // are asked for; an element of another type at the root would not be visited. Below that
        // no types are named. The recursion ends at elements without children.
        const QList<RowPtr> rows = parentId.isEmpty() ? store->children({}, {pmeORGANIZATION, pmeQUEUE})
                                                      : store->children(parentId, {});
        for (const RowPtr &r : rows) {
            visit(r);
            walk(r->value("ELEMENT_ID"), visit);
        }
    }

    testsupport::ScratchDir m_dir;
    std::unique_ptr<EmbeddedStore> store;
    QString admin;
};

} // namespace

TEST_F(DemoData, TheOrganisationTreeReachesAFewHundredResourcesWithSerialNumbers)
{
    QHash<int, int> counts;
    QSet<QString> serials, repositories;
    QStringList lists;
    walk({}, [&](const RowPtr &r) {
        const int type = r->value("TYPE_ID").toInt();
        ++counts[type];
        if (type == pmeQUEUE)
            repositories.insert(r->value("ELEMENT_NAME"));
        // The administrator is left out here because it has no serial number, which is why one is
        // subtracted from the count below.
        if (type == pmeRESOURCE && r->value("ELEMENT_ID") != admin) {
            serials.insert(r->value("FS_CODE"));
            lists << r->value("DESCRIPTION");
        }
    });
    EXPECT_GE(counts[pmeORGANIZATION], 3);
    EXPECT_GE(counts[pmeGROUP], 6);
    EXPECT_GE(counts[pmeDEPARTMENT], 12);
    EXPECT_GE(counts[pmeOFFICE], 24);
    EXPECT_GE(counts[pmeRESOURCE], 250);
    // A repeated serial number would shrink the set: 251 resources must give 250 different codes.
    // A single missing code would still count as one distinct value, so the next check looks for
    // the empty text.
    EXPECT_EQ(serials.size(), counts[pmeRESOURCE] - 1)
        << "one serial number each, none twice (the administrator has none)";
    EXPECT_FALSE(serials.contains(QString()));
    // Every repository list names stored repositories in the list form "a;b;".
    for (const QString &list : lists) {
        // An empty description fails here too. Splitting "a;b;" leaves an empty last part, which
        // SkipEmptyParts drops.
        ASSERT_TRUE(list.endsWith(';')) << qPrintable(list);
        for (const QString &name : list.split(';', Qt::SkipEmptyParts))
            EXPECT_TRUE(repositories.contains(name)) << qPrintable(name);
    }
    EXPECT_TRUE(store->element(admin));
}

TEST_F(DemoData, RepositoriesOfBothTypesAndMessagesOfEveryType)
{
    const QList<RowPtr> queues = store->children({}, {pmeQUEUE});
    EXPECT_GE(queues.size(), 12);
    QSet<QString> flags;
    for (const RowPtr &q : queues) {
        flags.insert(q->value("FLAG"));
        EXPECT_FALSE(q->value("WEB_SERVER_PATH").isEmpty());
        EXPECT_FALSE(q->value("USER_NOTES").isEmpty());
    }
    EXPECT_EQ(flags, QSet<QString>({"0", "1"}));

    QSet<QString> types, uids;
    int unnamed = 0;
    for (const RowPtr &m : store->xmlMessages()) {
        types.insert(m->value("TYPE"));
        const QString uid = m->value("UID");
        EXPECT_LE(uid.size(), 20) << "the page holds uids of up to 20 characters";
        uids.insert(uid);
        // The bool adds 0 or 1, so this counts the messages without a name.
        unnamed += m->value("NAME").isEmpty();
    }
    EXPECT_EQ(types, QSet<QString>({"1", "2", "3", "4", "5", "6", "7"}));
    // The set is as large as the list only if no uid occurs twice.
    EXPECT_EQ(uids.size(), store->xmlMessages().size());
    EXPECT_GT(unnamed, 0) << "some messages show the caption of their type";
}
