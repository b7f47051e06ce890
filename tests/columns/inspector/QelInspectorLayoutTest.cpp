// The inspector's row layout in its INI file (row keys, custom rows, rows moved between the
// inspectors of a layout control, damaged files), row drops between captioned frames, the
// right-button menu, the date editor's checks and the row-class registration.
#include "columns/QelCustomFields.h"
#include "columns/inspector/QelInspector.h"
#include "core/ColorUtils.h"
#include "core/QelApplicationForm.h"
#include "core/QelElementUtils.h"
#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"
#include "platform/inspector/TdxInspectorCustomizeForm.h"
#include "platform/inspector/TdxInspectorRowClasses.h"
#include "platform/inspector/TdxInspectorView.h"
#include "platform/window/DialogScript.h"
#include "tests/columns/inspector/InspectorHost.h"
#include "tests/support/FormatFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/panels/QelCaptionedFrameUnit.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Gives inspector A the rows R1 to R3 and inspector B the row B1, both storing to one INI file in
// a scratch directory, and defines one custom field, CF1, that no row shows yet. Tests that need
// an untouched layout control create a second host.
class InspectorLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (TQelInspector *i : {host.A, host.B}) {
            i->SetOptions(i->Options() | ioStoreToIniFile);
            i->IniFileName = file;
        }
        for (const char *name : {"R1", "R2", "R3"})
            host.A->CreateRow<TQelInspectorTextRow>()->SetName(name);
        host.B->CreateRow<TQelInspectorTextRow>()->SetName("B1");
        // The definitions are held by unique_ptr, so the list is filled in place and moved. An
        // initializer list would have to copy them.
        std::vector<std::pair<QString, TQelCustomFieldHolder>> folders(1);
        folders[0].first = "F";
        auto field = std::make_unique<TQelCustomFieldData>();
        field->Key = "CF1";
        field->Caption = "Custom one";
        // The pointer is empty after this move, which is why the tests look the definition up by
        // its key.
        folders[0].second.push_back(std::move(field));
        SetCustomFieldDefinitions(std::move(folders));
    }
    // The definitions are shared by the whole process and would otherwise reach the next test.
    // Google Test calls TearDown before it destroys the members, so the host is still alive here.
    void TearDown() override { FreeCustomFieldDefinitions(); }

    // Gives the names in node order, so one comparison checks both which rows an inspector holds
    // and where they stand.
    static QStringList names(TQelInspector *inspector)
    {
        QStringList out;
        for (int i = 0; i < inspector->Count(); ++i)
            out << inspector->Items(i)->Row()->Name();
        return out;
    }

    testsupport::ScratchDir dir;
    // Needs the directory, so it must stay below it. The host comes last and is therefore
    // destroyed first, while the directory still exists.
    QString file = dir.file("inspector.ini");
    TQelInspectorHostForTests host;
};

} // namespace

TEST_F(InspectorLayout, EachRowSectionHoldsItsKeysAndCustomRowsTheirKey)
{
    TdxInspectorRow *custom = CreateCustomFieldRowFor(host.A, &host, FindCustomFieldByKey("CF1"), true);
    host.A->RowByName("R2")->IsMandatory = true;
    host.A->RowByName("R3")->SetHeight(30);
    // The base class has to be named because TQelInspector has a function IniSectionName() that
    // hides this member.
    host.A->TCustomdxInspector::IniSectionName = "insp";
    host.A->SaveToIniFile(file);
    TIniFile ini(file);
    // The defaults in these reads are values the test doesn't expect, so a missing key fails
    // instead of passing by chance.
    EXPECT_EQ(ini.ReadInteger("insp\\Rows\\R2", "NodePosition", -5), 1);
    EXPECT_TRUE(ini.ReadBool("insp\\Rows\\R2", "RowIsMandatory", false));
    // A row whose height was not set is stored as -1.
    EXPECT_EQ(ini.ReadInteger("insp\\Rows\\R1", "RowHeight", 0), -1);
    EXPECT_EQ(ini.ReadInteger("insp\\Rows\\R3", "RowHeight", 0), 30);
    EXPECT_FALSE(ini.ReadBool("insp\\Rows\\R1", "IsCustom", true));
    // These two keys are written only where they mean something: QelKey for custom rows,
    // RowOriginalInspector for rows away from their home inspector.
    EXPECT_FALSE(ini.ValueExists("insp\\Rows\\R1", "QelKey"));
    EXPECT_FALSE(ini.ValueExists("insp\\Rows\\R1", "RowOriginalInspector"));
    const QString s = "insp\\Rows\\" + custom->Name();
    EXPECT_TRUE(ini.ReadBool(s, "IsCustom", false));
    EXPECT_EQ(ini.ReadString(s, "QelKey", ""), "CF1");
    // The custom row was added after R1, R2 and R3, which hold positions 0 to 2.
    EXPECT_EQ(ini.ReadInteger(s, "NodePosition", -1), 3);
}

