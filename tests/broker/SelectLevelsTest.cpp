#include <QLocale>
#include <QMap>
#include <QScopeGuard>

#include "broker/EmbeddedStore.h"
#include "broker/StoreKinds.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/TestSupport.h"

namespace
{

class SelectLevels : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
    }

    // The tree list's reading of a flat answer: a row's descendants are the rows after it with a smaller
    // LEVEL_ID. Writes "name(children)" lists; returns the level it stopped at, -1 at the end.
    static int loadLevel(const Variant &rows, int level, QString &out)
    {
        for (bool first = true;;) {
            if (!rows.call("next").toBool())
                return -1;
            const int l = rows.call("getInt", {"LEVEL_ID"}).toInt();
            if (l >= level) {
                rows.call("prev");
                return l;
            }
            out += (first ? "" : ",") + rows.call("getColumn", {"ELEMENT_NAME"}).toString();
            first = false;
            QString below;
            loadLevel(rows, l, below);
            if (!below.isEmpty())
                out += "(" + below + ")";
        }
    }
    // A child tree's expansion: the first row is passed over, the rest loads under the expanded node.
    static QString expansion(const Variant &rows)
    {
        QString out;
        if (rows.isEmptyOrNull())
            return out;
        rows.call("next");
        loadLevel(rows, 1000, out);
        return out;
    }
    static QString flatLoad(const Variant &rows)
    {
        QString out;
        loadLevel(rows, 1000, out);
        return out;
    }
    QString rename(int kind, const QString &uid, const QString &name)
    {
        Variant b = brokerOf(kind);
        b.call("update", {uid, "ELEMENT_NAME", name, kind});
        b.call("submit", {ByRef(b)});
        return errorOf(b);
    }
};

TEST_F(SelectLevels, ChildSelectsGrowTheBrokersDataAndAReselectRenewsANode)
{
    Variant tree = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    const Variant load = tree.call("select2", {Variant::null(), -1, 0, true});
    const Variant org = load.call("getChild");
    ASSERT_EQ(org.call("getColumn", {"ELEMENT_NAME"}).toString(), "Org");
    // Expanding the organisation (tree level 0) and then its office (level 1).
    const Variant officeLevel = tree.call("select1", {org.call("getUid"), 0, 0});
    EXPECT_EQ(childNames(officeLevel), QStringList{"Office"});
    tree.call("select1", {office, 1, 0});

    // The broker's data keeps the whole loaded tree under the first load's root.
    auto cachedNames = [&] {
        QStringList names;
        const Variant root = tree.call("getData").call("getRootNode");
        for (Variant n = root.call("getChild"); !n.isEmptyOrNull(); n = n.call("getChild"))
            names << n.call("getColumn", {"ELEMENT_NAME"}).toString();
        return names;
    };
    EXPECT_EQ(cachedNames(), (QStringList{"Org", "Office", "Admin User"}));

    // A forced reselect of one node without expanding (as after an edit) renews its row and keeps its
    // children.
    ASSERT_EQ(rename(pebFINSYS_EMPLOYEE_FILTER, office, "Head Office"), "0");
    const Variant renewed = tree.call("select2", {office, -2, 0, false});
    EXPECT_EQ(renewed.call("getColumn", {"ELEMENT_NAME"}).toString(), "Head Office");
    EXPECT_EQ(cachedNames(), (QStringList{"Org", "Head Office", "Admin User"}));

    // A node the data does not hold: without expand only the node itself, with it one level below.
    Variant other = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    other.call("select2", {Variant::null(), -1, 0, true});
    const Variant bare = other.call("select2", {office, -2, 0, false});
    EXPECT_EQ(bare.call("getColumn", {"CHILD_COUNT"}).toInt(), 3);
    EXPECT_TRUE(bare.call("getChild").isEmpty());
    EXPECT_EQ(childNames(other.call("select2", {office, -1, 0, true})).size(), 3);
    EXPECT_EQ(other.call("getData")
                  .call("getRootNode")
                  .call("getChild")
                  .call("getColumn", {"ELEMENT_NAME"})
                  .toString(),
              "Org");

    // A grid's load (level 0) reads the first level; ClearCache forgets the data, the next read loads the
    // root.
    EXPECT_EQ(childNames(tree.call("select2", {Variant::null(), 0, 0, true})), QStringList{"Org"});
    tree.call("select1", {org.call("getUid"), 0, 0});
    tree.call("ClearCache");
    const Variant fresh = tree.call("getData").call("getRootNode").call("getChild");
    EXPECT_EQ(fresh.call("getColumn", {"ELEMENT_NAME"}).toString(), "Org");
    EXPECT_TRUE(fresh.call("getChild").isEmpty());
}

