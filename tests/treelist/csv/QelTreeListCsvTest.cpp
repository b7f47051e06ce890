// CSV export of the tree list: golden files in a "." and a ";" locale, the formula guard, the file
// name, the offer to open the file, the busy cursor, the checked blocks, and failures that keep an
// earlier file.
#include "TestPaths.h"
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelDecimalTexts.h"
#include "columns/typed/QelHourSpinColumns.h"
#include "columns/typed/QelPercentColumns.h"
#include "core/QelBusyCursor.h"
#include "platform/base/SysUtils.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelTreeList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>

using testsupport::commaLocale;
using testsupport::dotLocale;

// Descendants with names of their own, which the export takes through their cell steps.
class DerivedHourSpinColumn : public QelTreeListHourSpinColumn
{
    Q_OBJECT
public:
    using QelTreeListHourSpinColumn::QelTreeListHourSpinColumn;
};

class DerivedPercentColumn : public QelTreelistPercentColumn
{
    Q_OBJECT
public:
    using QelTreelistPercentColumn::QelTreelistPercentColumn;
};

// A column of its own that shows stored metres as kilometres, with thousands and a unit.
class DistanceColumn : public QelTreelistColumn
{
    Q_OBJECT
public:
    DistanceColumn(TCustomdxTreeList *owner, const TFormatSettings &fs, const char *unit)
        : QelTreelistColumn(owner), m_fs(fs), m_unit(unit)
    {
    }
    void GetDisplayText(TdxTreeListNode *, const QString &value, QString &text) const override
    {
        bool whole = false;
        const qint64 metres = value.toLongLong(&whole);
        text = whole && !value.startsWith(u'+') && !value.startsWith(u' ')
                   ? DivisionText(metres, 1000, 3, m_fs, true) + QString::fromUtf8(m_unit)
                   : value;
    }

private:
    TFormatSettings m_fs;
    const char *m_unit;
};

// A column of its own whose text draws on the row: the stored text and the unit of another column.
class RowUnitColumn : public QelTreelistColumn
{
    Q_OBJECT
public:
    RowUnitColumn(TCustomdxTreeList *owner, int unitColumn)
        : QelTreelistColumn(owner), m_unitColumn(unitColumn)
    {
    }
    void GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const override
    {
        text = value + u' ' + node->Strings(m_unitColumn);
    }

private:
    int m_unitColumn;
};

namespace
{

QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(SORVATH_TEST_DATA "/csv/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Two roots: a project whose second child is collapsed over a grandchild, and a folder whose
// first child holds three children (the third numbered 2.1.3).
struct CsvTree {
    // derived: the hour-spin and percent columns are descendants of those classes.
    explicit CsvTree(const TFormatSettings &fs, bool derived = false)
    {
        name = new QelTreelistColumn(&tree);
        name->SetName("colName");
        name->Caption = "Name";
        hours = derived ? new DerivedHourSpinColumn(&tree) : new QelTreeListHourSpinColumn(&tree);
        hours->Caption = "Work";
        hours->SetFormatSettings(fs);
        done = derived ? new DerivedPercentColumn(&tree) : new QelTreelistPercentColumn(&tree);
        done->Caption = "Done";
        done->SetFormatSettings(fs);
        note = new QelTreelistColumn(&tree);
        note->Caption = "Say \"hi\"";
        hidden = new QelTreelistColumn(&tree);
        hidden->Caption = "Hidden";
        hidden->SetVisible(false);
        tree.CsvFormatSettings = fs;

        TdxTreeListNode *project = node(nullptr, pmePROJECT, "Project A", "90", "5000", "plain");
        node(project, pmeTASK, "Task 1", "150000", "1", "He said \"x\"");
        TdxTreeListNode *collapsed = node(project, pmeTASK, "Task 2", "", "", "");
        node(collapsed, pmeTASK, "Not shown", "60", "100", "hidden row");
        TdxTreeListNode *folder = node(nullptr, pmeFOLDER, "Folder", "90", "5000", "folder note");
        TdxTreeListNode *sub = node(folder, pmeTASK, "Sub", "abc", "-1", "");
        node(sub, pmeTASK, "One", "0", "0", "-5");
        node(sub, pmeTASK, "Two", "30", "3333", "@cmd");
        node(sub, pmeTASK, "Three", "-30", "", "=SUM(A1)");
        tree.ExpandNode(project);
        tree.ExpandNode(folder);
        tree.ExpandNode(sub);
    }
    TdxTreeListNode *node(TdxTreeListNode *parent, int type, const QString &text, const QString &minutes,
                          const QString &percent, const QString &remark)
    {
        TdxTreeListNode *n = tree.AddChild(parent);
        GetNodeData(n)->ElementType = quint16(type);
        n->SetStrings(name->Index(), text);
        n->SetStrings(hours->Index(), minutes);
        n->SetStrings(done->Index(), percent);
        n->SetStrings(note->Index(), remark);
        n->SetStrings(hidden->Index(), "never");
        return n;
    }
    QByteArray exported()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(tree.WriteCsv(buffer));
        return buffer.data();
    }
    TQelTreeList tree;
    QelTreelistColumn *name, *note, *hidden;
    QelTreeListHourSpinColumn *hours;
    QelTreelistPercentColumn *done;
};

TFormatSettings semicolonLocale()
{
    TFormatSettings fs = commaLocale();
    fs.ListSeparator = u';';
    return fs;
}

// Keeps the Qt messages of warning level and above printed on any thread while it lives.
class QtWarningCapture
{
public:
    QtWarningCapture()
    {
        s_capture = this;
        m_previous = qInstallMessageHandler(&capture);
    }
    ~QtWarningCapture()
    {
        qInstallMessageHandler(m_previous);
        s_capture = nullptr;
    }
    QStringList Warnings() const
    {
        std::lock_guard lock(m_mutex);
        return m_warnings;
    }

private:
    static void capture(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg || !s_capture)
            return;
        std::lock_guard lock(s_capture->m_mutex);
        s_capture->m_warnings << message;
    }
    static inline QtWarningCapture *s_capture = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_warnings;
};

