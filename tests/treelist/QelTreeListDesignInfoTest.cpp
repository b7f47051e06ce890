// Design information of tree lists and flat grids, through the header menu and the export.
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelApplicationForm.h"
#include "core/QelMessageBoxHook.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/base/Registry.h"
#include "platform/window/DialogScript.h"
#include "tests/support/DesignInfoExportScope.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeList.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace
{
using testsupport::ScratchDir;

// GoogleTest makes a new fixture object for each test, so questions starts at 0 and
// hiddenBandFixed at true. A test calls build on its own tree, runs the export and reads the
// result with file(). The tests rely on the indexes that build's order gives: bands 0 bandMain, 1
// bandHidden and 2 bandCost; columns 0 colName, 1 the plain one, 2 colCalc and 3 colHidden. Adding
// a band or column in between shifts them.
class TreeDesignInfo : public ::testing::Test
{
protected:
    // Two shown bands and one hidden band; a typed column in each shown band, a calculated one and a
    // plain column, which is not described.
    void build(TQelTreeList &tree)
    {
        tree.setObjectName("WbsTree");
        tree.SetQelBroker(pebFINSYS_REPOSITORIES);
        tree.SetShowBands(true);
        TdxTreeListBand *first = tree.AddBand();
        first->SetName("bandMain");
        // The quotes here and the ampersand and angle brackets in the third band's caption make
        // the tests cover escaping in attributes.
        first->Caption = "Main \"one\"";
        TdxTreeListBand *hidden = tree.AddBand();
        hidden->SetName("bandHidden");
        hidden->SetVisible(false);
        // Read at build time, so a test must set hiddenBandFixed before it calls build.
        hidden->DisableCustomizing = hiddenBandFixed;
        TdxTreeListBand *second = tree.AddBand();
        second->SetName("bandCost");
        second->Caption = "Cost & <Sum>";
        auto *name = new QelTreelistColumn(&tree);
        name->setObjectName("colName");
        name->Caption = "Name";
        name->QelKey = "NAME";
        name->MaxChar = 250;
        // An empty handler is enough to get OverrideValueEx="Yes". OverrideValue stays unset, and
        // nameColumn() accordingly does not list it.
        name->OverrideValueEx = [](QObject *, TdxTreeListNode *, QString &) {};
        name->SetBandIndex(0);
        name->SetWidth(120);
        tree.CreateColumn()->SetBandIndex(0); // a plain column: not described
        auto *calc = new QelTreeListCalculatedColumn(&tree);
        calc->setObjectName("colCalc");
        calc->Caption = "Σ";
        calc->QelKey = "COST";
        calc->QelFormulaName = "Margin";
        calc->SetQelFormula("[A] < [B] & \"x\"");
        calc->SetBandIndex(2);
        calc->SetWidth(80);
        // Moves one security byte off its default, so that colCalc's SECURITY line differs from
        // kSecurityDefault in this one attribute.
        calc->SecureWriteByte3 = TSecureByte3Op(3);
        auto *inHidden = new QelTreelistColumn(&tree);
        inHidden->setObjectName("colHidden");
        inHidden->SetBandIndex(1);
        inHidden->SetWidth(50);
    }

    // Reads the file afresh on each call, so it shows the latest export.
    QByteArray file() const { return dir.read("InfoFile.xml"); }

    // Must stay above exportScope, as must questions: members are initialised in the order of
    // declaration, and the scope is built from both.
    ScratchDir dir;
    int questions = 0;
    bool hiddenBandFixed = true;
    DesignInfoExportScope exportScope{dir.path(), questions, true};
};

// The SECURITY line of a column whose security bytes were left alone. Bytes 2 and 4 default to
// NonSecureData and the other six to NONE.
const char *const kSecurityDefault =
    "<SECURITY SecureReadByte1=\"soB1_NONE\" SecureReadByte2=\"soB2_NonSecureData\" "
    "SecureWriteByte3=\"soB3_NONE\" SecureWriteByte4=\"soB4_NonSecureData\" SecureReadByte5=\"soB5_NONE\" "
    "SecureWriteByte6=\"soB6_NONE\" SecureWriteByte7=\"soB7_NONE\" SecureWriteByte8=\"soB8_NONE\"/>\r\n";

// The full text expected for colName as build sets it up. A change to its width, key or MaxChar in
// build has to be repeated here.
QByteArray nameColumn()
{
    // The first literal is wrapped in a QByteArray because two plain character pointers cannot be
    // added.
    return QByteArray("<COLUMN name=\"colName\" caption=\"Name\" type=\"QelTreelistColumn\" width=\"120\" "
                      "QELKey=\"NAME\" MaxChar=\"250\" OverrideValueEx=\"Yes\">\r\n") +
           kSecurityDefault + "</COLUMN>\r\n";
}

TEST_F(TreeDesignInfo, AllBandsSkipOnlyHiddenBandsWhoseCustomizingIsDisabled)
{
    // Each pass builds a new tree, since the flag takes effect only while the bands are being
    // made.
    for (bool fixed : {true, false}) {
        hiddenBandFixed = fixed;
        TQelTreeList tree;
        build(tree);
        ExportDesignInfo(&tree, -1, dckTreeList, QelInfoHitAll, 0, 0);
        const QByteArray text = file();
        // The plain column also sits in bandMain, so the closing BAND tag right after colName
        // shows that it was left out.
        EXPECT_TRUE(text.startsWith("<TREE name=\"WbsTree\" QelBroker=\"pebFINSYS_REPOSITORIES\">\r\n<BAND "
                                    "name=\"bandMain\" caption=\"Main &quot;one&quot;\">\r\n" +
                                    nameColumn() + "</BAND>\r\n"))
            << text.toStdString();
        // With customizing disabled the hidden band is absent; with customizing allowed it is
        // written although it is not visible.
        EXPECT_EQ(text.contains("bandHidden"), !fixed);
        EXPECT_TRUE(text.contains("<BAND name=\"bandCost\" caption=\"Cost &amp; &lt;Sum&gt;\">"));
        EXPECT_TRUE(text.endsWith("</BAND>\r\n</TREE>\r\n"));
        EXPECT_FALSE(text.contains("TdxTreeListColumn"));
    }
    EXPECT_EQ(questions, 2);
}

TEST_F(TreeDesignInfo, CalculatedColumnFormulaReadsBackUnchanged)
{
    TQelTreeList tree;
    build(tree);
    // Index 2 is colCalc: colName and the plain column were created before it.
    ExportDesignInfo(&tree, 2, dckTreeList, QelInfoHitColumn, 0, 0);
    // A single column is written directly under the root, with no BAND element around it. MaxChar
    // is 0 because build does not set it for this column.
    const QByteArray expected =
        "<TREE name=\"WbsTree\" QelBroker=\"pebFINSYS_REPOSITORIES\">\r\n"
        "<COLUMN name=\"colCalc\" caption=\"Σ\" type=\"QelTreeListCalculatedColumn\" width=\"80\" "
        "QELKey=\"COST\" "
        "MaxChar=\"0\" FormulaName=\"Margin\" Formula=\"[A] &lt; [B] &amp; &quot;x&quot;\">\r\n"
        "<SECURITY SecureReadByte1=\"soB1_NONE\" SecureReadByte2=\"soB2_NonSecureData\" "
        "SecureWriteByte3=\"" +
        QelEnumName(TSecureByte3Op(3)).toUtf8() +
        "\" SecureWriteByte4=\"soB4_NonSecureData\" SecureReadByte5=\"soB5_NONE\" "
        "SecureWriteByte6=\"soB6_NONE\" SecureWriteByte7=\"soB7_NONE\" SecureWriteByte8=\"soB8_NONE\"/>\r\n"
        "</COLUMN>\r\n</TREE>\r\n";
    EXPECT_EQ(file(), expected);
    // Parsing the file shows that the escaped formula and the non-ASCII caption come back as they
    // were set.
    QXmlStreamReader reader(file());
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"COLUMN") {
            EXPECT_EQ(reader.attributes().value("Formula"), u"[A] < [B] & \"x\"");
            EXPECT_EQ(reader.attributes().value("caption"), u"Σ");
        }
    // atEnd() also becomes true on a parse error, so leaving the loop does not by itself mean the
    // file was well formed.
    EXPECT_FALSE(reader.hasError());
}