// Expanding a level again renews the nodes the data holds: a node handed out before reads its element's fresh
// row, a node expanded before holds no children until it is expanded again, and a level whose elements
// changed gets nodes for exactly the elements it has now.
TEST_F(SelectLevels, ALevelReadAgainRenewsTheNodesItHeld)
{
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F", pmeFOLDER);
    const QString a = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "A", pmeFOLDER);
    insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "B", pmeFOLDER);
    insertAndSubmit(pebFINSYS_COMPLEXWBS, a, "Under A", pmePROJECT);
    Variant tree = brokerOf(pebFINSYS_COMPLEXWBS);
    tree.call("select2", {Variant::null(), -1, 0, true});
    const Variant first = tree.call("select1", {folder, 1, 0});
    ASSERT_EQ(childNames(first), (QStringList{"A", "B"}));
    const Variant nodeA = (first.isArray() ? first.at(0) : first).call("getChild");
    ASSERT_EQ(nodeA.call("getUid").toString(), a);
    EXPECT_EQ(childNames(tree.call("select1", {a, 2, 0})), QStringList{"Under A"});
    ASSERT_FALSE(nodeA.call("getChild").isEmptyOrNull());

    // The same elements, one renamed: the earlier node reads the new name and, like a new node, has no
    // children; its next sibling is still the level's second node.
    ASSERT_EQ(rename(pebFINSYS_COMPLEXWBS, a, "A2"), "0");
    const Variant again = tree.call("select1", {folder, 1, 0});
    EXPECT_EQ(childNames(again), (QStringList{"A2", "B"}));
    EXPECT_EQ(nodeA.call("getColumn", {"ELEMENT_NAME"}).toString(), "A2");
    EXPECT_TRUE(nodeA.call("getChild").isEmptyOrNull());
    EXPECT_EQ(nodeA.call("next").call("getColumn", {"ELEMENT_NAME"}).toString(), "B");
    EXPECT_EQ(childNames(tree.call("select1", {a, 2, 0})), QStringList{"Under A"});

    // One element more: the level answers every element once, the new one last, and the data finds it.
    const QString added = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "C", pmeFOLDER);
    EXPECT_EQ(childNames(tree.call("select1", {folder, 1, 0})), (QStringList{"A2", "B", "C"}));
    EXPECT_EQ(tree.call("select2", {added, -2, 0, false}).call("getColumn", {"ELEMENT_NAME"}).toString(),
              "C");
}

