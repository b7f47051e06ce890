// What the system adds to the inspector base: rights-hidden, mandatory, custom and grouped rows,
// the layout store in one INI section with automatic saving, and the customize form's groups.
#include "platform/base/IniFile.h"
#include "platform/controls/ImageList.h"
#include "platform/inspector/TdxInspector.h"
#include "platform/inspector/TdxInspectorCustomizeForm.h"
#include "platform/inspector/TdxInspectorRows.h"
#include "platform/inspector/TdxInspectorView.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// Checks what rights, mandatory, custom and grouped rows do in the inspector, its stored layout
// and its customize form. Most tests build a Form, a window with an inspector and one other edit,
// add named rows, act on them, and then look at the rows, the form's lists or the INI file. A
// layout has one INI section per row, made of the section name, "Rows" and the row name, so a row
// needs its name before a load can find its entry. The customize form is replaced by a further
// ShowCustomizing, so its lists must be fetched again afterwards.
struct Form {
    QWidget window;
    // Owned by window through Qt parenting, as is the other edit. Both are freed when the window
    // is destroyed, which is the moment a save before exit takes place.
    TdxInspector *inspector;
    QLineEdit *other;
    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        inspector = new TdxInspector(&window);
        other = new QLineEdit(&window);
        other->setObjectName("OtherControl");
        layout->addWidget(inspector);
        layout->addWidget(other);
        window.resize(300, 300);
    }
    // Makes a top-level text row. Group -1 means no group; a header carries the same group number
    // as its members and is told from them by IsGroup. So row("g2", false, 2, true) is the hidden
    // header of group 2 and row("m2a", false, 2) one of its hidden members.
    TdxInspectorRow *row(const char *name, bool visible = true, int group = -1, bool header = false)
    {
        TdxInspectorRow *r = inspector->CreateRow<TdxInspectorTextRow>();
        r->SetName(QString::fromLatin1(name));
        r->SetVisible(visible);
        r->GroupIndex = group;
        r->IsGroup = header;
        return r;
    }
    // Sets the option, the file and the section together, because the store does nothing when one
    // of them is missing or blank. The section is fixed, so entries in the tests' files start with
    // "Insp\Rows\".
    void storeIn(const QString &file)
    {
        inspector->SetOptions(inspector->Options() | ioStoreToIniFile);
        inspector->IniFileName = file;
        inspector->IniSectionName = QStringLiteral("Insp");
    }
};

// Reads the rows behind the list items, not the item texts, so one comparison checks both which
// rows are listed and their order.
QStringList listed(const TdxInspectorCustomizingListBox *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->RowOf(i)->Name();
    return names;
}

TEST(InspectorRowAdditions, DefaultsAssignAndSetters)
{
    TdxInspector inspector;
    auto *row = inspector.CreateRow<TdxInspectorTextRow>();
    EXPECT_EQ(row->ImageIndex(), -1);
    EXPECT_TRUE(row->Visible());
    EXPECT_TRUE(row->AllowBySecurity());
    EXPECT_FALSE(row->IsMandatory);
    EXPECT_FALSE(row->IsCustom());
    EXPECT_FALSE(row->IsGroup);
    EXPECT_EQ(row->GroupIndex, -1);
    EXPECT_EQ(row->property("GroupIndex").toInt(), -1);

    // Every value set on the source differs from the default. After Assign only the caption has
    // come across; the mandatory flag, the group and the right remain the target's own.
    auto *source = inspector.CreateRow<TdxInspectorTextRow>();
    source->SetCaption("Copied");
    source->IsMandatory = true;
    source->GroupIndex = 4;
    source->SetAllowBySecurity(false);
    row->Assign(source);
    EXPECT_EQ(row->Caption(), "Copied");
    EXPECT_FALSE(row->IsMandatory);
    EXPECT_EQ(row->GroupIndex, -1);
    EXPECT_TRUE(row->AllowBySecurity());

    // Starts from false to show that the setter works one way only: turning IsCustom off leaves
    // AllowCustomize as it is, turning it on forces it to true.
    row->AllowCustomize = false;
    row->SetIsCustom(false);
    EXPECT_FALSE(row->AllowCustomize);
    row->SetIsCustom(true);
    EXPECT_TRUE(row->IsCustom());
    EXPECT_TRUE(row->AllowCustomize);
}

