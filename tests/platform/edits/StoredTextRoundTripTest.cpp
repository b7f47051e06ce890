// Texts with blanks or quotes at their ends, written to INI files and read back: by the INI file
// itself, by the registry reader of the same format, and through the classes that store names
// and captions (named layouts, tree-list band captions, layout-control group captions).
#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"
#include "platform/layout/TdxLayoutControl.h"
#include "platform/treelistbase/TdxLayoutListStore.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Texts the reader's trimming and unquoting would change if they were written bare.
const QStringList kEdgeTexts{
    "  padded  ", " lead",     "trail ",    "\tTab", "\"Q\"", "'Q'", "\"",    "'",     "\"half",
    "half'",      "'a' = 'b'", "a \"b\" c", "1,5",   " 1.5 ", " ",   "x = y", "plain",
};

// Runs body once with a "." and once with a "," system format.
template <typename Body> void inBothLocales(Body body)
{
    for (const TFormatSettings &fs : {testsupport::dotLocale(), testsupport::commaLocale()}) {
        // The capture's initialiser runs as the guard is made: SetSystemFormatSettings installs fs
        // and returns the settings before it, which the guard puts back when the pass ends. A
        // failed ASSERT inside body returns from body alone, so the second locale still runs.
        const auto restore =
            qScopeGuard([saved = SetSystemFormatSettings(fs)] { SetSystemFormatSettings(saved); });
        SCOPED_TRACE(QString(fs.DecimalSeparator).toStdString());
        body();
    }
}

} // namespace

// Writes the 17 edge texts and an empty one, then reads them with TIniFile and with
// MemoryRegistryStore, as both have to undo the same quoting.
TEST(StoredTextRoundTrip, EveryWrittenValueReadsBackAsWritten)
{
    inBothLocales([] {
        testsupport::ScratchDir dir;
        const QString file = dir.file("texts.ini");
        {
            // The block ends the writer's life before the file is read, so the check rests on what
            // reached the disk.
            TIniFile ini(file);
            for (int i = 0; i < kEdgeTexts.size(); ++i)
                ini.WriteString("Texts", QStringLiteral("V%1").arg(i), kEdgeTexts[i]);
            ini.WriteString("Texts", "Empty", "");
            ini.UpdateFile();
        }
        const TIniFile back(file);
        MemoryRegistryStore registry;
        QString error;
        ASSERT_TRUE(registry.parse(back.Text(), &error)) << error.toStdString();
        // A missing section becomes an empty map, so the lookups below give the default and fail
        // one by one.
        const RegistryStore::Values values = registry.readKey("Texts").value_or(RegistryStore::Values{});
        for (int i = 0; i < kEdgeTexts.size(); ++i) {
            const QString key = QStringLiteral("V%1").arg(i);
            // The default ? is none of the edge texts, so a lost value cannot pass for a stored
            // one, nor a missing value for an empty one.
            EXPECT_EQ(back.ReadString("Texts", key, "?"), kEdgeTexts[i]) << kEdgeTexts[i].toStdString();
            EXPECT_EQ(values.value(key.toLower(), "?"), kEdgeTexts[i]) << kEdgeTexts[i].toStdString();
        }
        EXPECT_EQ(back.ReadString("Texts", "Empty", "?"), "");
    });
}

// Pins the exact line: a value is quoted when it begins or ends with a blank or with a quote of
// either kind, while quotes further in do not count. Inner quotes are not doubled, because the
// reader takes off just the outer pair: ""Q"" gives "Q" back.
TEST(StoredTextRoundTrip, OnlyValuesTheReaderWouldChangeAreQuoted)
{
    const struct {
        QString value;
        QString line;
    } cases[] = {
        {"plain", "K=plain"},
        {"inner blanks stay bare", "K=inner blanks stay bare"},
        {"it's", "K=it's"},
        {"a \"b\" c", "K=a \"b\" c"},
        {"", "K="},
        {" lead", "K=\" lead\""},
        {"trail ", "K=\"trail \""},
        {"\"Q\"", "K=\"\"Q\"\""},
        {"'Q", "K=\"'Q\""},
        {"Q'", "K=\"Q'\""},
        {"\"", "K=\"\"\""},
    };
    for (const auto &c : cases) {
        TIniFile ini(QString{});
        ini.WriteString("S", "K", c.value);
        // The text is compared in memory, without UpdateFile; an empty line closes the section.
        EXPECT_EQ(ini.Text(), "[S]\r\n" + c.line + "\r\n\r\n") << c.value.toStdString();
    }
}