TEST_F(SelectLevels, GetAssignedAnswersInTheLevelOrderTheChildTreeReads)
{
    const QString folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "F", pmeFOLDER);
    const QString wbs = insertAndSubmit(pebFINSYS_COMPLEXWBS, folder, "W", pmePROJECT);
    const QString accA =
        insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "AccA", pmeSHAREDACCOUNT);
    const QString accB =
        insertAndSubmit(pebFINSYS_SHAREDFERROWACC, Variant::null(), "AccB", pmeSHAREDACCOUNT);
    insertAndSubmit(pebFINSYS_SHAREDFERROWACC, accA, "Item1", pmeWORKITEM);
    insertAndSubmit(pebFINSYS_SHAREDFERROWACC, accA, "Item2", pmeWORKITEM);
    Variant lower = brokerOf(pebFINSYS_SHAREDFERROWACC);
    lower.call("Assign", {"%1", wbs, "AccA", pmeSHAREDACCOUNT, accA});
    lower.call("Assign", {"%2", wbs, "AccB", pmeSHAREDACCOUNT, accB});
    ASSERT_TRUE(lower.call("submit", {ByRef(lower)}).toBool());

    struct Case {
        const char *name;
        QString uid;
        int bits;
        bool expansion;
        const char *tree;
    };
    const Case cases[] = {
        {"load of a complex WBS (flat, each row a top node)", wbs, 0, false, "AccA,AccB"},
        {"expanding a complex WBS", wbs, 1, true, "AccA(Item1,Item2),AccB"},
        {"expanding an account", accA, 1, true, "Item1,Item2"},
        {"expanding an account without bit 1 loses its first item", accA, 0, true, "Item2"},
        {"expanding a leaf", accB, 1, true, ""},
        {"without uid", QString(), 1, true, ""},
        {"custom-field mode of a resource", adminId, 7, true, ""},
    };
    for (const Case &c : cases) {
        const Variant rows = lower.call("getAssigned", {c.uid, c.bits});
        EXPECT_EQ(c.expansion ? expansion(rows) : flatLoad(rows), c.tree) << c.name;
        EXPECT_EQ(errorOf(lower), "0") << c.name;
    }

    // Levels fall from a row to its children and reach 0 at the deepest rows, which get no expand button.
    Variant org = brokerOf(pebFINSYS_EMPLOYEE_FILTER);
    const QString orgId =
        childNamed(org.call("select2", {Variant::null(), -1, 0, true}), "Org").call("getUid").toString();
    const Variant rows = org.call("getAssigned", {orgId, 1});
    QStringList levels;
    while (rows.call("next").toBool())
        levels << rows.call("getColumn", {"ELEMENT_NAME"}).toString() + ":" +
                      rows.call("getColumn", {"LEVEL_ID"}).toString();
    EXPECT_EQ(levels, (QStringList{"Org:2", "Office:1", "Admin User:0", "Plain User:0", "Expired User:0"}));
    EXPECT_EQ(expansion(org.call("getAssigned", {orgId, 1})), "Office(Admin User,Plain User,Expired User)");
}

TEST_F(SelectLevels, RichTextsAreKeptPerTableTypeAndStoredAtOnce)
{
    const QString queue = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "QRTF", pmeQUEUE);
    Variant b = brokerOf(pebFINSYS_REPOSITORIES);
    Variant inner = b.call("getBroker");
    inner.call("UpdateClob", {queue, pttNONE, "{\\rtf1 plain}"});
    inner.call("UpdateClob", {queue, pttWBS, "{\\rtf1 wbs}"});
    EXPECT_EQ(errorOf(b), "0");
    // Nothing is pending: dropping the pending changes keeps the texts, and another session reads them.
    b.call("ClearShadow");
    CoQelBroker::ResetComponent();
    logOnAdmin();
    Variant r = brokerOf(pebFINSYS_REPOSITORIES);
    Variant ri = r.call("getBroker");
    EXPECT_EQ(ri.call("select", {pttNONE, queue, "NOTES"}).toString(), "{\\rtf1 plain}");
    EXPECT_EQ(ri.call("select", {pttWBS, queue, "NOTES"}).toString(), "{\\rtf1 wbs}");
    EXPECT_EQ(ri.call("selectRTF", {queue, "NOTES"}).toString(), "{\\rtf1 plain}");
    auto arrayText = [&] {
        return ri.call("select", {queue, "NOTES"})
            .at(0)
            .call("getChild")
            .call("getColumn", {"NOTES"})
            .toString();
    };
    EXPECT_EQ(arrayText(), "{\\rtf1 plain}");
    // The key-only reads take the table type put on the broker.
    ri.put("tableType", pttWBS);
    EXPECT_EQ(ri.call("selectRTF", {queue, "NOTES"}).toString(), "{\\rtf1 wbs}");
    EXPECT_EQ(arrayText(), "{\\rtf1 wbs}");
    // An element without a rich text answers its column; a missing element an empty text (Null for the
    // array).
    const QString other = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "QPLAIN", pmeQUEUE);
    r.call("update", {other, "DESCRIPTION", "plain words", pebFINSYS_REPOSITORIES});
    ASSERT_TRUE(r.call("submit", {ByRef(r)}).toBool());
    EXPECT_EQ(ri.call("selectRTF", {other, "DESCRIPTION"}).toString(), "plain words");
    EXPECT_EQ(ri.call("selectRTF", {QString(32, u'f'), "DESCRIPTION"}).toString(), "");
    EXPECT_TRUE(ri.call("select", {QString(32, u'f'), "NOTES"}).isNull());

    // The rich edit's limit of 32,000 characters fits; what does not fit, or an unknown table type, raises.
    const QString longText(32000, u'x');
    ri.call("UpdateClob", {queue, pttNONE, longText});
    EXPECT_EQ(ri.call("selectRTF", {queue, "NOTES"}).toString(), "{\\rtf1 wbs}"); // tableType is still pttWBS
    EXPECT_EQ(ri.call("select", {pttNONE, queue, "NOTES"}).toString(), longText);
    struct Case {
        const char *name;
        QString uid;
        int table;
        QString text;
        int code;
    };
    const Case cases[] = {
        {"too long", queue, pttNONE, QString(300 * 1024, u'x'), 100011},
        {"table type out of range", queue, 24, "t", 100005},
        {"missing element", QString(32, u'f'), pttNONE, "t", 200004},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(ri.call("UpdateClob", {c.uid, c.table, c.text}), EOleException) << c.name;
        EXPECT_EQ(r.call("getRequestError").toInt(), c.code) << c.name;
    }
    EXPECT_EQ(ri.call("select", {pttNONE, queue, "NOTES"}).toString(), longText);
}

