// Stored values through the real editors of the typed columns: what a cell shows for a server value,
// that an editor opened and left sends nothing, and that a typed value reaches the store as the
// server keeps it and shows the same after a reload.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "platform/window/DialogScript.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/CellKeys.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/ValueTableFormats.h"
#include "treelist/QelTreeList.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The element property that store(), stored() and column() work with. Tests with several columns
// give the others a key of their own.
const QString ValueKey = QStringLiteral("DESCRIPTION");

// Runs a value round trip: store() writes behind the tree's back, reload() brings it into the
// cells, edit() drives the real editor, and sent and stored() show what came out. The tests
// compare both, because a needless send can leave the store looking right.
class StoredValues : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        // A failed log-on would make the later steps fail for unrelated reasons, so the set-up
        // ends here in that case.
        ASSERT_TRUE(lastSubmit == Variant(true));
        tree.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        // Makes a finished edit reach the store by itself; the tests don't submit anything
        // explicitly.
        tree.AutoSubmit = true;
        (new QelTreelistColumn(&tree))->QelKey = "ELEMENT_NAME";
        folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
        // Records what the tree reports after an update as "KEY=value". Null gets a text of its
        // own so that it can't be mistaken for an empty string.
        tree.OnAfterUpdateEx = [this](bool, const QString &, const QString &key, const Variant &value) {
            sent << key + "=" + (value.isNull() ? QStringLiteral("<null>") : value.toString());
        };
        tree.resize(500, 300);
        tree.show();
        tree.ResetOptions();
    }

    // Adds a column of the wanted kind to the tree, bound to ValueKey. A test that needs another
    // key sets QelKey before it loads the tree.
    template <class Column> Column *column()
    {
        auto *c = new Column(&tree);
        c->QelKey = ValueKey;
        return c;
    }

    // Writes directly to the store. The cells keep their former text until reload() or
    // RefreshNode.
    void store(const QString &value)
    {
        BrokerTestHooks::WithStore(storePath(),
                                   [&](EmbeddedStore &s) { s.setValue(folder, ValueKey, value); });
    }

    QString stored()
    {
        return BrokerTestHooks::WithStore(
            storePath(), [&](EmbeddedStore &s) { return s.element(folder)->value(ValueKey); });
    }

    // Loads the tree from the store again; the node of the folder.
    TdxTreeListNode *reload()
    {
        tree.Refresh(nullptr);
        return folderNode();
    }

    // Looks the folder up by its Uid among the top-level nodes and gives null when it is not
    // loaded. The tests call this again after a reload instead of keeping the pointer.
    TdxTreeListNode *folderNode()
    {
        for (int i = 0; i < tree.Count(); ++i)
            if (GetNodeData(tree.Items(i))->Uid == folder)
                return tree.Items(i);
        return nullptr;
    }

    // Opens the editor of the column's cell; typed (when given) replaces its text as keys would.
    void edit(TdxTreeListColumn *column, const std::optional<QString> &typed)
    {
        TdxTreeListNode *node = folderNode();
        ASSERT_TRUE(node);
        ASSERT_TRUE(testsupport::keyToCell(tree, node, column->Index(), testsupport::keysToView(tree)));
        QTest::keyClick(tree.View(), Qt::Key_F2);
        ASSERT_TRUE(tree.Editing());
        QWidget *editor = tree.InplaceEditor()->Widget();
        if (typed) {
            tree.InplaceEditor()->SelectAll();
            // Deletes the selected old text first, so that an empty typed text would clear the
            // cell.
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, *typed);
        }
        tree.PostEdit();
    }

    // Gives the text the cell holds, which can differ from what is drawn: an hours cell holds
    // "123#480" and shows "2.05 h". The folder must be loaded, since the node is not checked.
    QString cell(TdxTreeListColumn *column) { return folderNode()->Strings(column->Index()); }

    TQelTreeList tree;
    QString folder;
    QStringList sent;
};

} // namespace

