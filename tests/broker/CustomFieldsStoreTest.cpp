// Custom fields in the store: definitions read through their broker, values inserted and updated
// through a custom-field broker and committed by its submit, checked by the field's data type.
#include "broker/testhooks/HostedStoreOwners.h"
#include "tests/support/BrokerFixture.h"

#include <QLocale>
#include <QScopeGuard>
#include <sqlite3.h>

#include <gtest/gtest.h>

namespace
{

// A store with six custom fields in two folders, a signed-in administrator and one folder element
// to hang values on. Tests work through brokers as a client would and reach into the store only
// for what brokers do not offer.
class CustomFieldsStore : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        BrokerTestHooks::OnStore(storePath(), [](EmbeddedStore &store) {
            store.begin();
            // The sixth entry is the data type and the seventh the security level; the last marks
            // a group heading. The types used here are 0 for text, 1 for money, 2 for a date, 3
            // for a whole number and 5 for a Y or N flag.
            const QList<EmbeddedStore::CustomFieldDefinition> fields = {
                {"SC_FOLDER", "CF_TEXT", "Remark", "none", 0, 0, 0, 0, 1, false},
                {"SC_FOLDER", "CF_MONEY", "Budget", "", 0, 1, 3, 0, 1, false},
                {"SC_FOLDER", "CF_DATE", "Due", "", 0, 2, 0, 0, 1, false},
                {"SC_FOLDER", "CF_COUNT", "Count", "", 0, 3, 0, 0, 1, false},
                {"SC_OTHER", "CF_FLAG", "Flag", "N", 0, 5, 0, 0, -1, false},
                {"SC_OTHER", "CF_GROUP", "Group", "", 64, 0, 0, 0, 2, true},
            };
            for (const auto &f : fields)
                store.addCustomField(f);
            store.commitTransaction();
        });
        logOnAdmin();
        // The result of the log-on is checked first, since the insert below needs the session.
        ASSERT_TRUE(lastSubmit == Variant(true));
        element = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
    }

    // FIELD_ID=FIELD_VALUE of every value row of the element, as the custom-field broker answers.
    QStringList values(const QString &uid)
    {
        // Asks a new broker each time, so the answer does not depend on the one that made the
        // change.
        Variant b = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER);
        Variant rows = b.call("getAssigned", {uid, 0});
        QStringList out;
        // The cursor starts before the first row, so next is called before any column is read; an
        // empty or null answer gives an empty list.
        while (!rows.isEmptyOrNull() && rows.call("next").toBool())
            out << rows.call("getColumn", {"FIELD_ID"}).toString() + "=" +
                       rows.call("getColumn", {"FIELD_VALUE"}).toString();
        return out;
    }

    // Inserts a value row for the shared element under a temporary uid and fills it in, but does
    // not submit. The caller submits the returned broker or clears its shadow; until then the
    // change is only pending.
    Variant setValue(const QString &temp, const QString &key, const QString &value)
    {
        Variant b = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER);
        b.call("insertCustomFields", {temp, element, key});
        b.call("update", {temp, "FIELD_VALUE", value, pebASSIGN_CUSTOM_FIELDS_BROKER});
        return b;
    }

    // Uid of the folder made in SetUp, the element that setValue writes to.
    QString element;
};

} // namespace

TEST_F(CustomFieldsStore, DefinitionsAreReadInTheirOrderWithEveryColumn)
{
    Variant b = brokerOf(pebCUSTOM_FIELDS);
    Variant rows = b.call("selectNoCache");
    QStringList seen;
    while (rows.call("next").toBool())
        seen << QStringList{rows.call("getColumn", {"FOLDER_ID"}).toString(),
                            rows.call("getColumn", {"FIELD_ID"}).toString(),
                            rows.call("getColumn", {"DATA_TYPE"}).toString(),
                            rows.call("getColumn", {"SECURITY_LEVEL"}).toString(),
                            rows.call("getColumn", {"GROUP_HEADING"}).toString()}
                    .join("/");
    // Rows come in the order in which SetUp added the fields. CF_MONEY reads as type 1 with
    // security level 3, and only CF_GROUP is a heading.
    EXPECT_EQ(seen,
              (QStringList{"SC_FOLDER/CF_TEXT/0/0/N", "SC_FOLDER/CF_MONEY/1/3/N", "SC_FOLDER/CF_DATE/2/0/N",
                           "SC_FOLDER/CF_COUNT/3/0/N", "SC_OTHER/CF_FLAG/5/0/N", "SC_OTHER/CF_GROUP/0/0/Y"}));
}