// The store reads the rows and then their values; each value reaches its own row whatever order the values
// come in, keys and texts beyond ASCII too.
TEST(StoreRows, EveryRowGetsItsOwnValuesInAnyOrder)
{
    testsupport::ScratchDir dir;
    auto store = EmbeddedStore::create(dir.file("rows.sqlite"), 1000);
    store->begin();
    const QString plan = store->insertElement(storekinds::pmePROJECT, {}, QStringLiteral("Plan"));
    QStringList accounts;
    for (int i = 0; i < 4; ++i)
        accounts << store->insertElement(storekinds::pmeRESOURCE, plan, QStringLiteral("Account %1").arg(i),
                                         {{"FS_CODE", QStringLiteral("C%1").arg(i)},
                                          {QString::fromUtf8("GRÖSSE"), QString::fromUtf8("%1 m²").arg(i)}});
    // Assigned in another order than made: the values come in the order of the assignments, the rows in
    // the order the elements were made.
    for (const int i : {2, 0, 3, 1})
        store->addAssignment(plan, accounts[i]);
    store->commitTransaction();
    const auto check = [](const QList<RowPtr> &rows) {
        ASSERT_EQ(rows.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[i]->value("ELEMENT_NAME"), QStringLiteral("Account %1").arg(i));
            EXPECT_EQ(rows[i]->value("FS_CODE"), QStringLiteral("C%1").arg(i));
            EXPECT_EQ(rows[i]->value(QString::fromUtf8("GRÖSSE")), QString::fromUtf8("%1 m²").arg(i));
        }
    };
    check(store->assignedAccounts(plan));
    check(store->children(plan, {}));
    EXPECT_EQ(store->element(accounts[3])->value("FS_CODE"), "C3");
}

// Rows share texts they repeat (a parent's id, an element's own id, small whole numbers); every row still
// answers its own texts exactly, numbers with leading zeros, signs or blanks too, in either locale.
TEST(StoreRows, SharedTextsLeaveEveryRowItsOwnText)
{
    const char *const values[] = {"0",   "9",  "10", "999", "1000", "00",  "01",
                                  "007", "-1", " 1", "1 ",  "1.5",  "1,5", ""};
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        testsupport::ScratchDir dir;
        auto store = EmbeddedStore::create(dir.file("rows.sqlite"), 1000);
        store->begin();
        const QStringList parents = {store->insertElement(storekinds::pmeORGANIZATION, {}, "North"),
                                     store->insertElement(storekinds::pmeORGANIZATION, {}, "South")};
        QStringList ids;
        for (const char *value : values)
            ids << store->insertElement(storekinds::pmeRESOURCE, parents[ids.size() % 2],
                                        QStringLiteral("Resource %1").arg(ids.size()),
                                        {{"FS_CODE", QString::fromLatin1(value)}});
        store->commitTransaction();
        // Found one by one, the parent changing from each element to the next.
        for (int i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(values[i]);
            const RowPtr row = store->element(ids[i]);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->value("ELEMENT_ID"), ids[i]);
            EXPECT_EQ(row->value("ORIGINAL_ID"), ids[i]);
            EXPECT_EQ(row->value("PARENT_ID"), parents[i % 2]);
            EXPECT_EQ(row->value("FS_CODE"), QString::fromLatin1(values[i]));
        }
        for (int p = 0; p < 2; ++p) {
            const QList<RowPtr> rows = store->children(parents[p], {});
            ASSERT_EQ(rows.size(), (ids.size() + 1 - p) / 2);
            for (int r = 0; r < rows.size(); ++r) {
                const int i = r * 2 + p;
                EXPECT_EQ(rows[r]->value("ELEMENT_ID"), ids[i]);
                EXPECT_EQ(rows[r]->value("PARENT_ID"), parents[p]);
                EXPECT_EQ(rows[r]->value("FS_CODE"), QString::fromLatin1(values[i])) << values[i];
            }
        }
        EXPECT_EQ(store->element(parents[1])->value("PARENT_ID"), QString());
    }
}

