// Every inspector row kind against an element of the embedded store, driven through the inspector's
// own in-place editors, in a "." and a "," form and in the forms of en_US and de_DE: the text each
// stored value shows, that an editor opened and left sends nothing, that a typed value reaches the
// store exactly, and that the row shows it again after a new load.
#define BROKER_FIXTURE_QUALIFIED_KINDS
#include "broker/BrokerComponent.h"
#include "columns/inspector/QelInspector.h"
#include "core/QelSecurity.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/InspectorRows.h"
#include "tests/support/LookupListFixtures.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TypingTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace
{

// The four format settings: 0 ".", 1 ",", 2 en_US, 3 de_DE.
constexpr int kForms = 4;
// Indexed by the same form number as formSettings and the Forms arrays, so the order must stay
// equal in all three. The names appear only in the trace of a failing check.
const char *const kFormNames[kForms] = {"dot", "comma", "en_US", "de_DE"};

// Builds the settings afresh on each call, and any number other than 0 to 2 gives de_DE. A fifth
// form would need its own case here, a larger kForms, a name above, and a fifth text from same and
// number.
TFormatSettings formSettings(int form)
{
    switch (form) {
    case 0:
        return testsupport::dotLocale();
    case 1:
        return testsupport::commaLocale();
    case 2:
        return TFormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    default:
        return TFormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    }
}

// A text in each of the four forms.
using Forms = std::array<QString, kForms>;
// For texts that read alike whatever the separators and the date order are, such as "2", "Yes" or
// a text that a row shows just as it is stored.
Forms same(const QString &text)
{
    return {text, text, text, text};
}
// A number written with "." in the forms whose decimal separator is ",".
Forms number(const QString &dotText)
{
    // Replaces each "." in the text, so it suits numbers without grouping: "-12.5" gives "-12.5",
    // "-12,5", "-12.5", "-12,5". A grouped number has to be written out form by form, as
    // typingCases does.
    QString comma = dotText;
    comma.replace(u'.', u',');
    return {dotText, comma, dotText, comma};
}

// A click on the check editor instead of typed text.
const QString kClick = QStringLiteral("<click>");

// One stored value of one row kind: what the row shows, what the user types (or a click), what then
// reaches the store and what the row shows after the next load.
struct Cell {
    // The text put into the store before the element is loaded, always in the store's own notation
    // and not in that of a form.
    QString stored;
    Forms shown;
    // What goes into the editor, one text for each form; all four must mean the same value, since
    // there is a single written text to compare with.
    Forms typed;
    QString written; // for a row that is never written: the stored value, unchanged
    // Needed where the row does not show what was entered: clicking a check row that holds "N"
    // must show "Y", and without this the row's text would be compared with the click marker.
    std::optional<Forms> reshown = std::nullopt; // the typed text when not given
};

// The tests turn a loop counter into a Category, so the values must run from 0 without gaps and
// CategoryCount must stay last. For rows without numbers a category is just a slot: the check row
// uses Negative for a stored "N" and WithTime for a stored "Y".
enum Category { Negative, Fractional, WithTime, Empty, Malformed, Unreadable, CategoryCount };
// In the order of the enumerators. The size is tied to CategoryCount, but a name left out would be
// a null pointer here rather than a compile error.
const char *const kCategoryNames[CategoryCount] = {"negative", "fractional", "with time",
                                                   "empty",    "malformed",  "unreadable"};

// A recipe for one row kind. make adds a configured row for the key to an inspector, and cell
// gives the data for a category, or nullopt when the kind has no case for it. The names must be
// unique because typing cases look kinds up by name, and so must the keys, because one inspector
// holds rows of all kinds at once.
struct Kind {
    const char *name;
    QString key;
    std::function<TdxInspectorRow *(TQelInspector &, const QString &key)> make;
    std::function<std::optional<Cell>(Category)> cell;
};

// The row maker for kinds that need no settings beyond their class. The lambda captures nothing,
// so it can be kept and called long after kinds() has returned.
template <class T> std::function<TdxInspectorRow *(TQelInspector &, const QString &)> plain()
{
    return [](TQelInspector &i, const QString &key) { return testsupport::AddInspectorRow<T>(i, key); };
}

// Text rows show the stored text unchanged in all forms, even when it looks like a number or a
// date: "2005-03-01 13:45:10" is not turned into the local date form. Malformed falls to nullopt,
// as the row reads no format out of its text.
std::optional<Cell> textCell(Category c)
{
    switch (c) {
    case Negative:
        return Cell{"-12.5", same("-12.5"), same("-7.25"), "-7.25"};
    case Fractional:
        return Cell{"0.25", same("0.25"), same("0.75"), "0.75"};
    case WithTime:
        return Cell{"2005-03-01 13:45:10", same("2005-03-01 13:45:10"), same("2006-04-02 08:00:00"),
                    "2006-04-02 08:00:00"};
    case Empty:
        return Cell{"", same(""), same("new"), "new"};
    case Unreadable:
        return Cell{"secret", same(""), same(""), "secret"};
    default:
        return std::nullopt;
    }
}

// Rows that are neither filled nor written: a stored value stays as it is, whatever is typed.
std::optional<Cell> neverWrittenCell(Category c, bool keepsTyped)
{
    // Starts from the stored texts of textCell, so these rows face the same data as the text rows,
    // and Malformed, which has no cell there, has none here either.
    const std::optional<Cell> text = textCell(c);
    // Both early cases leave here: no cell is passed on as it is, and an unreadable one needs no
    // typed text because its editor never opens.
    if (!text || c == Unreadable)
        return text ? std::optional<Cell>(Cell{text->stored, same(""), same(""), text->stored}) : text;
    // With "-12.5" stored the row shows nothing, takes "5", and the store must still hold "-12.5".
    // As loading does not fill the row, the "5" is still there after the next load when keepsTyped
    // is set; otherwise the row is blank again.
    return Cell{text->stored, same(""), same("5"), text->stored, keepsTyped ? same("5") : same("")};
}

// 2 April 2006 as each form writes it, with two-digit years in the two locale forms. After the
// reload the row must show exactly these texts, so they have to be in the form's own display
// format and not merely readable.
const Forms kTypedDate = {"04/02/2006", "02.04.2006", "4/2/06", "02.04.06"};
// 2 March 2005, 08:05:00. The second form also puts "." between hours, minutes and seconds, and
// en_US uses the 12-hour clock, so both the separator and the AM/PM mark are read back.
const Forms kTypedDateTime = {"03/02/2005 08:05:00", "02.03.2005 08.05.00", "3/2/05 8:05:00 AM",
                              "02.03.05 08:05:00"};

// The table that drives all the tests of this fixture. A new row kind is covered by adding an
// entry with a fresh name and key. The state an entry needs at run time must be captured by value,
// since the lambdas are called after this function has returned.
std::vector<Kind> kinds()
{
    std::vector<Kind> k;
    k.push_back({"text", "V_TEXT", plain<TQelInspectorTextRow>(), textCell});
    k.push_back({"mask", "V_MASK", plain<TQelInspectorTextMaskRow>(), textCell});
    k.push_back({"memo", "V_MEMO", plain<TQelInspectorTextMemoRow>(), textCell});
    k.push_back({"hyperlink", "V_LINK", plain<TQelInspectorTextHyperLinkRow>(), textCell});
    k.push_back({"button", "V_BUTTON", plain<TQelInspectorTextButtonRow>(), textCell});
    k.push_back({"date", "V_DATE", plain<TQelInspectorTextDateRow>(), [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case Negative: // before day 0: the time of day is kept all the same
                         // Typing a date replaces the day and leaves the stored time: 1850-06-15
                         // 10:20:30 with 2 April 2006 typed becomes 2006-04-02 10:20:30. The
                         // locale forms show the year as "50", which no longer tells the century,
                         // so an editor that is opened and left must not send its text back.
                         return Cell{"1850-06-15 10:20:30",
                                     {"06/15/1850", "15.06.1850", "6/15/50", "15.06.50"},
                                     kTypedDate,
                                     "2006-04-02 10:20:30"};
                     case WithTime:
                         return Cell{"2005-03-01 13:45:10",
                                     {"03/01/2005", "01.03.2005", "3/1/05", "01.03.05"},
                                     kTypedDate,
                                     "2006-04-02 13:45:10"};
                     case Empty:
                         // There is no stored time to keep here, and the expected time of day is
                         // then 17:00:00. The malformed text below gives the same result, as no
                         // time can be taken from it.
                         return Cell{"", same(""), kTypedDate, "2006-04-02 17:00:00"};
                     case Malformed:
                         return Cell{"not a date", same(""), kTypedDate, "2006-04-02 17:00:00"};
                     case Unreadable:
                         return Cell{"2005-03-01 13:45:10", same(""), same(""), "2005-03-01 13:45:10"};
                     default:
                         return std::nullopt;
                     }
                 }});
    k.push_back({"date and time", "V_DATETIME",
                 [](TQelInspector &i, const QString &key) {
                     auto *row = testsupport::AddInspectorRow<TQelInspectorTextDateRow>(i, key);
                     // The same row class as the date kind; this switch makes it show and take the
                     // time as well, so a typed time replaces the stored one instead of leaving it
                     // in place.
                     row->EditDateTime = true;
                     return row;
                 },
                 [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case WithTime:
                         return Cell{"2005-03-01 13:45:10",
                                     {"03/01/2005 13:45:10", "01.03.2005 13.45.10", "3/1/05 1:45:10 PM",
                                      "01.03.05 13:45:10"},
                                     kTypedDateTime,
                                     "2005-03-02 08:05:00"};
                     case Empty:
                         // The time comes from the typed text, so the 17:00:00 that a date row
                         // gives to an empty value does not appear.
                         return Cell{"", same(""), kTypedDateTime, "2005-03-02 08:05:00"};
                     case Malformed:
                         // Shaped like a date and time, but month 13, day 45 and hour 99 do not
                         // exist. The row must show nothing rather than roll the parts over into a
                         // later date.
                         return Cell{"2005-13-45 99:00:00", same(""), kTypedDateTime, "2005-03-02 08:05:00"};
                     case Unreadable:
                         return Cell{"2005-03-01 13:45:10", same(""), same(""), "2005-03-01 13:45:10"};
                     default:
                         return std::nullopt;
                     }
                 }});
    k.push_back({"hour spin", "V_HOURS",
                 [](TQelInspector &i, const QString &key) {
                     auto *row = testsupport::AddInspectorRow<TQelInspectorTextSpinRow>(i, key);
                     // The store holds minutes while the row shows and takes hours, which is why
                     // the stored and shown numbers below differ by a factor of 60.
                     row->UseAsHourRow = row->ShowHours = true;
                     return row;
                 },
                 [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case Negative:
                         // -90 minutes are -1.5 hours, and -0.5 typed gives -30 minutes, so the
                         // sign survives in both directions.
                         return Cell{"-90", number("-1.5"), number("-0.5"), "-30"};
                     case Fractional:
                         // 100 / 60 is 1.666..., shown as 1.67. Read back, 1.67 would be 100.2
                         // minutes, so this value would reveal an editor that sends its text
                         // although nothing was typed. 2.25 * 60 gives 135 exactly.
                         return Cell{"100", number("1.67"), number("2.25"), "135"};
                     case WithTime: // whole hours stay whole
                         return Cell{"120", same("2"), same("1"), "60"};
                     case Empty:
                         // An empty value shows "0", yet the store must keep the empty text when
                         // the editor is opened and left. A malformed value shows a blank instead,
                         // so the two can be told apart.
                         return Cell{"", same("0"), same("3"), "180"};
                     case Malformed:
                         return Cell{"abc", same(""), number("0.5"), "30"};
                     case Unreadable:
                         return Cell{"90", same(""), same(""), "90"};
                     default:
                         return std::nullopt;
                     }
                 }});
    k.push_back({"spin", "V_SPIN", plain<TQelInspectorTextSpinRow>(), [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case Negative:
                         return Cell{"-3", same("-3"), same("-4"), "-4"};
                     case Fractional:
                         // The store keeps "." whatever the form: "7,25" typed in a comma form is
                         // written as "7.25".
                         return Cell{"12.5", number("12.5"), number("7.25"), "7.25"};
                     case Empty:
                         // Unlike the hour and currency rows, a plain spin row shows an empty
                         // value as empty and not as "0", and it shows a malformed text as it
                         // stands.
                         return Cell{"", same(""), same("8"), "8"};
                     case Malformed:
                         return Cell{"abc", same("abc"), same("9"), "9"};
                     case Unreadable:
                         return Cell{"12.5", same(""), same(""), "12.5"};
                     default:
                         return std::nullopt;
                     }
                 }});
    k.push_back(
        {"currency", "V_MONEY", plain<TQelInspectorTextCurrencyRow>(), [](Category c) -> std::optional<Cell> {
             switch (c) {
             case Negative:
                 // The row shows the bare number in the form's decimal separator: no currency
                 // sign, no grouping and no padding to two places, so -1234.5 keeps its one
                 // decimal.
                 return Cell{"-1234.5", number("-1234.5"), number("-99.75"), "-99.75"};
             case Fractional:
                 return Cell{"0.25", number("0.25"), number("1234.5"), "1234.5"};
             case Empty:
                 // The "0" shown is for display; the stored value stays empty until something is
                 // typed.
                 return Cell{"", same("0"), same("5"), "5"};
             case Malformed:
                 return Cell{"abc", same(""), same("6"), "6"};
             case Unreadable:
                 return Cell{"-1234.5", same(""), same(""), "-1234.5"};
             default:
                 return std::nullopt;
             }
         }});
    k.push_back({"percent", "V_SHARE",
                 [](TQelInspector &i, const QString &key) {
                     auto *row = testsupport::AddInspectorRow<TQelInspectorTextCurrencyRow>(i, key);
                     // The store holds hundredths of a percent: the row divides by 100 to show a
                     // value and multiplies by 100 to write it.
                     row->UsePercent = true;
                     return row;
                 },
                 [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case Negative:
                         // -1250 / 100 shows -12.5, and -3.5 typed is written as -350.
                         return Cell{"-1250", number("-12.5"), number("-3.5"), "-350"};
                     case Fractional:
                         // The smallest step, 1, must show as 0.01 and not be rounded to 0. 12.75
                         // * 100 is written as the whole number 1275.
                         return Cell{"1", number("0.01"), number("12.75"), "1275"};
                     case Empty:
                         return Cell{"", same("0"), same("2"), "200"};
                     case Malformed:
                         return Cell{"abc", same(""), same("1"), "100"};
                     case Unreadable:
                         return Cell{"1250", same(""), same(""), "1250"};
                     default:
                         return std::nullopt;
                     }
                 }});
    k.push_back(
        {"check", "V_CHECK", plain<TQelInspectorTextCheckRow>(), [](Category c) -> std::optional<Cell> {
             switch (c) {
             case Negative:
                 // A click toggles the box, and reshown is given because the text after the load
                 // is "Y" and not the click marker.
                 return Cell{"N", same("N"), same(kClick), "Y", same("Y")};
             case WithTime: // a checked row unticked
                 return Cell{"Y", same("Y"), same(kClick), "N", same("N")};
             case Empty:
                 return Cell{"", same(""), same(kClick), "Y", same("Y")};
             case Malformed:
                 // A text that is neither "Y" nor "N" is shown as it is, and a single click turns
                 // it into "Y", just as for an empty value.
                 return Cell{"maybe", same("maybe"), same(kClick), "Y", same("Y")};
             case Unreadable: // filled even when hidden
                 return Cell{"Y", same("Y"), same(""), "Y"};
             default:
                 return std::nullopt;
             }
         }});
    k.push_back({"boolean pick", "V_FLAG",
                 [](TQelInspector &i, const QString &key) {
                     auto *row = testsupport::AddInspectorRow<TQelInspectorTextPickRow>(i, key);
                     // With this switch the row maps "Y" and "N" to the items instead of storing
                     // an item's position, so Items must list the "no" text first and the "yes"
                     // text second.
                     row->QelUseBoolean = true;
                     row->Items = {"No", "Yes"};
                     return row;
                 },
                 [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case Negative:
                         return Cell{"N", same("No"), same("Yes"), "Y"};
                     case Empty:
                         return Cell{"", same("No"), same("Yes"), "Y"};
                     case Malformed:
                         // Any stored text other than "Y" is expected to show "No", whereas the
                         // pick row without the switch shows a blank for a value it cannot match.
                         return Cell{"maybe", same("No"), same("Yes"), "Y"};
                     case Unreadable:
                         return Cell{"Y", same(""), same(""), "Y"};
                     default:
                         return std::nullopt;
                     }
                 }});
    k.push_back({"pick", "V_LEVEL",
                 [](TQelInspector &i, const QString &key) {
                     auto *row = testsupport::AddInspectorRow<TQelInspectorTextPickRow>(i, key);
                     // The store holds the position of the item, counted from 0: choosing "B"
                     // writes "1" and choosing "C" writes "2".
                     row->Items = {"A", "B", "C"};
                     return row;
                 },
                 [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case Negative:
                         // Neither -1 nor the 1.5 below is the position of an item, so the row
                         // shows a blank instead of the nearest item.
                         return Cell{"-1", same(""), same("B"), "1"};
                     case Fractional:
                         return Cell{"1.5", same(""), same("C"), "2"};
                     case Empty:
                         // An empty value shows the first item, "A", but opening and leaving the
                         // editor must not turn it into a stored "0".
                         return Cell{"", same("A"), same("C"), "2"};
                     case Malformed:
                         return Cell{"x", same(""), same("B"), "1"};
                     case Unreadable:
                         return Cell{"2", same(""), same(""), "2"};
                     default:
                         return std::nullopt;
                     }
                 }});
    // Shared by the data field and state field rows. The store holds an entry's code and the row
    // shows its caption: "E2" shows "Closed", and "Open" typed writes "E1". A code that the list
    // lacks, such as "zz", shows a blank. The codes and captions come from the list that SetUp
    // fills.
    const auto fieldCell = [](Category c) -> std::optional<Cell> {
        switch (c) {
        case Negative:
            return Cell{"-1", same(""), same("Closed"), "E2"};
        case Empty: // shows the first item, and leaving it so writes nothing
            return Cell{"", same("Open"), same("Closed"), "E2"};
        case Malformed:
            return Cell{"zz", same(""), same("Open"), "E1"};
        case Unreadable: // filled even when hidden
            return Cell{"E2", same("Closed"), same(""), "E2"};
        default:
            return std::nullopt;
        }
    };
    // Generic, because it serves two row classes, and it returns the row so that the makers can
    // pass it straight on with its own type.
    const auto withItems = [](auto *row) {
        row->QelDataFieldType = 7;
        // The list is dereferenced at once, so list 7 must have been filled before a row is made.
        // SetUp does this before the body of a test runs.
        row->SetItems(*GetDataFieldLookupList("7"));
        return row;
    };
    // withItems is captured by copy because it is local to this function and the maker is called
    // later.
    k.push_back({"data field", "V_STATUS",
                 [withItems](TQelInspector &i, const QString &key) {
                     return withItems(testsupport::AddInspectorRow<TQelInspectorDataFieldRow>(i, key));
                 },
                 fieldCell});
    k.push_back({"state field", "V_STATE",
                 [withItems](TQelInspector &i, const QString &key) {
                     return withItems(testsupport::AddInspectorRow<TQelInspectorStateFieldRow>(i, key));
                 },
                 fieldCell});
    k.push_back({"bit", "V_BITS",
                 [](TQelInspector &i, const QString &key) {
                     auto *row = testsupport::AddInspectorRow<TQelInspectorTextBitRow>(i, key);
                     // The number is a mask and not a bit position: 4 is binary 100, so a stored 5
                     // (101) has the bit set and shows "Y".
                     row->ClearanceID = 4;
                     return row;
                 },
                 [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case Negative: // every bit set: unticking clears only its own
                         // -1 with the bit of value 4 cleared is -5. Writing 0 or -4 instead would
                         // mean that other bits had been touched.
                         return Cell{"-1", same("Y"), same(kClick), "-5", same("N")};
                     case Empty:
                         // An empty value counts as no bits set, so ticking the box writes just
                         // the row's own mask, 4.
                         return Cell{"", same(""), same(kClick), "4", same("Y")};
                     case Malformed: // a stored value that is no number is not overwritten
                         // The click has no lasting effect: the store keeps "abc" and the row is
                         // blank again after the load.
                         return Cell{"abc", same(""), same(kClick), "abc", same("")};
                     case Unreadable: // filled even when hidden
                         return Cell{"5", same("Y"), same(""), "5"};
                     default:
                         return std::nullopt;
                     }
                 }});
    k.push_back({"time", "V_AT",
                 [](TQelInspector &i, const QString &key) {
                     auto *row = testsupport::AddInspectorRow<TQelInspectorTextTimeRow>(i, key);
                     row->SetText("-"); // a time row is filled only once it holds a text
                     return row;
                 },
                 [](Category c) -> std::optional<Cell> {
                     switch (c) {
                     case WithTime:
                         return Cell{"13:45:10", same("13:45:10"), same("11:30:00"), "11:30:00"};
                     case Empty:
                         // The time is stored as it was typed, so "09:00" does not gain seconds.
                         return Cell{"", same(""), same("09:00"), "09:00"};
                     case Unreadable:
                         // The "-" set by the maker is still there because a hidden time row is
                         // not filled, whereas the other rows that are not filled show an empty
                         // text.
                         return Cell{"13:45:10", same("-"), same(""), "13:45:10"};
                     default:
                         return std::nullopt;
                     }
                 }});
    // The last four kinds take typed text but never write it. They differ only in whether that
    // text outlives the next load, which is the second argument: it does in the calculator, image
    // and risk popup rows, and not in the popup row.
    k.push_back({"calculator", "V_CALC", plain<TQelInspectorTextCalcRow>(),
                 [](Category c) { return neverWrittenCell(c, true); }});
    k.push_back({"image", "V_IMAGE", plain<TQelInspectorTextImageRow>(),
                 [](Category c) { return neverWrittenCell(c, true); }});
    k.push_back({"popup", "V_POPUP", plain<TQelInspectorTextPopupRow>(),
                 [](Category c) { return neverWrittenCell(c, false); }});
    k.push_back({"risk popup", "V_RISK", plain<TQelInspectorRiskPopupRow>(),
                 [](Category c) { return neverWrittenCell(c, true); }});
    return k;
}