TEST(InspectorRowAdditions, RightsHideRowsFromInspectorAndCustomizeLists)
{
    Form f;
    // secret and open are both hidden and differ only in the right, so the list check further down
    // shows that the right keeps secret out, not its visibility.
    TdxInspectorRow *secret = f.row("secret", false);
    TdxInspectorRow *open = f.row("open", false);
    TdxInspectorRow *shown = f.row("shown");
    secret->SetAllowBySecurity(false);
    EXPECT_FALSE(secret->AllowBySecurity());
    shown->SetAllowBySecurity(false);
    EXPECT_TRUE(shown->Visible()); // storing alone changes nothing
    // This call puts the stored rights into effect: rows without the right are hidden and lose
    // AllowCustomize, the others keep it.
    f.inspector->ApplyRowSecurity();
    EXPECT_FALSE(shown->Visible());
    EXPECT_FALSE(shown->AllowCustomize);
    EXPECT_FALSE(secret->AllowCustomize);
    EXPECT_TRUE(open->AllowCustomize);
    f.window.show();
    f.inspector->ShowCustomizing();
    ASSERT_TRUE(f.inspector->CustomizeForm());
    EXPECT_EQ(listed(f.inspector->CustomizeForm()->RowsList()), QStringList({"open"}));
    // Giving the right back does not undo the hiding; the row stays hidden until something shows
    // it.
    shown->SetAllowBySecurity(true);
    EXPECT_FALSE(shown->Visible());
}

// ---------------------------------------------------------------- layout store

TEST(InspectorLayoutStore, BlankNamesOrNoOptionNeitherReadNorWrite)
{
    // Each case spoils one of the three settings the store needs and leaves the other two good, so
    // a failure points to that one.
    struct Case {
        const char *name;
        bool option;
        QString file;
        QString section;
    };
    testsupport::ScratchDir dir;
    // The entry hides row a. A read that should not happen would therefore show as a hidden row,
    // and a write as a changed file text.
    dir.write("l.ini", "[Insp\\Rows\\a]\nVisible=0\n");
    const QString file = dir.file("l.ini");
    const Case cases[] = {
        {"no option", false, file, "Insp"},
        {"blank section", true, file, ""},
        {"section of blanks", true, file, "   "},
        {"file of blanks", true, "  ", "Insp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            Form f;
            TdxInspectorRow *a = f.row("a");
            if (c.option)
                f.inspector->SetOptions(f.inspector->Options() | ioStoreToIniFile);
            f.inspector->IniFileName = c.file;
            f.inspector->IniSectionName = c.section;
            // Adds the save at destruction to the explicit load and save below. That is why the
            // file is compared only after the inner block has ended.
            f.inspector->NeedSaveLayoutBeforeExit = true;
            f.inspector->LoadLayout();
            EXPECT_TRUE(a->Visible());
            f.inspector->SaveLayout();
        }
        EXPECT_EQ(dir.read("l.ini"), "[Insp\\Rows\\a]\nVisible=0\n");
    }
}

TEST(InspectorLayoutStore, LoadedReadsTheLayoutAndSortsEveryLevelByStoredPosition)
{
    testsupport::ScratchDir dir;
    // Positions count within one level: b 0, c 1, a 2 at the top and b2 0, b1 1 under b. The rows
    // are created as a, b, c and b1, b2, so both levels have to be reordered.
    dir.write("l.ini", "[Insp\\Rows\\a]\nNodePosition=2\n[Insp\\Rows\\b]\nNodePosition=0\n"
                       "[Insp\\Rows\\c]\nNodePosition=1\nRowIsMandatory=1\n"
                       "[Insp\\Rows\\b1]\nNodePosition=1\n[Insp\\Rows\\b2]\nNodePosition=0\n");
    Form f;
    // Rows, names and store settings are all made before EndLoading, since that call reads the
    // layout and matches entries to rows by name.
    f.inspector->BeginLoading();
    TdxInspectorRow *a = f.row("a");
    TdxInspectorRow *b = f.row("b");
    TdxInspectorRow *c = f.row("c");
    TdxInspectorRow *b1 = f.inspector->CreateRow<TdxInspectorTextRow>(b->Node());
    b1->SetName("b1");
    TdxInspectorRow *b2 = f.inspector->CreateRow<TdxInspectorTextRow>(b->Node());
    b2->SetName("b2");
    a->IsMandatory = true;
    f.storeIn(dir.file("l.ini"));
    f.inspector->EndLoading();
    EXPECT_EQ(f.inspector->Items(0)->Row(), b);
    EXPECT_EQ(f.inspector->Items(1)->Row(), c);
    EXPECT_EQ(f.inspector->Items(2)->Row(), a);
    EXPECT_EQ(b->Node()->Items(0)->Row(), b2);
    // An entry without "RowIsMandatory" keeps the flag; one with it sets it.
    EXPECT_TRUE(a->IsMandatory);
    EXPECT_TRUE(c->IsMandatory);
}

