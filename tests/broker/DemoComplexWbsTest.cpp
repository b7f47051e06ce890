// The demo store's complex-WBS data: nested categories, complex WBS in every synchronisation state
// whose manager, repository and currency rows exist, and shared accounts with work items, some of
// them assigned, as the complex-WBS page and its dialogs read them.
#include "broker/StoreDemoComplexWbs.h"
#include "tests/support/BrokerFixture.h"

#include <QSet>

namespace
{

// Makes a new store in a scratch folder for each test and seeds it with the base and demo data;
// the tests read it directly, without a broker.
class DemoComplexWbs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before create, which is then given the low count of 1000 to keep the tests quick.
        BrokerTestHooks::AllowWeakHashIterations(true);
        store = EmbeddedStore::create(m_dir.path() + "/demo.db", 1000);
        // Both seeds go into one transaction, base data first.
        store->begin();
        SeedBaseData(*store);
        SeedDemoData(*store, "admin", "Adm1nSecret");
        store->commitTransaction();
    }
    // The elements of the complex-WBS tree (or the shared-account tree), depth first.
    QList<RowPtr> tree(const QList<int> &rootTypes)
    {
        QList<RowPtr> out;
        // A std::function held by reference, because the lambda has to call itself by name.
        std::function<void(const QString &)> walk = [&](const QString &parent) {
            // An empty parent asks for the roots, limited to the given types; below them children
            // of every type are taken. Each element therefore needs a uid of its own, as an empty
            // one would start again at the roots.
            for (const RowPtr &r :
                 parent.isEmpty() ? store->children({}, rootTypes) : store->children(parent, {})) {
                out << r;
                walk(r->value("ELEMENT_ID"));
            }
        };
        walk({});
        return out;
    }

    // Declared before the store, so it is destroyed after it and the folder is removed only once
    // the store object is gone.
    testsupport::ScratchDir m_dir;
    std::unique_ptr<EmbeddedStore> store;
};

} // namespace

TEST_F(DemoComplexWbs, ComplexWbsInEveryStateWithRowsTheyReferTo)
{
    QSet<QString> currencies;
    // Only the data fields of level 2 are taken as currencies.
    for (const RowPtr &r : store->dataFields())
        if (r->value("LEVEL_ID") == "2")
            currencies << r->value("ELEMENT_ID");
    QSet<QString> repositories;
    for (const RowPtr &r : store->children({}, {pmeQUEUE}))
        repositories << r->value("ELEMENT_NAME");

    int categories = 0, nested = 0, projects = 0, withoutId = 0;
    QSet<QString> states;
    for (const RowPtr &r : tree({pmeFOLDER, pmePROJECT})) {
        const int type = r->value("TYPE_ID").toInt();
        if (type == pmeFOLDER) {
            ++categories;
            // The comparison adds 1 or 0, so this counts the folders that lie inside another
            // element.
            nested += !r->value("PARENT_ID").isEmpty();
            continue;
        }
        ASSERT_EQ(type, pmePROJECT);
        ++projects;
        states << r->value("FS_STATE");
        withoutId += r->value("REFERENCE_NUMBER").isEmpty();
        const RowPtr manager = store->element(r->value("MANAGER_ID"));
        // Stops the test if the manager's row is missing, since the next checks read from it.
        ASSERT_TRUE(manager) << r->value("ELEMENT_NAME").toStdString();
        EXPECT_EQ(manager->value("TYPE_ID").toInt(), pmeRESOURCE);
        EXPECT_EQ(r->value("FULL_NAME"), manager->value("ELEMENT_NAME"));
        EXPECT_TRUE(repositories.contains(r->value("TARGET_REPOSITORY")));
        EXPECT_TRUE(currencies.contains(r->value("CURRENCY_ID")));
        // The dates are compared as text, which follows the calendar only while they are stored
        // year first and with fixed widths.
        EXPECT_LT(r->value("START_DT"), r->value("FINISH_DT"));
        EXPECT_FALSE(store->element(r->value("PARENT_ID"))->value("TYPE_ID").toInt() != pmeFOLDER);
    }
    EXPECT_GE(categories, 10);
    EXPECT_GE(nested, 5);
    EXPECT_GE(projects, 30);
    // The set keeps each state once, so 9 means nine different ones, however many projects share
    // them.
    EXPECT_EQ(states.size(), 9) << "every synchronisation state";
    EXPECT_GT(withoutId, 0) << "some may still have their properties edited";
}

TEST_F(DemoComplexWbs, SharedAccountsWithWorkItemsSomeAssigned)
{
    QSet<QString> accounts;
    int items = 0;
    QSet<QString> codes;
    for (const RowPtr &r : tree({pmeSHAREDACCOUNT})) {
        const int type = r->value("TYPE_ID").toInt();
        if (type == pmeSHAREDACCOUNT)
            accounts << r->value("ELEMENT_ID");
        else
            items += type == pmeWORKITEM;
        // The check covers every row of the tree, so a work item may not repeat the code of an
        // account either.
        EXPECT_FALSE(codes.contains(r->value("FS_CODE"))) << "codes tell accounts apart";
        codes << r->value("FS_CODE");
    }
    EXPECT_GE(accounts.size(), 10);
    // An average, not a minimum for each account: 10 accounts need at least 30 work items between
    // them.
    EXPECT_GE(items, 3 * accounts.size());

    QSet<QString> assigned;
    int assignments = 0;
    for (const RowPtr &r : tree({pmeFOLDER, pmePROJECT}))
        if (r->value("TYPE_ID").toInt() == pmePROJECT)
            for (const RowPtr &a : store->assignedAccounts(r->value("ELEMENT_ID"))) {
                // Counts every assignment, while the set below keeps each account once.
                ++assignments;
                assigned << a->value("ELEMENT_ID");
                EXPECT_TRUE(accounts.contains(a->value("ELEMENT_ID")));
            }
    EXPECT_GT(assigned.size(), 0);
    EXPECT_LT(assigned.size(), accounts.size()) << "some accounts are left to assign";
    // More assignments than distinct accounts means at least one is used twice, such as 6
    // assignments over 5 accounts.
    EXPECT_GT(assignments, assigned.size()) << "an account may serve several complex WBS";
}