TEST(StoredTextRoundTrip, FilesWrittenEarlierReadAsBeforeAndKeepTheirValuesWhenSavedAgain)
{
    // Lines as an earlier writer left them, and what the reader makes of them.
    const struct {
        // After trimming, a matching pair at the two ends comes off, whatever stands between: "a"
        // and "b" becomes a" and "b. The lone opening quote of "half stays.
        QString line;
        QString value;
    } cases[] = {
        {"K=  padded  ", "padded"},
        {"K=\"  padded  \"", "  padded  "},
        {"K='Q'", "Q"},
        {"K=\"\"Q\"\"", "\"Q\""},
        {"K=\"half", "\"half"},
        {"K=\"a\" and \"b\"", "a\" and \"b"},
        {"K=1,5", "1,5"},
        {"K=plain", "plain"},
    };
    inBothLocales([&] {
        for (const auto &c : cases) {
            testsupport::ScratchDir dir;
            // The line goes in raw, since WriteString would apply its own quoting.
            dir.write("old.ini", ("[S]\r\n" + c.line + "\r\n").toUtf8());
            TIniFile old(dir.file("old.ini"));
            EXPECT_EQ(old.ReadString("S", "K", "?"), c.value) << c.line.toStdString();
            old.UpdateFile();
            // A new object reads the saved file, so the value has to survive the rewrite even if
            // its line is now spelled otherwise.
            EXPECT_EQ(TIniFile(dir.file("old.ini")).ReadString("S", "K", "?"), c.value)
                << c.line.toStdString();
        }
    });
}

TEST(StoredTextRoundTrip, LayoutNamesComeBackAsTyped)
{
    inBothLocales([] {
        QTemporaryDir tmp;
        const QString global = tmp.filePath("data/Global");
        QDir().mkpath(global);
        const auto makeStore = [] {
            TdxLayoutListStore s;
            s.ListFileName = "Layouts.ini";
            s.GlobalFolder = "Global";
            s.LocalFolder = "Local";
            s.LocalPrefix = "[Local] ";
            int next = 1;
            // A counter replaces the random numbers, so each store made here draws 1, 2, 3 and
            // runs repeat exactly.
            s.Random = [next]() mutable { return next++; };
            return s;
        };
        TdxLayoutListStore store = makeStore();
        ASSERT_TRUE(store.Load(global, "View", "7"));
        QStringList names;
        for (const QString &text : kEdgeTexts) {
            // Each text goes in bare and with the local prefix, which makes 34 names.
            names << text << "[Local] " + text;
            store.AddItem(text);
            store.AddItem("[Local] " + text);
        }
        store.CurrentName = store.NewName = "[Local] \"Q\"";
        ASSERT_TRUE(store.WriteList(false));

        TdxLayoutListStore again = makeStore();
        ASSERT_TRUE(again.Load(global, "View", "7"));
        QStringList read;
        for (const auto &row : again.Rows)
            read << row.Name;
        // Sorting both lists keeps the order of the rows out of the comparison.
        read.sort();
        names.sort();
        EXPECT_EQ(read, names);
        EXPECT_EQ(again.CurrentName, "[Local] \"Q\"");
        EXPECT_EQ(again.FileOf("'Q'"), store.FileOf("'Q'"));
    });
}

TEST(StoredTextRoundTrip, BandAndGroupCaptionsComeBackAsTyped)
{
    inBothLocales([] {
        testsupport::ScratchDir dir;
        for (const QString &caption : kEdgeTexts) {
            SCOPED_TRACE(caption.toStdString());
            // Writer and reader are built alike, with the same section, band and column names, so
            // that the caption is the one thing the file has to bring across.
            const auto tree = [] {
                auto t = std::make_unique<TdxTreeList>();
                t->IniSectionName = "View";
                t->AddBand()->SetName("B0");
                t->Bands(0)->QVNCanCustomizeCaption = true;
                t->CreateColumn()->SetName("a");
                return t;
            };
            auto written = tree();
            written->Bands(0)->Caption = caption;
            written->SaveToIniFile(dir.file("tree.ini"));
            auto read = tree();
            // This differs from all the edge texts, so a load that changed nothing would fail the
            // comparison.
            read->Bands(0)->Caption = "designed";
            read->LoadFromIniFile(dir.file("tree.ini"));
            EXPECT_EQ(read->Bands(0)->Caption, caption);

            TdxLayoutControl page;
            page.CreateGroup(page.Root(), "grpMain")->Caption = caption;
            // The directory outlives the loop, so later captions are saved over the file of the
            // one before.
            page.IniFileName = dir.file("Portal.ini");
            page.SaveToIniFile();
            TdxLayoutControl again;
            TdxLayoutGroup *group = again.CreateGroup(again.Root(), "grpMain");
            group->Caption = "designed";
            again.IniFileName = page.IniFileName;
            ASSERT_TRUE(again.LoadFromIniFile().Ok());
            EXPECT_EQ(group->Caption, caption);
        }
    });
}