// Gives each test a logged-on session, a filled lookup list and one new folder element. The tests
// put values on that folder by key, show them in an inspector and read the result straight from
// the store, so the expected texts do not depend on what a row claims to have written.
class InspectorValues : public BrokerFixture
{
protected:
    // The order matters: the base fixture comes first, then the log-on, and the folder is inserted
    // only once the log-on is known to have worked. GoogleTest skips the test body after a fatal
    // failure here, so no test runs without the log-on.
    void SetUp() override
    {
        BrokerFixture::SetUp();
        logOnAdmin();
        ASSERT_TRUE(lastSubmit == Variant(true));
        // The data field kinds rely on these entries: the third text is the code kept in the
        // store, and the fifth is the caption the row shows.
        testsupport::FillLookupLists({{"1", "7", "700", "Status", "", "", ""},
                                      {"2", "7", "E1", "open", "Open", "", ""},
                                      {"2", "7", "E2", "closed", "Closed", "", ""}});
        folder = insertAndSubmit(storekinds::pebFINSYS_COMPLEXWBS, Variant::null(), "Folder",
                                 storekinds::pmeFOLDER);
    }
    // Undoes SetUp in reverse: the lookup lists go first and the base fixture last.
    void TearDown() override
    {
        FreeLookupLists();
        BrokerFixture::TearDown();
    }
    // Sets all the values through the broker and then submits once. Values from an earlier pass
    // stay on the folder unless they are given again, so each pass stores a fresh text for every
    // key it is about to check.
    void store(const QList<QPair<QString, QString>> &values)
    {
        Variant b = brokerOf(storekinds::pebFINSYS_COMPLEXWBS);
        for (const auto &[key, value] : values)
            b.call("update", {folder, key, value, storekinds::pebFINSYS_COMPLEXWBS});
        ASSERT_TRUE(b.call("submit", {ByRef(b)}).toBool());
    }
    // Opens the store itself and reads the element there, past the broker and the inspector. An
    // edit that is still waiting for its submit therefore does not show up here.
    QString stored(const QString &key)
    {
        return BrokerTestHooks::WithStore(storePath(),
                                          [&](EmbeddedStore &s) { return s.element(folder)->value(key); });
    }
    // True while no change for this kind of element waits for a submit; used to show that leaving
    // an editor sent nothing.
    static bool nothingPending()
    {
        return BrokerComponent::instance().pending(storekinds::pebFINSYS_COMPLEXWBS).isEmpty();
    }
    // An inspector of the folder in window, height high, whose edits wait for a submit of their own.
    TQelInspector *inspectorIn(QWidget &window, int height) const
    {
        // The window owns the inspector as its Qt parent, so both go away together at the end of a
        // pass and the callers must not delete it.
        auto *inspector = new TQelInspector(&window);
        inspector->resize(400, height);
        inspector->QelBroker = storekinds::pebFINSYS_COMPLEXWBS;
        inspector->Uid = folder;
        // Keeps the edits pending, which lets a test look at them with nothingPending and then
        // send the edits of many rows with one submit.
        inspector->AutoSubmit = false;
        return inspector;
    }