// Runs a step with files limited to bytes: a write past the limit fails as on a full disk.
template <class Step> void withFileSizeLimit(rlim_t bytes, Step step)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    step();
    setrlimit(RLIMIT_FSIZE, &saved);
}

} // namespace

TEST(TreeListCsv, WritesTheShownRowsAsTheGoldenFiles)
{
    {
        CsvTree f(dotLocale());
        EXPECT_EQ(f.exported(), golden("tree-dot.csv"));
    }
    {
        CsvTree f(semicolonLocale());
        EXPECT_EQ(f.exported(), golden("tree-semicolon.csv"));
    }
}

// The export writes plain stored texts as they stand and keeps the written cells of a registered class
// by their stored texts; a painting hook takes every cell through the columns' display texts instead.
// Both must give the same bytes for every kind of stored text, in both locales, with the percent
// settings, for the hour-spin and percent classes, their descendants and a column class of its own.
TEST(TreeListCsv, DirectCellWritingMatchesTheDisplayTexts)
{
    const QStringList values = {"",
                                "0",
                                "00",
                                "1",
                                "29",
                                "30",
                                "59",
                                "90",
                                "5",
                                "149",
                                "995",
                                "150000",
                                "1000000",
                                "999999999999",
                                "1099511627776",
                                "123456789012345678",
                                "999999999999999999",
                                "1234567890123456789",
                                " 5",
                                "+5",
                                "-0",
                                "-30",
                                "-1",
                                "abc",
                                "1.5",
                                "1,5",
                                QString::fromUtf8("\u0663"),
                                QString::fromUtf8("\xC3\x9C"
                                                  "ber \xF0\x9F\x98\x80 \"q\" \xE2\x82\xAC"),
                                QString(QChar(0xD800)) + "x",
                                "=1+2",
                                "@x"};
    struct Settings {
        int decimals;
        bool hideZero;
    };
    TFormatSettings spaced = semicolonLocale(); // a thousands separator outside ASCII
    spaced.ThousandSeparator = QChar(0x00A0);
    for (const bool derived : {false, true}) {
        for (const TFormatSettings &fs : {dotLocale(), semicolonLocale(), spaced}) {
            for (const Settings settings :
                 {Settings{1, true}, Settings{0, false}, Settings{2, true}, Settings{4, false}}) {
                SCOPED_TRACE(testing::Message() << (derived ? "descendants, " : "")
                                                << fs.ListSeparator.toLatin1() << " " << settings.decimals);
                CsvTree f(fs, derived);
                // A unit with a quote or outside ASCII needs the cell's own writing.
                const char *units[] = {" km", " \"mi\"", "\xC2\xB5m"};
                std::vector<DistanceColumn *> distances;
                for (const char *unit : units)
                    distances.push_back(new DistanceColumn(&f.tree, fs, unit));
                f.done->DecimalPlaces = settings.decimals;
                f.done->HideZeroPercent = settings.hideZero;
                TdxTreeListNode *root = f.tree.Items(0);
                for (const QString &value : values) {
                    TdxTreeListNode *n = f.node(root, pmeTASK, value, value, value, value);
                    for (DistanceColumn *distance : distances)
                        n->SetStrings(distance->Index(), value);
                }
                const QByteArray direct = f.exported();
                int hookCalls = 0;
                f.tree.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &,
                                              TdxTreeListNode *, int, bool, bool, QString &, QColor &,
                                              QFont &, Qt::Alignment &, bool &) { ++hookCalls; };
                const QByteArray shown = f.exported();
                EXPECT_GT(hookCalls, 0);
                EXPECT_EQ(direct, shown);
                // Hours and kilometres with the locale's thousands.
                const QString thousands = fs.DecimalSeparator == u'.'
                                              ? "\"2,500.00\""
                                              : "\"2" + QString(fs.ThousandSeparator) + "500,00\"";
                EXPECT_TRUE(direct.contains(thousands.toUtf8())) << direct.constData();
                const QString kilometres = fs.DecimalSeparator == u'.'
                                               ? "\"1,000.000 km\""
                                               : "\"1" + QString(fs.ThousandSeparator) + "000,000 km\"";
                EXPECT_TRUE(direct.contains(kilometres.toUtf8())) << direct.constData();
            }
        }
    }
}

TEST(TreeListCsv, TheHeaderFollowsTheCurrentLanguage)
{
    Dictionary().LoadFromData("9;English;English;en-US\t7;German;Deutsch;de-DE\nLevel\tEbene\nType\tTyp\n");
    const auto restore = qScopeGuard([] { Dictionary().Clear(); });
    CsvTree f(dotLocale());
    const QByteArray english = f.exported();
    ASSERT_TRUE(Dictionary().SetCurrentLanguage(7));
    const QByteArray german = f.exported();
    const auto firstLine = [](const QByteArray &csv) { return csv.mid(3, csv.indexOf("\r\n") - 3); };
    EXPECT_TRUE(firstLine(english).startsWith("\"Level\",\"Type\",")) << firstLine(english).toStdString();
    EXPECT_TRUE(firstLine(german).startsWith("\"Ebene\",\"Typ\",")) << firstLine(german).toStdString();
    EXPECT_EQ(german.mid(german.indexOf("\r\n")), english.mid(english.indexOf("\r\n")));
}