TEST_F(InspectorLayout, ARowMovedToAnotherInspectorNamesItsHomeAndMovesThereAgainOnLoad)
{
    TdxInspectorRow *r2 = host.A->RowByName("R2");
    // SetInspector alone is not relied on to record the home, so the test names it. A drop from
    // one inspector to another sets it itself.
    r2->HomeInspector = host.A;
    r2->SetInspector(host.B);
    host.B->TCustomdxInspector::IniSectionName = "insp_PanelB";
    host.B->SaveToIniFile(file);
    EXPECT_EQ(host.A->IniSectionName(), "insp_PanelA"); // named after its parent when asked
    TIniFile ini(file);
    // The home is stored as the section name of A, not as its object name. A was given no section
    // name, so the one derived from its panel is used.
    EXPECT_EQ(ini.ReadString("insp_PanelB\\Rows\\R2", "RowOriginalInspector", ""), "insp_PanelA");

    // A fresh layout control: the row is back with A until B loads its layout.
    TQelInspectorHostForTests fresh;
    for (const char *name : {"R1", "R2", "R3"})
        fresh.A->CreateRow<TQelInspectorTextRow>()->SetName(name);
    fresh.B->CreateRow<TQelInspectorTextRow>()->SetName("B1");
    // Without this option LoadInspectorLayout reads nothing.
    fresh.B->SetOptions(fresh.B->Options() | ioStoreToIniFile);
    fresh.B->LoadInspectorLayout(file, "insp_PanelB");
    // Loading B alone is enough to take R2 away from A. The stored home insp_PanelA fits the new A
    // because its panel has the same name as before.
    EXPECT_EQ(names(fresh.A), (QStringList{"R1", "R3"}));
    // B was saved with B1 at position 0 and R2 at position 1, and the load restores that order.
    EXPECT_EQ(names(fresh.B), (QStringList{"B1", "R2"}));

    // A row back in its home inspector with a section of its own is taken back on A's load.
    fresh.A->SetOptions(fresh.A->Options() | ioStoreToIniFile);
    fresh.B->RowByName("R2")->HomeInspector = fresh.A;
    {
        TIniFile own(file);
        // This gives R2 a section under A, while the one under B is still in the file. The
        // inspector that loads last gets the row.
        own.WriteInteger("insp_PanelA\\Rows\\R2", "NodePosition", 0);
        own.UpdateFile();
    }
    fresh.A->LoadInspectorLayout(file, "insp_PanelA");
    EXPECT_TRUE(names(fresh.A).contains("R2"));
    EXPECT_FALSE(names(fresh.B).contains("R2"));
}