    // The id of the element that SetUp inserted; store, stored and the inspectors all work on it.
    QString folder;
};

// Opens the row's in-place editor as a user does: the row reached by keys, then F2.
bool openEditor(TQelInspector &inspector, TdxInspectorRow *row)
{
    // A hidden row cannot be reached and ends here with false, which the unreadable case expects.
    if (!testsupport::keyToRow(inspector, row->Node()))
        return false;
    QTest::keyClick(inspector.View(), Qt::Key_F2);
    // F2 need not open an editor, so the answer comes from the inspector's state and not from the
    // key having been sent.
    return inspector.Editing();
}

// Types into the open editor (or clicks its check box) and posts it.
void typeAndPost(TQelInspector &inspector, const QString &text)
{
    // The kind of widget decides how to enter the text. The function returns void because the
    // ASSERT macros need that; a failing one leaves this function and not the test that called it.
    QWidget *w = inspector.InplaceEditor()->Widget();
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        // Guards the table: a check editor must be paired with the click marker, as text typed
        // into it would mean nothing.
        ASSERT_EQ(text, kClick);
        box->click();
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // Selecting everything first makes the typed text replace the shown one instead of being
        // added to it. lineEdit() is null for a combo box that is not editable, so these rows must
        // offer an editable one.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    } else {
        auto *edit = qobject_cast<QLineEdit *>(w);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Posts directly, without a key or a change of focus; the test that follows covers the ways a
    // user leaves an editor.
    ASSERT_TRUE(inspector.PostEditor());
}

} // namespace