TEST(TreeListCsv, ExpandingABranchAddsItsRowsToTheNextExport)
{
    CsvTree f(dotLocale());
    EXPECT_FALSE(f.exported().contains("Not shown"));
    f.tree.ExpandNode(f.tree.Items(0)->Items(1));
    const QByteArray bytes = f.exported();
    EXPECT_TRUE(bytes.contains("[1.2.1],Task,\"Not shown\",\"1.00\",\"1.0 %\",\"hidden row\"\r\n"))
        << bytes.constData();
}

TEST(TreeListCsv, CellHooksRewriteTheExportedText)
{
    CsvTree f(dotLocale());
    f.tree.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *,
                                  int column, bool, bool, QString &text, QColor &, QFont &, Qt::Alignment &,
                                  bool &) {
        if (column == f.note->Index())
            text = text.toUpper();
    };
    QStringList linesSoFar;
    f.tree.OnOverrideCSVCaption = [&](QObject *, TdxTreeListNode *, TdxTreeListColumn *column,
                                      QString &caption, QString &line) {
        if (column == f.name)
            caption += "!";
        if (column == f.note)
            linesSoFar << line;
    };
    const QByteArray bytes = f.exported();
    EXPECT_TRUE(bytes.contains("[1],Project,\"Project A!\",\"1.50\",\"50.0 %\",\"PLAIN\"\r\n"))
        << bytes.constData();
    ASSERT_FALSE(linesSoFar.isEmpty());
    EXPECT_EQ(linesSoFar[0], "[1],Project,\"Project A!\",\"1.50\",\"50.0 %\",");
}

TEST(TreeListCsv, FolderValuesReachThePercentColumnThroughTheNodeData)
{
    CsvTree f(dotLocale());
    f.done->HideZeroPercent = false;
    TdxTreeListNode *folder = f.tree.Items(1);
    folder->SetStrings(f.done->Index(), "0");
    EXPECT_EQ(f.tree.CellDisplayText(folder, f.done->Index()), "");
    TdxTreeListNode *task = f.tree.Items(1)->Items(0)->Items(0);
    EXPECT_EQ(f.tree.CellDisplayText(task, f.done->Index()), "0.0 %");
}

TEST(TreeListCsv, FormulaGuardLeavesNumbersOfTheLocale)
{
    struct Case {
        const char *name;
        bool comma;
        QString cell;
        QString written;
    } cases[] = {
        {"formula", false, "=SUM(A1)", "'=SUM(A1)"},
        {"plus", false, "+cmd", "'+cmd"},
        {"minus text", false, "-x", "'-x"},
        {"at", false, "@SUM(1)", "'@SUM(1)"},
        {"tab", false, "\t1", "'\t1"},
        {"carriage return", false, "\r=1", "'\r=1"},
        {"negative number", false, "-5", "-5"},
        {"negative decimal", false, "-1.50", "-1.50"},
        {"negative with thousands", false, "-2,500.00", "-2,500.00"},
        {"plus number", false, "+3", "+3"},
        {"comma number in dot locale", false, "-1,5", "-1,5"},
        {"dot number in comma locale", true, "-1.5", "-1.5"},
        {"comma decimal", true, "-2.500,25", "-2.500,25"},
        {"comma text", true, "-1;5", "'-1;5"},
        {"inner equals", false, "a=b", "a=b"},
        {"empty", false, "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQelTreeListCsvExport::CsvFormulaGuard(c.cell, c.comma ? commaLocale() : dotLocale()),
                  c.written)
            << c.name;
}

TEST(TreeListCsv, ExportNamesTheFileOffersItAndOpensItWithTheDesktop)
{
    testsupport::ScratchDir dir;
    testsupport::ScopedFakeOpener opener(0);
    struct Case {
        const char *name;
        QString chosen;
        QString written;
        QString offer;
    } cases[] = {
        {"text extension", "list.txt", "list.txt.csv", "OK"},
        {"upper-case extension kept", "LIST.CSV", "LIST.CSV", "Cancel"},
        {"mixed case kept", "mixed.Csv", "mixed.Csv", "Cancel"},
        {"no extension", "plain", "plain.csv", "Cancel"},
    };
    for (const Case &c : cases) {
        CsvTree f(dotLocale());
        TDialogScript script;
        script.Enter(dir.file(c.chosen)).Press(c.offer);
        f.tree.ExportToCsv();
        EXPECT_EQ(script.PendingAnswers(), 0) << c.name;
        EXPECT_TRUE(script.Problems().isEmpty()) << c.name;
        ASSERT_EQ(script.Shown().size(), 2) << c.name;
        EXPECT_EQ(script.Shown()[1].Message, "Would you like to Launch your file?") << c.name;
        EXPECT_EQ(dir.read(c.written), f.exported()) << c.name;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened().isEmpty(); }));
    QTest::qWait(100); // no second opener comes
    EXPECT_EQ(opener.opened(), QStringList{QFileInfo(dir.file("list.txt.csv")).absoluteFilePath()});
}