TEST_F(InspectorLayout, CustomRowSectionsRecreateVisibleCustomRowsOnly)
{
    TIniFile ini(file);
    // The section carries the name of the row, which is RowCust followed by the key of the custom
    // field.
    ini.WriteBool("insp_PanelB\\Rows\\RowCustCF1", "IsCustom", true);
    ini.WriteBool("insp_PanelB\\Rows\\RowCustCF1", "Visible", true);
    ini.WriteString("insp_PanelB\\Rows\\RowCustCF1", "QelKey", "CF1");
    ini.WriteBool("insp_PanelB\\Rows\\RowCustCF1", "RowIsMandatory", true);
    ini.WriteInteger("insp_PanelB\\Rows\\RowCustCF1", "NodePosition", 0);
    ini.WriteInteger("insp_PanelB\\Rows\\B1", "NodePosition", 1);
    // Marked as custom and visible but without a QelKey, so no definition can be found and no row
    // is created.
    ini.WriteBool("insp_PanelB\\Rows\\RowCustNOKEY", "IsCustom", true);
    ini.WriteBool("insp_PanelB\\Rows\\RowCustNOKEY", "Visible", true);
    ini.UpdateFile();
    host.B->LoadInspectorLayout(file, "insp_PanelB");
    TdxInspectorRow *row = host.B->RowByName("RowCustCF1");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Visible());
    EXPECT_TRUE(row->IsMandatory);
    // Position 0 puts the new row before B1, which was there first. RowCustNOKEY is not in the
    // list.
    EXPECT_EQ(names(host.B), (QStringList{"RowCustCF1", "B1"}));
    // The caption is not in the file; it comes from the definition with the key CF1.
    EXPECT_EQ(row->Caption(), "Custom one");

    // A new host is needed, since the first one already has the row.
    TQelInspectorHostForTests other;
    TIniFile hidden(file);
    hidden.WriteBool("insp_PanelB\\Rows\\RowCustCF1", "Visible", false);
    hidden.UpdateFile();
    other.B->SetOptions(other.B->Options() | ioStoreToIniFile);
    other.B->LoadInspectorLayout(file, "insp_PanelB");
    EXPECT_EQ(other.B->RowByName("RowCustCF1"), nullptr);
}

TEST_F(InspectorLayout, ADamagedLayoutFileChangesNothingAndStaysAsItWas)
{
    host.A->RowByName("R3")->IsMandatory = false;
    struct Case {
        const char *name;
        QByteArray text;
    };
    // The first two files also hold row keys that would be valid alone, such as Visible=0 for R1.
    // They must have no effect, because a bad node block rejects the whole layout. The garbage is
    // given with its length, as it starts with a zero byte that would end a C string. The last
    // file names a row that doesn't exist and a key without a definition, and neither counts as an
    // error.
    const Case cases[] = {
        {"node block not hexadecimal", "[insp]\nNodes=XYZ\n[insp\\Rows\\R1]\nVisible=0\nNodePosition=2\n"},
        {"node block cut short", "[insp]\nNodes=44584931\n[insp\\Rows\\R3]\nRowIsMandatory=1\n"},
        {"binary garbage", QByteArray("\x00\xff\xfe[insp]\nNodes=\x01\x02", 17)},
        {"rows that do not exist", "[insp\\Rows\\Ghost]\nVisible=1\nRowOriginalInspector=insp_PanelB\n"
                                   "[insp\\Rows\\RowCustNONE]\nIsCustom=1\nVisible=1\nQelKey=NONE\n"},
    };
    // One inspector goes through all the cases, so a change that slipped in from one file would
    // also show in the next.
    for (const Case &c : cases) {
        dir.write("inspector.ini", c.text);
        EXPECT_NO_THROW(host.A->LoadInspectorLayout(file, "insp")) << c.name;
        // A damaged node block is reported; garbage without a readable section holds no layout at all.
        EXPECT_EQ(!host.A->LastLayoutError().isEmpty(), QString(c.name).startsWith("node block")) << c.name;
        EXPECT_EQ(names(host.A), (QStringList{"R1", "R2", "R3"})) << c.name;
        EXPECT_TRUE(host.A->RowByName("R1")->Visible()) << c.name;
        EXPECT_FALSE(host.A->RowByName("R3")->IsMandatory) << c.name;
        // The load must not write either: the damaged file keeps its exact bytes.
        EXPECT_EQ(dir.read("inspector.ini"), c.text) << c.name;
    }
    // Without the INI option or names nothing is read at all.
    dir.write("inspector.ini", "[insp\\Rows\\R1]\nVisible=0\n");
    // The file written above is valid and would hide R1, so the row can only stay visible if the
    // file is not read.
    host.A->SetOptions(host.A->Options() & ~TdxInspectorOptions(ioStoreToIniFile));
    host.A->LoadInspectorLayout(file, "insp");
    EXPECT_TRUE(host.A->RowByName("R1")->Visible());
}