// One pass for each form and category, with all fitting rows in one inspector: store the values,
// load, compare the shown texts, open and leave each editor, type into each, submit once, compare
// the store, load again and compare the rows. The unreadable category stops once nothing has been
// sent.
TEST_F(InspectorValues, EveryRowKindShowsKeepsAndWritesEachStoredValueInEveryForm)
{
    // Must outlive the passes, since the placed rows keep pointers into this vector; nothing may
    // be added to it from here on.
    const std::vector<Kind> all = kinds();
    for (int form = 0; form < kForms; ++form) {
        for (int cat = 0; cat < CategoryCount; ++cat) {
            const auto category = Category(cat);
            SCOPED_TRACE(std::string(kFormNames[form]) + " / " + kCategoryNames[cat]);
            QWidget window;
            auto *inspector = inspectorIn(window, 900);
            // Set before LoadElement, so that the rows are filled in the form under test.
            inspector->FormatSettings = formSettings(form);
            window.resize(400, 900);
            window.show();

            struct Placed {
                const Kind *kind;
                Cell cell;
                TdxInspectorRow *row;
            };
            // Ties each row to its kind and its expected texts, so the later loops touch just the
            // rows this category has.
            std::vector<Placed> placed;
            QList<QPair<QString, QString>> values;
            for (const Kind &kind : all)
                if (const std::optional<Cell> cell = kind.cell(category)) {
                    // The rows have to exist before LoadElement runs, because loading fills the
                    // rows that are already there.
                    placed.push_back({&kind, *cell, kind.make(*inspector, kind.key)});
                    values.append({kind.key, cell->stored});
                }
            store(values);

            TSecurityObject noRights;
            noRights.SetWord(2, 0);
            noRights.SetWord(4, 0);
            const bool unreadable = category == Unreadable;
            // The unreadable pass loads with a security object whose words have been cleared, and
            // the others pass null. ApplyRowSecurity then hides the rows and makes them read-only,
            // as the checks below expect.
            inspector->LoadElement(unreadable ? &noRights : nullptr, true, Variant());
            if (unreadable)
                inspector->ApplyRowSecurity();

            for (const Placed &p : placed) {
                SCOPED_TRACE(p.kind->name);
                // For an unreadable value this also checks the text behind the hidden row: most
                // kinds must hold nothing, while the check, bit and field rows are filled all the
                // same.
                EXPECT_EQ(p.row->Text(), p.cell.shown[size_t(form)]);
                if (unreadable) {
                    EXPECT_FALSE(p.row->Visible());
                    EXPECT_TRUE(p.row->ReadOnly());
                    EXPECT_FALSE(openEditor(*inspector, p.row));
                    continue;
                }
                // Opened and left: nothing is sent and the row keeps its text.
                ASSERT_TRUE(openEditor(*inspector, p.row));
                // The posted text is the one the row already shows. A row that read it back and
                // sent it would change values such as the 100 minutes shown as 1.67.
                ASSERT_TRUE(inspector->PostEditor());
                EXPECT_FALSE(inspector->Editing());
                // Checked after each row rather than once at the end, so the trace names the row
                // that sent something.
                EXPECT_TRUE(nothingPending());
                EXPECT_EQ(p.row->Text(), p.cell.shown[size_t(form)]);
            }
            for (const Placed &p : placed)
                EXPECT_EQ(stored(p.kind->key), p.cell.stored) << p.kind->name;
            if (unreadable) {
                EXPECT_TRUE(nothingPending());
                continue;
            }

            // The rows are typed one after another with no submit between them, so the edits of
            // earlier rows must survive while later editors open and close.
            for (const Placed &p : placed) {
                SCOPED_TRACE(p.kind->name);
                ASSERT_TRUE(openEditor(*inspector, p.row));
                typeAndPost(*inspector, p.cell.typed[size_t(form)]);
            }
            // A local copy, because ByRef needs a variable it can refer to.
            Variant broker = inspector->Broker;
            ASSERT_TRUE(broker.call("submit", {ByRef(broker)}).toBool());
            for (const Placed &p : placed)
                EXPECT_EQ(stored(p.kind->key), p.cell.written) << p.kind->name;

            // Loads from the store again, so a row that is filled must now show the written value
            // and not what its editor left behind.
            inspector->LoadElement(nullptr, true, Variant());
            for (const Placed &p : placed)
                EXPECT_EQ(p.row->Text(), p.cell.reshown.value_or(p.cell.typed)[size_t(form)]) << p.kind->name;
        }
    }
}