// An opener that is missing, or runs and ends without opening the file (exit code 3: no program
// for it), is told with the place of the file; one that opens it is not. The file is opened with
// the opener also on a mount that marks every file executable, never run.
TEST(TreeListCsv, AnExportTheOpenerCannotOpenSaysWhereTheFileIs)
{
    const struct {
        const char *name;
        std::optional<int> opener;
        bool executable;
        bool told;
    } cases[] = {
        {"no opener", std::nullopt, false, true},
        {"opener fails", 3, false, true},
        {"opener fails on an executable file", 4, true, true},
        {"opener opens", 0, false, false},
        {"opener opens an executable file", 0, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        testsupport::ScopedFakeOpener opener(c.opener);
        CsvTree f(dotLocale());
        TDialogScript script;
        script.Enter(dir.file("out.csv"));
        if (c.executable) {
            // As a FAT or SMB mount shows every file: the earlier export is replaced, its mode kept.
            dir.write("out.csv", "old");
            QFile::setPermissions(dir.file("out.csv"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            script.Press("Yes");
        }
        script.Press("OK"); // the offer to open it
        if (c.told)
            script.Press("OK");
        f.tree.ExportToCsv();
        EXPECT_EQ(QFileInfo(dir.file("out.csv")).isExecutable(), c.executable);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.PendingAnswers() == 0; }));
        if (c.opener) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 1; }));
        }
        QTest::qWait(50); // nothing more is shown
        EXPECT_EQ(script.PendingAnswers(), 0);
        EXPECT_TRUE(script.Problems().isEmpty());
        ASSERT_EQ(script.Shown().size(), 2 + int(c.executable) + int(c.told));
        if (c.told) {
            EXPECT_EQ(script.Shown().last().Message,
                      "The exported file could not be opened. It is saved as\n" +
                          QDir::toNativeSeparators(dir.file("out.csv")));
        }
        if (c.opener) {
            EXPECT_EQ(opener.opened(), QStringList{QFileInfo(dir.file("out.csv")).absoluteFilePath()});
        }
        EXPECT_EQ(dir.read("out.csv"), f.exported());
    }
}

// The overwrite question names the file the export writes: a name typed without its extension, with it
// and in another letter case (another file here), answered No keeps the earlier file byte for byte.
TEST(TreeListCsv, TheOverwriteQuestionNamesTheFileTheExportWrites)
{
    testsupport::ScratchDir dir;
    const QByteArray old = "earlier export\r\n";
    struct Case {
        const char *typed;
        QString asked; // empty: no question
        QString answer;
        QString written; // empty: nothing written
    } cases[] = {
        {"report", "report.csv", "No", ""},     {"report", "report.csv", "Yes", "report.csv"},
        {"report.csv", "report.csv", "No", ""}, {"report.Csv", "", "", "report.Csv"},
        {"list.txt", "list.txt.csv", "No", ""}, {"fresh", "", "", "fresh.csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        for (const char *earlier : {"report.csv", "list.txt.csv"})
            dir.write(earlier, old);
        QFile::remove(dir.file("report.Csv"));
        QFile::remove(dir.file("fresh.csv"));
        CsvTree f(dotLocale());
        TDialogScript script;
        script.Enter(dir.file(c.typed));
        if (!c.asked.isEmpty())
            script.Press(c.answer);
        if (!c.written.isEmpty())
            script.Press("Cancel"); // the offer to open it
        f.tree.ExportToCsv();
        EXPECT_EQ(script.PendingAnswers(), 0);
        EXPECT_TRUE(script.Problems().isEmpty());
        ASSERT_EQ(script.Shown().size(), 1 + !c.asked.isEmpty() + !c.written.isEmpty());
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(script.Shown()[1].Message,
                      dir.file(c.asked) + " already exists.\nDo you want to replace it?");
        }
        if (!c.written.isEmpty()) {
            EXPECT_EQ(dir.read(c.written), f.exported());
        }
        for (const char *earlier : {"report.csv", "list.txt.csv"})
            if (c.written != QLatin1String(earlier)) {
                EXPECT_EQ(dir.read(earlier), old) << earlier;
            }
    }
}

TEST(TreeListCsv, FailuresShowTheErrorKeepTheEarlierFileAndOfferNothing)
{
    testsupport::ScratchDir dir;
    const QByteArray old = "old export\r\n";
    dir.write("kept.csv", old);
    {
        // The disk refuses the write half-way (a file-size limit).
        CsvTree f(dotLocale());
        TDialogScript script;
        script.Enter(dir.file("kept.csv")).Press("Yes").Press("OK");
        withFileSizeLimit(64, [&] { f.tree.ExportToCsv(); });
        ASSERT_EQ(script.Shown().size(), 3);
        EXPECT_TRUE(script.Shown()[2].Message.startsWith(
            "Unable to create file. File might be open by another application"));
        EXPECT_EQ(script.PendingAnswers(), 0);
        EXPECT_EQ(dir.read("kept.csv"), old);
    }
    {
        // A handler fails while the rows are written: the error reaches the command, the file stays.
        CsvTree f(dotLocale());
        f.tree.OnOverrideCSVCaption = [](QObject *, TdxTreeListNode *, TdxTreeListColumn *, QString &caption,
                                         QString &) {
            throw EConvertError("'" + caption + "' is not valid");
        };
        TDialogScript script;
        script.Enter(dir.file("kept.csv")).Press("Yes");
        EXPECT_THROW(f.tree.ExportToCsv(), EConvertError);
        EXPECT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(dir.read("kept.csv"), old);
    }
    {
        // A folder that does not exist: one message with the cause, no file, no offer.
        CsvTree f(dotLocale());
        TDialogScript script;
        script.Enter(dir.file("missing/out.csv")).Press("OK");
        f.tree.ExportToCsv();
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown()[1].Message,
                  "Unable to create file. File might be open by another application\nCannot write file \"" +
                      dir.file("missing/out.csv") + "\". No such file or directory");
        EXPECT_FALSE(QFile::exists(dir.file("missing/out.csv")));
    }
    {
        // Declining to replace an existing file writes nothing.
        CsvTree f(dotLocale());
        TDialogScript script;
        script.Enter(dir.file("kept.csv")).Press("No");
        f.tree.ExportToCsv();
        EXPECT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(dir.read("kept.csv"), old);
    }
}

#include "QelTreeListCsvTest.moc"