TEST(InspectorLayoutStore, CustomRowsLiveOnlyThroughTheirEntries)
{
    testsupport::ScratchDir dir;
    // kept and plain have entries, lost and unstored have none. Of the two without, only lost is
    // custom.
    dir.write("l.ini", "[Insp\\Rows\\kept]\nVisible=1\n[Insp\\Rows\\plain]\nRowHeight=20\n");
    Form f;
    TdxInspectorRow *kept = f.row("kept");
    kept->SetIsCustom(true);
    f.row("lost")->SetIsCustom(true);
    TdxInspectorRow *plain = f.row("plain");
    f.row("unstored");
    f.storeIn(dir.file("l.ini"));
    f.inspector->LoadLayout();
    // Four rows were created. The load removes lost, a custom row without an entry, and leaves
    // unstored alone because it is not custom.
    EXPECT_EQ(f.inspector->RowCount(), 3);
    EXPECT_EQ(f.inspector->RowByName("lost"), nullptr);
    EXPECT_EQ(plain->Height(), 20);

    // A hidden custom row is not written, and its earlier entry goes too. By the rule seen above,
    // a later load would then remove that row.
    kept->SetVisible(false);
    f.inspector->SaveLayout();
    TIniFile ini(dir.file("l.ini"));
    EXPECT_FALSE(ini.SectionExists("Insp\\Rows\\kept"));
    // The fallback of each read is the opposite of the expected value, so a missing key fails just
    // as a wrong value does.
    EXPECT_TRUE(ini.ReadBool("Insp\\Rows\\unstored", "Visible", false));
    EXPECT_FALSE(ini.ReadBool("Insp\\Rows\\plain", "RowIsMandatory", true));
}

TEST(InspectorLayoutStore, DestructionSavesWhenAskedAndSurvivesAFailingSave)
{
    testsupport::ScratchDir dir;
    {
        Form f;
        f.row("a")->IsMandatory = true;
        f.storeIn(dir.file("l.ini"));
        f.inspector->NeedSaveLayoutBeforeExit = true;
    }
    // Opened after the block, because the file is written only while the form is being destroyed.
    TIniFile ini(dir.file("l.ini"));
    EXPECT_TRUE(ini.ReadBool("Insp\\Rows\\a", "RowIsMandatory", false));
    {
        Form f;
        f.row("a");
        // The folder does not exist, so the save fails inside the destructor. An exception leaving
        // a destructor would end the program, so getting past this block is part of the check.
        f.storeIn(dir.file("no/such/folder/l.ini"));
        f.inspector->NeedSaveLayoutBeforeExit = true;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file("no/such/folder/l.ini")));
}

// An inspector of the program's own that writes a value of its own into the layout.
class OwnLayoutInspector : public TdxInspector
{
public:
    explicit OwnLayoutInspector(QWidget *parent, QStringList &log) : TdxInspector(parent), m_log(log) {}
    // The save has to be started here. By the time the base destructor runs, m_extra is gone and a
    // virtual call no longer reaches this class's SaveLayout.
    ~OwnLayoutInspector() override { SaveLayoutBeforeExit(); }
    // Adds its own part after the base has saved. The log entry is built from m_extra, so its text
    // shows that the member was still alive.
    void SaveLayout() override
    {
        TdxInspector::SaveLayout();
        m_log << QStringLiteral("saved with ") + m_extra;
    }

private:
    // Refers to the test's list, which must outlive the inspector because the destructor may still
    // write to it.
    QStringList &m_log;
    QString m_extra = QStringLiteral("own part");
};