// The same rows typed with real keys and left as a user leaves them: Enter, Tab, or a click on
// another row. What was typed reaches the store exactly as when the editor is posted.
TEST_F(InspectorValues, TypedRowsLeftWithEnterTabOrAClickOnAnotherRowReachTheStore)
{
    // Uses only the Empty category, for which every kind has a cell, so all row kinds pass through
    // each way of leaving an editor.
    const std::vector<Kind> all = kinds();
    for (int form = 0; form < kForms; ++form) {
        for (const int ending : {0, 1, 2}) {
            const char *const endingNames[] = {"Enter", "Tab", "a click on another row"};
            SCOPED_TRACE(std::string(kFormNames[form]) + " / " + endingNames[ending]);
            QWidget window;
            auto *inspector = inspectorIn(window, 900);
            inspector->FormatSettings = formSettings(form);
            window.resize(400, 900);
            window.show();
            // The clicks further down go to real positions, so the window must be on screen and
            // laid out before a row's place is asked for.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

            std::vector<std::pair<const Kind *, std::pair<Cell, TdxInspectorRow *>>> placed;
            QList<QPair<QString, QString>> values;
            for (const Kind &kind : all)
                if (const std::optional<Cell> cell = kind.cell(Empty)) {
                    placed.push_back({&kind, {*cell, kind.make(*inspector, kind.key)}});
                    values.append({kind.key, cell->stored});
                }
            store(values);
            inspector->LoadElement(nullptr, true, Variant());

            for (size_t i = 0; i < placed.size(); ++i) {
                const auto &[kind, cellRow] = placed[i];
                const auto &[cell, row] = cellRow;
                SCOPED_TRACE(kind->name);
                ASSERT_TRUE(openEditor(*inspector, row));
                const QString typed = cell.typed[size_t(form)];
                QWidget *w = inspector->InplaceEditor()->Widget();
                if (auto *box = qobject_cast<QCheckBox *>(w)) {
                    box->click();
                } else {
                    // From here on w is the combo box's line edit, so that the Enter or Tab below
                    // goes to the widget that received the typing.
                    if (auto *combo = qobject_cast<QComboBox *>(w))
                        w = combo->lineEdit();
                    auto *edit = qobject_cast<QLineEdit *>(w);
                    ASSERT_NE(edit, nullptr);
                    edit->selectAll();
                    testsupport::typeKeys(edit, typed);
                }
                if (ending == 0) {
                    QTest::keyClick(w, Qt::Key_Return);
                } else if (ending == 1) {
                    QTest::keyClick(w, Qt::Key_Tab);
                } else {
                    // The row after this one, and the first row for the last, so there is always
                    // another row to click as long as more than one is placed.
                    TdxInspectorRow *other = placed[(i + 1) % placed.size()].second.second;
                    QWidget *viewport = inspector->View()->viewport();
                    // NodeRect gives coordinates of the inspector, but the click is sent to the
                    // viewport of its view, hence the mapping.
                    QTest::mouseClick(
                        viewport, Qt::LeftButton, {},
                        viewport->mapFrom(inspector, inspector->NodeRect(other->Node()).center()));
                }
                // Lets events that were queued by the key or the click run before the state is
                // checked.
                QCoreApplication::processEvents();
                // An editor may be open again by now, on the row that Tab or the click moved to.
                // What must not remain is an editor on the row that was left.
                EXPECT_FALSE(inspector->Editing() && inspector->FocusedNode() == row->Node());
                // Closes an editor that may have opened on the other row, so the next pass starts
                // from the grid and not from inside it.
                inspector->HideEditor();
            }
            Variant broker = inspector->Broker;
            ASSERT_TRUE(broker.call("submit", {ByRef(broker)}).toBool());
            for (const auto &[kind, cellRow] : placed)
                EXPECT_EQ(stored(kind->key), cellRow.first.written) << kind->name;
        }
    }
}