namespace
{
// Trees of many blocks: many roots, or few roots with many children.
struct LargeCsvTree {
    LargeCsvTree(int roots, int children)
    {
        name = new QelTreelistColumn(&tree);
        name->SetName("colName");
        hours = new QelTreeListHourSpinColumn(&tree);
        done = new QelTreelistPercentColumn(&tree);
        note = new QelTreelistColumn(&tree);
        stamp = new QelTreeListDateTimeColumn(&tree);
        tree.CsvFormatSettings = dotLocale();
        // Far more timestamps than repeat often enough to be kept.
        const auto stampText = [](int k) {
            const int second = (k * 7919) % 86400;
            return QStringLiteral("%1-%2-%3 %4:%5:%6")
                .arg(1990 + k % 40)
                .arg(1 + k % 12, 2, 10, QChar(u'0'))
                .arg(1 + k % 28, 2, 10, QChar(u'0'))
                .arg(second / 3600, 2, 10, QChar(u'0'))
                .arg(second / 60 % 60, 2, 10, QChar(u'0'))
                .arg(second % 60, 2, 10, QChar(u'0'));
        };
        const char *minutes[] = {"90", "", "abc", "-30", "0", "150000"};
        const char *percent[] = {"5000", "-1", "", "3333", "x", "0"};
        const char *notes[] = {"plain", "He said \"x\"", "=SUM(A1)", "-5", "\u00c4rger \u20ac", "@cmd"};
        tree.BeginUpdate();
        for (int r = 0; r < roots; ++r) {
            TdxTreeListNode *root = tree.Add();
            GetNodeData(root)->ElementType = r % 5 == 4 ? pmeFOLDER : pmePROJECT;
            root->SetStrings(name->Index(), QStringLiteral("Root %1").arg(r));
            root->SetStrings(hours->Index(), "60");
            for (int c = 0; c < children; ++c) {
                TdxTreeListNode *n = tree.AddChild(root);
                const int k = (r + c) % 6;
                GetNodeData(n)->ElementType = c % 9 == 8 ? pmeFOLDER : pmeTASK;
                n->SetStrings(name->Index(), QStringLiteral("Task %1.%2").arg(r).arg(c));
                n->SetStrings(hours->Index(), minutes[k]);
                n->SetStrings(done->Index(), percent[k]);
                n->SetStrings(note->Index(), QString::fromUtf8(notes[k]));
                n->SetStrings(stamp->Index(), stampText(r * children + c));
                if (c % 7 == 0)
                    tree.AddChild(n)->SetStrings(name->Index(), "grandchild"); // shown when n is expanded
                if (c % 14 == 0)
                    n->SetExpanded(true);
            }
            root->SetExpanded(r % 10 != 3); // a few collapsed roots
        }
        tree.EndUpdate();
    }
    // The export with a tree hook that changes nothing, which takes every cell through its steps.
    QByteArray throughCellSteps()
    {
        tree.OnCustomDrawCell = [](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int,
                                   bool, bool, QString &, QColor &, QFont &, Qt::Alignment &, bool &) {};
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(tree.WriteCsv(buffer));
        tree.OnCustomDrawCell = nullptr;
        return buffer.data();
    }
    TQelTreeList tree;
    QelTreelistColumn *name, *note;
    QelTreeListDateTimeColumn *stamp;
    QelTreeListHourSpinColumn *hours;
    QelTreelistPercentColumn *done;
};
} // namespace

