// Design information of the pivot grid, through the export and the header menu.
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "core/QelApplicationForm.h"
#include "core/QelEnums.h"
#include "core/QelMessageBoxHook.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/base/Registry.h"
#include "platform/treelistbase/TdxTreeListBand.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"
#include "tests/support/ColumnClassesRegistered.h"
#include "tests/support/DesignInfoExportScope.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace
{
using testsupport::ScratchDir;

// The element that follows the start tag of a column whose security settings were left alone, with
// its own line end. The tests never change those settings, so one text serves for the columns
// compared in full.
const char *const kSecurityDefault =
    "<SECURITY SecureReadByte1=\"soB1_NONE\" SecureReadByte2=\"soB2_NonSecureData\" "
    "SecureWriteByte3=\"soB3_NONE\" SecureWriteByte4=\"soB4_NonSecureData\" SecureReadByte5=\"soB5_NONE\" "
    "SecureWriteByte6=\"soB6_NONE\" SecureWriteByte7=\"soB7_NONE\" SecureWriteByte8=\"soB8_NONE\"/>\r\n";

// A grid with three bands, whose indexes 0, 1 and 2 are what add() takes as `band`. Tests add
// columns, run an export and compare the resulting InfoFile.xml as bytes.
class PivotDesignInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.setObjectName("Pivot");
        grid.QelBroker = pebFINSYS_REPOSITORIES;
        grid.SetShowBands(true);
        TdxTreeListBand *main = grid.AddBand();
        main->SetName("bandMain");
        main->Caption = "Main \"one\"";
        TdxTreeListBand *hidden = grid.AddBand();
        hidden->SetName("bandHidden");
        // Invisible and closed to customizing together: the export of all bands leaves this band
        // out, along with the column placed in it.
        hidden->SetVisible(false);
        hidden->DisableCustomizing = true;
        TdxTreeListBand *cost = grid.AddBand();
        cost->SetName("bandCost");
        cost->Caption = "Cost & <Sum>";
    }
    // The caption is the name without its first three letters, so "colText" is captioned "Text".
    // Width 70 and MaxChar 30 come back in the expected texts. Callers cast the result to the
    // class they named in `cls`, so the two have to agree.
    TdxTreeListColumn *add(const char *cls, const char *name, int band, const char *key = "")
    {
        TdxTreeListColumn *c = CreateColumnOfClass(QString::fromLatin1(cls), &grid);
        c->setObjectName(QString::fromLatin1(name));
        c->Caption = QString::fromLatin1(name).mid(3);
        c->SetBandIndex(band);
        c->SetWidth(70);
        // Columns without this interface, such as a plain platform column, have no key or length
        // to set and are left as they are.
        if (auto *k = dynamic_cast<TQelColumnKeyRights *>(c)) {
            k->QelKey = QString::fromLatin1(key);
            k->MaxChar = 30;
        }
        return c;
    }
    QByteArray file() const { return dir.read("InfoFile.xml"); }

    ScratchDir dir;
    int questions = 0;
    TQelDxDBGrid grid;
    // Declared after `dir` and `questions` because its initialiser uses both, and members are
    // initialised in order of declaration.
    DesignInfoExportScope exportScope{dir.path(), questions, true};
};