TEST_F(InspectorLayout, AMandatoryRowDroppedOnAnotherFrameMovesItsMandatorySign)
{
    QWidget window;
    auto *frameA = new TQelCaptionedFrame(&window);
    auto *frameB = new TQelCaptionedFrame(&window);
    auto *a = new TQelInspector(frameA);
    auto *b = new TQelInspector(frameB);
    // A frame's inspector can be customised only after its caption panel has been told that it is
    // the main one.
    frameA->QelCaptionPanel->SetMainInspector(a);
    frameB->QelCaptionPanel->SetMainInspector(b);
    auto *m1 = a->CreateRow<TQelInspectorTextRow>();
    m1->SetName("M1");
    m1->IsMandatory = true;
    auto *m2 = a->CreateRow<TQelInspectorTextRow>();
    m2->SetName("M2");
    m2->IsMandatory = true;
    a->SetGroupExpanded(true);
    EXPECT_TRUE(frameA->QelCaptionPanel->CaptionAsterisk());

    EXPECT_TRUE(b->CanCustomizeRows());
    TdxInspectorDragObject first(a, m1);
    bool accept = false;
    // DragOver only answers whether a drop is possible; the row moves in DragDrop.
    b->DragOver(&first, 1, 1, dsDragMove, accept);
    EXPECT_TRUE(accept);
    b->DragDrop(&first, 1, 1);
    EXPECT_EQ(m1->Inspector(), b);
    // The drop records where the row came from, and saving the layout later writes that as its
    // original inspector.
    EXPECT_EQ(m1->HomeInspector, a);
    EXPECT_TRUE(frameB->QelCaptionPanel->CaptionAsterisk());
    EXPECT_TRUE(frameA->QelCaptionPanel->CaptionAsterisk()); // M2 is still mandatory there
    TdxInspectorDragObject second(a, m2);
    b->DragDrop(&second, 1, 1);
    // M2 was the last mandatory row of the first frame, so the sign goes with it.
    EXPECT_FALSE(frameA->QelCaptionPanel->CaptionAsterisk());

    TQelInspector loose; // in no captioned frame: nothing to customise
    loose.DragOver(&first, 1, 1, dsDragMove, accept);
    // The flag was still true from the first DragOver, so the refusal has to set it to false.
    EXPECT_FALSE(accept);
}

TEST_F(InspectorLayout, RowsMayBeDraggedOnlyFromACustomisableInspectorWhileCustomising)
{
    TQelCaptionedFrame frame;
    auto *inFrame = new TQelInspector(&frame);
    EXPECT_FALSE(inFrame->CanCustomizeRows()); // the caption panel names no main inspector
    frame.QelCaptionPanel->SetMainInspector(inFrame);
    EXPECT_TRUE(inFrame->CanCustomizeRows());
    // Being customisable is not enough. Rows can be dragged only while customising is under way,
    // which ShowCustomizing starts.
    EXPECT_FALSE(inFrame->CanDragRows());
    inFrame->ShowCustomizing();
    EXPECT_TRUE(inFrame->CanDragRows());
    inFrame->CustomizeForm()->close();
    EXPECT_FALSE(host.A->CanDragRows()); // in a layout control, but in no captioned frame
}

// The layout is saved when the host goes out of scope and takes its inspectors with it. IsCustom
// and QelKey are keys of TQelInspector, so the save has to happen while that part of the object
// still exists: in the destructor of a base class, virtual calls no longer reach the derived
// class.
TEST_F(InspectorLayout, ALayoutSavedOnDestructionHoldsTheInspectorsOwnKeys)
{
    {
        TQelInspectorHostForTests local;
        local.A->CreateRow<TQelInspectorTextRow>()->SetName("R1");
        CreateCustomFieldRowFor(local.A, &local, FindCustomFieldByKey("CF1"), true);
        local.A->SetOptions(local.A->Options() | ioStoreToIniFile);
        local.A->IniFileName = file;
        local.A->TCustomdxInspector::IniSectionName = "saved";
        // Requests the save on destruction; the test itself calls no save function.
        local.A->NeedSaveLayoutBeforeExit = true;
    }
    TIniFile ini(file);
    EXPECT_TRUE(ini.ReadBool("saved\\Rows\\RowCustCF1", "IsCustom", false));
    EXPECT_EQ(ini.ReadString("saved\\Rows\\RowCustCF1", "QelKey", ""), "CF1");
    EXPECT_TRUE(ini.ValueExists("saved\\Rows\\R1", "IsCustom"));
}

