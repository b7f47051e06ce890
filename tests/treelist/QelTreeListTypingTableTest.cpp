// Typing into the typed column classes of the tree list with real key events, as a user does: with
// ImmediateEdit on (the first key typed on the list opens the editor) and off (F2 opens it), in four
// format settings (a "." form, a "," form, and en_US and de_DE as a session runs with them), ended by
// Enter, Tab, a click on another row or a click on the empty area below the rows. Each case follows
// the typed text to the store: it arrives as typed, or it is refused with the editor kept open.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "columns/typed/QelHourSpinColumns.h"
#include "columns/typed/QelPercentColumns.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "platform/window/DialogScript.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/CellKeys.h"
#include "tests/support/LookupListFixtures.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TreeListColumnFactory.h"
#include "tests/support/TypingTable.h"
#include "tests/support/ValueTableFormats.h"
#include "treelist/QelTreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace typingtable
{

using namespace valuetable;

const QString TypedValueKey = QStringLiteral("DESCRIPTION");

using Factory = testsupport::ColumnFactory;
using testsupport::column;
using testsupport::pickColumn;

struct TypingCase {
    std::string name;
    Factory make;
    QString stored; // the server text before
    QString keys;   // what is typed; "a|b|c|d|e" per format settings, {N:...} a local number
    QString sent;   // the server text after, or Refused
    std::vector<Ending> endings = {Ending::Enter, Ending::Tab, Ending::OtherRow, Ending::EmptyArea};
};

std::vector<TypingCase> typingCases()
{
    const auto spin = column<QelTreeListSpinColumn>([](QelTreeListSpinColumn &c) {
        c.ValueType = svtFloat;
        c.MinValue = -100000;
        c.MaxValue = 100000;
    });
    const auto unboundedSpin =
        column<QelTreeListSpinColumn>([](QelTreeListSpinColumn &c) { c.ValueType = svtFloat; });
    const auto hour = column<QelHourColumn>([](QelHourColumn &c) { c.SetShowHours(true); });
    const auto hours = column<QelTreeListMultyTypeColumn>([](QelTreeListMultyTypeColumn &c) {
        c.SetQelMultyTypeColumnType(pmtHours);
        c.SetShowHours(true);
    });
    const auto bit = column<QelTreeListBitColumn>([](QelTreeListBitColumn &c) { c.ClearanceID = 4; });
    // The list closed, so that the keys reach the editor as a user's do (an open list takes them).
    const auto dataField = column<QelTreeListDataFieldColumn>([](QelTreeListDataFieldColumn &c) {
        c.SetQelDataFieldType(5);
        c.ImmediateDropDown = false;
    });
    const QString stamp = QStringLiteral("2024-03-05 13:14:15");
    const std::vector<Ending> clicks = {Ending::EmptyArea, Ending::OwnCell};
    std::vector<TypingCase> cases = {
        {"plain text", column<QelTreelistColumn>(), "12.5", "abc", "abc"},
        {"plain emptied", column<QelTreelistColumn>(), "12.5", Emptied, ""},
        {"spin digit", spin, "12.5", "3", "3"},
        {"spin negative", spin, "12.5", "-5", "-5"},
        {"spin negative fraction", spin, "12.5", "{N:-5.5}", "-5.5"},
        {"spin above the bounds", spin, "12.5", "100001", "100000"},
        {"spin below the bounds", spin, "12.5", "-100001", "-100000"},
        {"spin garbage", spin, "12.5", "abc", "12.5"},
        {"spin emptied", spin, "12.5", Emptied, ""},
        {"spin without negatives, a sign alone", unboundedSpin, "12.5", "-", "12.5"},
        // A sign alone is nothing typed: the value stays, without a refusal.
        {"spin sign alone", spin, "12.5", "-", "12.5"},
        {"calculator sign alone", column<QelTreeListCalcColumn>(), "12.5", "-", "12.5"},
        {"currency sign alone", column<QelTreeListCurrencyColumn>(), "12.5", "-", "12.5"},
        {"hour-spin sign alone", column<QelTreeListHourSpinColumn>(), "90", "-", "90"},
        {"percent sign alone", column<QelTreelistPercentColumn>(), "3330", "-", "3330"},
        {"hour sign alone", hour, "90", "-", "90"},
        {"calculator digit", column<QelTreeListCalcColumn>(), "12.5", "7", "7"},
        {"calculator fraction", column<QelTreeListCalcColumn>(), "12.5", "{N:-7.5}", "-7.5"},
        {"currency digit", column<QelTreeListCurrencyColumn>(), "12.5", "3", "3.00"},
        {"currency negative", column<QelTreeListCurrencyColumn>(), "12.5", "{N:-5.5}", "-5.50"},
        {"hour-spin digit", column<QelTreeListHourSpinColumn>(), "90", "3", "180"},
        {"hour-spin garbage", column<QelTreeListHourSpinColumn>(), "90", "abc", "90"},
        {"hour-spin emptied", column<QelTreeListHourSpinColumn>(), "90", Emptied, "90"},
        {"percent digit", column<QelTreelistPercentColumn>(), "3330", "3", "300"},
        {"percent one decimal", column<QelTreelistPercentColumn>(), "3330", "{N:12.3}", "1230"},
        // typed as it stands: a decimal the column does not keep refuses the text, never rounds it off
        {"percent refuses a decimal it does not keep", column<QelTreelistPercentColumn>(), "3330",
         "{N:12.36}", Refused},
        {"percent emptied", column<QelTreelistPercentColumn>(), "3330", Emptied, "3330"},
        {"hour digit", hour, "90", "3", "180"},
        {"multi-type hours digit", hours, "90", "3", "180"},
        {"date in the user's form", column<QelTreeListDateColumn>(), stamp,
         "04/01/2024|01.04.2024|2024-04-01|2024-04-01|2024-04-01|2024-04-01|2024-04-01|2024-04-01|"
         "2024-04-01|2024-04-01",
         "2024-04-01"},
        {"date digit", column<QelTreeListDateColumn>(), stamp, "3", Refused},
        {"date emptied", column<QelTreeListDateColumn>(), stamp, Emptied, ""},
        {"date-time in the user's form", column<QelTreeListDateTimeColumn>(), stamp,
         "04/01/2024 2:00 PM|01.04.2024 14.00|2024-04-01 2:00 PM|2024-04-01 14:00|2024-04-01 14:00|"
         "2024-04-01 14:00|2024-04-01 2:00 PM|2024-04-01 2:00 PM|2024-04-01 14:00|2024-04-01 14:00",
         "2024-04-01 14:00:00"},
        {"date-time in the server's form", column<QelTreeListDateTimeColumn>(), stamp, "2024-04-01 08:30",
         "2024-04-01 08:30:00"},
        {"date-time garbage", column<QelTreeListDateTimeColumn>(), stamp, "garbage", Refused},
        // A time alone names no day: never stored as day 0 (1899-12-30).
        {"date-time time alone", column<QelTreeListDateTimeColumn>(), stamp,
         "10:00|10.00|10:00|10:00|10:00|10:00|10:00|10:00|10:00|10:00", Refused},
        {"date-time time alone, 12-hour clock", column<QelTreeListDateTimeColumn>(), stamp, "2:00 PM",
         Refused},
        {"date-time day and month with a time", column<QelTreeListDateTimeColumn>(), stamp,
         "4/01 14:00|1.04 14.00|4-01 2:00 PM|4-01 14:00|4-01 14:00|4-01 14:00|4-01 2:00 PM|4-01 2:00 PM|"
         "4-01 14:00|4-01 14:00",
         "2025-04-01 14:00:00"},
        {"date-time no such day", column<QelTreeListDateTimeColumn>(), stamp, "2024-02-30 10:00:00", Refused},
        {"time in the user's form", column<QelTreeListTimeColumn>(), stamp,
         "2:00 PM|14.00|2:00 PM|14:00|14:00|14:00|2:00 PM|2:00 PM|14:00|14:00", "2024-03-05 14:00:00"},
        {"time digit", column<QelTreeListTimeColumn>(), stamp, "3", Refused},
        {"time past the day", column<QelTreeListTimeColumn>(), stamp, "25:00", Refused},
        {"time garbage", column<QelTreeListTimeColumn>(), stamp, "abc", Refused},
        {"time without a stored date", column<QelTreeListTimeColumn>(), "", "08:30", "2025-06-01 08:30:00"},
        {"check", column<QelTreeListCheckColumn>(), "False", NoKeys, "False", {Ending::EmptyArea}},
        {"check clicked", column<QelTreeListCheckColumn>(), "False", NoKeys, "True", {Ending::OwnCell}},
        {"bit", bit, "0", NoKeys, "0", {Ending::EmptyArea}},
        {"bit clicked", bit, "0", NoKeys, "4", {Ending::OwnCell}},
        {"calculated digit", column<QelTreeListCalculatedColumn>(), "12.5", "3", "3.00"},
        {"calculated local form", column<QelTreeListCalculatedColumn>(), "12.5", "{N:1,234.5}", "1234.50"},
        {"calculated negative", column<QelTreeListCalculatedColumn>(), "12.5", "{N:-5.5}", "-5.50"},
        {"calculated leading separator", column<QelTreeListCalculatedColumn>(), "12.5", "{N:.5}", "0.50"},
        {"calculated garbage", column<QelTreeListCalculatedColumn>(), "12.5", "abc", "12.5"},
        // A pick cell takes no text: a key picks the first item starting with it, another is refused.
        {"pick by first letter", pickColumn<QelTreeListPickColumn>({"Zero", "One", "Two"}), "0", "T", "2"},
        {"pick by first letters", pickColumn<QelTreeListPickColumn>({"Zero", "Two", "Three"}), "0", "Th",
         "2"},
        {"pick by no item's letter", pickColumn<QelTreeListPickColumn>({"Zero", "One", "Two"}), "1", "x",
         "1"},
        {"subset pick by first letter", pickColumn<QelTreeListSubsetPickColumn>({"S", "A", "F"}), "0", "F",
         "2"},
        {"subset pick by no item's letter", pickColumn<QelTreeListSubsetPickColumn>({"S", "A", "F"}), "1",
         "x", "1"},
        // The editor completes "B" to "Beta"; a first Enter only takes the completion.
        {"data field by first letter",
         dataField,
         "A1",
         "B",
         "B2",
         {Ending::Tab, Ending::OtherRow, Ending::EmptyArea}},
        // A text that is no item reaches the store as typed.
        {"data field text that is no item", dataField, "B2", "x", "x"},
        // An image cell takes no keys: nothing changes and nothing is sent.
        {"image", column<QelTreeListImageColumn>(), "3", "ab1", "3"},
        {"calculated image", column<QelTreeListCalculatedImageColumn>(), "3", "ab1", "3"},
    };
    // The text classes: a text arrives as typed, an emptied cell is empty, a key past the limit is
    // refused and the text up to it arrives.
    const std::vector<std::pair<const char *, Factory>> texts = {
        {"button", column<QelTreeListButtonColumn>()},
        {"hyperlink", column<QelTreeListHyperLinkColumn>()},
        {"mask", column<QelTreelistMaskColumn>()},
        {"memo", column<QelTreeListMemoColumn>()},
        {"translated", column<QelTreeListTranslatedColumn>()},
    };
    const auto limited = [](const Factory &make) {
        return Factory([make](TQelTreeList &tree) {
            TdxTreeListColumn *c = make(tree);
            c->EditLimit = 3;
            return c;
        });
    };
    for (const auto &[kind, make] : texts) {
        const auto name = [kind = std::string(kind)](const char *what) { return kind + " " + what; };
        cases.push_back({name("text"), make, "12.5", "free text", "free text"});
        cases.push_back({name("emptied"), make, "12.5", Emptied, ""});
        cases.push_back({name("text at the limit"), limited(make), "12.5", "abc", "abc"});
        cases.push_back({name("text past the limit"), limited(make), "12.5", "abcd", "abc"});
    }
    return cases;
}

class TypingTable : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        folder = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Folder", pmeFOLDER);
        other = insertAndSubmit(pebFINSYS_COMPLEXWBS, Variant::null(), "Other", pmeFOLDER);
        closeUnscriptedDialogs(dialogs);
        // The data-field list of type 5, as log-on fills it.
        testsupport::FillLookupLists({{"1", "5", "900", "Type", "", "", ""},
                                      {"2", "5", "A1", "Alpha", "Alpha", "", ""},
                                      {"2", "5", "B2", "Beta", "Beta", "", ""}});
    }

    void TearDown() override
    {
        FreeLookupLists();
        BrokerFixture::TearDown();
    }

    void store(const QString &value)
    {
        BrokerTestHooks::OnStore(storePath(),
                                 [&](EmbeddedStore &s) { s.setValue(folder, TypedValueKey, value); });
    }
    QString stored() { return storedOf(folder, TypedValueKey); }
    QString storedOf(const QString &id, const QString &key)
    {
        return BrokerTestHooks::WithStore(storePath(),
                                          [&](EmbeddedStore &s) { return s.element(id)->value(key); });
    }

    // The list shown with the name column and the column make adds, keyed to the typed value, and
    // value stored and loaded.
    void showList(TQelTreeList &tree, const Factory &make, const QString &value, bool immediate,
                  TdxTreeListColumn *&column)
    {
        tree.SetQelBroker(TQelEnumBroker(pebFINSYS_COMPLEXWBS));
        tree.AutoSubmit = true;
        tree.Editable = true;
        tree.ImmediateEdit = immediate;
        (new QelTreelistColumn(&tree))->QelKey = "ELEMENT_NAME";
        column = make(tree);
        dynamic_cast<TQelColumnKeyRights *>(column)->QelKey = TypedValueKey;
        tree.resize(500, 300);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        tree.ResetOptions();
        store(value);
        tree.Refresh(nullptr);
    }
    // The cell of node's row in column focused by keys to the list's view, which keeps the focus.
    static bool focusCell(TQelTreeList &tree, TdxTreeListNode *node, const TdxTreeListColumn *column)
    {
        return testsupport::keyToCell(tree, node, column->Index(), testsupport::keysToView(tree));
    }

    static TdxTreeListNode *nodeOf(TQelTreeList &tree, const QString &uid)
    {
        for (int i = 0; i < tree.Count(); ++i)
            if (GetNodeData(tree.Items(i))->Uid == uid)
                return tree.Items(i);
        return nullptr;
    }

    // Return posts the open editor: a refused text keeps it open with a beep, a message naming the text
    // and the store as before; else the store holds expected, and a change refused as it was made has
    // beeped.
    void postAndExpect(TQelTreeList &tree, const QString &expected, bool refusedAsMade, const QString &before,
                       const testsupport::BeepCounter &beeps);

    QString folder, other;
    TDialogScript dialogs;
};