// Typing into the rows with real key events, with the immediate editor on (the first key typed on
// the inspector opens the editor) and off (F2 opens it), in the session's format settings (the
// log-on's date form and ":" in times for en_US and de_DE), ended by Enter, Tab or a click on another
// row: a digit, a negative, the local decimal separator, the user's date form, a value outside the
// row's bounds and the nearest inside, garbage, and an emptied row. What reaches the store is read
// back from it; a refused text keeps its editor open, says why and sends nothing.
namespace
{
// Both markers are compared with real texts in the tables, so no case may use them as an actual
// value.
const QString kRefused = QStringLiteral("<refused>");
const QString kEmptied = QStringLiteral("<emptied>");

// The two plain forms are used as they are, while the locale forms also go through
// SessionFormatSettings. That is why en_US and de_DE dates are typed as 2006-04-02 in these cases
// and not as in kTypedDate.
TFormatSettings sessionForm(int form)
{
    return form < 2 ? formSettings(form) : SessionFormatSettings(formSettings(form));
}

// One typing run on a single row: the value it starts from, the keys for each form and the
// outcome. setUp may be left out; an empty std::function tests as false, and the test then skips
// it.
struct TypingCase {
    const char *name;
    const char *kind; // a name of kinds()
    QString stored;
    Forms keys;      // same(kEmptied) empties the row
    QString written; // the store's text after, or kRefused
    std::function<void(TdxInspectorRow *)> setUp = {};
};

std::vector<TypingCase> typingCases()
{
    // The cast is unchecked, so this may be used only with kinds whose row is a
    // TQelInspectorTextSpinRow; all cases that pass it name the "spin" kind.
    const auto bounded = [](TdxInspectorRow *row) {
        auto *spin = static_cast<TQelInspectorTextSpinRow *>(row);
        spin->MinValue = -10;
        spin->MaxValue = 10;
    };
    const Forms typedDate = {"04/02/2006", "02.04.2006", "2006-04-02", "2006-04-02"};
    // The locale forms keep their own number separators although their dates follow the session,
    // so the last two texts repeat the first two.
    const Forms grouped = {"1,234,567.5", "1.234.567,5", "1,234,567.5", "1.234.567,5"};
    // Outcomes worth tracing: 11 with a limit of 10 is stored as 10; "1x" in a spin row leaves 1;
    // "x" in a currency row changes nothing. Grouped hours 1234.5 * 60 give 74070, and 1234.5
    // percent gives 123450. "1234,5.5" has its group mark in the wrong place and is refused.
    // Emptying a row writes an empty text and not 0.
    return {
        {"text", "text", "old", same("abc"), "abc"},
        {"text emptied", "text", "old", same(kEmptied), ""},
        {"digit", "spin", "12.5", same("7"), "7"},
        {"negative", "spin", "12.5", same("-4"), "-4"},
        {"decimal separator", "spin", "12.5", number("7.25"), "7.25"},
        // A leading decimal separator reads as "0.", as in the tree list.
        {"leading decimal separator", "spin", "12.5", number(".5"), "0.5"},
        {"negative leading decimal separator", "spin", "12.5", number("-.5"), "-0.5"},
        {"at the upper bound", "spin", "1", same("10"), "10", bounded},
        {"past the upper bound", "spin", "1", same("11"), "10", bounded},
        {"at the lower bound", "spin", "1", same("-10"), "-10", bounded},
        {"past the lower bound", "spin", "1", same("-11"), "-10", bounded},
        {"spin garbage", "spin", "12.5", same("1x"), "1"},
        {"spin emptied", "spin", "12.5", same(kEmptied), ""},
        {"hours with decimals", "hour spin", "90", number("2.25"), "135"},
        {"negative hours", "hour spin", "90", number("-0.5"), "-30"},
        {"hours emptied", "hour spin", "90", same(kEmptied), ""},
        {"amount", "currency", "0.25", same("5"), "5"},
        {"negative amount", "currency", "0.25", number("-99.75"), "-99.75"},
        {"amount garbage", "currency", "0.25", same("x"), "0.25"},
        {"amount emptied", "currency", "0.25", same(kEmptied), ""},
        {"percent", "percent", "1", number("12.75"), "1275"},
        // The form's own grouping, as the other editors read it.
        {"grouped number", "spin", "12.5", grouped, "1234567.5"},
        {"grouped hours", "hour spin", "90", Forms{"1,234.5", "1.234,5", "1,234.5", "1.234,5"}, "74070"},
        {"grouped amount", "currency", "0.25", grouped, "1234567.5"},
        {"grouped percent", "percent", "1", Forms{"1,234.5", "1.234,5", "1,234.5", "1.234,5"}, "123450"},
        {"amount with a leading decimal separator", "currency", "0.25", number(".5"), "0.5"},
        {"a separator out of place", "spin", "12.5", Forms{"1234,5.5", "1234.5,5", "1234,5.5", "1234.5,5"},
         kRefused},
        {"negative percent", "percent", "1", number("-3.5"), "-350"},
        {"date in the user's form", "date", "2005-03-01 13:45:10", typedDate, "2006-04-02 13:45:10"},
        {"date garbage", "date", "2005-03-01 13:45:10", same("abc"), kRefused},
        {"date past the month's end", "date", "2005-03-01 13:45:10",
         Forms{"02/30/2006", "30.02.2006", "2006-02-30", "2006-02-30"}, kRefused},
        {"date emptied", "date", "2005-03-01 13:45:10", same(kEmptied), ""},
        {"date-time garbage", "date and time", "2005-03-01 13:45:10", same("garbage"), kRefused},
        // A time alone names no day: never stored as day 0 (1899-12-30).
        {"time alone", "date and time", "2005-03-01 13:45:10", Forms{"10:00", "10.00", "10:00", "10:00"},
         kRefused},
        {"time alone, 12-hour clock", "date and time", "2005-03-01 13:45:10", same("2:00 PM"), kRefused},
        {"date and time", "date and time", "2005-03-01 13:45:10",
         Forms{"04/02/2006 10:00", "02.04.2006 10.00", "2006-04-02 10:00", "2006-04-02 10:00"},
         "2006-04-02 10:00:00"},
        // A day and month with a time, read in this year, on both sides of eleven characters.
        {"day and month with a time", "date and time", "2005-03-01 13:45:10",
         Forms{"4/02 10:00", "2.04 10.00", "4-02 10:00", "4-02 10:00"}, "2025-04-02 10:00:00"},
        {"day and month with a time, eleven characters", "date and time", "2005-03-01 13:45:10",
         Forms{"04/02 10:00", "02.04 10.00", "04-02 10:00", "04-02 10:00"}, "2025-04-02 10:00:00"},
        {"date alone keeps the stored time", "date and time", "2005-03-01 13:45:10", typedDate,
         "2006-04-02 13:45:10"},
        {"time", "time", "13:45:10", same("09:00"), "09:00"},
    };
}
} // namespace