TEST(InspectorLayoutStore, DestructionSavesWhileTheDerivedPartIsAlive)
{
    testsupport::ScratchDir dir;
    QStringList log;
    {
        QWidget window;
        auto *inspector = new OwnLayoutInspector(&window, log);
        inspector->SetOptions(inspector->Options() | ioStoreToIniFile);
        inspector->IniFileName = dir.file("l.ini");
        inspector->IniSectionName = QStringLiteral("Insp");
        inspector->CreateRow<TdxInspectorTextRow>()->SetName(QStringLiteral("a"));
        inspector->NeedSaveLayoutBeforeExit = true;
    } // freed with its owner
    EXPECT_EQ(log, QStringList{"saved with own part"}) << "saved once, through the derived class";
    EXPECT_TRUE(TIniFile(dir.file("l.ini")).SectionExists("Insp\\Rows\\a"));
    // Emptied so that an entry can only come from the second inspector, whose flag is off.
    log.clear();
    {
        QWidget window;
        auto *inspector = new OwnLayoutInspector(&window, log);
        inspector->NeedSaveLayoutBeforeExit = false;
    }
    EXPECT_TRUE(log.isEmpty());
}

// ---------------------------------------------------------------- customize form

TEST(InspectorCustomizing, FormShowsRowsPageAndCategoriesOnlyWhenAsked)
{
    // Page 0 holds the rows, page 1 the categories and page 2 the custom rows. Only page 1 follows
    // CategoriesTabVisible; page 2 is hidden in both rounds.
    for (const bool categories : {false, true}) {
        Form f;
        f.window.show();
        f.inspector->CategoriesTabVisible = categories;
        f.inspector->ShowCustomizing();
        TdxInspectorCustomizeForm *form = f.inspector->CustomizeForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->PageControl()->currentIndex(), 0);
        EXPECT_EQ(form->PageControl()->isTabVisible(1), categories);
        EXPECT_FALSE(form->PageControl()->isTabVisible(2));
        EXPECT_EQ(form->PageControl()->widget(2)->objectName(), "tsCustomizedRows");
        EXPECT_EQ(form->ImageList()->Count(), 1);
        EXPECT_FALSE(form->RowsList()->ShowCustomRows);
        EXPECT_TRUE(form->CustomRowsList()->ShowCustomRows);
        f.inspector->ShowCustomizing(); // the open one is replaced
        EXPECT_NE(f.inspector->CustomizeForm(), nullptr);
        f.inspector->CustomizeForm()->ShowPage(2); // hidden tab: no switch
        EXPECT_NE(f.inspector->CustomizeForm()->PageControl()->currentIndex(), 2);
    }
}

TEST(InspectorCustomizing, GroupsListAfterUngroupedRowsAndOpenAndClose)
{
    Form f;
    // g2 is created before g1, and free rows lie between the members. The closed list still shows
    // the free rows first, then g1 and g2. m2shown is never listed because it is visible in the
    // inspector.
    f.row("g2", false, 2, true);
    f.row("free1", false);
    f.row("m2a", false, 2);
    f.row("g1", false, 1, true);
    f.row("m1", false, 1);
    f.row("m2b", false, 2);
    f.row("free2", false);
    f.row("m2shown", true, 2);
    f.window.show();
    f.inspector->ShowCustomizing();
    TdxInspectorCustomizingListBox *list = f.inspector->CustomizeForm()->RowsList();
    EXPECT_EQ(listed(list), QStringList({"free1", "free2", "g1", "g2"}));

    // ToggleGroup works on the current row, here g2 at index 3. Its hidden members appear directly
    // behind it, m2b before the earlier created m2a.
    list->setCurrentRow(3);
    list->ToggleGroup(true);
    EXPECT_EQ(listed(list), QStringList({"free1", "free2", "g1", "g2", "m2b", "m2a"}));
    // Open groups are remembered by group number as text, not by list position, so they can be
    // found again after a refresh.
    EXPECT_EQ(list->ExpandedGroups, QStringList({"2"}));
    list->RefreshList(); // remembered groups open again
    EXPECT_EQ(listed(list), QStringList({"free1", "free2", "g1", "g2", "m2b", "m2a"}));
    // g2 is still at index 3 because its members follow it. The second toggle takes them out and
    // forgets the group.
    list->setCurrentRow(3);
    list->ToggleGroup(true);
    EXPECT_EQ(listed(list), QStringList({"free1", "free2", "g1", "g2"}));
    EXPECT_TRUE(list->ExpandedGroups.isEmpty());

    // Opens g1, so that a group is open when the form is replaced.
    list->setCurrentRow(2);
    list->ToggleGroup(true);
    // The next form starts with every group closed.
    f.inspector->ShowCustomizing();
    // The old pointer belonged to the replaced form and must not be used any more.
    list = f.inspector->CustomizeForm()->RowsList();
    EXPECT_EQ(listed(list), QStringList({"free1", "free2", "g1", "g2"}));
}