// The widget a user's key reaches: the open editor, else the list.
QWidget *keyTarget(TQelTreeList &tree)
{
    return tree.Editing() ? tree.InplaceEditor()->Widget() : tree.View();
}

// One key press per character, with its text, as a keyboard sends it (a French thousand separator
// is no ASCII key).
void typeText(QWidget *target, const QString &text)
{
    testsupport::typeKeys(target, text);
}

// Each key to the widget it reaches: with ImmediateEdit the first key onto the list opens the editor.
void type(TQelTreeList &tree, const QString &keys)
{
    for (const QChar c : keys)
        typeText(keyTarget(tree), QString(c));
}

void click(TQelTreeList &tree, const QPoint &inTree)
{
    QWidget *viewport = tree.View()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&tree, inTree));
}

// ---------------------------------------------------------------- every route into a number cell

// How a text reaches an editor: typed key by key into the editor F2 opened, or with ImmediateEdit
// onto the list, whose first key opens the editor; pasted from the clipboard with Ctrl+V, dropped
// from another program onto the emptied editor, composed by an input method over the text F2 selected
// (a pre-edit, then the commit), or committed by an input method with no pre-edit.
enum class Route { Keys, FirstKey, Paste, Drop, Compose, Commit };
const char *routeName(Route route)
{
    switch (route) {
    case Route::Keys:
        return "typed";
    case Route::FirstKey:
        return "typed onto the list";
    case Route::Paste:
        return "pasted";
    case Route::Drop:
        return "dropped";
    case Route::Compose:
        return "composed by an input method";
    case Route::Commit:
        return "committed by an input method";
    }
    return "";
}