// One column of each kind the export knows, and some it does not write.
TEST_F(PivotDesignInfo, ColumnClassesWriteTheirOwnAttributes)
{
    const auto noop = [](QObject *, const Variant &, QString &) {};
    auto *text = static_cast<TQelGridColumn *>(add("TQelGridColumn", "colText", 0, "NAME"));
    text->OverrideValue = noop;
    auto *hour = static_cast<TQelGridHourColumn *>(add("TQelGridHourColumn", "colHour", 0, "WORK"));
    hour->OverrideHourValue = noop;
    auto *field = static_cast<TQelGridDataFieldColumn *>(add("TQelGridDataFieldColumn", "colField", 0, "DF"));
    // Never receives a data field type, so its case expects "-1" where colField shows a type name.
    add("TQelGridDataFieldColumn", "colNoType", 0, "DF0");
    add("TQelGridNumericColumn", "colQty", 0, "QTY");
    add("TQelGridRTFColumn", "colNote", 0, "NOTE");
    auto *cost = static_cast<TQelGridCurrencyColumn *>(add("TQelGridCurrencyColumn", "colCost", 0, "COST"));
    cost->OverrideCurrencyValue = noop;
    auto *calc = static_cast<TQelGridCalculatedColumn *>(add("TQelGridCalculatedColumn", "colCalc", 0));
    calc->IsQelCalculatedColumn = true;
    calc->QelFormula = "[A] < 2 & \"x\"";
    calc->QelFormulaName = "Margin";
    calc->OverrideValueEx = [](QObject *, TdxTreeListNode *, QString &) {};
    auto *state =
        static_cast<TQelGridCalculatedImageColumn *>(add("TQelGridCalculatedImageColumn", "colState", 0));
    // The formula name is left empty on purpose: the attribute is still expected, as
    // FormulaName="".
    state->SetQelFormula("1");
    add("TQelGridMultyColumn", "colMulti", 0, "MV");
    add("TQelGridMaskColumn", "colMask", 0, "MASK");  // not written
    add("TQelGridCheckColumn", "colCheck", 0, "CHK"); // not written
    grid.CreateColumn();                              // a platform column: not written
    // The expected name for ordinal 3 is looked up from the enum below, so the case follows the
    // enum if its names change.
    field->SetQelDataFieldType(3);
    field->OnCustomDrawCell = [](TdxTreeListColumn *, QPainter &, const QRect &, TdxTreeListNode *, bool,
                                 bool, QString &, QColor &, QFont &, QColor &, Qt::Alignment &, bool &) {};

    struct Case {
        const char *column;
        QByteArray attributes; // after name, caption, type and width
    } cases[] = {
        {"colText", "QELKey=\"NAME\" MaxChar=\"30\" OverrideValue=\"Yes\""},
        {"colHour", "QELKey=\"WORK\" MaxChar=\"30\" OverrideHourValue=\"Yes\""},
        {"colField", "OnCustomDrawCell=\"Yes\" QelDataFieldType=\"" +
                         QelEnumNameOfOrdinal<TQelDataFieldType>(3).toUtf8() + "\" QELKey=\"DF\""},
        {"colNoType", "QelDataFieldType=\"-1\" QELKey=\"DF0\""},
        {"colQty", "QELKey=\"QTY\" MaxChar=\"30\""},
        {"colNote", "QELKey=\"NOTE\" MaxChar=\"30\""},
        {"colCost", "QELKey=\"COST\" MaxChar=\"30\" OverrideCurrencyValue=\"Yes\""},
        {"colCalc", "QELKey=\"\" MaxChar=\"30\" OverrideValueEx=\"Yes\" FormulaName=\"Margin\" "
                    "Formula=\"[A] &lt; 2 &amp; &quot;x&quot;\""},
        {"colState", "QELKey=\"\" MaxChar=\"30\" FormulaName=\"\" Formula=\"1\""},
        {"colMulti", "QELKey=\"MV\" MaxChar=\"30\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        TdxTreeListColumn *column = grid.ColumnByName(QString::fromLatin1(c.column));
        // Exporting a single column puts COLUMN directly under PIVOT, with no BAND element between
        // them.
        ExportDesignInfo(&grid, column->Index(), dckPivotGrid, QelInfoHitColumn, 0, 0);
        // `c.column + 3` skips the "col" prefix, which matches the caption given by add():
        // "colQty" gives "Qty".
        const QByteArray expected =
            "<PIVOT name=\"Pivot\" QelBroker=\"pebFINSYS_REPOSITORIES\">\r\n<COLUMN name=\"" +
            QByteArray(c.column) + "\" caption=\"" + QByteArray(c.column + 3) + "\" type=\"" +
            column->ClassName().toUtf8() + "\" width=\"70\" " + c.attributes + ">\r\n" + kSecurityDefault +
            "</COLUMN>\r\n</PIVOT>\r\n";
        EXPECT_EQ(file(), expected);
    }
    for (const char *unwritten : {"colMask", "colCheck"}) {
        ExportDesignInfo(&grid, grid.ColumnByName(QString::fromLatin1(unwritten))->Index(), dckPivotGrid,
                         QelInfoHitColumn, 0, 0);
        // The export still writes a file for such a column, but PIVOT is an empty element closed
        // in its own tag.
        EXPECT_EQ(file(), "<PIVOT name=\"Pivot\" QelBroker=\"pebFINSYS_REPOSITORIES\"/>\r\n");
    }
    // A formula reads back as it was.
    ExportDesignInfo(&grid, calc->Index(), dckPivotGrid, QelInfoHitColumn, 0, 0);
    QXmlStreamReader reader(file());
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"COLUMN") {
            // The reader resolves the escapes, so the comparison is with the plain formula text.
            EXPECT_EQ(reader.attributes().value("Formula"), u"[A] < 2 & \"x\"");
        }
    // atEnd() is also true after a parse error, so without this check a malformed file would
    // simply end the loop.
    EXPECT_FALSE(reader.hasError());
}