// Each element holds its own keys, in orders that change from element to element: keys that start alike,
// share a length and first letter, differ only beyond ASCII, and more keys than the store shares.
TEST(StoreRows, EveryRowGetsExactlyItsOwnKeysWhateverTheirOrderAndNumber)
{
    using Values = QList<std::pair<QString, QString>>;
    const QString grosse = QString::fromUtf8("GRÖSSE"), grosseAscii = QStringLiteral("GROSSE");
    Values many;
    for (int k = 0; k < 70; ++k)
        many.append({QStringLiteral("K%1").arg(k, 2, 10, QChar(u'0')), QStringLiteral("v%1").arg(k)});
    const QList<Values> cases = {
        {{"FS_CODE", "a"}, {"KEY_A", "1"}},
        {{"KEY_B", "2"}, {"FS_CODE", "b"}},
        {{"FS", "c"}, {"FS_CODE", "d"}, {"FS_CODE_2", "e"}},
        {{"FS_CODE_2", "f"}},
        {{grosse, QString::fromUtf8("ä")}, {grosseAscii, "a"}},
        {{grosseAscii, "b"}},
        {},
        many,
        {{"KEY_A", "3"}, {"KEY_B", "4"}, {"FS_CODE", "g"}},
        {{"K69", "last"}, {"FS", "h"}},
    };
    testsupport::ScratchDir dir;
    auto store = EmbeddedStore::create(dir.file("rows.sqlite"), 1000);
    store->begin();
    const QString org = store->insertElement(storekinds::pmeORGANIZATION, {}, QStringLiteral("Org"));
    QStringList ids;
    for (const Values &values : cases)
        ids << store->insertElement(storekinds::pmeRESOURCE, org, QStringLiteral("R%1").arg(ids.size()),
                                    values);
    store->commitTransaction();
    // The values a row holds beyond the element's own columns, by key.
    const auto valuesOf = [](const RowPtr &row) {
        QMap<QString, QString> held;
        for (qsizetype i = 8; i < row->cols.size(); ++i)
            held.insert(row->cols[i].first, row->cols[i].second);
        return held;
    };
    const auto expected = [](const Values &values) {
        QMap<QString, QString> want;
        for (const auto &[key, value] : values)
            want.insert(key, value);
        return want;
    };
    // Read twice: the second read meets the keys the first one shared.
    for (int round = 0; round < 2; ++round) {
        const QList<RowPtr> rows = store->children(org, {});
        ASSERT_EQ(rows.size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i]->value("ELEMENT_ID"), ids[i]);
            EXPECT_EQ(valuesOf(rows[i]), expected(cases[i]));
        }
        for (qsizetype i = cases.size() - 1; i >= 0; --i)
            EXPECT_EQ(valuesOf(store->element(ids[i])), expected(cases[i])) << i;
    }
}