// The change is refused as it is made, with a beep: the text stays as it was (as loaded, or
// emptied before a drop) and Enter stores that.
const QString Kept = QStringLiteral("<kept>");

// An expectation per settings: "fr_FR ru_RU=a;b" is a for the settings named fr_FR or ru_RU, b for
// every other; a text without "=" holds for all.
QString forSettings(const QString &spec, const std::string &name)
{
    const QStringList parts = spec.split(u';');
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            return part;
        if (part.left(eq).split(u' ').contains(QString::fromStdString(name)))
            return part.mid(eq + 1);
    }
    return parts.last();
}

// What a row of a route table leads to under the settings named settingsName: the server text or
// Refused, and whether the change is refused as it is made. byKeys holds for a route that types key
// by key; a change kept out stores the emptied text where the route empties the editor first.
struct Outcome {
    QString expected;
    bool refusedAsMade;
};
template <class Row>
Outcome outcomeOf(const Row &row, const std::string &settingsName, bool keyByKey, bool emptiedFirst)
{
    const QString byKeys = forSettings(row.byKeys, settingsName);
    const bool keysDrop = keyByKey && !byKeys.isEmpty();
    Outcome outcome{keysDrop ? byKeys : forSettings(row.sent, settingsName), false};
    outcome.refusedAsMade = outcome.expected == Kept || keysDrop;
    if (outcome.expected == Kept)
        outcome.expected = emptiedFirst ? row.emptied : row.stored;
    return outcome;
}

struct RouteCase {
    std::string name;
    Factory make;
    QString stored;
    QString text;    // {N:...} a number in the local form, {O:...} in the other form ("." and "," swapped)
    QString sent;    // per settings (forSettings): the server text after Enter, Refused (the editor
                     // stays open) or Kept
    QString emptied; // what Enter stores from the emptied editor (the drop's starting point)
    QString byKeys = QString(); // per settings: typed key by key, where that differs from sent
};

QString routeText(const QString &spec, size_t settingsIndex, const TFormatSettings &fs)
{
    QString text = spec;
    // a desktop whose decimal separator is no ASCII character reads "." as one: its other form has ","
    const QChar decimal = fs.DecimalSeparator == u'.' || fs.DecimalSeparator.unicode() >= 0x80 ? u',' : u'.';
    const QChar thousand = decimal == u'.' ? u',' : u'.';
    for (qsizetype at = text.indexOf(QLatin1String("{O:")); at >= 0;
         at = text.indexOf(QLatin1String("{O:"))) {
        const qsizetype end = text.indexOf(u'}', at);
        QString number = text.mid(at + 3, end - at - 3);
        for (QChar &c : number)
            c = c == u'.' ? decimal : c == u',' ? thousand : c;
        text.replace(at, end - at + 1, number);
    }
    return expand(text, settingsIndex, fs);
}