// Runs each case in each form, with both ways of opening the editor and all three of leaving it,
// on a new window each time. A case ends in one of two ways: refused, with the editor still open,
// one dialog and nothing sent, or accepted, with the editor gone from the row, no dialog and the
// expected text in the store.
TEST_F(InspectorValues, TypedKeysReachTheStoreAsTypedOrAreRefusedWithTheEditorOpen)
{
    TDialogScript dialogs;
    typingtable::closeUnscriptedDialogs(dialogs);
    // Dates typed without a year take the current one, so the clock is fixed in 2025; that is
    // where the 2025 in the "day and month" cases comes from.
    const testsupport::ScopedClock clock(QDate(2025, 6, 1));
    const std::vector<Kind> all = kinds();
    for (int form = 0; form < kForms; ++form) {
        for (const TypingCase &c : typingCases()) {
            // The names are compared as std::string, since comparing two char pointers would
            // compare addresses.
            const auto kind = std::find_if(all.begin(), all.end(),
                                           [&c](const Kind &k) { return std::string(k.name) == c.kind; });
            // Stops the test on a misspelt kind before the iterator is dereferenced below.
            ASSERT_NE(kind, all.end()) << c.kind;
            for (const bool immediate : {false, true}) {
                for (const int ending : {0, 1, 2}) {
                    const char *const endingNames[] = {"Enter", "Tab", "a click on another row"};
                    const QString keys = c.keys[size_t(form)];
                    SCOPED_TRACE(std::string(kFormNames[form]) + ", " + c.kind + " " + c.name + ", typed \"" +
                                 keys.toStdString() + "\", " + (immediate ? "immediate editor, " : "") +
                                 endingNames[ending]);
                    // Gives the system-wide settings the same form as the inspector's own. It is
                    // declared before the window, so it is still in force while the window is
                    // destroyed.
                    const testsupport::SystemFormatScope scope(sessionForm(form));
                    QWidget window;
                    auto *inspector = inspectorIn(window, 300);
                    inspector->FormatSettings = sessionForm(form);
                    // Adds the flag to the options already set, so the inspector's defaults stay
                    // on.
                    if (immediate)
                        inspector->SetOptions(inspector->Options() | ioImmediateEditor);
                    TdxInspectorRow *row = kind->make(*inspector, kind->key);
                    if (c.setUp)
                        c.setUp(row);
                    // A second row gives Tab and the click somewhere to go.
                    TdxInspectorRow *other =
                        testsupport::AddInspectorRow<TQelInspectorTextRow>(*inspector, "V_OTHER");
                    window.resize(400, 300);
                    window.show();
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                    store({{kind->key, c.stored}, {QStringLiteral("V_OTHER"), QStringLiteral("x")}});
                    inspector->LoadElement(nullptr, true, Variant());
                    ASSERT_TRUE(testsupport::keyToRow(*inspector, row->Node()));
                    // Forgets dialogs from earlier runs, so the counts below belong to this one.
                    dialogs.ClearRecord();

                    // With the immediate editor the first typed key opens the editor. Emptying
                    // types no text that could open it, so that case needs F2 in both modes.
                    if (keys == kEmptied || !immediate)
                        QTest::keyClick(inspector->View(), Qt::Key_F2);
                    // Looked up anew for each key, because the receiver changes along the way.
                    // With "-4" and the immediate editor, "-" goes to the view and opens the
                    // editor, and "4" then goes to the editor's own field.
                    const auto target = [inspector]() -> QWidget * {
                        if (!inspector->Editing())
                            return inspector->View();
                        QWidget *w = inspector->InplaceEditor()->Widget();
                        if (auto *combo = qobject_cast<QComboBox *>(w))
                            return combo->lineEdit();
                        return w;
                    };
                    if (keys == kEmptied) {
                        ASSERT_TRUE(inspector->Editing());
                        inspector->InplaceEditor()->SelectAll();
                        QTest::keyClick(target(), Qt::Key_Delete);
                    } else {
                        // toLatin1 limits the case texts to Latin-1 characters; others would not
                        // arrive as typed.
                        for (const QChar ch : keys)
                            QTest::keyClick(target(), ch.toLatin1());
                    }
                    if (!inspector->Editing()) {
                        // Records the failure and goes on with the next combination, as the ending
                        // below would have no editor to act on.
                        ADD_FAILURE() << "no editor open";
                        continue;
                    }
                    if (ending == 0) {
                        QTest::keyClick(target(), Qt::Key_Return);
                    } else if (ending == 1) {
                        QTest::keyClick(target(), Qt::Key_Tab);
                    } else {
                        QWidget *viewport = inspector->View()->viewport();
                        QTest::mouseClick(
                            viewport, Qt::LeftButton, {},
                            viewport->mapFrom(inspector, inspector->NodeRect(other->Node()).center()));
                    }
                    QCoreApplication::processEvents();
                    if (c.written == kRefused) {
                        // This holds for the click as well: the focus must stay on the refused row
                        // although another one was clicked.
                        EXPECT_TRUE(inspector->Editing() && inspector->FocusedNode() == row->Node())
                            << "a refused text keeps its editor open";
                        EXPECT_EQ(dialogs.Shown().size(), 1) << "a refusal says why, once";
                        EXPECT_TRUE(nothingPending());
                        // Drops the refused text without posting it, so the store must still hold
                        // the value it had at the start.
                        inspector->HideEditor();
                        EXPECT_EQ(stored(kind->key), c.stored);
                        continue;
                    }
                    EXPECT_FALSE(inspector->Editing() && inspector->FocusedNode() == row->Node());
                    // Values that are limited or cleaned up, such as 11 becoming 10, are accepted
                    // silently.
                    EXPECT_TRUE(dialogs.Shown().isEmpty());
                    inspector->HideEditor();
                    Variant broker = inspector->Broker;
                    ASSERT_TRUE(broker.call("submit", {ByRef(broker)}).toBool());
                    EXPECT_EQ(stored(kind->key), c.written);
                }
            }
        }
    }
}