TEST_F(StoredValues, HourCellsSendWholeMinutesForBothHourKinds)
{
    auto *hour = column<QelHourColumn>();
    hour->SetShowHours(true);
    store("123");
    ASSERT_TRUE(reload());
    // The store holds plain minutes; the cell adds the minutes of a day after the "#". That part
    // must not travel back to the server.
    EXPECT_EQ(cell(hour), "123#480");
    // The editor takes hours, so 2.5 is sent as 2.5 * 60 = 150 minutes.
    edit(hour, QStringLiteral("2.5"));
    EXPECT_EQ(sent, QStringList({"DESCRIPTION=150"}));
    EXPECT_EQ(stored(), "150");
    ASSERT_TRUE(reload());
    EXPECT_EQ(cell(hour), "150#480");
    edit(hour, std::nullopt);
    // One entry is the earlier send of 150; leaving the editor untouched has added none.
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(StoredValues, MultiTypeHourCellsComposeTheMinutesPerDayAndSendMinutes)
{
    auto *multy = column<QelTreeListMultyTypeColumn>();
    multy->SetQelMultyTypeColumnType(pmtHours);
    multy->SetShowHours(true);
    store("123");
    ASSERT_TRUE(reload());
    EXPECT_EQ(cell(multy), "123#480");
    // 123 minutes / 60 = 2.05 hours. The editor works from this shown value, and leaving it must
    // still keep exactly 123 in the store.
    EXPECT_EQ(multy->GetDisplayValue(folderNode(), cell(multy)), "2.05 h");
    edit(multy, std::nullopt);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(stored(), "123");
    edit(multy, QStringLiteral("2"));
    EXPECT_EQ(sent, QStringList({"DESCRIPTION=120"}));
    EXPECT_EQ(stored(), "120");
    ASSERT_TRUE(reload());
    EXPECT_EQ(cell(multy), "120#480");
}

TEST_F(StoredValues, AnAmountEditorOpenedAndLeftSendsNothingAndANegativeAmountKeepsItsSign)
{
    // Three amount columns on three keys: one without a lower limit set, one with a negative limit
    // and one of the multi-type kind. They must treat the minus sign alike.
    auto *currency = column<QelTreeListCurrencyColumn>();
    auto *bounded = column<QelTreeListCurrencyColumn>();
    bounded->QelKey = "AMOUNT";
    bounded->MinValue = -1000000;
    auto *multy = column<QelTreeListMultyTypeColumn>();
    multy->QelKey = "MULTY";
    multy->SetQelMultyTypeColumnType(pmtCurrency);
    BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &s) {
        s.setValue(folder, ValueKey, "-1234.5");
        s.setValue(folder, "AMOUNT", "-1234.5");
        s.setValue(folder, "MULTY", "-1234.5");
    });
    ASSERT_TRUE(reload());
    for (TdxTreeListColumn *c : std::initializer_list<TdxTreeListColumn *>{currency, bounded, multy}) {
        SCOPED_TRACE(c->Index());
        EXPECT_EQ(cell(c), "-1,234.50");
        edit(c, std::nullopt);
        // The list is shared by the three columns and is not cleared, so it must still be empty
        // after the last of them.
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_EQ(cell(c), "-1,234.50");
    }
    edit(currency, QStringLiteral("-99"));
    edit(bounded, QStringLiteral("-99"));
    edit(multy, QStringLiteral("-5"));
    // Amounts are sent with two decimals and without thousands separators, in the order of the
    // edits: a typed "-99" becomes "-99.00".
    EXPECT_EQ(sent, QStringList({"DESCRIPTION=-99.00", "AMOUNT=-99.00", "MULTY=-5.00"}));
    EXPECT_EQ(stored(), "-99.00");
    ASSERT_TRUE(reload());
    EXPECT_EQ(cell(currency), "-99.00");
    EXPECT_EQ(cell(bounded), "-99.00");
    EXPECT_EQ(cell(multy), "-5.00");
}

