// Design and rights information of a real inspector: flat list, visible tree and security export.
#include "columns/inspector/QelInspectorDesignInfo.h"
#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "core/QelApplicationForm.h"
#include "core/QelMessageBoxHook.h"
#include "core/QelSecurity.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/base/Registry.h"
#include "platform/controls/PopupMenu.h"
#include "tests/support/DesignInfoExportScope.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace
{
using testsupport::ScratchDir;

// Builds one inspector whose rows cover the cases of the exports: nested rows, a hidden parent
// with a child, captions that need escaping, bits of two different words and a row without a data
// field type. The tests compare the files written to the scratch directory.
class InspectorInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inspector.setObjectName("inspWbs");
        // The export writes the name of the enumerator with this ordinal, not the number.
        inspector.QelBroker = 3;
        // name (text)
        //   rights (check, hidden) > bit INT_7 0x20 (skipped with its parent in the visible forms)
        // access (check) > bit INT_2 4 > "X & <Y>" (text)
        // state (data field without type), popup "Risk"
        auto *name = inspector.CreateRow<TQelInspectorTextRow>();
        name->SetName("rowName");
        name->SetCaption("Name \"quoted\"");
        name->QelKey = "NAME";
        name->MaxLength = 250;
        auto *rights = inspector.CreateRow<TQelInspectorTextCheckRow>(name->Node());
        rights->SetName("rowRights");
        rights->SetCaption("Rights");
        // Only the parent is hidden. Its child keeps its own visible state, so the visible tree
        // must leave the child out because of the parent.
        rights->SetVisible(false);
        auto *hiddenBit = inspector.CreateRow<TQelInspectorTextBitRow>(rights->Node());
        hiddenBit->SetName("rowHiddenBit");
        hiddenBit->QelKey = "INT_7";
        // A ClearanceID is a mask, not a bit number: 0x20 is 1 << 5, so the export writes 32 in
        // decimal and the name of ordinal 5.
        hiddenBit->ClearanceID = 0x20;
        auto *access = inspector.CreateRow<TQelInspectorTextCheckRow>();
        access->SetName("rowAccess");
        access->SetCaption("Access");
        auto *bit = inspector.CreateRow<TQelInspectorTextBitRow>(access->Node());
        bit->SetName("rowBit");
        bit->SetCaption("Bit");
        bit->QelKey = "INT_2";
        bit->ClearanceID = 4;
        auto *note = inspector.CreateRow<TQelInspectorTextRow>(bit->Node());
        note->SetName("rowNote");
        // Written without escaping, this caption would make the file malformed, which the error
        // check in outline() reports.
        note->SetCaption("X & <Y>");
        auto *state = inspector.CreateRow<TQelInspectorDataFieldRow>();
        state->SetName("rowState");
        // The data field type is left unset here, and the flat export shows it as -1.
        state->QelKey = "STATE";
        auto *popup = inspector.CreateRow<TQelInspectorTextPopupRow>();
        popup->SetName("rowPopup");
        popup->QelKey = "RISK";
        popup->PopupText = "Risk";
    }
    // Element names and their name attributes, as "ELEMENT:name".
    QStringList outline(const QByteArray &xml) const
    {
        QXmlStreamReader reader(xml);
        QStringList items;
        int depth = 0;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // SECURITY elements are left out of the list but still counted in the depth, since
                // their end elements lower it again.
                if (reader.name() != u"SECURITY")
                    items << QString(depth, '.') + reader.name().toString() + ":" +
                                 reader.attributes().value("name").toString();
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        // The loop also ends at the first syntax error, because atEnd() is then true. Without this
        // check a broken file would only look like a short list.
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        return items;
    }

    ScratchDir dir;
    TQelInspector inspector;
    // Counts the questions asked during an export. It is handed to the scope below and must be
    // declared before it.
    int questions = 0;
    // Members are built in the order of declaration and destroyed in reverse, so the scope can use
    // the directory and the counter for its whole life.
    DesignInfoExportScope exportScope{dir.path(), questions, false};
};