TEST_F(TreeDesignInfo, CaptionsXmlCannotHoldAreWrittenAsReplacementCharactersAndTheFileParses)
{
    const QChar bad = QChar::ReplacementCharacter;
    // Each case pairs the caption set with the caption expected after reading back. One
    // replacement character stands for each bad UTF-16 unit: the reversed surrogate pair gives
    // two, while a proper pair is kept whole. Below U+0020 XML 1.0 allows just tab, line feed and
    // carriage return. A raw one of these in an attribute is read as a space, so that case passes
    // only if they are written as character references.
    const struct {
        const char *name;
        QString caption, read;
    } cases[] = {
        {"plain before", "First", "First"},
        {"lone high surrogate", "a" + QString(QChar(0xD800)) + "b", "a" + QString(bad) + "b"},
        {"lone low surrogate", QString(QChar(0xDC00)), QString(bad)},
        {"pair the wrong way round", QString(QChar(0xDC00)) + QChar(0xD800), QString(bad) + bad},
        {"pair kept", QString::fromUtf16(u"\U0001F600"), QString::fromUtf16(u"\U0001F600")},
        {"U+FFFE", "x" + QString(QChar(0xFFFE)), "x" + QString(bad)},
        {"U+FFFF", QString(QChar(0xFFFF)), QString(bad)},
        {"NUL and controls", QString(QChar(0)) + QChar(1) + QChar(0x1F) + "c",
         QString(bad) + bad + bad + "c"},
        {"tab and line breaks", "a\tb\r\nc", "a\tb\r\nc"},
        {"plain after", "Last & <end>", "Last & <end>"},
    };
    TQelTreeList tree;
    // The tree's own name carries a lone surrogate too, so the root element is checked as well as
    // the captions.
    tree.setObjectName("Tree" + QString(QChar(0xD800)));
    tree.SetShowBands(true);
    tree.AddBand()->SetName("bandAll");
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto *column = new QelTreelistColumn(&tree);
        // Name and key carry the case number, so a column that is lost or out of order is noticed
        // apart from its caption.
        column->setObjectName(QStringLiteral("col%1").arg(i));
        column->Caption = cases[i].caption;
        column->QelKey = QStringLiteral("KEY%1").arg(i);
        column->SetBandIndex(0);
    }
    ExportDesignInfo(&tree, -1, dckTreeList, QelInfoHitAll, 0, 0);
    EXPECT_EQ(questions, 1) << "the export went through";

    QXmlStreamReader reader(file());
    QString root;
    // Filled in step, one entry per COLUMN element, so the same index refers to the same column in
    // all three.
    QStringList names, captions, keys;
    int securities = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"TREE")
            root = reader.attributes().value("name").toString();
        if (reader.name() == u"COLUMN") {
            names << reader.attributes().value("name").toString();
            captions << reader.attributes().value("caption").toString();
            keys << reader.attributes().value("QELKey").toString();
        }
        // Adds 1 for each SECURITY element, as the comparison converts to 0 or 1. One is expected
        // per column.
        securities += reader.name() == u"SECURITY";
    }
    // Comes before the other checks, because after a parse error the lists hold only what was read
    // up to that point.
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << file().toStdString();
    EXPECT_EQ(root, "Tree" + QString(bad));
    // Has to be an ASSERT: the loop below indexes the lists by case number.
    ASSERT_EQ(names.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(securities, int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(names[qsizetype(i)], QStringLiteral("col%1").arg(i)) << cases[i].name;
        EXPECT_EQ(captions[qsizetype(i)], cases[i].read) << cases[i].name;
        EXPECT_EQ(keys[qsizetype(i)], QStringLiteral("KEY%1").arg(i)) << cases[i].name;
    }
}