std::vector<RouteCase> routeCases()
{
    const auto currency = column<QelTreeListCurrencyColumn>();
    const auto wholeCurrency =
        column<QelTreeListCurrencyColumn>([](QelTreeListCurrencyColumn &c) { c.DecimalPlaces = 0; });
    const auto calculated = column<QelTreeListCalculatedColumn>();
    const auto multiCurrency = column<QelTreeListMultyTypeColumn>(
        [](QelTreeListMultyTypeColumn &c) { c.SetQelMultyTypeColumnType(pmtCurrency); });
    const auto numeric = column<QelTreeListMultyTypeColumn>(
        [](QelTreeListMultyTypeColumn &c) { c.SetQelMultyTypeColumnType(pmtNumeric); });
    const auto percent = column<QelTreelistPercentColumn>();
    const auto hour = column<QelHourColumn>([](QelHourColumn &c) { c.SetShowHours(true); });
    const auto keptHours = column<QelHourColumn>([](QelHourColumn &c) {
        c.SetShowHours(true);
        c.Break40Limit = true;
    });
    const auto roundedHour = column<QelHourColumn>([](QelHourColumn &c) {
        c.SetShowHours(true);
        c.RoundTime = true;
        c.RoundIncrement = 0.1;
    });
    const auto hours = column<QelTreeListMultyTypeColumn>([](QelTreeListMultyTypeColumn &c) {
        c.SetQelMultyTypeColumnType(pmtHours);
        c.SetShowHours(true);
    });
    const auto hourSpin = column<QelTreeListHourSpinColumn>();
    const auto calculator = column<QelTreeListCalcColumn>();
    const auto spin = column<QelTreeListSpinColumn>([](QelTreeListSpinColumn &c) {
        c.ValueType = svtFloat;
        c.MinValue = -100000;
        c.MaxValue = 100000;
    });
    const auto wholeSpin = column<QelTreeListSpinColumn>([](QelTreeListSpinColumn &c) {
        c.MinValue = -100000;
        c.MaxValue = 100000;
    });
    // the desktops where the other form's separator is no separator at all: its key is refused
    const QString spaced = QStringLiteral("fr_FR ru_RU ar_EG fa_IR=");
    std::vector<RouteCase> cases;
    for (const auto &[kind, make] : {std::pair{"currency", currency}, std::pair{"calculated", calculated},
                                     std::pair{"multi-type currency", multiCurrency}}) {
        const auto name = [kind = std::string(kind)](const char *what) { return kind + " " + what; };
        cases.push_back({name("local form"), make, "12.5", "{N:1,234.5}", "1234.50", "0.00"});
        cases.push_back({name("other form"), make, "12.5", "{O:1,234.5}", Kept, "0.00", Refused});
        cases.push_back({name("leading separator"), make, "12.5", "{N:.5}", "0.50", "0.00"});
        cases.push_back({name("negative leading separator"), make, "12.5", "{N:-.5}", "-0.50", "0.00"});
        cases.push_back({name("garbage"), make, "12.5", "abc", Kept, "0.00"});
        cases.push_back({name("trailing sign"), make, "12.5", "{N:5.5}-", Kept, "0.00", Refused});
        cases.push_back({name("bracketed sign"), make, "12.5", "({N:5.5})", Kept, "0.00", Refused});
        cases.push_back({name("minus sign"), make, "12.5", "\u2212{N:5.5}", Kept, "0.00", Refused});
        cases.push_back({name("leading zeros"), make, "12.5", "010", "10.00", "0.00"});
    }
    const std::vector<RouteCase> others = {
        {"whole-number currency with decimals", wholeCurrency, "12", "{N:1.5}", Kept, "0", Refused},
        {"multi-type numeric local form", numeric, "12", "{N:1,234}", "1234", "0"},
        {"multi-type numeric other form", numeric, "12", "{O:1,234}", Kept, "0", Refused},
        {"multi-type numeric leading separator", numeric, "12", "{N:.5}", Kept, "0", Refused},
        {"multi-type numeric decimal separator", numeric, "12", "{N:1.5}", Kept, "0", Refused},
        // "1,5" may still become "1,500" where "," groups: held, and refused when left
        {"multi-type numeric other form's decimal separator", numeric, "12", "{O:1.5}",
         spaced + Kept + ";" + Refused, "0", Refused},
        {"multi-type numeric other desktop's grouping", numeric, "12", "{O:1,234,567}", Kept, "0", Refused},
        {"multi-type numeric trailing sign", numeric, "12", "5-", Kept, "0", Refused},
        {"multi-type numeric bracketed sign", numeric, "12", "(5)", Kept, "0", Refused},
        {"multi-type numeric minus sign", numeric, "12", "\u22125", Kept, "0", Refused},
        {"multi-type numeric leading zeros", numeric, "12", "010", "10", "0"},
        {"multi-type numeric negative", numeric, "12", "-5", "-5", "0"},
        {"multi-type numeric garbage", numeric, "12", "abc", Kept, "0"},
        {"percent local form", percent, "3330", "{N:12.5}", "1250", "3330"},
        // A group of one digit is on its way to three: the editor holds it and refuses it when left;
        // where "." is no separator at all, the key is refused.
        {"percent other form", percent, "3330", "{O:12.5}", spaced + Kept + ";" + Refused, "3330", Refused},
        {"percent leading separator", percent, "3330", "{N:.5}", "50", "3330"},
        {"percent negative leading separator", percent, "3330", "{N:-.5}", "-50", "3330"},
        {"percent garbage", percent, "3330", "abc", Kept, "3330"},
        {"percent with its sign as the cell shows it", percent, "3330", "{N:12.5} %", "1250", "3330"},
        {"hour local form", hour, "90", "{N:1,234.5}", "74070", "0"},
        {"hour other form", hour, "90", "{O:1,234.5}", Kept, "0", Refused},
        {"hour leading separator", hour, "90", "{N:.5}", "30", "0"},
        {"hour negative", hour, "90", "-5", Refused, "0"},
        {"hour negative leading separator", hour, "90", "{N:-.5}", Refused, "0"},
        {"hour garbage", hour, "90", "abc", Kept, "0"},
        {"hour with the hour letter", hour, "90", "2h", "120", "0"},
        {"hour with the day letter", hour, "90", "2d", "960", "0"},
        {"hour above 40 hours works in days", hour, "2401", "2", "960", "0"},
        {"hour above 40 hours with the hour letter", hour, "2401", "2h", "120", "0"},
        {"hour above 40 hours keeping hours", keptHours, "2401", "2", "120", "0"},
        {"hour rounded to tenths", roundedHour, "90", "{N:3.3}", "198", "0"},
        {"hour rounded at the half hundredth", roundedHour, "90", "{N:1.15}", "66", "0"},
        {"multi-type hours local form", hours, "90", "{N:1,234.5}", "74070", "0"},
        {"multi-type hours other form", hours, "90", "{O:1,234.5}", Kept, "0", Refused},
        {"multi-type hours leading separator", hours, "90", "{N:.5}", "30", "0"},
        {"multi-type hours negative", hours, "90", "{N:-.5}", Refused, "0"},
        {"multi-type hours garbage", hours, "90", "abc", Kept, "0"},
        {"multi-type hours above 40 hours works in days", hours, "2401", "2d", "960", "0"},
        {"hour-spin local form", hourSpin, "90", "{N:12.5}", "750", "90"},
        {"hour-spin other form", hourSpin, "90", "{O:12.5}", spaced + Kept + ";" + Refused, "90", Refused},
        {"hour-spin leading separator", hourSpin, "90", "{N:.5}", "30", "90"},
        {"hour-spin negative leading separator", hourSpin, "90", "{N:-.5}", "-30", "90"},
        {"hour-spin garbage", hourSpin, "90", "abc", Kept, "90"},
        {"calculator local form", calculator, "12.5", "{N:-1234.5}", "-1234.5", ""},
        {"calculator other form", calculator, "12.5", "{O:1234.5}", Kept, "", Refused},
        {"calculator leading separator", calculator, "12.5", "{N:.5}", "0.5", ""},
        {"calculator negative leading separator", calculator, "12.5", "{N:-.5}", "-0.5", ""},
        {"calculator garbage", calculator, "12.5", "abc", Kept, ""},
        {"spin local form", spin, "12.5", "{N:-1234.5}", "-1234.5", ""},
        {"spin other form", spin, "12.5", "{O:1234.5}", Kept, "", Refused},
        {"spin leading separator", spin, "12.5", "{N:.5}", "0.5", ""},
        {"spin negative leading separator", spin, "12.5", "{N:-.5}", "-0.5", ""},
        {"spin garbage", spin, "12.5", "abc", Kept, ""},
        {"spin trailing sign", spin, "12.5", "5-", Kept, "", Refused},
        {"spin minus sign", spin, "12.5", "\u22125", Kept, "", Refused},
        {"spin leading zeros", spin, "12.5", "{N:010.5}", "10.5", ""},
        {"whole-number spin with decimals", wholeSpin, "12", "{N:1.5}", Kept, "", Refused},
        {"whole-number spin negative", wholeSpin, "12", "-5", "-5", ""},
        {"whole-number spin garbage", wholeSpin, "12", "abc", Kept, ""},
    };
    cases.insert(cases.end(), others.begin(), others.end());
    return cases;
}

void bring(Route route, QWidget *edit, const QString &text)
{
    switch (route) {
    case Route::Keys:
    case Route::FirstKey:
        typeText(edit, text);
        break;
    case Route::Paste:
        enterText(edit, Entry::Paste, text);
        break;
    case Route::Drop: {
        QTest::keyClick(edit, Qt::Key_Delete); // the whole text is selected: the editor empties
        QMimeData mime;
        mime.setText(text);
        const QPoint at(edit->width() - 4, edit->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        break;
    }
    case Route::Compose:
        enterText(edit, Entry::InputMethod, text);
        break;
    case Route::Commit:
        enterText(edit, Entry::Commit, text);
        break;
    }
}

void TypingTable::postAndExpect(TQelTreeList &tree, const QString &expected, bool refusedAsMade,
                                const QString &before, const testsupport::BeepCounter &beeps)
{
    const auto *line = qobject_cast<QLineEdit *>(keyTarget(tree));
    const QString text = line ? line->text() : QString();
    QTest::keyClick(keyTarget(tree), Qt::Key_Return);
    QCoreApplication::processEvents();
    if (expected == Refused) {
        EXPECT_TRUE(tree.Editing()) << "a refused text keeps its editor open";
        EXPECT_GE(beeps.count, 1) << "a refusal beeps";
        EXPECT_EQ(stored(), before);
        ASSERT_EQ(dialogs.Shown().size(), 1) << "a refusal says why, once";
        EXPECT_TRUE(dialogs.Shown().first().Message.contains(text))
            << "the message names the text: " << dialogs.Shown().first().Message.toStdString();
    } else {
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        EXPECT_FALSE(tree.Editing());
        EXPECT_EQ(stored(), expected);
        if (refusedAsMade)
            EXPECT_GE(beeps.count, 1) << "a refused change beeps";
        else
            EXPECT_EQ(beeps.count, 0);
    }
}

} // namespace typingtable

using typingtable::TypingTable;