TEST_F(InspectorInfo, FlatListHasEveryRowInRowOrder)
{
    ExportInspectorDesignInfo(&inspector, false, 0, 0);
    // Every row has a single dot: the flat form puts child rows directly under the inspector,
    // whatever their level in the tree, and includes the hidden ones.
    EXPECT_EQ(
        outline(dir.read("InfoFile.xml")),
        (QStringList{"INSPECTOR:inspWbs", ".ROW:rowName", ".ROW:rowRights", ".ROW:rowHiddenBit",
                     ".ROW:rowAccess", ".ROW:rowBit", ".ROW:rowNote", ".ROW:rowState", ".ROW:rowPopup"}));
    const QByteArray text = dir.read("InfoFile.xml");
    // A comparison of raw bytes, because the outline shows neither the order of the attributes nor
    // the CRLF line ends nor the escaped quotes.
    EXPECT_TRUE(text.startsWith(
        "<INSPECTOR name=\"inspWbs\" QelBroker=\"" + QelEnumNameOfOrdinal<TQelEnumBroker>(3).toUtf8() +
        "\">\r\n"
        "<ROW name=\"rowName\" caption=\"Name &quot;quoted&quot;\" type=\"TQelInspectorTextRow\" "
        "maxlength=\"250\" QELKey=\"NAME\">\r\n"
        "<SECURITY SecureReadByte1=\"soB1_NONE\" SecureReadByte2=\"soB2_NonSecureData\""))
        << text.toStdString();
    // A bit row of word 7 names its bit; one of word 2 names bit 2 of that word.
    EXPECT_TRUE(text.contains("QELKey=\"INT_7\" ClearanceID=\"32\" ClearanceName=\"" +
                              QelEnumName(TSecureByte7Op(5)).toUtf8() + "\""));
    // The mask 4 is 1 << 2, hence ordinal 2.
    EXPECT_TRUE(text.contains("QELKey=\"INT_2\" ClearanceID=\"4\" ClearanceName=\"" +
                              QelEnumName(TSecureByte2Op(2)).toUtf8() + "\""));
    EXPECT_TRUE(text.contains("QelDataFieldType=\"-1\" QELKey=\"STATE\""));
    EXPECT_TRUE(text.contains("QELKey=\"RISK\" Text=\"Risk\""));
    // The whole export asks once, not once for each row.
    EXPECT_EQ(questions, 1);
}

TEST_F(InspectorInfo, VisibleTreeSkipsHiddenRowsWithTheirChildren)
{
    ExportInspectorDesignInfo(&inspector, true, 0, 0);
    // Here the dots follow the tree: rowNote is a child of rowBit, which is a child of rowAccess,
    // so it has three. rowHiddenBit is missing although only its parent was hidden.
    EXPECT_EQ(outline(dir.read("InfoFile.xml")),
              (QStringList{"INSPECTOR:inspWbs", ".ROW:rowName", ".ROW:rowAccess", "..ROW:rowBit",
                           "...ROW:rowNote", ".ROW:rowState", ".ROW:rowPopup"}));
}

TEST_F(InspectorInfo, SecurityExportHasTheVisibleBitAndCheckRows)
{
    ExportInspectorSecurityInfo(&inspector);
    // Rows that are neither check nor bit rows are dropped, even rowNote below the bit row, and
    // the hidden rights branch is missing. Bit holds the mask in decimal.
    EXPECT_EQ(dir.read("SecurityInfoFile.xml"), "<INSPECTOR name=\"inspWbs\">\r\n"
                                                "<ROW caption=\"Access\">\r\n"
                                                "<ROW caption=\"Bit\" Integer=\"INT_2\" Bit=\"4\"/>\r\n"
                                                "</ROW>\r\n"
                                                "</INSPECTOR>\r\n");
    // A control that is not an inspector writes nothing.
    QFile::remove(dir.file("SecurityInfoFile.xml"));
    // The file of the first export is removed beforehand, otherwise the check below would find
    // that one.
    QObject other;
    ExportSecurityInfo(&other);
    EXPECT_FALSE(QFile::exists(dir.file("SecurityInfoFile.xml")));
}

TEST_F(InspectorInfo, MenuItemsExport)
{
    // The menu appears only when this key exists under HKEY_LOCAL_MACHINE. An in-memory store
    // supplies it, so the test doesn't depend on the registry of the machine.
    auto registry = std::make_unique<MemoryRegistryStore>();
    registry->addKey(QString::fromUtf16(QelTextInfoOptionKey));
    auto previous = SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(registry));
    inspector.ShowInspectorMenu(QPoint(1, 1));
    // The switch is needed only while the menu is being opened. The items triggered below work
    // with the former store back in place.
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(previous));
    ASSERT_NE(inspector.InspectorMenu(), nullptr);
    inspector.InspectorMenu()->hide();
    inspector.InspectorMenu()->findChild<QAction *>("GetVisibleInspInfo")->trigger();
    // This item and the next write the same file, so each result is read before the next item is
    // triggered.
    EXPECT_FALSE(dir.read("InfoFile.xml").contains("rowHiddenBit"));
    inspector.InspectorMenu()->findChild<QAction *>("GetInspInfo")->trigger();
    EXPECT_TRUE(dir.read("InfoFile.xml").contains("rowHiddenBit"));
    inspector.InspectorMenu()->findChild<QAction *>("GetSecurityInfo")->trigger();
    EXPECT_TRUE(QFile::exists(dir.file("SecurityInfoFile.xml")));
}
} // namespace