TEST_F(TreeDesignInfo, BandUnderThePointAndGridRoot)
{
    // build takes a TQelTreeList reference, so the grid gets the same bands and columns and
    // differs in its root element.
    TQelGrid grid;
    build(grid);
    grid.resize(600, 300);
    grid.show();
    // A point of the first band's header: above its column's header.
    QPoint inBand(grid.ColumnHeaderRect(0).center().x(), -1);
    // Walks down from the top edge to the column header and keeps the first row that hits a band.
    // The y of -1 means not found yet; it also ends the loop once replaced and is tested right
    // after.
    for (int y = 0; y < grid.ColumnHeaderRect(0).top() && inBand.y() < 0; ++y)
        if (grid.GetHitInfo({inBand.x(), y}).hitType == htBand)
            inBand.setY(y);
    ASSERT_GE(inBand.y(), 0);
    ASSERT_EQ(grid.GetHitInfo(inBand).band, 0);
    // No column index is given; the point selects the band.
    ExportDesignInfo(&grid, -1, dckTreeList, QelInfoHitBand, inBand.x(), inBand.y());
    // The GRID element closes right after bandMain, so the other bands are left out when one band
    // is asked for.
    EXPECT_EQ(file(), "<GRID name=\"WbsTree\" QelBroker=\"pebFINSYS_REPOSITORIES\">\r\n"
                      "<BAND name=\"bandMain\" caption=\"Main &quot;one&quot;\">\r\n" +
                          nameColumn() + "</BAND>\r\n</GRID>\r\n");
}