TEST(TreeListCsv, LargeExportsWriteTheSameBytesAsTheCellSteps)
{
    struct Case {
        int roots, children;
    } cases[] = {{400, 30}, {3, 300}, {70, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.roots << " x " << c.children);
        LargeCsvTree f(c.roots, c.children);
        const QByteArray expected = f.throughCellSteps();
        ASSERT_GT(expected.size(), 1000);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(f.tree.WriteCsv(buffer));
        EXPECT_EQ(buffer.data(), expected);
        testsupport::ScratchDir dir;
        QSaveFile file(dir.file("large.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        EXPECT_TRUE(f.tree.WriteCsv(file));
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(dir.read("large.csv"), expected);
    }
}

TEST(TreeListCsv, LargeExportStopsAtAFailedWriteAndKeepsTheEarlierFile)
{
    testsupport::ScratchDir dir;
    const QByteArray old = "old export\r\n";
    dir.write("kept.csv", old);
    LargeCsvTree f(400, 30);
    TDialogScript script;
    script.Enter(dir.file("kept.csv")).Press("Yes").Press("OK");
    withFileSizeLimit(100000, [&] { f.tree.ExportToCsv(); }); // a few blocks in
    ASSERT_EQ(script.Shown().size(), 3);
    EXPECT_TRUE(script.Shown()[2].Message.startsWith(
        "Unable to create file. File might be open by another application"));
    EXPECT_EQ(dir.read("kept.csv"), old);
}

// The export and the tree's end make no timer or object that Qt warns about.
TEST(TreeListCsv, LargeExportPrintsNoQtWarning)
{
    QtWarningCapture capture;
    {
        testsupport::ScratchDir dir;
        auto f = std::make_unique<LargeCsvTree>(400, 30);
        QSaveFile file(dir.file("large.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        EXPECT_TRUE(f->tree.WriteCsv(file));
        ASSERT_TRUE(file.commit());
        TDialogScript script;
        script.Enter(dir.file("chosen.csv")).Press("Cancel");
        f->tree.ExportToCsv();
        EXPECT_EQ(script.PendingAnswers(), 0);
        EXPECT_GT(dir.read("large.csv").size(), 100000);
        EXPECT_EQ(dir.read("chosen.csv"), dir.read("large.csv"));
        f.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(capture.Warnings(), QStringList());
}

namespace
{
int liveThreads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Keeps what is written and the size of each write, the most threads alive and whether every write
// came from the thread that opened the device. A device may take fewer bytes than it is given
// (acceptFrom: the write from which it takes half) or be slow (slowWrites: the first writes take a
// millisecond each, as a busy disk's may).
class RecordingDevice : public QIODevice
{
public:
    QByteArray written;
    std::vector<qint64> writes;
    int mostThreads = 0;
    bool otherThread = false;
    int slowWrites = 0;
    size_t acceptFrom = size_t(-1);

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        if (slowWrites > 0) {
            --slowWrites;
            QThread::msleep(1);
        }
        otherThread = otherThread || QThread::currentThread() != thread();
        mostThreads = std::max(mostThreads, liveThreads());
        writes.push_back(size);
        const qint64 taken = writes.size() > acceptFrom ? size / 2 : size;
        written.append(data, taken);
        return taken;
    }
    qint64 readData(char *, qint64) override { return -1; }
};
} // namespace

// A large export writes from the calling thread alone and starts no other, in blocks of 64 KiB that
// each end with a whole line (the last one smaller).
TEST(TreeListCsv, LargeExportWritesWholeBlocksOnTheCallingThreadAlone)
{
    auto f = std::make_unique<LargeCsvTree>(400, 30);
    const QByteArray expected = f->throughCellSteps();
    const int before = liveThreads();
    RecordingDevice device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    EXPECT_TRUE(f->tree.WriteCsv(device));
    EXPECT_FALSE(device.otherThread);
    EXPECT_LE(device.mostThreads, before);
    EXPECT_EQ(device.written, expected);
    ASSERT_GT(device.writes.size(), 2u);
    qint64 at = 0;
    for (size_t k = 0; k < device.writes.size(); ++k) {
        const qint64 n = device.writes[k];
        if (k + 1 < device.writes.size()) {
            EXPECT_GE(n, 1 << 16) << k;
            EXPECT_LT(n, (1 << 16) + 4096) << k; // one line past the block's size at most
        }
        at += n;
        EXPECT_EQ(expected.mid(at - 2, 2), "\r\n") << k;
    }
    f.reset();
    EXPECT_LE(liveThreads(), before);
}

// A device that takes part of a block fails the export, which writes nothing after it; one that
// takes everything, however slowly, gets every line.
TEST(TreeListCsv, LargeExportChecksEveryWrite)
{
    struct Case {
        const char *name;
        int roots, children;
        size_t acceptFrom;
        int slowWrites;
        bool ok;
    } cases[] = {
        {"short first write", 400, 30, 0, 0, false},
        {"short third write", 400, 30, 2, 0, false},
        {"slow, many roots", 400, 30, size_t(-1), 60, true},
        {"slow, few roots", 3, 300, size_t(-1), 60, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LargeCsvTree f(c.roots, c.children);
        const QByteArray expected = f.throughCellSteps();
        RecordingDevice device;
        device.acceptFrom = c.acceptFrom;
        device.slowWrites = c.slowWrites;
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.tree.WriteCsv(device), c.ok);
        if (c.ok) {
            EXPECT_EQ(device.written, expected);
        } else {
            EXPECT_EQ(device.writes.size(), c.acceptFrom + 1);
            EXPECT_TRUE(expected.startsWith(device.written));
        }
    }
}

// The busy cursor shows while the rows are written, and is gone when the export ends, writes or
// fails, and before the offer to open the file.
TEST(TreeListCsv, ExportShowsTheBusyCursorWhileItWrites)
{
    testsupport::ScratchDir dir;
    ASSERT_EQ(BusyCursorLevel, 0);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing handler" : "written");
        CsvTree f(dotLocale());
        int levelWhileWriting = -1;
        f.tree.OnOverrideCSVCaption = [&](QObject *, TdxTreeListNode *, TdxTreeListColumn *, QString &caption,
                                          QString &) {
            levelWhileWriting = BusyCursorLevel;
            if (fails)
                throw EConvertError("'" + caption + "' is not valid");
        };
        TDialogScript script;
        script.Enter(dir.file(fails ? "failed.csv" : "written.csv"));
        if (fails) {
            EXPECT_THROW(f.tree.ExportToCsv(), EConvertError);
        } else {
            int levelAtOffer = -1;
            script.OnUnscripted = [&](const TDialogRequest &) {
                levelAtOffer = BusyCursorLevel;
                return std::optional<TDialogScript::TAnswer>(
                    TDialogScript::TAnswer{TDialogScript::TAnswer::Press, "Cancel", {}});
            };
            f.tree.ExportToCsv();
            ASSERT_EQ(script.Shown().size(), 2);
            EXPECT_EQ(levelAtOffer, 0);
        }
        EXPECT_EQ(levelWhileWriting, 1);
        EXPECT_EQ(BusyCursorLevel, 0);
    }
}

namespace
{
// A strict RFC 4180 reader: every field quoted or plain, a quote inside a quoted field doubled,
// records ended by CR LF. Fails the test at the first byte outside the grammar.
std::vector<QStringList> readStrictCsv(QByteArray bytes, char separator);

// Two rows hold one stored text in a column whose text draws on the row (a column of its own that adds
// the row's unit, a multi-type column whose kind the row picks): each row's line holds the text its
// row shows, not the text the first row made of the same stored text.
TEST(TreeListCsv, AColumnWhoseTextDrawsOnTheRowWritesEachRowsOwnText)
{
    for (const bool multiType : {false, true}) {
        SCOPED_TRACE(multiType ? "multi-type column" : "column of its own");
        const TFormatSettings fs = dotLocale();
        TQelTreeList tree;
        tree.CsvFormatSettings = fs;
        auto *name = new QelTreelistColumn(&tree);
        name->SetName("colName");
        auto *unit = new QelTreelistColumn(&tree);
        TdxTreeListColumn *drawn = nullptr;
        if (multiType) {
            auto *multy = new QelTreeListMultyTypeColumn(&tree);
            multy->OnGetQelTreeListMultyType = [unit](QelTreeListMultyTypeColumn *, TdxTreeListNode *node) {
                return node->Strings(unit->Index()) == u"check" ? pmtCheck : pmtText;
            };
            drawn = multy;
        } else {
            drawn = new RowUnitColumn(&tree, unit->Index());
        }
        const char *units[] = {"km", "check"};
        std::vector<TdxTreeListNode *> nodes;
        for (int r = 0; r < 2; ++r) {
            TdxTreeListNode *node = tree.Add();
            GetNodeData(node)->ElementType = pmeTASK;
            node->SetStrings(name->Index(), QStringLiteral("Row %1").arg(r));
            node->SetStrings(unit->Index(), QString::fromLatin1(units[r]));
            node->SetStrings(drawn->Index(), QStringLiteral("1"));
            nodes.push_back(node);
        }
        const QString first = tree.CellDisplayText(nodes[0], drawn->Index());
        const QString second = tree.CellDisplayText(nodes[1], drawn->Index());
        ASSERT_NE(first, second) << "one stored text, two shown texts";

        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(tree.WriteCsv(out));
        // The number, the type, then the columns in their order.
        const std::vector<QStringList> records = readStrictCsv(out.data(), char(fs.ListSeparator.unicode()));
        QStringList written;
        for (const QStringList &record : records)
            if (record.size() == 5 && record[0].startsWith(u'['))
                written << record[4];
        EXPECT_EQ(written, QStringList({first, second})) << out.data().constData();
    }
}

std::vector<QStringList> readStrictCsv(QByteArray bytes, char separator)
{
    std::vector<QStringList> records;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringList record;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        QByteArray field;
        if (bytes[i] == '"') {
            for (++i;; ++i) {
                if (i >= n) {
                    ADD_FAILURE() << "unterminated quoted field at byte " << i;
                    return records;
                }
                if (bytes[i] == '"') {
                    if (i + 1 < n && bytes[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += bytes[i];
            }
        } else {
            while (i < n && bytes[i] != separator && bytes[i] != '\r') {
                if (bytes[i] == '"' || bytes[i] == '\n') {
                    ADD_FAILURE() << "a quote or line feed in a plain field at byte " << i;
                    return records;
                }
                field += bytes[i++];
            }
        }
        record << QString::fromUtf8(field);
        if (i < n && bytes[i] == separator) {
            ++i;
            continue;
        }
        if (i + 1 < n && bytes[i] == '\r' && bytes[i + 1] == '\n') {
            i += 2;
            records.push_back(record);
            record.clear();
            continue;
        }
        ADD_FAILURE() << "byte " << i << " follows a field: " << bytes.mid(i, 12).toHex().constData();
        return records;
    }
    if (!record.isEmpty())
        records.push_back(record);
    return records;
}
} // namespace

// Texts with characters outside the basic plane before quotes read back from the file exactly (a
// lone surrogate as U+FFFD), written as they stand and through the cell steps.
TEST(TreeListCsv, QuotesAfterCharactersOutsideTheBasicPlaneReadBack)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QStringList texts = {
        face + "\"",     face + "\",\"=HYPERLINK(\"\"http://x/\"\")", face + "\",\"=HYPERLINK(\"http://x/\")",
        face + "\"=1+2", face + face + "a\"b\"" + face + "\"",        QString(QChar(0xDBFF)) + "\"x",
        "\"" + face,
    };
    auto expected = [&](const QString &text) {
        QString back = text;
        if (back.startsWith(QChar(0xDBFF)))
            back[0] = QChar(0xFFFD);
        return back;
    };
    for (const TFormatSettings &fs : {dotLocale(), semicolonLocale()}) {
        SCOPED_TRACE(fs.ListSeparator.toLatin1());
        TQelTreeList tree;
        auto *name = new QelTreelistColumn(&tree);
        name->SetName("colName");
        auto *note = new QelTreelistColumn(&tree);
        tree.CsvFormatSettings = fs;
        tree.BeginUpdate();
        for (int r = 0; r < 80; ++r) {
            TdxTreeListNode *root = tree.Add();
            GetNodeData(root)->ElementType = pmePROJECT;
            root->SetStrings(name->Index(), texts[r % texts.size()]);
            root->SetStrings(note->Index(), texts[(r + 1) % texts.size()]);
        }
        tree.EndUpdate();
        QBuffer direct;
        direct.open(QIODevice::WriteOnly);
        ASSERT_TRUE(tree.WriteCsv(direct));
        tree.OnCustomDrawCell = [](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int,
                                   bool, bool, QString &, QColor &, QFont &, Qt::Alignment &, bool &) {};
        QBuffer cellSteps;
        cellSteps.open(QIODevice::WriteOnly);
        ASSERT_TRUE(tree.WriteCsv(cellSteps));
        for (const QByteArray &bytes : {direct.data(), cellSteps.data()}) {
            const std::vector<QStringList> records = readStrictCsv(bytes, char(fs.ListSeparator.unicode()));
            ASSERT_EQ(records.size(), size_t(80 + 2)); // the header and its empty line
            for (int r = 0; r < 80; ++r) {
                const QStringList &record = records[size_t(r + 2)];
                ASSERT_EQ(record.size(), 4) << r;
                EXPECT_EQ(record[0], QStringLiteral("[%1]").arg(r + 1));
                EXPECT_EQ(record[2], expected(texts[r % texts.size()])) << r;
                EXPECT_EQ(record[3], expected(texts[(r + 1) % texts.size()])) << r;
            }
        }
    }
}

// Every registered class of the tree-list family has its CSV texts by the stored text (a descendant or
// a multi-type column whose event picks the kind has not), and its cells read the same whether the
// export keeps them by their stored texts, writes one node at a time, or takes them through the cell
// steps and the events of the screen.
TEST(TreeListCsv, FastFormsWriteWhatTheCellStepsWrite)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QStringList stored = {"",
                                "0",
                                "0.00",
                                "0,00",
                                "-1234.5",
                                "1,234.50",
                                "-1.234,50",
                                "1,234,567.89",
                                "1.234.567,89",
                                "-0.00",
                                "-0,00",
                                "0.000",
                                QString(70, u'9') + ",5",
                                QString(300, u'7'), // longer than the texts the export keeps
                                face + "1,5",
                                "12.5",
                                "2024-03-05 13:14:15",
                                "2024-03-05 13:14",
                                "2024-03-05 00:00:00",
                                "2024-03-06 00:00:01",
                                "1900-01-01 23:59:59", // the first year the timestamp writer takes
                                "1899-12-31 12:00:00",
                                "9999-12-31 23:59:59",
                                "2024-02-30 10:00:00",
                                "2024-03-05 24:00:00",
                                "2024-03-05 23:60:00",
                                "2024-03-05 23:59:60",
                                "2024-03-05T13:14:15",
                                "2024-03-05 13:14:15x",
                                "1999-12-31",
                                "1899-12-30",
                                "13:14:15",
                                "?",
                                "abc",
                                "Note 5 of \"3\"", // words where a number is kept
                                "e5",
                                "Inf",
                                "zz\r\nzz",
                                "1",
                                "2",
                                "25",
                                "-1",
                                "150",
                                "1234", // hundredths and minutes that are no whole unit
                                "-1250",
                                "5",
                                "-5",
                                "99999",
                                "=SUM(A1)",
                                "@x",
                                "+5",
                                "line one\r\nline two",
                                "\rfirst line empty",
                                "=a\rb",
                                "say \"hi\"",
                                face + "\",\"=HYPERLINK(\"http://x/\")",
                                QString(QChar(0xD800)) + "\""};
    const char *options[] = {"HideZero",        "DrawFirstLineOnly", "ShowDescription",
                             "QelShowZeroTime", "ShowZero",          "Thousands"};
    for (const bool optionsOn : {false, true})
        for (const TFormatSettings &fs : {dotLocale(), commaLocale()}) {
            SCOPED_TRACE(testing::Message()
                         << fs.DecimalSeparator.toLatin1() << (optionsOn ? " options" : ""));
            const testsupport::SystemFormatScope scope(fs);
            TQelTreeList tree;
            tree.CsvFormatSettings = fs;
            auto *name = new QelTreelistColumn(&tree);
            name->SetName("colName");
            std::vector<TdxTreeListColumn *> columns;
            for (const TQelColumnClassRow &row : QelColumnClassRows()) {
                if (row.Family != cfTreeList)
                    continue;
                TdxTreeListColumn *c = row.Factory(&tree);
                const auto *values = dynamic_cast<const IQelColumnValues *>(c);
                ASSERT_TRUE(values) << row.Name;
                EXPECT_TRUE(values->CsvTextsByStoredText()) << row.Name;
                for (const char *option : options)
                    if (c->metaObject()->indexOfProperty(option) >= 0)
                        c->setProperty(option, optionsOn);
                columns.push_back(c);
            }
            // A multi-type column of every kind.
            for (int kind = pmtText; kind <= pmtCheck; ++kind) {
                auto *multy = new QelTreeListMultyTypeColumn(&tree);
                multy->SetQelMultyTypeColumnType(TQelMultyTypeColumnType(kind));
                multy->DrawFirstLineOnly = optionsOn;
                multy->ShowZero = optionsOn;
                EXPECT_TRUE(multy->CsvTextsByStoredText()) << kind;
                columns.push_back(multy);
            }
            ASSERT_GE(columns.size(), 20u);
            TQelTreeList other;
            auto *picked = new QelTreeListMultyTypeColumn(&other);
            picked->OnGetQelTreeListMultyType = [](QelTreeListMultyTypeColumn *, TdxTreeListNode *) {
                return pmtText;
            };
            EXPECT_FALSE(picked->CsvTextsByStoredText());
            EXPECT_FALSE((new DistanceColumn(&other, fs, ""))->CsvTextsByStoredText());
            EXPECT_FALSE((new DerivedPercentColumn(&other))->CsvTextsByStoredText());

            tree.BeginUpdate();
            // Each text twice in every column: once on a row that is no folder.
            const int rows = std::max(90, int(2 * stored.size()));
            for (int r = 0; r < rows; ++r) {
                TdxTreeListNode *node = tree.Add();
                GetNodeData(node)->ElementType = r % 5 == 4 ? pmeFOLDER : pmeTASK;
                node->SetStrings(name->Index(), QStringLiteral("Row %1").arg(r));
                for (size_t i = 0; i < columns.size(); ++i)
                    node->SetStrings(columns[i]->Index(), stored[(r + int(i)) % stored.size()]);
            }
            tree.EndUpdate();
            QBuffer direct;
            direct.open(QIODevice::WriteOnly);
            ASSERT_TRUE(tree.WriteCsv(direct));
            QBuffer byNode;
            byNode.open(QIODevice::WriteOnly);
            for (int r = 0; r < tree.Count(); ++r)
                tree.WriteCsvNode(byNode, tree.Items(r), QString::number(r + 1));

            int hookCalls = 0;
            tree.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *,
                                        int, bool, bool, QString &, QColor &, QFont &, Qt::Alignment &,
                                        bool &) { ++hookCalls; };
            QBuffer cellSteps;
            cellSteps.open(QIODevice::WriteOnly);
            ASSERT_TRUE(tree.WriteCsv(cellSteps));
            EXPECT_GT(hookCalls, 0);
            const QByteArray slow = cellSteps.data();
            EXPECT_EQ(direct.data(), slow);
            // The lines without the BOM, the header and its empty line.
            const qsizetype body = slow.indexOf("\r\n\r\n") + 4;
            EXPECT_EQ(byNode.data(), slow.mid(body));
            EXPECT_EQ(readStrictCsv(slow, char(fs.ListSeparator.unicode())).size(), size_t(rows + 2));
        }
}