TEST_F(CustomFieldsStore, AValueIsInsertedUpdatedAndSubmittedAndASecondInsertNamesTheSameValue)
{
    Variant b = setValue("%cf1", "CF_TEXT", "hello");
    EXPECT_EQ(values(element), QStringList{"CF_TEXT=hello"}); // pending, seen by this session
    ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool()) << qPrintable(b.call("getError").toString());
    EXPECT_EQ(values(element), QStringList{"CF_TEXT=hello"});

    Variant rows = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER).call("getAssigned", {element, 0});
    const Variant found = rows.call("FindByColumnValue", {"FIELD_ID", "CF_TEXT"});
    const QString id = found.call("getUID").toString();
    // The stored row has a uid of 32 characters, not the temporary %cf1.
    EXPECT_EQ(id.size(), 32);
    // The temporary uid keeps naming the stored value after the submit.
    Variant again = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER);
    again.call("update", {"%cf1", "FIELD_VALUE", "again", pebASSIGN_CUSTOM_FIELDS_BROKER});
    ASSERT_TRUE(again.call("submit", {ByRef(again)}).toBool());
    // A new temporary uid for the same element and field must not make a second row: the one value
    // goes from again to twice.
    Variant second = setValue("%cf2", "CF_TEXT", "twice");
    ASSERT_TRUE(second.call("submit", {ByRef(second)}).toBool());
    EXPECT_EQ(values(element), QStringList{"CF_TEXT=twice"});
}

TEST_F(CustomFieldsStore, ValuesAreCheckedByTheFieldsDataTypeAndAFailedSubmitStoresNothing)
{
    struct Case {
        const char *key;
        const char *value;
        bool accepted;
    };
    const Case cases[] = {
        {"CF_MONEY", "1234.50", true},    {"CF_MONEY", "1234,50", false},
        {"CF_MONEY", "-3", true},         {"CF_DATE", "2005-03-01 17:00:00", true},
        {"CF_DATE", "01.03.2005", false}, {"CF_COUNT", "12", true},
        {"CF_COUNT", "1.5", false},       {"CF_FLAG", "Y", true},
        {"CF_FLAG", "yes", false},        {"CF_TEXT", "any, text", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        Variant b = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER);
        // Starts each case without pending changes from the one before, so the result of the
        // submit belongs to this value alone.
        b.call("ClearShadow");
        // A temporary uid goes on naming its stored value after a submit, so each case takes a new
        // one: %type1, %type2 and so on.
        const QString temp = QStringLiteral("%type%1").arg(++n);
        b.call("insertCustomFields", {temp, element, c.key});
        b.call("update", {temp, "FIELD_VALUE", c.value, pebASSIGN_CUSTOM_FIELDS_BROKER});
        const bool ok = b.call("submit", {ByRef(b)}).toBool();
        EXPECT_EQ(ok, c.accepted) << c.key << " " << c.value;
        if (!c.accepted) {
            EXPECT_EQ(b.call("getError").toString(), QString::number(storecodes::InvalidEntry)) << c.key;
        }
        const QStringList now = values(element);
        // Looks for the exact pair instead of comparing the whole list, because values accepted
        // earlier for other fields are still there.
        EXPECT_EQ(now.contains(QString(c.key) + "=" + c.value), c.accepted) << c.key << " " << c.value;
    }
}

