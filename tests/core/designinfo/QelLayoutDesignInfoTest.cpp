// The layout control's design file: the view named by the hit kind and one PORTLET per item, the
// captions escaped; a control of another class still gets the "Unknown Sender" lines.
#include <gtest/gtest.h>
#include <optional>

#include <QLabel>
#include <QXmlStreamReader>

#include "core/QelApplicationForm.h"
#include "core/QelEnums.h"
#include "core/QelMessageBoxHook.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/base/SysUtils.h"
#include "platform/layout/TdxLayoutControl.h"
#include "tests/support/TestSupport.h"

using testsupport::ScratchDir;

namespace
{
// Exports real layout controls through the describer that the program registers itself. The
// message box records its text and answers No, and the opener does nothing, so an export ends with
// the file written and no program started. The data folder and both hook sets are global and are
// put back in TearDown.
class LayoutExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldDataDir = AppFormX.DataDir;
        AppFormX.DataDir = dir.path() + "/";
        TAppMessageBoxHooks boxes = AppMessageBoxHooks();
        boxes.MessageBox = [this](const QString &text, const QString &, unsigned) {
            questions << text;
            return IDNO;
        };
        m_boxes.emplace(boxes);
        TQelDesignInfoHooks design = DesignInfoHooks();
        design.Open = [](const QString &) {};
        m_design.emplace(design);
    }
    void TearDown() override
    {
        AppFormX.DataDir = m_oldDataDir;
        m_boxes.reset();
        m_design.reset();
    }
    ScratchDir dir;
    QStringList questions;

private:
    QString m_oldDataDir;
    std::optional<TAppMessageBoxHooksScope> m_boxes;
    std::optional<TQelDesignInfoHooksScope> m_design;
};

TEST_F(LayoutExport, DescribesEveryItemUnderTheViewName)
{
    // This test registers no describer of its own. Without one the export could not produce the
    // layout description, so the test stops here.
    ASSERT_TRUE(HasDesignDescriber(dckLayoutControl));
    TdxLayoutControl control;
    TdxLayoutGroup *group = control.CreateGroup(control.Root(), "grpMain");
    group->Caption = "Main";
    // Item1 lies inside grpMain, yet the file lists both side by side: the group first, then its
    // item, then the next child of the root. The root itself gets no PORTLET.
    TdxLayoutItem *tasks = control.CreateItem(group, "Item1", new QLabel(&control));
    tasks->Caption = "Tasks & \"Risks\" <1>";
    TdxLayoutItem *units = control.CreateItem(control.Root(), "Item2", new QLabel(&control));
    units->Caption = QString::fromUtf8("Ünits 'Ω'");

    ExportDesignInfo(&control, -1, dckLayoutControl, int(RISK_VIEW), 0, 0);
    // The apostrophes in the last caption stay as they are, although XmlEscape would turn them
    // into entities. Inside double quotes both forms are valid XML, but this comparison is byte
    // for byte.
    const QByteArray golden =
        "<DESCRIPTION view=\"RISK_VIEW\">\r\n"
        "<PORTLET name=\"grpMain\" caption=\"Main\"/>\r\n"
        "<PORTLET name=\"Item1\" caption=\"Tasks &amp; &quot;Risks&quot; &lt;1&gt;\"/>\r\n"
        "<PORTLET name=\"Item2\" caption=\"Ünits 'Ω'\"/>\r\n"
        "</DESCRIPTION>\r\n";
    const QByteArray written = dir.read("InfoFile.xml");
    EXPECT_EQ(written, golden);
    EXPECT_EQ(questions.size(), 1);

    // Read back, the captions are unchanged.
    QXmlStreamReader reader(written);
    QStringList captions;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("PORTLET"))
            captions << reader.attributes().value("caption").toString();
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(captions, QStringList({"Main", tasks->Caption, units->Caption}));
}

TEST_F(LayoutExport, ViewIdsOutsideTheListAreWrittenAsNumbersAndOtherClassesAreUnknown)
{
    // A control without items gives a single self-closing DESCRIPTION, so each case differs only
    // in the view.
    TdxLayoutControl empty;
    // Hit kind 0 still has a name. TQelViewIDCount is the first value past the list and -1 lies
    // below it, so both are written as plain numbers.
    struct Case {
        int hitKind;
        QByteArray file;
    } cases[] = {
        {0, "<DESCRIPTION view=\"QelViewNone\"/>\r\n"},
        {TQelViewIDCount, "<DESCRIPTION view=\"" + QByteArray::number(TQelViewIDCount) + "\"/>\r\n"},
        {-1, "<DESCRIPTION view=\"-1\"/>\r\n"},
    };
    for (const Case &c : cases) {
        ExportDesignInfo(&empty, -1, dckLayoutControl, c.hitKind, 0, 0);
        EXPECT_EQ(dir.read("InfoFile.xml"), c.file) << c.hitKind;
    }
    // The three exports above each asked their question; cleared so that the last check sees only
    // the label's export.
    questions.clear();
    QLabel label;
    ExportDesignInfo(&label, -1, dckLayoutControl, int(RISK_VIEW), 0, 0);
    EXPECT_EQ(dir.read("InfoFile.xml"), "Unknown Sender type!\r\nUnknown Sender class  name is: QLabel\r\n");
    EXPECT_TRUE(questions.isEmpty());
}
} // namespace