namespace
{
// The layout control's customize dialog as the inspector sees it: a selected entry of its list.
class CustomizeDialog : public QWidget, public IQelLayoutCustomizeDialog
{
public:
    // Drags start from the list, whose parent is the dialog, as in a real dialog with a list
    // inside.
    CustomizeDialog() : List(new QWidget(this)) {}
    bool HasSelectedCustomField() const override { return Field || Row; }
    TQelCustomFieldData *SelectedCustomFieldData() const override { return Field; }
    TdxInspectorRow *SelectedCustomFieldRow() const override { return Row; }
    // Only records the call, so the tests can count how often an entry was reported as dropped.
    void RemoveDroppedCustomField(TQelInspector *inspector) override { Removed << inspector; }

    QWidget *List;
    TQelCustomFieldData *Field = nullptr;
    TdxInspectorRow *Row = nullptr;
    QList<TQelInspector *> Removed;
};
} // namespace

TEST_F(InspectorLayout, EntriesDroppedFromTheCustomizeDialogBecomeVisibleRows)
{
    // The frame is a child of the host, so the inspector in it lies within a layout control as
    // well as a captioned frame.
    auto *frame = new TQelCaptionedFrame(&host);
    auto *c = new TQelInspector(frame);
    frame->QelCaptionPanel->SetMainInspector(c);
    CustomizeDialog dialog;
    TDragControlObject drag(dialog.List);
    bool accept = false;
    c->DragOver(&drag, 1, 1, dsDragMove, accept);
    EXPECT_TRUE(accept);
    host.A->DragOver(&drag, 1, 1, dsDragMove, accept); // in no captioned frame
    // The flag was true from the call before, so this shows an active refusal. Lying in a layout
    // control doesn't make A a target.
    EXPECT_FALSE(accept);

    c->DragDrop(&drag, 1, 1); // nothing selected
    EXPECT_EQ(c->GetRowCount(), 0);
    TQelCustomFieldData *field = FindCustomFieldByKey("CF1");
    dialog.Field = field;
    c->DragDrop(&drag, 1, 1);
    TdxInspectorRow *row = c->RowByName("RowCustCF1");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Visible());
    // An assertion that ends the test, because the lines below read the first entry.
    ASSERT_EQ(host.Added.size(), 1);
    EXPECT_EQ(host.Added[0].first, c);
    EXPECT_EQ(host.Added[0].second, field);
    // The dialog is told which inspector took the entry, so that it can drop it from its list.
    EXPECT_EQ(dialog.Removed, QList<TQelInspector *>{c});

    field->Placed = true; // a placed definition is not dropped again
    c->DragDrop(&drag, 1, 1);
    EXPECT_EQ(host.Added.size(), 1);

    // A hidden row of another inspector moves over and remembers where it came from.
    dialog.Field = nullptr;
    TdxInspectorRow *r1 = host.A->RowByName("R1");
    // Hidden first, so that the check after the drop proves that dropping makes the row visible.
    r1->SetVisible(false);
    dialog.Row = r1;
    c->DragDrop(&drag, 1, 1);
    EXPECT_EQ(r1->Inspector(), c);
    EXPECT_TRUE(r1->Visible());
    EXPECT_EQ(r1->HomeInspector, host.A);
    // One call for the custom field and one for R1. The drop with nothing selected and the one of
    // the placed definition reported nothing.
    EXPECT_EQ(dialog.Removed.size(), 2);
}