TEST_F(CustomFieldsStore, ValuesMatchTheirTypeWholeAndWithinRangeInEitherLocale)
{
    struct Case {
        const char *key;
        const char *value;
        bool accepted;
    };
    // The values sit on both sides of each limit. Whole numbers end at the bounds of a signed
    // 64-bit integer, one further is refused. Dates must exist in the calendar, so 29 February
    // passes in 2024 and fails in 2023. A trailing line break or leading blank is refused, which
    // catches a check that matches only part of the text.
    const Case cases[] = {
        {"CF_MONEY", "5", true},
        {"CF_MONEY", "5\n", false},
        {"CF_MONEY", "1.5\n", false},
        {"CF_MONEY", " 5", false},
        {"CF_COUNT", "9223372036854775807", true},
        {"CF_COUNT", "9223372036854775808", false},
        {"CF_COUNT", "-9223372036854775808", true},
        {"CF_COUNT", "-9223372036854775809", false},
        {"CF_COUNT", "12345678901234567890123", false},
        {"CF_COUNT", "7\n", false},
        {"CF_DATE", "2024-02-29", true},
        {"CF_DATE", "2023-02-29", false},
        {"CF_DATE", "2024-02-30", false},
        {"CF_DATE", "2024-99-99", false},
        {"CF_DATE", "2024-12-31 23:59:59", true},
        {"CF_DATE", "2024-12-31 24:00:00", false},
        {"CF_DATE", "2024-12-31 23:60", false},
        {"CF_DATE", "2016-12-31 23:59:60", false}, // a leap second is no time the server keeps
        {"CF_DATE", "2024-01-01 00:00:00.999", true},
        {"CF_DATE", "2024-01-01\n", false},
        {"CF_FLAG", "Y\n", false},
    };
    int n = 0;
    for (const char *locale : {"C", "de_DE"}) {
        // German writes the decimal sign as a comma, so a check that followed the default locale
        // would give other results in the second pass.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        // The default locale belongs to the whole process, so it is put back at the end of each
        // pass, before other tests can see it.
        const auto back = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.key + " " + c.value);
            // The counter runs on through both locales: with 21 cases the second pass begins at
            // %range22, so no temporary uid is used twice.
            Variant b = setValue(QStringLiteral("%range%1").arg(++n), c.key, c.value);
            EXPECT_EQ(b.call("submit", {ByRef(b)}).toBool(), c.accepted);
            // An accepted submit leaves the error at 0.
            EXPECT_EQ(b.call("getError").toString(),
                      c.accepted ? "0" : QString::number(storecodes::InvalidEntry));
            EXPECT_EQ(values(element).contains(QString(c.key) + "=" + c.value), c.accepted);
            b.call("ClearShadow");
        }
    }
}

TEST_F(CustomFieldsStore, ValuesOfComplexWbsElementsNeedTheComplexWbsRight)
{
    // A value stored by the administrator, then changed and added by an administrator without the right.
    Variant first = setValue("%kept", "CF_TEXT", "kept");
    ASSERT_TRUE(first.call("submit", {ByRef(first)}).toBool());
    // Made while the administrator is still signed in; it serves below as an element outside the
    // complex WBS.
    const QString queue = insertAndSubmit(pebFINSYS_REPOSITORIES, Variant::null(), "Queue", pmeQUEUE);
    BrokerTestHooks::OnStore(storePath(), [&](EmbeddedStore &store) {
        store.begin();
        // This user gets the administration right and no other, so a refusal below can only come
        // from the missing complex-WBS right.
        store.addUser("nowbs", "No WBS", office, AdministrationRight, 0, "N0wbsSecret",
                      QDateTime::currentDateTimeUtc().addDays(30));
        store.commitTransaction();
    });
    // Drops the administrator's component before the log-on, so that the brokers asked for below
    // work for the new user.
    CoQelBroker::ResetComponent();
    logOn("nowbs", "N0wbsSecret");
    ASSERT_TRUE(lastSubmit == Variant(true));
    Variant change = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER);
    Variant rows = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER).call("getAssigned", {element, 0});
    ASSERT_TRUE(rows.call("next").toBool());
    // The stored value is addressed by its own ELEMENT_ID, not by the uid of the element it
    // belongs to.
    const QString keptId = rows.call("getColumn", {"ELEMENT_ID"}).toString();
    change.call("update", {keptId, "FIELD_VALUE", "changed", pebASSIGN_CUSTOM_FIELDS_BROKER});
    // The update itself is taken without complaint; the right is checked when the change is
    // submitted.
    EXPECT_FALSE(change.call("submit", {ByRef(change)}).toBool());
    EXPECT_EQ(errorOf(change), "200347");
    // Pending changes are visible to their own session, so refused ones are cleared before the
    // values are read again.
    change.call("ClearShadow");
    Variant added = setValue("%added", "CF_MONEY", "5");
    EXPECT_FALSE(added.call("submit", {ByRef(added)}).toBool());
    EXPECT_EQ(errorOf(added), "200347");
    added.call("ClearShadow");
    // The old value is unchanged and the refused CF_MONEY value is not there.
    EXPECT_EQ(values(element), QStringList({"CF_TEXT=kept"}));
    // A value of an element that is no complex-WBS element needs only the administration right.
    Variant other = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER);
    // Spelled out instead of calling setValue, which writes to the shared folder element.
    other.call("insertCustomFields", {"%other", queue, "CF_TEXT"});
    other.call("update", {"%other", "FIELD_VALUE", "free", pebASSIGN_CUSTOM_FIELDS_BROKER});
    EXPECT_TRUE(other.call("submit", {ByRef(other)}).toBool()) << errorOf(other).toStdString();
    EXPECT_EQ(values(queue), QStringList({"CF_TEXT=free"}));
}