TEST_F(TypingTable, EveryRouteIntoANumberCellPassesTheEditorsCheck)
{
    using namespace typingtable;
    const std::vector<RouteCase> cases = routeCases();
    for (size_t s = 0; s < sessionSettings().size(); ++s) {
        const Settings &settings = sessionSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const RouteCase &row : cases) {
            for (const Route route :
                 {Route::Keys, Route::FirstKey, Route::Paste, Route::Drop, Route::Compose, Route::Commit}) {
                const QString text = routeText(row.text, s, settings.fs);
                const std::string settingsName = s < 4 ? settings.name : desktopLocale().toStdString();
                const auto [expected, refusedAsMade] =
                    outcomeOf(row, settingsName, route == Route::Keys || route == Route::FirstKey,
                              route == Route::Drop);
                SCOPED_TRACE(std::string(settings.name) + ", " + row.name + ", " + routeName(route) + " \"" +
                             text.toStdString() + "\"");
                TQelTreeList tree;
                TdxTreeListColumn *column = nullptr;
                ASSERT_NO_FATAL_FAILURE(
                    showList(tree, row.make, row.stored, route == Route::FirstKey, column));
                TdxTreeListNode *node = nodeOf(tree, folder);
                ASSERT_TRUE(node);
                ASSERT_TRUE(focusCell(tree, node, column));
                dialogs.ClearRecord();
                testsupport::BeepCounter beeps;
                if (route == Route::FirstKey) {
                    typeText(tree.View(), text.left(1));
                    ASSERT_TRUE(tree.Editing());
                    typeText(tree.InplaceEditor()->Widget(), text.mid(1));
                } else {
                    QTest::keyClick(tree.View(), Qt::Key_F2);
                    ASSERT_TRUE(tree.Editing());
                    bring(route, tree.InplaceEditor()->Widget(), text);
                }
                postAndExpect(tree, expected, refusedAsMade, row.stored, beeps);
                tree.HideEditor();
            }
        }
    }
}

namespace typingtable
{

// ---------------------------------------------------------------- every desktop's digits and groups

// A number of a desktop table ("-1234567.5") written as a desktop writes it: its whole part grouped by
// the settings' grouping with group (a null QChar: not grouped), its digits from zero on, the
// settings' decimal separator.
QString writtenNumber(const QString &number, const TFormatSettings &fs, QChar group, char16_t zero)
{
    const bool negative = number.startsWith(u'-');
    const QString body = negative ? number.mid(1) : number;
    const qsizetype dot = body.indexOf(u'.');
    const QString whole = dot < 0 ? body : body.left(dot);
    QString text = negative ? QStringLiteral("-") : QString();
    const auto digit = [zero](QChar c) { return QChar(char16_t(zero + (c.unicode() - u'0'))); };
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && !group.isNull() && GroupSeparatorBefore(whole.size() - i, fs))
            text += group;
        text += digit(whole[i]);
    }
    if (dot >= 0) {
        text += fs.DecimalSeparator;
        for (const QChar c : body.mid(dot + 1))
            text += digit(c);
    }
    return text;
}

// The text of a desktop row for one settings: {G:...} the desktop's own grouped form, {P:...} grouped
// with plain spaces, {A:...} grouped with Arabic-Indic digits, {F:...} with full-width digits, and
// the forms of routeText.
QString desktopText(const QString &spec, size_t settingsIndex, const TFormatSettings &fs)
{
    QString text = spec;
    const struct {
        const char *macro;
        QChar group;
        char16_t zero;
    } forms[] = {{"{G:", fs.ThousandSeparator, u'0'},
                 {"{P:", u' ', u'0'},
                 {"{A:", fs.ThousandSeparator, u'\u0660'},
                 {"{F:", QChar(), u'\uFF10'}};
    for (const auto &form : forms) {
        for (qsizetype at = text.indexOf(QLatin1String(form.macro)); at >= 0;
             at = text.indexOf(QLatin1String(form.macro))) {
            const qsizetype end = text.indexOf(u'}', at);
            text.replace(at, end - at + 1,
                         writtenNumber(text.mid(at + 3, end - at - 3), fs, form.group, form.zero));
        }
    }
    return routeText(text, settingsIndex, fs);
}

// A desktop row's routes: typed key by key into the editor F2 opened, pasted over the selected text,
// dropped onto the emptied editor, composed by an input method (a pre-edit, then its commit) in the
// emptied editor and over the selected text, and committed by an input method without a pre-edit over
// the selected text.
enum class DesktopRoute { Keys, Paste, Drop, Compose, ComposeOver, Commit };
const char *desktopRouteName(DesktopRoute route)
{
    switch (route) {
    case DesktopRoute::Keys:
        return "typed";
    case DesktopRoute::Paste:
        return "pasted";
    case DesktopRoute::Drop:
        return "dropped";
    case DesktopRoute::Compose:
        return "composed";
    case DesktopRoute::ComposeOver:
        return "composed over the selection";
    case DesktopRoute::Commit:
        return "committed";
    }
    return "";
}

struct DesktopCase {
    std::string name;
    Factory make;
    QString stored;
    QString text;               // desktopText's forms
    QString sent;               // per settings (forSettings): the server text, Refused or Kept
    QString emptied;            // what Enter stores from the emptied editor
    QString byKeys = QString(); // per settings: typed key by key, where that differs from sent
};