// Whole-number columns at both sides of the texts made once for the program: every row answers its own
// number, and a text taken from a row and changed leaves every other row's text as it was.
TEST(StoreRows, NumberColumnsAnswerTheirOwnTextOnBothSidesOfTheSharedNumbers)
{
    testsupport::ScratchDir dir;
    auto store = EmbeddedStore::create(dir.file("rows.sqlite"), 1000);
    store->begin();
    const QList<int> counts = {0, 1, 9, 10, 1023, 1024, 1025};
    QStringList parents;
    for (const int count : counts) {
        parents << store->insertElement(storekinds::pmeORGANIZATION, {}, QStringLiteral("Org %1").arg(count));
        for (int c = 0; c < count; ++c)
            store->insertElement(storekinds::pmeRESOURCE, parents.last(), QStringLiteral("R%1").arg(c));
    }
    store->commitTransaction();
    for (int round = 0; round < 2; ++round) {
        const QList<RowPtr> rows = store->children({}, {storekinds::pmeORGANIZATION});
        ASSERT_EQ(rows.size(), counts.size());
        for (qsizetype i = 0; i < counts.size(); ++i) {
            SCOPED_TRACE(counts[i]);
            QString count = rows[i]->value("CHILD_COUNT");
            EXPECT_EQ(count, QString::number(counts[i]));
            EXPECT_EQ(QString(reinterpret_cast<const QChar *>(count.utf16())), QString::number(counts[i]));
            EXPECT_EQ(rows[i]->value("TYPE_ID"), QString::number(storekinds::pmeORGANIZATION));
            EXPECT_EQ(rows[i]->value("SUB_TYPE_ID"), "0");
            count += u'7';
            rows[i]->set("SUB_TYPE_ID", rows[i]->value("SUB_TYPE_ID") + u'5');
            EXPECT_EQ(rows[i]->value("SUB_TYPE_ID"), "05");
        }
        EXPECT_EQ(store->children(parents[1], {}).first()->value("CHILD_COUNT"), "0");
    }
}

// The root level of each list of types is read afresh at every request, with a statement kept for each
// list: elements made since show, and the store keeps no more statements however often it is read.
TEST(StoreRows, RootLevelsOfEachTypeListAnswerTheStoreAsItIsNow)
{
    testsupport::ScratchDir dir;
    auto store = EmbeddedStore::create(dir.file("rows.sqlite"), 1000);
    const QList<int> organisations = {storekinds::pmeORGANIZATION, storekinds::pmeRESOURCE};
    const QList<int> queues = {storekinds::pmeQUEUE};
    const auto names = [&](const QList<int> &types) {
        QStringList out;
        for (const RowPtr &row : store->children({}, types))
            out << row->value("ELEMENT_NAME");
        return out;
    };
    const auto add = [&](int type, const QString &name) {
        store->begin();
        store->insertElement(type, {}, name);
        store->commitTransaction();
    };
    add(storekinds::pmeORGANIZATION, "North");
    add(storekinds::pmeQUEUE, "Inbox");
    EXPECT_EQ(names(organisations), QStringList{"North"});
    EXPECT_EQ(names(queues), QStringList{"Inbox"});
    EXPECT_EQ(names({}), (QStringList{"North", "Inbox"}));
    const int statements = store->statementCount();
    add(storekinds::pmeRESOURCE, "Loner");
    add(storekinds::pmeQUEUE, "Outbox");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(names(organisations), (QStringList{"North", "Loner"}));
        EXPECT_EQ(names(queues), (QStringList{"Inbox", "Outbox"}));
        EXPECT_EQ(names({storekinds::pmeRESOURCE, storekinds::pmeORGANIZATION}),
                  (QStringList{"North", "Loner"}));
        EXPECT_EQ(names({}), (QStringList{"North", "Inbox", "Loner", "Outbox"}));
    }
    // One more type list: its two statements, and no more.
    EXPECT_EQ(store->statementCount(), statements + 2);
}

// Columns are found by their whole name: names of one length and first letter, a name inside another,
// and the empty name.
TEST(StoreRows, ARowFindsEachColumnByItsWholeName)
{
    RowData row;
    row.cols = {{"TYPE_ID", "1"}, {"TYPE_IX", "2"}, {"T", "3"}, {"", "4"}, {"TYPE", "5"}};
    const struct {
        const char *column;
        int index;
    } cases[] = {{"TYPE_ID", 0}, {"TYPE_IX", 1},   {"T", 2},        {"", 3},   {"TYPE", 4},
                 {"TYPE_I", -1}, {"TYPE_IDX", -1}, {"type_id", -1}, {"U", -1}, {"XYPE_ID", -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(row.indexOf(QString::fromLatin1(c.column)), c.index) << c.column;
        EXPECT_EQ(row.has(QString::fromLatin1(c.column)), c.index >= 0) << c.column;
    }
    row.set("TYPE_IX", "9");
    row.set("TYPE_I", "8");
    EXPECT_EQ(row.value("TYPE_ID"), "1");
    EXPECT_EQ(row.value("TYPE_IX"), "9");
    EXPECT_EQ(row.value("TYPE_I"), "8");
    EXPECT_EQ(row.cols.size(), 6);
}

} // namespace