TEST_F(CustomFieldsStore, UnknownFieldsElementsAndOtherBrokersAreRefused)
{
    Variant wrong = brokerOf(pebFINSYS_COMPLEXWBS);
    // A broker of another kind refuses the call at once with an exception, while a wrong field or
    // element, as below, is found only by the submit.
    EXPECT_THROW(wrong.call("insertCustomFields", {"%x1", element, "CF_TEXT"}), EOleException);

    Variant b = setValue("%x2", "NO_SUCH_FIELD", "v");
    EXPECT_FALSE(b.call("submit", {ByRef(b)}).toBool());
    EXPECT_EQ(b.call("getError").toString(), QString::number(storecodes::InvalidParameter));

    Variant c = brokerOf(pebASSIGN_CUSTOM_FIELDS_BROKER);
    // The uid has the usual 32 characters but names no element, so it is the lookup that fails,
    // not the form of the uid.
    c.call("insertCustomFields", {"%x3", "0123456789abcdef0123456789abcdef", "CF_TEXT"});
    EXPECT_FALSE(c.call("submit", {ByRef(c)}).toBool());
    EXPECT_EQ(c.call("getError").toString(), QString::number(storecodes::RecordNotFound));
    EXPECT_TRUE(values(element).isEmpty());
}

TEST_F(CustomFieldsStore, DeletingTheElementRemovesItsValues)
{
    Variant b = setValue("%d1", "CF_TEXT", "gone soon");
    ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool());
    Variant tree = brokerOf(pebFINSYS_COMPLEXWBS);
    // Delete is pending as well; the element and its values go with the submit.
    tree.call("Delete", {element});
    ASSERT_TRUE(tree.call("submit", {ByRef(tree)}).toBool());
    // Looks in the store itself, so rows left behind by the deleted element would show up.
    EXPECT_TRUE(BrokerTestHooks::WithStore(
        storePath(), [&](EmbeddedStore &store) { return store.customFieldValues(element).isEmpty(); }));
}

TEST_F(CustomFieldsStore, AStoreMadeBeforeCustomFieldsGetsTheirTablesWhenOpenedForWriting)
{
    // An old store as it lies in its folder while no program has it open.
    CoQelBroker::ResetComponent();
    // The store must have been let go before SQLite opens the same file directly, otherwise the
    // tables would be dropped under a running owner.
    ASSERT_TRUE(HostedStoreOwners::waitForEnd(storePath()));
    sqlite3 *db = nullptr;
    // Without the create flag a wrong path fails here instead of making a new, empty database.
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(storePath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE custom_field_values; DROP TABLE custom_fields;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);
    auto store = EmbeddedStore::open(storePath());
    // The query answers with no rows instead of failing on a missing table, so opening has made
    // the tables again, without definitions.
    EXPECT_TRUE(store->customFields().isEmpty());
    store->begin();
    // Writing one definition and reading it back shows that the new table can be used, not only
    // that it exists.
    store->addCustomField({"F", "NEW", "New", "", 0, 0, 0, 0, -1, false});
    store->commitTransaction();
    EXPECT_EQ(store->customFields().size(), 1);
}