TEST_F(TreeDesignInfo, HeaderMenuItemsExportByHitKind)
{
    // An in-memory store holding the option key takes the place of HKEY_LOCAL_MACHINE while the
    // menu is opened, so the result does not depend on the machine's registry.
    auto registry = std::make_unique<MemoryRegistryStore>();
    registry->addKey(QString::fromUtf16(QelTextInfoOptionKey));
    auto previous = SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(registry));
    TQelTreeList tree;
    build(tree);
    tree.resize(600, 300);
    tree.show();
    const QPoint onColumn = tree.ColumnHeaderRect(0).center();
    TdxTreeListHitInfo hit = tree.GetHitInfo(onColumn);
    ASSERT_TRUE(tree.HeaderMenuPress(hit, onColumn));
    // Puts the former store back as soon as the menu has been built; the later steps work on the
    // actions already in it.
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(previous));
    tree.HeaderMenu()->close();
    auto *info = tree.HeaderMenu()->findChild<QAction *>("GetBandColInfo");
    auto *all = tree.HeaderMenu()->findChild<QAction *>("GetAllBandColInfo");
    // The pointers are tested first, so a missing action fails the assertion instead of being
    // dereferenced.
    ASSERT_TRUE(info && all && info->isVisible() && all->isVisible());
    info->trigger();
    // The press was on a column header, so this item exports that column alone, without a BAND
    // element.
    EXPECT_TRUE(file().contains("<COLUMN name=\"colName\"")) << file().toStdString();
    EXPECT_FALSE(file().contains("<BAND"));
    all->trigger();
    EXPECT_TRUE(file().contains("<BAND name=\"bandCost\""));
    // A hint without a point exports nothing.
    QFile::remove(dir.file("InfoFile.xml"));
    // One number is not a point. The file was removed just before, so finding it again would mean
    // that an export had run.
    info->setToolTip("12");
    info->trigger();
    EXPECT_FALSE(QFile::exists(dir.file("InfoFile.xml")));
}
} // namespace

