/*
 * Checks the loading of tab-separated dictionary text, lookup by language number, and the
 * translator that writes the results into a form. The header row names the languages and each
 * later row holds a key with its translations, so a lookup that finds nothing can fall back to the
 * key. Most checks use a dictionary of their own, but the test of data values works on the two
 * shared ones and clears them when done. A translator listens to its dictionary, so changing the
 * language is enough to rewrite the form.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QWidget>

#include "platform/window/Translation.h"
#include "tests/support/TestSupport.h"

// Puts a check of the test's own in place of the font check of a dictionary.
struct TTranslationDictionaryTestAccess {
    static void SetDisplayableTest(TTranslationDictionary &d, TTranslationDictionary::DisplayableTest test)
    {
        d.m_displayable = std::move(test);
    }
};

namespace
{

// English keys, German and Arabic translations; the German "Cancel" is left empty on purpose.
const QByteArray kTwoLanguages = "\xEF\xBB\xBF# a comment line\r\n"
                                 "9;English;English;en-US\t7;German;Deutsch;de-DE\t1;Arabic;"
                                 "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9;ar\r\n"
                                 "\r\n"
                                 "Warning\tWarnung\t\xD8\xAA\xD8\xAD\xD8\xB0\xD9\x8A\xD8\xB1\r\n"
                                 "Cancel\t\r\n"
                                 "Line one\\r\\nline two\tZeile eins\\r\\nZeile zwei\r\n"
                                 "\\#1 tab\\there\tNr.\\\\1\r\n"
                                 "Trailing blank \tLeerzeichen am Ende \r\n"
                                 "&Save\t&Speichern\t\r\n"
                                 "Save the profile\tProfil speichern\r\n";

TEST(TranslationDictionary, ListsLanguagesAndTranslatesPerLanguage)
{
    TTranslationDictionary d;
    // Before a load there is no language, shown as -1, and a text comes back unchanged.
    EXPECT_EQ(d.CurrentLanguage(), -1);
    EXPECT_EQ(d.Translate("Warning"), "Warning");
    d.LoadFromData(kTwoLanguages);

    ASSERT_EQ(d.LanguageCount(), 3);
    EXPECT_EQ(d.Languages()[0].Number, 9);
    EXPECT_EQ(d.Languages()[1].EnglishName, "German");
    EXPECT_EQ(d.Languages()[1].NativeName, "Deutsch");
    EXPECT_EQ(d.Languages()[1].Locale().language(), QLocale::German);
    EXPECT_FALSE(d.Languages()[1].RightToLeft());
    EXPECT_TRUE(d.Languages()[2].RightToLeft());
    // Takes a language number and returns its place in the header: Arabic has number 1 and stands
    // at index 2. There is no language number 3, hence -1.
    EXPECT_EQ(d.IndexOfLanguage(1), 2);
    EXPECT_EQ(d.IndexOfLanguage(3), -1);
    // The comment, the header and the blank line are not counted, which leaves seven rows.
    EXPECT_EQ(d.KeyCount(), 7);
    // Loading selects the first language of the header.
    EXPECT_EQ(d.CurrentLanguage(), 9);

    struct Case {
        int language;
        // Keys are given as they read after unescaping. The file writes \#1 so that the row is not
        // taken for a comment, and \t inside a cell stands for a tab. Blanks at the end belong to
        // the key: "Trailing blank " is found, the same text without the blank is not.
        QString key, expected;
    } cases[] = {
        {9, "Warning", "Warning"},
        {7, "Warning", "Warnung"},
        {1, "Warning", QString::fromUtf8("\xD8\xAA\xD8\xAD\xD8\xB0\xD9\x8A\xD8\xB1")},
        {7, "Cancel", "Cancel"},                             // empty cell
        {1, "Line one\r\nline two", "Line one\r\nline two"}, // missing cell
        {7, "Line one\r\nline two", "Zeile eins\r\nZeile zwei"},
        {7, "#1 tab\there", "Nr.\\1"},
        {7, "Trailing blank ", "Leerzeichen am Ende "},
        {7, "Trailing blank", "Trailing blank"},
        {7, "Not in the dictionary", "Not in the dictionary"},
        {7, "", ""},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(d.SetCurrentLanguage(c.language));
        EXPECT_EQ(d.Translate(c.key), c.expected) << c.language << " " << c.key.toStdString();
        EXPECT_EQ(d.TranslateInto(c.key, c.language), c.expected);
    }
}

TEST(TranslationDictionary, CurrentLanguageChangesOnlyToAKnownLanguage)
{
    TTranslationDictionary d;
    d.LoadFromData(kTwoLanguages);
    // Attached after the load, so only the calls below are counted. Of the three, 42 is refused
    // and the second 7 succeeds without a signal because nothing changes, which leaves one.
    QSignalSpy changed(&d, &TTranslationDictionary::LanguageChanged);
    EXPECT_FALSE(d.SetCurrentLanguage(42));
    EXPECT_EQ(d.CurrentLanguage(), 9);
    EXPECT_TRUE(d.SetCurrentLanguage(7));
    EXPECT_TRUE(d.SetCurrentLanguage(7));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(d.CurrentLanguageInfo()->NativeName, "Deutsch");
}

TEST(TranslationDictionary, DisplayableByFontsOrByTheInstalledTest)
{
    TTranslationDictionary d;
    d.LoadFromData(kTwoLanguages);
    EXPECT_TRUE(d.IsDisplayable(0));
    EXPECT_TRUE(d.IsDisplayable(1));
    // The argument is an index, not a language number; 3 is just past the last of the three
    // languages and gives false.
    EXPECT_FALSE(d.IsDisplayable(3));
    // The installed test now decides in place of the fonts: index 1, German, passes and index 2,
    // Arabic, is turned down for its direction.
    TTranslationDictionaryTestAccess::SetDisplayableTest(
        d, [](const TDictionaryLanguage &l) { return !l.RightToLeft(); });
    EXPECT_TRUE(d.IsDisplayable(1));
    EXPECT_FALSE(d.IsDisplayable(2));
}

TEST(TranslationDictionary, CorruptInputIsRefusedAndChangesNothing)
{
    const QByteArray header = "9;English;English;en\t7;German;Deutsch;de\n";
    struct Case {
        const char *name;
        QByteArray data;
        const char *mention;
    } cases[] = {
        {"empty", "", "no language header"},
        {"onlyComments", "# nothing\n\n", "no language header"},
        {"headerWithoutFields", "English\tGerman\n", "line 1"},
        {"headerBadNumber", "x;English;English;en\n", "line 1"},
        {"headerTwice", "9;English;English;en\t9;German;Deutsch;de\n", "number 9 twice"},
        {"tooManyCells", header + "a\tb\tc\n", "line 2"},
        {"unknownEscape", header + "a\\q\tb\n", "line 2"},
        {"trailingBackslash", header + "ok\tfine\nb\tc\\\n", "line 3"},
        {"duplicateKey", header + "a\tb\na\tc\n", "line 3"},
        {"emptyKey", header + "\tb\n", "line 2"},
        {"notUtf8", header + "caf\xE9\tb\n", "not UTF-8"},
    };
    for (const Case &c : cases) {
        TTranslationDictionary d;
        d.LoadFromData(kTwoLanguages);
        d.SetCurrentLanguage(7);
        try {
            d.LoadFromData(c.data, "fixture.mld");
            // Reached only if the load did not throw.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EDictionaryError &e) {
            EXPECT_TRUE(e.message().contains(c.mention)) << c.name << ": " << e.what();
        }
        EXPECT_EQ(d.LanguageCount(), 3) << c.name;
        EXPECT_EQ(d.CurrentLanguage(), 7) << c.name;
        EXPECT_EQ(d.Translate("Warning"), "Warnung") << c.name;
    }
}

TEST(TranslationDictionary, LoadsAFileAndReportsAMissingOne)
{
    testsupport::ScratchDir dir;
    dir.write("QVNMulti.mld", kTwoLanguages);
    TTranslationDictionary d;
    d.LoadFromFile(dir.file("QVNMulti.mld"));
    EXPECT_EQ(d.FileName(), dir.file("QVNMulti.mld"));
    // The current language is still 9 here; TranslateInto goes by the number it is given.
    EXPECT_EQ(d.TranslateInto("Warning", 7), "Warnung");
    EXPECT_THROW(d.LoadFromFile(dir.file("missing.mld")), EDictionaryError);
    // The failed load has left the seven keys of the first file in place.
    EXPECT_EQ(d.KeyCount(), 7);
    EXPECT_EQ(DictionaryFileName(), QCoreApplication::applicationDirPath() + "/QVNMulti.mld");
}

TEST(TranslationDictionary, DataValuesFollowTheMainLanguage)
{
    EXPECT_EQ(TranslateDataValue("Open"), "Open");
    Dictionary().LoadFromData(kTwoLanguages);
    DataDictionary().LoadFromData("9;English;English;en\t7;German;Deutsch;de\nOpen\tOffen\n");
    EXPECT_EQ(TranslateDataValue("Open"), "Open");
    // Only the main dictionary is switched. The data dictionary is not told, yet its value turns
    // German, because TranslateDataValue looks it up in the main dictionary's language.
    Dictionary().SetCurrentLanguage(7);
    EXPECT_EQ(TranslateDataValue("Open"), "Offen");
    EXPECT_EQ(TranslateDataValue("Closed"), "Closed");
    EXPECT_EQ(TranslateText("Warning"), "Warnung");
    // Both dictionaries are shared by the whole process, so what is loaded here would otherwise
    // reach later tests.
    DataDictionary().Clear();
    EXPECT_EQ(TranslateDataValue("Open"), "Open");
    Dictionary().Clear();
    EXPECT_EQ(TranslateText("Warning"), "Warning");
}

// A label that turns itself right-aligned when its form is mirrored.
class MirrorLabel : public QLabel, public IMirrorableControl
{
public:
    using QLabel::QLabel;
    // Read from the alignment itself, which stays right-aligned after Mirror(), so the label keeps
    // reporting itself as mirrored.
    bool IsMirrored() const override { return alignment() & Qt::AlignRight; }
    void Mirror() override
    {
        ++mirrorCalls;
        setAlignment(Qt::AlignRight);
    }
    int mirrorCalls = 0;
};

TEST(Translator, ReappliesCaptionsAndHintsWhenTheLanguageChanges)
{
    TTranslationDictionary d;
    d.LoadFromData(kTwoLanguages);
    QWidget form;
    form.setWindowTitle("Warning");
    auto *label = new QLabel("Warning", &form);
    auto *button = new QPushButton("&Save", &form);
    button->setToolTip("Save the profile");
    auto *group = new QGroupBox("Warning", &form);
    auto *edit = new QLineEdit("Warning", &form); // user data, never translated
    edit->setPlaceholderText("Warning");
    auto *tabs = new QTabWidget(&form);
    tabs->addTab(new QWidget, "&Save");
    auto *server = new QLabel("Warning", &form);
    auto *mirror = new MirrorLabel("Warning", &form);

    // Built while the texts are still the English keys, which it needs to find the translations
    // later. The excluded label carries the same text as the others to show that it is left out.
    TTranslator translator(&form, &d);
    translator.Exclude(server);
    int after = 0;
    translator.OnAfterTranslate = [&after](TTranslator &) { ++after; };

    d.SetCurrentLanguage(7);
    EXPECT_EQ(form.windowTitle(), "Warnung");
    EXPECT_EQ(label->text(), "Warnung");
    EXPECT_EQ(button->text(), "&Speichern");
    EXPECT_EQ(button->toolTip(), "Profil speichern");
    EXPECT_EQ(group->title(), "Warnung");
    EXPECT_EQ(edit->text(), "Warning");
    EXPECT_EQ(edit->placeholderText(), "Warnung");
    EXPECT_EQ(tabs->tabText(0), "&Speichern");
    EXPECT_EQ(server->text(), "Warning");
    EXPECT_EQ(after, 1);
    EXPECT_EQ(form.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(mirror->mirrorCalls, 0);

    // A caption the form sets itself becomes the key from then on; a widget added later joins on rescan.
    label->setText("Line one\r\nline two");
    auto *late = new QLabel("Warning", &form);
    // The form is German at this point, but the new label holds the English key "Warning", which
    // the rescan takes up for the next change of language.
    translator.Rescan();
    d.SetCurrentLanguage(9);
    EXPECT_EQ(label->text(), "Line one\r\nline two");
    EXPECT_EQ(button->text(), "&Save");
    EXPECT_EQ(form.windowTitle(), "Warning");
    d.SetCurrentLanguage(7);
    EXPECT_EQ(label->text(), "Zeile eins\r\nZeile zwei");
    EXPECT_EQ(late->text(), "Warnung");

    // A right-to-left language mirrors the form once; controls that mirror themselves are asked first.
    d.SetCurrentLanguage(1);
    EXPECT_EQ(form.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(mirror->mirrorCalls, 1);
    d.SetCurrentLanguage(7);
    d.SetCurrentLanguage(1);
    // Still one call: going back to German did not undo the label's alignment, so it answers that
    // it is mirrored and is not turned again.
    EXPECT_EQ(mirror->mirrorCalls, 1);
    // One call for each of the six language changes since the handler was set: 7, 9, 7, 1, 7, 1.
    // The rescan adds none.
    EXPECT_EQ(after, 6);
}

TEST(Translator, SurvivesWidgetsDeletedBeforeTheNextTranslation)
{
    TTranslationDictionary d;
    d.LoadFromData(kTwoLanguages);
    QWidget form;
    auto *label = new QLabel("Warning", &form);
    TTranslator translator(&form, &d);
    // The translator already knows this label, so it must notice the deletion and not touch it on
    // the next change. The label made next may even get the same address and must still be taken
    // up as a new widget.
    delete label;
    auto *again = new QLabel("Warning", &form);
    translator.Rescan();
    d.SetCurrentLanguage(7);
    EXPECT_EQ(again->text(), "Warnung");
}

} // namespace