std::vector<DesktopCase> desktopCases()
{
    const auto unbounded = [](TdxSpinValueType type) {
        return column<QelTreeListSpinColumn>([type](QelTreeListSpinColumn &c) { c.ValueType = type; });
    };
    const auto hour = column<QelHourColumn>([](QelHourColumn &c) { c.SetShowHours(true); });
    const auto hours = column<QelTreeListMultyTypeColumn>([](QelTreeListMultyTypeColumn &c) {
        c.SetQelMultyTypeColumnType(pmtHours);
        c.SetShowHours(true);
    });
    const auto multiType = [](TQelMultyTypeColumnType type) {
        return column<QelTreeListMultyTypeColumn>(
            [type](QelTreeListMultyTypeColumn &c) { c.SetQelMultyTypeColumnType(type); });
    };
    const QString spaced = QStringLiteral("fr_FR ru_RU");
    // kind, column, stored, emptied, a number of it and its server text, a smaller one, the server
    // text of 1234567, and those of 20 nines and of 10^15 (beyond its range: Refused)
    const struct {
        const char *kind;
        Factory make;
        QString stored, emptied, number, server, small, smallServer, million, nines, quadrillion;
    } kinds[] = {
        {"currency", column<QelTreeListCurrencyColumn>(), "12.5", "0.00", "1234567.5", "1234567.50", "7.5",
         "7.50", "1234567.00", "9999999999999.99", "9999999999999.99"},
        {"calculated", column<QelTreeListCalculatedColumn>(), "12.5", "0.00", "1234567.5", "1234567.50",
         "7.5", "7.50", "1234567.00", "9999999999999.99", "9999999999999.99"},
        {"multi-type currency", multiType(pmtCurrency), "12.5", "0.00", "1234567.5", "1234567.50", "7.5",
         "7.50", "1234567.00", "99999999999999999999.00", "1000000000000000.00"},
        {"multi-type numeric", multiType(pmtNumeric), "12", "0", "1234567", "1234567", "7", "7", "1234567",
         Refused, "1000000000000000"},
        {"spin", unbounded(svtFloat), "12.5", "", "1234567.5", "1234567.5", "7.5", "7.5", "1234567", Refused,
         Refused},
        {"whole-number spin", unbounded(svtInteger), "12", "", "1234567", "1234567", "7", "7", "1234567",
         Refused, "1000000000000000"},
        {"calculator", column<QelTreeListCalcColumn>(), "12.5", "", "1234567.5", "1234567.5", "7.5", "7.5",
         "1234567", "99999999999999999999", "1000000000000000"},
        {"percent", column<QelTreelistPercentColumn>(), "3330", "3330", "1234.5", "123450", "7.5", "750",
         "123456700", Refused, Refused},
        {"hour", hour, "90", "0", "1234.5", "74070", "7.5", "450", "74074020", Refused, Refused},
        {"multi-type hours", hours, "90", "0", "1234.5", "74070", "7.5", "450", "74074020", Refused, Refused},
        {"hour-spin", column<QelTreeListHourSpinColumn>(), "90", "90", "1234.5", "74070", "7.5", "450",
         "74074020", Refused, Refused},
    };
    std::vector<DesktopCase> cases;
    for (const auto &k : kinds) {
        const auto name = [kind = std::string(k.kind)](const char *what) { return kind + " " + what; };
        const bool whole = !k.number.contains(u'.');
        cases.push_back({name("in the desktop's own grouped form"), k.make, k.stored, "{G:" + k.number + "}",
                         k.server, k.emptied});
        cases.push_back({name("a plain space as group"), k.make, k.stored, "{P:" + k.number + "}",
                         spaced + "=" + k.server + ";" + Kept, k.emptied, spaced + "=;" + Refused});
        cases.push_back({name("a separator after four digits"), k.make, k.stored, "{N:1234,567}", Kept,
                         k.emptied, Refused});
        // "12,5" may still become "12,500": held, and refused when left
        cases.push_back({name("a group of two digits"), k.make, k.stored, whole ? "{N:12,34}" : "{N:12,5}",
                         Refused, k.emptied});
        cases.push_back(
            {name("in Arabic-Indic digits"), k.make, k.stored, "{A:" + k.number + "}", k.server, k.emptied});
        cases.push_back({name("in full-width digits"), k.make, k.stored, "{F:" + k.small + "}", k.smallServer,
                         k.emptied});
        cases.push_back(
            {name("beyond 64 bits"), k.make, k.stored, "99999999999999999999", k.nines, k.emptied});
        cases.push_back({name("of 10^15"), k.make, k.stored, "1000000000000000", k.quadrillion, k.emptied});
    }
    // The edges of the ranges: the largest whole number of 64 bits and the one past it; the largest
    // number a spin keeps in its 15 digits.
    const auto numeric = multiType(pmtNumeric), wholeSpin = unbounded(svtInteger), spin = unbounded(svtFloat);
    const std::vector<DesktopCase> edges = {
        {"multi-type numeric of 2^63 - 1", numeric, "12", "9223372036854775807", "9223372036854775807", "0"},
        {"multi-type numeric of -2^63", numeric, "12", "-9223372036854775808", "-9223372036854775808", "0"},
        {"multi-type numeric of 2^63", numeric, "12", "9223372036854775808", Refused, "0"},
        {"whole-number spin of 2^63 - 1", wholeSpin, "12", "9223372036854775807", "9223372036854775807", ""},
        {"whole-number spin of 2^63", wholeSpin, "12", "9223372036854775808", Refused, ""},
        {"spin of 15 nines", spin, "12.5", "999999999999999", "999999999999999", ""},
    };
    cases.insert(cases.end(), edges.begin(), edges.end());
    return cases;
}

} // namespace typingtable

// On every desktop a number reaches the store as that desktop writes it, in its own grouping and
// digits, through every route; a separator out of place, a group not yet complete and a value beyond
// the column's range never reach it.
TEST_F(TypingTable, ANumberInEveryDesktopsFormReachesTheStoreExactlyOrIsRefused)
{
    using namespace typingtable;
    const std::vector<DesktopCase> cases = desktopCases();
    for (size_t s = 0; s < sessionSettings().size(); ++s) {
        const Settings &settings = sessionSettings()[s];
        const std::string settingsName = s < 4 ? settings.name : desktopLocale().toStdString();
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const DesktopCase &row : cases) {
            const QString text = desktopText(row.text, s, settings.fs);
            for (const DesktopRoute route :
                 {DesktopRoute::Keys, DesktopRoute::Paste, DesktopRoute::Drop, DesktopRoute::Compose,
                  DesktopRoute::ComposeOver, DesktopRoute::Commit}) {
                const auto [expected, refusedAsMade] =
                    outcomeOf(row, settingsName, route == DesktopRoute::Keys,
                              route == DesktopRoute::Drop || route == DesktopRoute::Compose);
                SCOPED_TRACE(settingsName + ", " + row.name + ", " + desktopRouteName(route) + " \"" +
                             text.toStdString() + "\"");
                TQelTreeList tree;
                TdxTreeListColumn *column = nullptr;
                ASSERT_NO_FATAL_FAILURE(showList(tree, row.make, row.stored, false, column));
                TdxTreeListNode *node = nodeOf(tree, folder);
                ASSERT_TRUE(node);
                ASSERT_TRUE(focusCell(tree, node, column));
                dialogs.ClearRecord();
                QTest::keyClick(tree.View(), Qt::Key_F2);
                ASSERT_TRUE(tree.Editing());
                QWidget *edit = tree.InplaceEditor()->Widget();
                testsupport::BeepCounter beeps;
                switch (route) {
                case DesktopRoute::Keys:
                    typeText(edit, text);
                    break;
                case DesktopRoute::Paste:
                    enterText(edit, Entry::Paste, text);
                    break;
                case DesktopRoute::Drop:
                    bring(Route::Drop, edit, text);
                    break;
                case DesktopRoute::Compose:
                    QTest::keyClick(edit, Qt::Key_Delete);
                    enterText(edit, Entry::InputMethod, text); // a pre-edit, then its commit
                    break;
                case DesktopRoute::ComposeOver:
                    enterText(edit, Entry::InputMethod, text);
                    break;
                case DesktopRoute::Commit:
                    enterText(edit, Entry::Commit, text);
                    break;
                }
                postAndExpect(tree, expected, refusedAsMade, row.stored, beeps);
                tree.HideEditor();
            }
        }
    }
}

TEST_F(TypingTable, TypedKeysReachTheStoreAsTypedOrAreRefusedWithTheEditorOpen)
{
    using namespace typingtable;
    const testsupport::ScopedClock clock(QDate(2025, 6, 1));
    const std::vector<TypingCase> cases = typingCases();
    for (size_t s = 0; s < sessionSettings().size(); ++s) {
        const Settings &settings = sessionSettings()[s];
        const testsupport::SystemFormatScope scope(settings.fs);
        for (const TypingCase &row : cases) {
            for (const bool immediate : {false, true}) {
                for (const Ending ending : row.endings) {
                    const QString keys = row.keys == Emptied ? row.keys : expand(row.keys, s, settings.fs);
                    SCOPED_TRACE(std::string(settings.name) + ", " + row.name + ", typed \"" +
                                 keys.toStdString() + "\", " + (immediate ? "ImmediateEdit, " : "") +
                                 endingName(ending));
                    TQelTreeList tree;
                    TdxTreeListColumn *column = nullptr;
                    ASSERT_NO_FATAL_FAILURE(showList(tree, row.make, row.stored, immediate, column));
                    TdxTreeListNode *node = nodeOf(tree, folder);
                    ASSERT_TRUE(node);
                    ASSERT_TRUE(focusCell(tree, node, column));
                    dialogs.ClearRecord();

                    if (keys.isEmpty() || keys == Emptied || !immediate)
                        QTest::keyClick(tree.View(), Qt::Key_F2);
                    if (keys == Emptied) {
                        ASSERT_TRUE(tree.Editing());
                        QTest::keyClick(keyTarget(tree), Qt::Key_Delete);
                    } else {
                        type(tree, keys);
                    }
                    ASSERT_TRUE(tree.Editing());

                    switch (ending) {
                    case Ending::Enter:
                        QTest::keyClick(keyTarget(tree), Qt::Key_Return);
                        break;
                    case Ending::Tab:
                        QTest::keyClick(keyTarget(tree), Qt::Key_Tab);
                        break;
                    case Ending::OtherRow:
                        click(tree, tree.CellRect(nodeOf(tree, other), column->Index()).center());
                        break;
                    case Ending::EmptyArea:
                        click(tree,
                              QPoint(tree.CellRect(node, column->Index()).center().x(), tree.height() - 8));
                        break;
                    case Ending::OwnCell:
                        click(tree, tree.CellRect(node, column->Index()).center());
                        break;
                    }

                    QCoreApplication::processEvents(); // the steps a key leaves for after it
                    if (row.sent == Refused) {
                        EXPECT_TRUE(tree.Editing()) << "a refused text keeps its editor open";
                        EXPECT_EQ(dialogs.Shown().size(), 1) << "a refusal says why, once";
                        EXPECT_EQ(stored(), row.stored);
                    } else {
                        // With ImmediateEdit a click on another row opens that row's editor.
                        EXPECT_FALSE(tree.Editing() && tree.FocusedNode() == nodeOf(tree, folder));
                        EXPECT_TRUE(dialogs.Shown().isEmpty());
                        EXPECT_EQ(stored(), row.sent);
                    }
                    tree.HideEditor();
                }
            }
        }
    }
}