TEST(InspectorCustomizing, HeaderWithAllMembersShownOpensToNothingButIsRemembered)
{
    Form f;
    f.row("g", false, 5, true);
    f.row("member", true, 5);
    f.window.show();
    f.inspector->ShowCustomizing();
    TdxInspectorCustomizingListBox *list = f.inspector->CustomizeForm()->RowsList();
    // The only member is visible and so not offered. The list keeps its single header, yet group 5
    // is recorded as open.
    list->setCurrentRow(0);
    list->ToggleGroup(true);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->ExpandedGroups, QStringList({"5"}));
}

TEST(InspectorCustomizing, ClickOnSelectedHeaderTogglesOtherRowsStartTracking)
{
    Form f;
    f.row("g", false, 1, true);
    f.row("m", false, 1);
    f.row("free", false);
    f.window.show();
    f.inspector->ShowCustomizing();
    TdxInspectorCustomizingListBox *list = f.inspector->CustomizeForm()->RowsList();
    list->show();
    ASSERT_EQ(listed(list), QStringList({"free", "g"}));
    // MouseDown takes a point, so the click position comes from the rectangle of item 1, the
    // header g.
    const QPoint onHeader = list->visualItemRect(list->item(1)).center();
    list->setCurrentRow(0);
    list->MouseDown(Qt::LeftButton, onHeader); // not yet selected: nothing
    EXPECT_EQ(list->count(), 2);
    // The same point again, with the header now current: the click opens the group and starts no
    // drag.
    list->setCurrentRow(1);
    list->MouseDown(Qt::LeftButton, onHeader);
    EXPECT_EQ(listed(list), QStringList({"free", "g", "m"}));
    EXPECT_FALSE(list->DragTracking());
    const QPoint onFree = list->visualItemRect(list->item(0)).center();
    // On an ordinary current row the click begins to track a possible drag and remembers the row's
    // index, 0. A press of the right button ends the tracking.
    list->setCurrentRow(0);
    list->MouseDown(Qt::LeftButton, onFree);
    EXPECT_TRUE(list->DragTracking());
    EXPECT_EQ(list->TrackedItem(), 0);
    list->MouseDown(Qt::RightButton, onFree);
    EXPECT_FALSE(list->DragTracking());
}