TEST_F(InspectorLayout, TheRightButtonMenuNeedsTheDesignInformationSwitch)
{
    host.A->ShowInspectorMenu(QPoint(3, 4));
    // Without the registry key no menu is even created.
    EXPECT_EQ(host.A->InspectorMenu(), nullptr);

    auto registry = std::make_unique<MemoryRegistryStore>();
    registry->addKey(QString::fromUtf16(QelTextInfoOptionKey));
    auto previous = SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(registry));
    host.A->ShowInspectorMenu(QPoint(3, 4));
    // The former store is put back before the first assertion that can end the test, so a failure
    // here doesn't leave the in-memory store to later tests.
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(previous));
    TPopupMenu *menu = host.A->InspectorMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "InspConMenu");
    QStringList items;
    for (QAction *action : menu->actions()) {
        items << action->objectName() + ":" + action->text();
        EXPECT_TRUE(action->isEnabled());
        // The tool tip shows the position the menu was asked for as x/y, here QPoint(3, 4).
        EXPECT_EQ(action->toolTip(), "3/4");
    }
    EXPECT_EQ(items, (QStringList{"GetInspInfo:Get Inspector Info",
                                  "GetVisibleInspInfo:Get Inspector Info Only for Visible Columns",
                                  "GetSecurityInfo:Get Security Integer and Bit for Visible Columns"}));
    menu->hide();

    // A right click on the rows opens it.
    auto registry2 = std::make_unique<MemoryRegistryStore>();
    // The first in-memory store was given up when the former one was put back, so the click needs
    // a new one.
    registry2->addKey(QString::fromUtf16(QelTextInfoOptionKey));
    previous = SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(registry2));
    // The view needs a size and must be shown for the click at (10, 5) to land on it. B has had no
    // menu so far, so finding one proves that the click opened it.
    host.B->resize(200, 100);
    host.B->show();
    QTest::mouseClick(host.B->View()->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(previous));
    ASSERT_NE(host.B->InspectorMenu(), nullptr);
    host.B->InspectorMenu()->hide();
}

TEST(InspectorDateEditor, RefusesTextsThatAreNoDateAndBlanksWhenNotAllowed)
{
    QWidget parent;
    TdxQelInspectorDateEdit editor(&parent, testsupport::commaLocale());
    TDialogScript script;
    // Two refusals below show a message, and each needs one OK. The valid date before them shows
    // none.
    script.Press("OK").Press("OK");
    editor.SetText("01.03.2005");
    EXPECT_TRUE(editor.ValidateDate(true));
    editor.SetText("31.02.2005");
    EXPECT_FALSE(editor.ValidateEdit());
    // Also proves that the valid date caused no message.
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Message, "31.02.2005 is not a valid date.");
    editor.SetText("");
    // Blank dates are accepted until AllowBlank is switched off.
    EXPECT_TRUE(editor.ValidateDate(true));
    editor.AllowBlank = false;
    EXPECT_FALSE(editor.ValidateDate(true));
    EXPECT_EQ(script.Shown()[1].Message, "Blank dates are not allowed.");
    editor.SetText("01.03.2005");
    // The handler can refuse a date that is valid in itself. No message appears in that case, so
    // the count stays at 2 and no third OK is needed.
    editor.OnQVNDateValidate = [](QObject *, bool &accept) { accept = false; };
    EXPECT_FALSE(editor.ValidateDate(false));
    EXPECT_EQ(script.Shown().size(), 2);
}

TEST(InspectorRowClasses, AllEighteenRegisterInTheirOrderAndCanBeCreatedByName)
{
    RegisterInspectorRowClasses();
    // The second call must change nothing: the list compared below would otherwise hold names
    // twice.
    RegisterInspectorRowClasses();
    const QStringList expected = {
        "TQelInspectorTextRow",      "TQelInspectorTextMaskRow",     "TQelInspectorTextDateRow",
        "TQelInspectorTextCheckRow", "TQelInspectorTextCalcRow",     "TQelInspectorTextButtonRow",
        "TQelInspectorTextSpinRow",  "TQelInspectorTextPickRow",     "TQelInspectorTextImageRow",
        "TQelInspectorTextTimeRow",  "TQelInspectorTextCurrencyRow", "TQelInspectorTextHyperLinkRow",
        "TQelInspectorDataFieldRow", "TQelInspectorStateFieldRow",   "TQelInspectorTextBitRow",
        "TQelInspectorTextPopupRow", "TQelInspectorTextMemoRow",     "TQelInspectorRiskPopupRow"};
    EXPECT_EQ(RegisteredInspectorRowClasses(), expected);
    for (const QString &name : expected) {
        // The lower-case name shows that the lookup ignores case, while the class name checked
        // next has its usual spelling.
        auto row = CreateInspectorRowOfClass(name.toLower());
        ASSERT_NE(row, nullptr) << qPrintable(name);
        EXPECT_EQ(QString::fromLatin1(row->metaObject()->className()), name);
        IQelInspectorRow *intf = InspectorRowInterface(row.get());
        ASSERT_NE(intf, nullptr);
        // A new row of any of these classes starts with the same rights values, so creating a row
        // by name gives it the defaults too.
        EXPECT_EQ(intf->GetSecureReadByte1(), 31);
        EXPECT_EQ(intf->GetSecureReadByte2(), 7);
        EXPECT_EQ(intf->GetSecureWriteByte4(), 0);
        EXPECT_EQ(intf->GetSecureWriteByte19(), 31);
        EXPECT_EQ(intf->GetCustomReadBit(), 20);
    }
    EXPECT_EQ(CreateInspectorRowOfClass("TNoSuchRow"), nullptr);
}