// A click on a check or bit cell ticks it only where the box is drawn: its corners tick, a pixel beside
// the box and the rest of the cell only select the row, on the focused row and on another one.
TEST_F(TypingTable, ACheckCellTicksOnlyForAClickOnItsBox)
{
    using namespace typingtable;
    const auto bit = column<QelTreeListBitColumn>([](QelTreeListBitColumn &c) { c.ClearanceID = 4; });
    const struct {
        const char *name;
        Factory make;
        QString unticked, ticked;
    } columns[] = {{"check", column<QelTreeListCheckColumn>(), "False", "True"}, {"bit", bit, "0", "4"}};
    enum Where { BoxCentre, BoxTopLeft, BoxBottomRight, LeftOfBox, RightOfBox, BelowBox, CellLeftEdge };
    const struct {
        const char *name;
        Where where;
        bool ticks;
    } points[] = {{"the box's centre", BoxCentre, true},
                  {"the box's top left pixel", BoxTopLeft, true},
                  {"the box's bottom right pixel", BoxBottomRight, true},
                  {"a pixel left of the box", LeftOfBox, false},
                  {"a pixel right of the box", RightOfBox, false},
                  {"a pixel below the box", BelowBox, false},
                  {"the cell's left edge", CellLeftEdge, false}};
    for (const auto &kind : columns) {
        for (const bool immediate : {false, true}) {
            for (const bool otherRow : {false, true}) {
                for (const auto &point : points) {
                    SCOPED_TRACE(std::string(kind.name) + ", " + point.name +
                                 (otherRow ? ", another row" : "") + (immediate ? ", ImmediateEdit" : ""));
                    TQelTreeList tree;
                    TdxTreeListColumn *column = nullptr;
                    ASSERT_NO_FATAL_FAILURE(showList(tree, kind.make, kind.unticked, immediate, column));
                    TdxTreeListNode *clicked = nodeOf(tree, folder);
                    ASSERT_TRUE(focusCell(tree, otherRow ? nodeOf(tree, other) : clicked, column));
                    // The click is no double click with the case before.
                    QTest::qWait(QApplication::doubleClickInterval() + 50);

                    const QRect cell = tree.CellRect(clicked, column->Index());
                    const QRect box = TdxTreeListCheckColumn::CheckBoxRect(cell, &tree);
                    ASSERT_TRUE(cell.contains(box.adjusted(-1, -1, 1, 1))) << "the box lies inside its cell";
                    const QPoint at[] = {box.center(),
                                         box.topLeft(),
                                         box.bottomRight(),
                                         QPoint(box.left() - 1, box.center().y()),
                                         QPoint(box.right() + 1, box.center().y()),
                                         QPoint(box.center().x(), box.bottom() + 1),
                                         QPoint(cell.left() + 1, cell.center().y())};
                    click(tree, at[point.where]);
                    QCoreApplication::processEvents();
                    EXPECT_EQ(stored(), point.ticks ? kind.ticked : kind.unticked);
                    EXPECT_EQ(tree.FocusedNode(), clicked) << "the click selects the row";
                    EXPECT_TRUE(clicked->Selected());
                    tree.HideEditor();
                }
            }
        }
    }
}

// A click on a check box that posts an open edit the server refuses goes no further: the box keeps its
// value, on the edited row and on another, and the refused text opens again in its editor.
TEST_F(TypingTable, AClickThatPostsAServerRefusedEditTicksNoCheckBox)
{
    using namespace typingtable;
    const QString tooLong(241, u'n'); // past the server's 240 bytes of a name
    for (const bool otherRow : {false, true}) {
        SCOPED_TRACE(otherRow ? "another row's box" : "the edited row's box");
        TQelTreeList tree;
        TdxTreeListColumn *check = nullptr;
        ASSERT_NO_FATAL_FAILURE(showList(tree, column<QelTreeListCheckColumn>(), "False", false, check));
        tree.Columns(0)->EditLimit = 300;
        TdxTreeListNode *node = nodeOf(tree, folder);
        ASSERT_TRUE(node);
        ASSERT_TRUE(focusCell(tree, node, tree.Columns(0)));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        dialogs.ClearRecord();
        QTest::keyClick(tree.View(), Qt::Key_F2);
        ASSERT_TRUE(tree.Editing());
        enterText(tree.InplaceEditor()->Widget(), Entry::Paste, tooLong);
        TdxTreeListNode *clicked = otherRow ? nodeOf(tree, other) : node;
        const QRect box = TdxTreeListCheckColumn::CheckBoxRect(tree.CellRect(clicked, check->Index()), &tree);
        click(tree, box.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree.Editing(); }, 1000)) << "the refused text comes back";
        EXPECT_EQ(tree.InplaceEditor()->Text(), tooLong);
        EXPECT_EQ(dialogs.Shown().size(), 1) << "the server's refusal says why, once";
        EXPECT_EQ(stored(), "False");
        EXPECT_EQ(storedOf(other, TypedValueKey), QString());
        EXPECT_EQ(storedOf(folder, "ELEMENT_NAME"), "Folder");
        tree.HideEditor();
    }
}