TEST_F(PivotDesignInfo, AllBandsAndTheBandUnderThePointFromTheHeaderMenu)
{
    add("TQelGridColumn", "colName", 0, "NAME");
    add("TQelGridColumn", "colHidden", 1, "H");
    auto *gone = add("TQelGridColumn", "colGone", 2, "G"); // hidden and fixed: left out of its band
    gone->SetVisible(false);
    gone->DisableCustomizing = true;
    add("TQelGridCurrencyColumn", "colCost", 2, "COST");
    // The band is looked for by pixel further down, so the grid needs a size and has to be shown
    // for its header to have a layout.
    grid.resize(600, 300);
    grid.show();

    // A registry held in memory, with nothing but the option key, stands in for the machine's
    // while the menu is built. The earlier store goes back right after that, before the
    // assertions, so a failing one cannot leave the replacement behind.
    auto registry = std::make_unique<MemoryRegistryStore>();
    registry->addKey(QString::fromUtf16(QelTextInfoOptionKey));
    auto previous = SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(registry));
    const int column = grid.ColumnByName("colCost")->Index();
    // Minus one means "not found yet". The loop walks down from the top edge at the centre of the
    // colCost header and stops at the first pixel that belongs to a band.
    QPoint inBand(grid.ColumnHeaderRect(column).center().x(), -1);
    for (int y = 0; y < grid.ColumnHeaderRect(column).top() && inBand.y() < 0; ++y)
        if (grid.GetHitInfo({inBand.x(), y}).hitType == htBand)
            inBand.setY(y);
    ASSERT_GE(inBand.y(), 0);
    const TdxTreeListHitInfo hit = grid.GetHitInfo(inBand);
    // Index 2 is bandCost, the band that the single-band item has to export.
    ASSERT_EQ(hit.band, 2);
    QMenu *menu = grid.BuildHeaderMenu(hit, inBand, false);
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(previous));
    ASSERT_NE(menu, nullptr);
    auto *info = menu->findChild<QAction *>("GetBandColInfo");
    auto *all = menu->findChild<QAction *>("GetAllBandColInfo");
    ASSERT_TRUE(info && all);

    all->trigger();
    const QByteArray nameColumn =
        "<COLUMN name=\"colName\" caption=\"Name\" type=\"TQelGridColumn\" width=\"70\" "
        "QELKey=\"NAME\" MaxChar=\"30\">\r\n" +
        QByteArray(kSecurityDefault) + "</COLUMN>\r\n";
    QByteArray text = file();
    // bandCost follows directly after the end of bandMain, which shows that the hidden band
    // between them was skipped.
    EXPECT_TRUE(text.startsWith("<PIVOT name=\"Pivot\" QelBroker=\"pebFINSYS_REPOSITORIES\">\r\n"
                                "<BAND name=\"bandMain\" caption=\"Main &quot;one&quot;\">\r\n" +
                                nameColumn + "</BAND>\r\n<BAND name=\"bandCost\""))
        << text.toStdString();
    EXPECT_FALSE(text.contains("bandHidden"));
    EXPECT_TRUE(text.contains("colGone")); // all bands list every column of a band
    EXPECT_TRUE(text.endsWith("</BAND>\r\n</PIVOT>\r\n"));

    info->trigger();
    text = file();
    // colGone was added to this band before colCost, yet colCost has to come first here: the
    // export of one band leaves out a column that is both invisible and closed to customizing.
    EXPECT_TRUE(text.startsWith("<PIVOT name=\"Pivot\" QelBroker=\"pebFINSYS_REPOSITORIES\">\r\n"
                                "<BAND name=\"bandCost\" caption=\"Cost &amp; &lt;Sum&gt;\">\r\n<COLUMN "
                                "name=\"colCost\""))
        << text.toStdString();
    EXPECT_FALSE(text.contains("colGone"));
    // One question for each of the two triggered items.
    EXPECT_EQ(questions, 2);
}
} // namespace