TEST(InspectorCustomizing, DroppingOntoTheListHidesRowsButKeepsMandatoryOnes)
{
    Form f;
    TdxInspectorRow *mandatory = f.row("mandatory");
    // Two separate reasons for a row to stay visible are tried: the mandatory flag here and
    // AllowCustomize turned off on the next row.
    mandatory->IsMandatory = true;
    TdxInspectorRow *locked = f.row("locked");
    locked->AllowCustomize = false;
    TdxInspectorRow *member = f.row("member", true, 3);
    f.row("header", false, 3, true);
    f.window.show();
    f.inspector->ShowCustomizing();
    f.inspector->CustomizeForm()->move(f.window.geometry().right() + 50, 0); // beside the inspector
    TdxInspectorCustomizingListBox *list = f.inspector->CustomizeForm()->RowsList();
    int generic = 0;
    // A drop of a row that may not be hidden is passed on to this handler, once for mandatory and
    // once for locked, which makes 2.
    list->OnDragDrop = [&](QObject *, TDragObject *, int, int) { ++generic; };

    for (TdxInspectorRow *kept : {mandatory, locked}) {
        // The drag must be begun first, since it provides the RowDragObject that is dropped.
        // Cancel then ends it before the next one begins.
        f.inspector->BeginRowDrag(kept, QPoint());
        list->DragDrop(f.inspector->RowDragObject(), 5, 5);
        EXPECT_TRUE(kept->Visible());
        TDragManager::Instance().Cancel();
    }
    EXPECT_EQ(generic, 2);

    // The drop hides the member and opens its group 3, so the row can be seen under its header at
    // once.
    f.inspector->BeginRowDrag(member, QPoint());
    list->DragDrop(f.inspector->RowDragObject(), 5, 5);
    EXPECT_FALSE(member->Visible());
    EXPECT_EQ(list->ExpandedGroups, QStringList({"3"}));
    EXPECT_EQ(listed(list), QStringList({"header", "member"}));
    TDragManager::Instance().Cancel();
    EXPECT_EQ(f.inspector->DraggedRow(), nullptr);
}

TEST(InspectorCustomizing, DraggedRowTurnsToItsPage)
{
    Form f;
    TdxInspectorRow *custom = f.row("custom");
    custom->SetIsCustom(true);
    auto *category = f.inspector->CreateRow<TdxInspectorRowCategory>();
    f.window.show();
    // Set before the form is shown, so that page 1 is there for the drag of the category to turn
    // to.
    f.inspector->CategoriesTabVisible = true;
    f.inspector->ShowCustomizing();
    QTabWidget *pages = f.inspector->CustomizeForm()->PageControl();
    f.inspector->BeginRowDrag(category, QPoint());
    EXPECT_EQ(pages->currentIndex(), 1);
    TDragManager::Instance().Cancel();
    f.inspector->BeginRowDrag(custom, QPoint()); // custom rows page stays hidden
    EXPECT_EQ(pages->currentIndex(), 1);
    // With the tab visible the same drag does turn to page 2, so it was the hidden tab that held
    // it back before.
    pages->setTabVisible(2, true);
    TDragManager::Instance().Cancel();
    f.inspector->BeginRowDrag(custom, QPoint());
    EXPECT_EQ(pages->currentIndex(), 2);
    TDragManager::Instance().Cancel();
}

TEST(InspectorCustomizing, LeavingTheInspectorSavesClosesTheFormAndRunsTheApplicationExit)
{
    testsupport::ScratchDir dir;
    Form f;
    f.row("a")->IsMandatory = true;
    f.storeIn(dir.file("l.ini"));
    // Only this flag asks for a save. The file is read while the form still lives, so its content
    // comes from leaving the inspector and not from destruction.
    f.inspector->NeedSaveLayoutAfterCustomization = true;
    std::vector<QString> steps;
    // Notes whether the customize form was still open when the handler ran. The expected plain
    // "exit" after "hide" means it was closed first.
    f.inspector->OnExit = [&](QObject *sender) {
        EXPECT_EQ(sender, f.inspector);
        steps.push_back(f.inspector->CustomizeForm() && f.inspector->CustomizeForm()->isVisible()
                            ? "exit with form"
                            : "exit");
    };
    f.inspector->OnHideCustomizeForm = [&](QObject *) { steps.push_back("hide"); };
    f.window.show();
    // Focus changes need an active window, and the view must really hold the focus before leaving
    // it can mean anything.
    QApplication::setActiveWindow(&f.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.inspector->View()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.inspector->View()->hasFocus(); }));
    f.inspector->ShowCustomizing();
    // Showing the form can take the activation away, so window and view get it back. Steps
    // recorded on the way are cleared before the focus moves for good.
    QApplication::setActiveWindow(&f.window);
    f.inspector->View()->setFocus();
    steps.clear();
    f.other->setFocus();
    // The form may go only once pending events have run, hence the wait before the order of steps
    // is compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.inspector->CustomizeForm(); }));
    EXPECT_EQ(steps, (std::vector<QString>{"hide", "exit"}));
    TIniFile ini(dir.file("l.ini"));
    EXPECT_TRUE(ini.ReadBool("Insp\\Rows\\a", "RowIsMandatory", false));
}

} // namespace