TEST_F(StoredValues, NumberEditorsOpenedAndLeftSendNothingAndTypedNumbersGoBackInTheDotForm)
{
    // These settings swap the two separators, so a comma and a dot mean the opposite of what they
    // mean in the store.
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    auto *spin = column<QelTreeListSpinColumn>();
    spin->SetFormatSettings(comma);
    spin->ValueType = svtFloat;
    auto *numeric = column<QelTreeListMultyTypeColumn>();
    numeric->QelKey = "NUMERIC";
    numeric->SetQelMultyTypeColumnType(pmtNumeric);
    auto *commaNumeric = column<QelTreeListMultyTypeColumn>();
    commaNumeric->QelKey = "COMMA_NUMERIC";
    commaNumeric->SetQelMultyTypeColumnType(pmtNumeric);
    commaNumeric->SetFormatSettings(comma);
    BrokerTestHooks::WithStore(storePath(), [&](EmbeddedStore &s) {
        // The store keeps the dot form whatever a column displays. The comma columns have to turn
        // 12.5 into "12,5" for the cell and back again for the server.
        s.setValue(folder, ValueKey, "12.5");
        s.setValue(folder, "NUMERIC", "12.5");
        s.setValue(folder, "COMMA_NUMERIC", "12.5");
    });
    ASSERT_TRUE(reload());
    EXPECT_EQ(cell(spin), "12,5");
    EXPECT_EQ(cell(numeric), "12.5");
    EXPECT_EQ(cell(commaNumeric), "12,5");
    for (TdxTreeListColumn *c : std::initializer_list<TdxTreeListColumn *>{spin, numeric, commaNumeric})
        edit(c, std::nullopt);
    EXPECT_TRUE(sent.isEmpty());

    edit(spin, QStringLiteral("7,25"));
    edit(commaNumeric, QStringLiteral("8"));
    // A typed number is sent with the digits it was given, so "8" stays "8" and gains no decimals
    // as an amount would.
    EXPECT_EQ(sent, QStringList({"DESCRIPTION=7.25", "COMMA_NUMERIC=8"}));
    EXPECT_EQ(stored(), "7.25");
    ASSERT_TRUE(reload());
    EXPECT_EQ(cell(spin), "7,25");
}

TEST_F(StoredValues, ADateEditorOpenedAndLeftKeepsTheStoredTime)
{
    auto *date = column<QelTreeListDateColumn>();
    date->SetFormatSettings(testsupport::dotLocale());
    store("2024-03-05 13:14:15");
    ASSERT_TRUE(reload());
    // The cell's text has a time of day that a typed date lacks. Leaving the editor untouched must
    // not cut the stored value down to its date.
    edit(date, std::nullopt);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(stored(), "2024-03-05 13:14:15");
    // Here the month comes first, so the typed text means the 6th of March. A newly typed date
    // replaces the whole value, and the former time is gone from what is sent.
    edit(date, QStringLiteral("03/06/2024"));
    EXPECT_EQ(sent, QStringList({"DESCRIPTION=2024-03-06"}));
}

TEST_F(StoredValues, TimeCellsShowNoZoneAndATypedTimeKeepsTheStoredDate)
{
    // Fixes the system's formats for this test, so the result does not depend on the machine it
    // runs on.
    const testsupport::SystemFormatScope enUs(TFormatSettings::fromLocale(QLocale(QStringLiteral("en_US"))));
    auto *time = column<QelTreeListTimeColumn>();
    store("2024-03-05 13:14:15");
    ASSERT_TRUE(reload());
    EXPECT_EQ(cell(time), "13:14:15");
    edit(time, std::nullopt);
    EXPECT_TRUE(sent.isEmpty());
    // Hours and minutes are enough: the missing seconds become 00, and the date is taken from the
    // stored value, so the server gets a complete date and time.
    edit(time, QStringLiteral("14:00"));
    EXPECT_EQ(sent, QStringList({"DESCRIPTION=2024-03-05 14:00:00"}));
    EXPECT_EQ(stored(), "2024-03-05 14:00:00");
    ASSERT_TRUE(reload());
    EXPECT_EQ(cell(time), "14:00:00");
}