// A multi-type check cell changes with a click or Space on its box; the text posted is the box's.
TEST_F(TypingTable, AMultiTypeCheckCellChangesWithItsBox)
{
    using namespace typingtable;
    const auto check = column<QelTreeListMultyTypeColumn>(
        [](QelTreeListMultyTypeColumn &c) { c.SetQelMultyTypeColumnType(pmtCheck); });
    const struct {
        const char *name;
        bool space; // else a click on the box
        int times;
        QString stored, sent;
    } cases[] = {{"Space", true, 1, "False", "True"},
                 {"a click", false, 1, "False", "True"},
                 {"a click on a ticked box", false, 1, "True", "False"},
                 {"two clicks", false, 2, "False", "False"},
                 {"Space on a grey box", true, 1, "?", "True"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQelTreeList tree;
        TdxTreeListColumn *column = nullptr;
        ASSERT_NO_FATAL_FAILURE(showList(tree, check, c.stored, false, column));
        ASSERT_TRUE(focusCell(tree, nodeOf(tree, folder), column));
        QTest::keyClick(tree.View(), Qt::Key_F2);
        ASSERT_TRUE(tree.Editing());
        auto *box = qobject_cast<QCheckBox *>(tree.InplaceEditor()->Widget());
        ASSERT_TRUE(box);
        for (int i = 0; i < c.times; ++i) {
            if (c.space) {
                QTest::keyClick(box, Qt::Key_Space);
            } else {
                // The box shows where the cell draws its own.
                const QRect indicator = TdxTreeListCheckColumn::CheckBoxRect(box->rect(), box);
                QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
            }
        }
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(tree.Editing());
        EXPECT_EQ(stored(), c.sent);
    }
}

// A pick stores the index of the item picked in the list its editor offers, and a stored index shows its
// item: a subset pick offers its column data, or "S", "A" and "F" without it; a plain pick its items, or
// what the page's OnQelGetPickEditItems hands over.
TEST_F(TypingTable, APickStoresAndShowsTheIndexInTheItemsItOffers)
{
    using namespace typingtable;
    const auto medals = [] { return std::make_unique<QStringList>(QStringList{"Silver", "Bronze", "Gold"}); };
    const auto subset = [&](bool columnData) {
        return column<QelTreeListSubsetPickColumn>([columnData, medals](QelTreeListSubsetPickColumn &pick) {
            if (columnData)
                pick.GetColumnData = [medals](QObject *, const QString &key,
                                              std::unique_ptr<QStringList> &data) {
                    if (key == TypedValueKey)
                        data = medals();
                };
        });
    };
    const auto plain = [&](bool pageItems) {
        return column<QelTreeListPickColumn>([pageItems, medals](QelTreeListPickColumn &pick) {
            pick.Items = {"one", "two", "three"};
            if (pageItems)
                pick.OnQelGetPickEditItems = [medals](QObject *, std::unique_ptr<QStringList> &items) {
                    items = medals();
                };
        });
    };
    const struct {
        const char *name;
        Factory make;
        QString stored, shown, typed, sent, shownThen;
    } cases[] = {
        {"subset pick, the default items", subset(false), "2", "F", "A", "1", "A"},
        {"subset pick, the column's data", subset(true), "1", "Bronze", "G", "2", "Gold"},
        {"subset pick, the column's data, first item", subset(true), "2", "Gold", "S", "0", "Silver"},
        {"pick, its items", plain(false), "2", "three", "t", "1", "two"},
        {"pick, the page's items", plain(true), "1", "Bronze", "G", "2", "Gold"},
        {"pick, the page's items, first item", plain(true), "2", "Gold", "S", "0", "Silver"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQelTreeList tree;
        TdxTreeListColumn *column = nullptr;
        ASSERT_NO_FATAL_FAILURE(showList(tree, c.make, c.stored, false, column));
        const auto shownText = [&] {
            TdxTreeListNode *node = nodeOf(tree, folder);
            QString text;
            column->GetDisplayText(node, node->Strings(column->Index()), text);
            return text;
        };
        EXPECT_EQ(shownText(), c.shown);
        ASSERT_TRUE(focusCell(tree, nodeOf(tree, folder), column));
        QTest::keyClick(tree.View(), Qt::Key_F2);
        ASSERT_TRUE(tree.Editing());
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(tree.Editing());
        EXPECT_EQ(stored(), c.sent);
        tree.Refresh(nullptr);
        EXPECT_EQ(shownText(), c.shownThen);
    }
}

// A single-line text cell refuses an input-method commit holding a line break with the text and
// selection as they were before its pre-edit; a commit without one is taken, as typed keys are.
TEST_F(TypingTable, ASingleLineTextCellRefusesAnInputMethodCommitWithALineBreak)
{
    using namespace typingtable;
    const struct {
        const char *name;
        QString commit, sent;
    } cases[] = {{"a plain commit", "new words", "new words"},
                 {"a line feed", "new\nwords", "old"},
                 {"a carriage return", "new\rwords", "old"},
                 {"a paragraph separator", QString("new") + QChar::ParagraphSeparator + "words", "old"},
                 {"a line separator", QString("new") + QChar::LineSeparator + "words", "old"}};
    const auto singleLine = column<QelTreelistColumn>([](QelTreelistColumn &c) { c.SingleLine = true; });
    for (const auto &c : cases) {
        for (const Entry entry : {Entry::InputMethod, Entry::Commit}) {
            SCOPED_TRACE(std::string(c.name) + ", " + entryName(entry));
            TQelTreeList tree;
            TdxTreeListColumn *column = nullptr;
            ASSERT_NO_FATAL_FAILURE(showList(tree, singleLine, "old", false, column));
            ASSERT_TRUE(focusCell(tree, nodeOf(tree, folder), column));
            QTest::keyClick(tree.View(), Qt::Key_F2);
            ASSERT_TRUE(tree.Editing());
            enterText(QApplication::focusWidget(), entry, c.commit);
            EXPECT_EQ(tree.InplaceEditor()->Text(), c.sent);
            if (c.sent == "old") {
                auto *edit = dynamic_cast<QelInplaceTreelistEdit *>(tree.InplaceEditor());
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->SelText(), "old") << "the selection F2 made stays";
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_FALSE(tree.Editing());
            EXPECT_EQ(stored(), c.sent);
        }
    }
}

// An input method composing over the text F2 selected in a number cell: its pre-edit takes the
// selection away; a refused commit puts back the text and selection, and Enter keeps the value. A
// refused commit with no pre-edit leaves them as they were.
TEST_F(TypingTable, ARefusedInputMethodCommitPutsBackTheNumberItComposedOver)
{
    using namespace typingtable;
    const struct {
        const char *name;
        Factory make;
        QString stored;
    } cases[] = {
        {"currency", column<QelTreeListCurrencyColumn>(), "12.5"},
        {"multi-type numeric", column<QelTreeListMultyTypeColumn>([](QelTreeListMultyTypeColumn &c) {
             c.SetQelMultyTypeColumnType(pmtNumeric);
         }),
         "12"},
        {"hour", column<QelHourColumn>([](QelHourColumn &c) { c.SetShowHours(true); }), "90"},
        {"spin", column<QelTreeListSpinColumn>(), "12"},
    };
    for (const auto &c : cases) {
        for (const Entry entry : {Entry::InputMethod, Entry::Commit}) {
            SCOPED_TRACE(std::string(c.name) + ", " + entryName(entry));
            TQelTreeList tree;
            TdxTreeListColumn *column = nullptr;
            ASSERT_NO_FATAL_FAILURE(showList(tree, c.make, c.stored, false, column));
            ASSERT_TRUE(focusCell(tree, nodeOf(tree, folder), column));
            QTest::keyClick(tree.View(), Qt::Key_F2);
            ASSERT_TRUE(tree.Editing());
            auto *line = qobject_cast<QLineEdit *>(keyTarget(tree));
            ASSERT_NE(line, nullptr);
            const QString shown = line->text();
            ASSERT_FALSE(shown.isEmpty());
            ASSERT_EQ(line->selectedText(), shown) << "F2 selects the text";
            testsupport::BeepCounter beeps;
            enterText(line, entry, "abc");
            EXPECT_GE(beeps.count, 1);
            EXPECT_EQ(line->text(), shown);
            EXPECT_EQ(line->selectedText(), shown) << "the selection stays";
            QTest::keyClick(line, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_FALSE(tree.Editing());
            EXPECT_EQ(stored(), c.stored);
        }
    }
}

// A tree-list class of the registry without a typing case is a class whose typed values nothing checks.
TEST(TypingTableRows, EveryTreeListClassOfTheRegistryHasACase)
{
    TQelTreeList tree;
    QSet<QString> typed;
    for (const typingtable::TypingCase &row : typingtable::typingCases())
        typed.insert(row.make(tree)->ClassName());
    QStringList missing;
    for (const TQelColumnClassRow &row : QelColumnClassRows()) {
        if (row.Family == cfTreeList && !typed.contains(QString::fromLatin1(row.Name)))
            missing << QString::fromLatin1(row.Name);
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
}