TEST(InspectorDateEditor, WithoutTypingTheDateComesOnlyFromTheCalendar)
{
    QWidget parent;
    TdxQelInspectorDateEdit editor(&parent, testsupport::dotLocale());
    parent.show();
    editor.Widget()->show();
    editor.SetText("03/01/2005");
    editor.AllowType = false;
    // Neither typing nor deleting may change the text while AllowType is off.
    QTest::keyClicks(editor.Widget(), "12");
    QTest::keyClick(editor.Widget(), Qt::Key_Backspace);
    EXPECT_EQ(editor.Text(), "03/01/2005");
    editor.AllowType = true;
    // Moves the cursor behind the last character, so that Backspace removes the 5 of 2005. The
    // incomplete date stays as it is, since typing alone triggers no check.
    QTest::keyClick(editor.Widget(), Qt::Key_End);
    QTest::keyClick(editor.Widget(), Qt::Key_Backspace);
    EXPECT_EQ(editor.Text(), "03/01/200");
}

TEST(InspectorDateEditor, TheInspectorTakesAValidDateOnlyAndClearsItsControllerBrokerFlag)
{
    TQelInspector inspector;
    inspector.FormatSettings = testsupport::commaLocale();
    inspector.resize(300, 200);
    inspector.show();
    auto *date = inspector.CreateRow<TQelInspectorTextDateRow>();
    auto *locked = inspector.CreateRow<TQelInspectorTextRow>();
    locked->SetReadOnly(true);
    int edited = 0;
    inspector.OnEdited = [&](QObject *, TdxInspectorNode *, TdxInspectorRow *) { ++edited; };
    // Set by hand, so that the test can see which post clears it.
    inspector.SetBrokerFromController(true);

    inspector.SetFocusedNode(locked->Node());
    EXPECT_FALSE(inspector.ShowEditor()); // a read-only row opens no editor
    inspector.SetFocusedNode(date->Node());
    ASSERT_TRUE(inspector.ShowEditor());
    auto *editor = dynamic_cast<TdxQelInspectorDateEdit *>(inspector.InplaceEditor());
    ASSERT_NE(editor, nullptr);
    TDialogScript script;
    // One OK for the single message that the wrong date causes.
    script.Press("OK");
    editor->SetText("32.01.2005");
    EXPECT_FALSE(inspector.PostEditor());
    // A refused date leaves everything as it was: the editor stays open, no edit is reported and
    // the flag is still set.
    EXPECT_TRUE(inspector.Editing());
    EXPECT_EQ(edited, 0);
    EXPECT_TRUE(inspector.BrokerFromController());
    editor->SetText("02.01.2005");
    EXPECT_TRUE(inspector.PostEditor());
    EXPECT_EQ(date->Text(), "02.01.2005");
    EXPECT_EQ(edited, 2); // the row's edit, then the committed date
    EXPECT_FALSE(inspector.BrokerFromController());
    // The text is read back with the day first, so 02.01.2005 is the second of January.
    EXPECT_EQ(date->GetDate(testsupport::commaLocale()), EncodeDateTime(QDate(2005, 1, 2)));
}

TEST(InspectorRowPaint, AReadOnlyValueIsGreyOnTheReadOnlyFieldColour)
{
    QColor font = Qt::red, back = Qt::white;
    // Both colours go in and come out through the same arguments, so they start with values that
    // make a change visible.
    PaintReadOnlyValue(true, font, back);
    EXPECT_EQ(back, GetReadOnlyFieldColor());
    EXPECT_NE(font, QColor(Qt::red));
    QColor font2 = Qt::red, back2 = Qt::white;
    PaintReadOnlyValue(false, font2, back2);
    EXPECT_EQ(back2, QColor(Qt::white));
    // A value that is not read-only keeps its background, but its font colour is still replaced by
    // the normal window text colour.
    EXPECT_EQ(font2, clWindowText.ToQColor());
}