// A node refreshed after its value was emptied on the server shows an empty cell for every kind of
// the multi-type column, in the "." and the "," form: no former value lingers in the view.
TEST_F(StoredValues, AValueEmptiedOnTheServerShowsEmptyInEveryMultiTypeKindAfterARefresh)
{
    struct Case {
        const char *name;
        TQelMultyTypeColumnType kind;
        bool showZero; // of the hours kind
        const char *stored;
        const char *shown; // before the value is emptied; {N:...} in the settings' separators
        const char *held;  // in the cell once it is emptied
    } cases[] = {
        {"text", pmtText, false, "12.5", "12.5", ""},
        {"currency", pmtCurrency, false, "-1234.5", "{N:-1,234.50}", ""},
        {"numeric", pmtNumeric, false, "12.5", "{N:12.5}", ""},
        {"date", pmtDate, false, "2024-03-05", "03/05/2024|05.03.2024", ""},
        // the day's minutes stay for the editor
        {"hours", pmtHours, false, "123", "{N:2.05} h", "#480"},
        {"hours showing zero", pmtHours, true, "123", "{N:2.05} h", "#480"},
        {"check", pmtCheck, false, "True", "True", ""},
    };
    // The position in this list matters: it also picks the part before or after the "|" in a
    // case's shown text.
    const valuetable::Settings settings[] = {{"dot", testsupport::dotLocale()},
                                             {"comma", testsupport::commaLocale()}};
    for (size_t s = 0; s < std::size(settings); ++s) {
        const testsupport::SystemFormatScope scope(settings[s].fs);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(settings[s].name) + " " + c.name);
            // One column per case; the earlier ones stay and show the same value.
            auto *multy = column<QelTreeListMultyTypeColumn>();
            multy->SetQelMultyTypeColumnType(c.kind);
            multy->SetShowHours(true);
            multy->ShowZero = c.showZero;
            // Fetches the node anew on each call, because the tree is reloaded and refreshed in
            // between. A missing node gives a marker text, so the comparison fails with a readable
            // message instead of a crash.
            const auto shown = [&] {
                TdxTreeListNode *node = folderNode();
                return node ? multy->GetDisplayValue(node, node->Strings(multy->Index()))
                            : QStringLiteral("<no node>");
            };
            store(QString::fromLatin1(c.stored));
            ASSERT_TRUE(reload());
            // With the dot settings "{N:2.05} h" stands for "2.05 h", with the comma settings for
            // "2,05 h"; a date case takes its first or second form.
            EXPECT_EQ(shown(), valuetable::expand(QString::fromLatin1(c.shown), s, settings[s].fs));

            store(QString());
            // Refreshes the one node in place. A full reload would not show whether the existing
            // node lets go of its former value.
            tree.RefreshNode(folderNode(), false, false, false);
            EXPECT_EQ(cell(multy), QString::fromLatin1(c.held));
            // Even the hours cell that still holds "#480" is drawn empty, and showing zeros makes
            // no difference: missing minutes are not zero minutes.
            EXPECT_EQ(shown(), QString());
            // Opened and left, the emptied cell sends nothing.
            edit(multy, std::nullopt);
            // No case sends anything, so the list stays empty over both settings and is not reset
            // between the cases.
            EXPECT_EQ(sent, QStringList());
            EXPECT_EQ(stored(), QString());
        }
    }
}

// A date cell holding a server text that is no date shows that text whole, and an editor opened on it
// and left with Tab or Enter neither complains nor sends anything.
TEST_F(StoredValues, ADateCellShowsANonDateServerTextWholeAndLeftUntouchedKeepsIt)
{
    auto *date = column<QelTreeListDateColumn>();
    date->SetFormatSettings(testsupport::dotLocale());
    TDialogScript dialogs;
    // Closes whatever dialog appears. A complaint is then recorded and fails the check on Shown()
    // below, instead of waiting for an answer.
    dialogs.OnUnscripted = [](const TDialogRequest &) {
        TDialogScript::TAnswer close;
        close.kind = TDialogScript::TAnswer::Close;
        return std::optional<TDialogScript::TAnswer>(close);
    };
    // Texts that could be taken for a number or a date are the interesting ones: an exponent, a
    // negative number, digits beyond the range of a 64-bit integer, and a date with month 13 and
    // hour 99.
    for (const char *text : {"1E20", "abc", "-90", "99999999999999999999", "2024-13-45 99:00:00"}) {
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(text) + (key == Qt::Key_Tab ? " Tab" : " Enter"));
            store(QString::fromLatin1(text));
            TdxTreeListNode *node = reload();
            ASSERT_TRUE(node);
            QString shown;
            date->GetDisplayText(node, node->Strings(date->Index()), shown);
            EXPECT_EQ(shown, QString::fromLatin1(text));
            dialogs.ClearRecord();
            ASSERT_TRUE(testsupport::keyToCell(tree, node, date->Index(), testsupport::keysToView(tree)));
            QTest::keyClick(tree.View(), Qt::Key_F2);
            ASSERT_TRUE(tree.Editing());
            EXPECT_EQ(tree.InplaceEditor()->Text(), QString::fromLatin1(text));
            // The key goes to the editor itself and not through edit(), which ends with PostEdit
            // and would bypass the handling of Tab and Enter.
            QTest::keyClick(tree.InplaceEditor()->Widget(), key);
            // Lets work that was put off by the key press run before the state is checked.
            QCoreApplication::processEvents();
            EXPECT_FALSE(tree.Editing());
            EXPECT_TRUE(dialogs.Shown().isEmpty());
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_EQ(stored(), QString::fromLatin1(text));
        }
    }
}