// An input method that composes over the text F2 selected: its pre-edit takes the selection away, and
// when the commit is refused the text and selection come back as they were; a refused commit with no
// pre-edit leaves them as they were. Enter sends nothing.
TEST_F(InspectorValues, ARefusedInputMethodCommitPutsBackTheTextItComposedOver)
{
    TDialogScript dialogs;
    typingtable::closeUnscriptedDialogs(dialogs);
    const std::vector<Kind> all = kinds();
    // Texts without a single digit, so nothing of the commit can be taken over by these number
    // rows.
    const struct {
        const char *kind;
        QString stored, committed;
    } cases[] = {{"currency", "0.25", "abc"}, {"spin", "12.5", "abc"}, {"hour spin", "90", "x"}};
    for (const auto &c : cases) {
        // The two entries are the cases with and without a pre-edit; both must end with the same
        // text and selection.
        for (const typingtable::Entry entry : {typingtable::Entry::InputMethod, typingtable::Entry::Commit}) {
            SCOPED_TRACE(std::string(c.kind) + ", " + typingtable::entryName(entry));
            const auto kind = std::find_if(all.begin(), all.end(),
                                           [&c](const Kind &k) { return std::string(k.name) == c.kind; });
            ASSERT_NE(kind, all.end());
            QWidget window;
            auto *inspector = inspectorIn(window, 300);
            TdxInspectorRow *row = kind->make(*inspector, kind->key);
            window.resize(400, 300);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            store({{kind->key, c.stored}});
            inspector->LoadElement(nullptr, true, Variant());
            ASSERT_TRUE(testsupport::keyToRow(*inspector, row->Node()));
            QTest::keyClick(inspector->View(), Qt::Key_F2);
            ASSERT_TRUE(inspector->Editing());
            QWidget *widget = inspector->InplaceEditor()->Widget();
            auto *line = qobject_cast<QLineEdit *>(widget);
            // The editor's widget may be a line edit or merely contain one, so the child is
            // searched for when the cast fails.
            if (!line)
                line = widget->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            // Taken from the editor instead of a table, since this test sets no format of its own
            // and only needs the text to come back unchanged.
            const QString shown = line->text();
            // With an empty text the comparisons below would hold even if nothing had been put
            // back.
            ASSERT_FALSE(shown.isEmpty());
            ASSERT_EQ(line->selectedText(), shown) << "F2 selects the text";
            // Created just before the entry, so it counts the beeps of this commit alone.
            testsupport::BeepCounter beeps;
            typingtable::enterText(line, entry, c.committed);
            EXPECT_GE(beeps.count, 1) << "the refusal beeps";
            EXPECT_EQ(line->text(), shown);
            EXPECT_EQ(line->selectedText(), shown) << "the selection stays";
            QTest::keyClick(line, Qt::Key_Return);
            QCoreApplication::processEvents();
            // After the refused commit the editor holds its old text again, so Enter closes it
            // like an untouched one, with no dialog.
            EXPECT_FALSE(inspector->Editing());
            EXPECT_TRUE(dialogs.Shown().isEmpty());
            Variant broker = inspector->Broker;
            ASSERT_TRUE(broker.call("submit", {ByRef(broker)}).toBool());
            // The submit is made on purpose: had Enter left a change pending, it would reach the
            // store here and differ from the starting value.
            EXPECT_EQ(stored(kind->key), c.stored);
        }
    }
}