namespace
{
TEST_F(TreeDesignInfo, DataFieldColumnTypeOrMinusOneAndBitColumnClearance)
{
    TQelTreeList tree;
    tree.setObjectName("t");
    auto *none = new QelTreeListDataFieldColumn(&tree);
    none->setObjectName("colNone");
    none->QelKey = "DF0";
    auto *typed = new QelTreeListDataFieldColumn(&tree);
    typed->setObjectName("colTyped");
    typed->QelKey = "DF6";
    // Type 6 is expected by its enum name, while colNone, whose type is left unset, is expected as
    // -1.
    typed->SetQelDataFieldType(6);
    auto *bit = new QelTreeListBitColumn(&tree);
    bit->setObjectName("colBit");
    bit->QelKey = "INT_3";
    // Hexadecimal 20 is 32, and the export is expected to write it in decimal.
    bit->ClearanceID = 0x20;
    // The closing bracket in each text pins the end of the start tag: nothing follows QELKey on a
    // data field column, and ClearanceID comes last on the bit column.
    const struct {
        int column;
        QByteArray attributes;
    } cases[] = {
        {0, "QelDataFieldType=\"-1\" QELKey=\"DF0\">"},
        {1, "QelDataFieldType=\"pdfEMPLOYEE_STATUS\" QELKey=\"DF6\">"},
        {2, "QELKey=\"INT_3\" MaxChar=\"0\" ClearanceID=\"32\">"},
    };
    for (const auto &c : cases) {
        ExportDesignInfo(&tree, c.column, dckTreeList, QelInfoHitColumn, 0, 0);
        EXPECT_TRUE(file().contains(c.attributes)) << file().toStdString();
    }
}
} // namespace

namespace
{
// Does not use the fixture, so that the real dialog asks the question and a script answers it. The
// data folder and the hook that opens the file are set by hand instead.
TEST(TreeDesignInfoDialog, TheQuestionIsTheProgramsYesNoDialog)
{
    ScratchDir dir;
    const QString oldDataDir = AppFormX.DataDir;
    // The slash belongs to the value: the message and the opened path are both expected as this
    // folder followed by InfoFile.xml.
    AppFormX.DataDir = dir.path() + "/";
    QStringList opened;
    // Starts from the current hooks and replaces Open alone, which records the path instead of
    // starting a viewer.
    TQelDesignInfoHooks hooks = DesignInfoHooks();
    hooks.Open = [&](const QString &file) { opened << file; };
    const TQelDesignInfoHooksScope viewer(hooks);
    TQelTreeList tree;
    tree.setObjectName("t");
    {
        TDialogScript script;
        // The answers are used in order: the first export gets No and opens nothing, the second
        // gets Yes.
        script.Press("No").Press("Yes");
        ExportDesignInfo(&tree, -1, dckTreeList, QelInfoHitAll, 0, 0);
        EXPECT_TRUE(opened.isEmpty());
        ExportDesignInfo(&tree, -1, dckTreeList, QelInfoHitAll, 0, 0);
        // Guards the indexing of Shown() below.
        ASSERT_EQ(script.Shown().size(), 2);
        EXPECT_EQ(script.Shown()[0].Message,
                  "Do you want to open file (" + dir.path() + "/InfoFile.xml) and show results now?");
        EXPECT_EQ(script.Shown()[0].Buttons, (QStringList{"Yes", "No"}));
        EXPECT_TRUE(script.Problems().isEmpty());
    }
    EXPECT_EQ(opened, QStringList{dir.path() + "/InfoFile.xml"});
    // A tree without bands or columns is written as a single self-closing element, with pebNONE
    // for the broker that was not set.
    EXPECT_EQ(dir.read("InfoFile.xml"), "<TREE name=\"t\" QelBroker=\"pebNONE\"/>\r\n");
    // AppFormX outlives this test, so its folder is put back for the tests that follow.
    AppFormX.DataDir = oldDataDir;
}
} // namespace
