// The XML-message page signed in to a store made in the test: the list with type captions, Send,
// Delete by button and by the grid's delete key, group rows, and a lost store.
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/pages/XMLMessagePivot.h"
#include "core/messages/QelServerMessages.h"
#include "platform/controls/ToolBar.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "tests/app/pages/PageFixture.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// Stores four messages, signs in and opens the message page, then works it through its buttons,
// the delete key and mouse events. A result is checked in up to three places: the grid's rows, the
// data set behind them, and the stored rows compared with an earlier snapshot. RecordIndexOf links
// a grid row to its record in the data set and is negative for a group row. The tests that group
// by destination walk or open the groups, because the data rows then lie one level down.
class XmlMessagePage : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The destinations alternate, so grouping by them gives two groups of two: MSG1 and MSG3
        // under QELR01, MSG2 and MSG4 under QELR02. Two messages have no name of their own, and
        // MSG3 carries tabs and a line break inside its values.
        withStore([&](EmbeddedStore &store) {
            store.begin();
            store.addXmlMessage({"MSG1", "4", "", "ACC-1", "N", "Ann", "555", "QELR01", "N", "0", "P1",
                                 "2024-03-01 10:00:00"});
            store.addXmlMessage({"MSG2", "5", "Second", "ACC-2", "E", "Bob", "556", "QELR02", "N", "0", "P2",
                                 "2024-03-02 10:00:00"});
            store.addXmlMessage({"MSG3", "1", "Tab\there", "ACC\t3", "S", "Cy\nrus", "557", "QELR01", "N",
                                 "0", "P3", "2024-03-03 10:00:00"});
            store.addXmlMessage({"MSG4", "9", "", "ACC-4", "N", "Dee", "558", "QELR02", "N", "0", "P4",
                                 "2024-03-04 10:00:00"});
            store.commitTransaction();
        });
        host = signInAdmin();
        ASSERT_NE(host, nullptr);
        page = dynamic_cast<TXMLMessagePivot *>(host->XMLMessagePivot);
        ASSERT_NE(page, nullptr);
        grid = page->XMLMessagePivot;
        QTabBar *bar = host->tabControl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(int(TtabControlMain::XMLMessageHandler)).center());
        // The tests rely on the page having been selected once, so a click that missed the tab
        // must stop them here.
        ASSERT_EQ(host->ActivePage(), TtabControlMain::XMLMessageHandler);
    }

    // The record is an index into the data set, not a row position in the grid. Callers get it
    // from RecordIndexOf and must rule out a negative one first.
    QString field(int record, const char *name) const
    {
        return page->XMLMemData->RecordText(record, page->XMLMemData->FieldByName(name)->Index());
    }
    // The uids of the data rows in grid order.
    QStringList uids() const
    {
        QStringList list;
        // Count and Items cover the top level. While the grid is grouped these are group rows,
        // which are skipped, so the list comes out empty.
        for (int i = 0; i < grid->Count(); ++i)
            if (const int r = grid->RecordIndexOf(grid->Items(i)); r >= 0)
                list << field(r, "UID");
        return list;
    }
    // Finds a row at the top level and therefore works while the grid is not grouped. The result
    // is null when no such row has the uid.
    TdxTreeListNode *rowOf(const QString &uid) const
    {
        for (int i = 0; i < grid->Count(); ++i)
            if (const int r = grid->RecordIndexOf(grid->Items(i)); r >= 0 && field(r, "UID") == uid)
                return grid->Items(i);
        return nullptr;
    }

    TtabControlMain *host = nullptr;
    TXMLMessagePivot *page = nullptr;
    TXMLMessageGrid *grid = nullptr;
};

} // namespace

TEST_F(XmlMessagePage, TheFirstSelectionListsTheMessagesWithTheirTypeCaptions)
{
    EXPECT_EQ(uids(), QStringList({"MSG1", "MSG2", "MSG3", "MSG4"}));
    // MSG1 was stored without a name and shows the caption of its type, while MSG2 has a name and
    // keeps it.
    const struct {
        const char *uid;
        const char *name;
        const char *destination;
        int icon;
    } rows[] = {
        {"MSG1", "Currency", "QELR01", 0},
        {"MSG2", "Second", "QELR02", 8},
        {"MSG3", "Tab\there", "QELR01", 11}, // a tab in a value shifts nothing
        {"MSG4", "", "QELR02", -1},          // an unknown type has no caption and no icon
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.uid);
        const int record = grid->RecordIndexOf(rowOf(r.uid));
        ASSERT_GE(record, 0);
        EXPECT_EQ(field(record, "Name"), r.name);
        EXPECT_EQ(field(record, "MessageDestination"), r.destination);
        EXPECT_EQ(TXMLMessagePivot::MessageTypeIcon(field(record, "Type")), r.icon);
    }
    // The line break inside the stored value must reach the data set unchanged.
    EXPECT_EQ(field(grid->RecordIndexOf(rowOf("MSG3")), "ProjectManager"), "Cy\nrus");
    // After the first load the focus stands on the first row without any click.
    EXPECT_EQ(grid->FocusedNode(), grid->TopNode());
    // A second selection keeps the list; Refresh reads it again.
    withStore([&](EmbeddedStore &store) {
        // The message goes straight into the store, so the page learns nothing of it until it
        // reads again.
        store.begin();
        store.addXmlMessage({"MSG5", "7", "Late", "", "N", "", "", "QELR01", "N", "0", "", ""});
        store.commitTransaction();
    });
    // Selecting the first tab leaves the message page, so that the next click is a real second
    // selection.
    QTabBar *bar = host->tabControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(int(TtabControlMain::XMLMessageHandler)).center());
    EXPECT_EQ(uids().size(), 4);
    page->btnRefresh->click();
    EXPECT_EQ(uids(), QStringList({"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"}));
}

// The date column holds its whole text with the margins a best fit gives a cell.
TEST_F(XmlMessagePage, TheDateColumnShowsWholeDates)
{
    const int column = page->colRecDateTime->Index();
    const QFontMetrics fm(grid->font());
    int rows = 0;
    for (TdxTreeListNode *n = grid->TopNode(); n; n = n->GetNext()) {
        const QString text = grid->CellDisplayText(n, column);
        if (text.isEmpty())
            continue;
        ++rows;
        // A full date and time such as 2024-03-01 10:00:00 has 10 + 1 + 8 = 19 characters, so a
        // shorter text means a part was cut off.
        EXPECT_EQ(text.size(), 19) << text.toStdString();
        // The 8 pixels stand for the margins, so the column must be wider than the bare text.
        EXPECT_LE(fm.horizontalAdvance(text) + 8, page->colRecDateTime->Width()) << text.toStdString();
    }
    // Without this the loop would pass when no row had a date at all.
    EXPECT_GT(rows, 0);
    EXPECT_GE(page->colRecDateTime->Width(), grid->BestFitWidth(column));
}

TEST_F(XmlMessagePage, SendFlagsTheMessageAndDeleteRemovesIt)
{
    QSet<QString> before = snapshot();
    grid->SetFocusedNode(rowOf("MSG2"));
    page->cmdSend->click();
    // A changed row appears as its new text and its old one, with "+" sorting before "-". After
    // the uid, type and name come the flag, which goes from N to M, and the send count, which goes
    // from 0 to 1.
    EXPECT_EQ(changesSince(before), QStringList({"+xml|MSG2|5|Second|M|1", "-xml|MSG2|5|Second|N|0"}));
    EXPECT_EQ(uids().size(), 4) << "Send does not reload";

    before = snapshot();
    TDialogScript script;
    // The answers are used in order: the first Delete click gets No, the second Yes.
    script.Press("No").Press("Yes");
    grid->SetFocusedNode(rowOf("MSG1"));
    page->cmdDelete->click();
    EXPECT_TRUE(changesSince(before).isEmpty()) << "No keeps the message";
    // The row is looked up and focused again, so the second attempt does not depend on where the
    // first one left the focus.
    grid->SetFocusedNode(rowOf("MSG1"));
    page->cmdDelete->click();
    // The stored name of MSG1 is empty, hence the two bars side by side; the caption seen in the
    // grid is not part of the stored row.
    EXPECT_EQ(changesSince(before), QStringList({"-xml|MSG1|4||N|0"}));
    EXPECT_EQ(uids(), QStringList({"MSG2", "MSG3", "MSG4"}));
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown()[0].Message, "Delete record?");
}

TEST_F(XmlMessagePage, TheGridsDeleteKeyAsksDeletesAndReloadsAfterwards)
{
    const QSet<QString> before = snapshot();
    TDialogScript script;
    script.Press("Yes");
    grid->setFocus();
    grid->SetFocusedNode(rowOf("MSG3"));
    // The key goes to the grid's inner view, as it would when the grid has the focus.
    QTest::keyClick(grid->View(), Qt::Key_Delete);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_EQ(script.Shown()[0].Message, "Delete record?");
    // The reload after the key comes later from the event loop, so the test waits for the list
    // instead of reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (uids()) == (QStringList({"MSG1", "MSG2", "MSG4"})); }));
    EXPECT_EQ(changesSince(before), QStringList({"-xml|MSG3|1|Tab\there|N|0"}));
}

TEST_F(XmlMessagePage, GroupRowsHaveNoSendDeleteOrMenu)
{
    page->colMessageDestination->SetGroupIndex(0);
    // Applies the new grouping now; the count of two group rows below depends on it.
    grid->ApplyPendingRefresh();
    ASSERT_EQ(grid->Count(), 2);
    TdxTreeListNode *group = grid->TopNode();
    ASSERT_LT(grid->RecordIndexOf(group), 0);
    const QSet<QString> before = snapshot();
    TDialogScript script;
    grid->SetFocusedNode(group);
    page->cmdDelete->click();
    page->cmdSend->click();
    // Neither button may even ask: a group row has no uid, so there is nothing to confirm or
    // report.
    EXPECT_TRUE(script.Shown().isEmpty());
    EXPECT_TRUE(changesSince(before).isEmpty());
    EXPECT_TRUE(page->FocusedUid().isEmpty());
}

TEST_F(XmlMessagePage, ALostStoreShowsItsMessageAndKeepsTheMessage)
{
    const QSet<QString> before = snapshot();
    TDialogScript script;
    // One answer is meant for the failed Send and one for the failed refresh.
    script.Press("OK").Press("OK");
    grid->SetFocusedNode(rowOf("MSG2"));
    // Set right before the click, so that the request which fails is the one Send makes.
    BrokerTestHooks::FailNextRequest();
    page->cmdSend->click();
    ASSERT_EQ(script.Shown().size(), 1);
    // The dialog carries the error code as its title, and either of two codes is accepted.
    const QString code = script.Shown()[0].Title;
    EXPECT_TRUE(code == "300074" || code == "100012") << qPrintable(code);
    EXPECT_TRUE(changesSince(before).isEmpty());
    // A refresh while the store is lost leaves the data set as it was; the next one reads it again.
    BrokerTestHooks::FailNextRequest();
    // The failure is set up a second time because Send has used up the first. The records read
    // earlier must survive this refresh.
    page->btnRefresh->click();
    EXPECT_EQ(page->XMLMemData->RecordCount(), 4);
    page->btnRefresh->click();
    EXPECT_EQ(uids().size(), 4);
}

TEST_F(XmlMessagePage, ASortKeepsTheFocusOnTheGroupThatHadIt)
{
    page->colMessageDestination->SetGroupIndex(0);
    grid->ApplyPendingRefresh();
    ASSERT_EQ(grid->Count(), 2);
    TdxTreeListNode *second = grid->Items(1);
    ASSERT_GT(second->Count(), 0);
    grid->SetFocusedNode(second->Items(0)); // a data row of the second group
    // The text is kept because a sort builds the rows anew; afterwards the group is recognised by
    // its text, not by its old node.
    const QString groupText = second->Strings(page->colMessageDestination->Index());
    const QPoint at = grid->ColumnHeaderRect(page->colRecDateTime->Index()).center();
    // The centre of an empty rectangle is (0, 0), so a null point means the date column has no
    // visible header.
    ASSERT_FALSE(at.isNull());
    QWidget *header = grid->childAt(at);
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton, {}, header->mapFrom(grid, at));
    TdxTreeListNode *focused = grid->FocusedNode();
    ASSERT_NE(focused, nullptr);
    // The focus was on a data row inside the group; after the sort it has moved up to the group
    // row itself.
    EXPECT_LT(grid->RecordIndexOf(focused), 0) << "the group row takes the focus";
    EXPECT_EQ(focused->Strings(page->colMessageDestination->Index()), groupText);

    // Right-clicking a group row opens no menu.
    const QRect cell = grid->CellRect(grid->TopNode(), page->colName->Index());
    // The event is sent to the viewport, so the cell's centre goes from grid to global to viewport
    // coordinates.
    QWidget *viewport = grid->View()->viewport();
    const QPoint global = grid->mapToGlobal(cell.center());
    QContextMenuEvent onGroup(QContextMenuEvent::Mouse, viewport->mapFromGlobal(global), global);
    QCoreApplication::sendEvent(viewport, &onGroup);
    EXPECT_FALSE(page->menuXMLMesssageHandler->isVisible());
    // A data row's right click opens it.
    grid->TopNode()->Expand(false);
    // The group had to be expanded first: a row in a closed group has no cell on screen, which the
    // next check would catch.
    const QRect data = grid->CellRect(grid->TopNode()->Items(0), page->colName->Index());
    ASSERT_FALSE(data.isEmpty());
    const QPoint onRow = grid->mapToGlobal(data.center());
    QContextMenuEvent onData(QContextMenuEvent::Mouse, viewport->mapFromGlobal(onRow), onRow);
    QCoreApplication::sendEvent(viewport, &onData);
    EXPECT_TRUE(page->menuXMLMesssageHandler->isVisible());
    page->menuXMLMesssageHandler->hide();
}

TEST_F(XmlMessagePage, ASortAndADeleteKeepTheOpenGroupsAndTheDeletedRowsPlace)
{
    page->colMessageDestination->SetGroupIndex(0);
    grid->ApplyPendingRefresh();
    ASSERT_EQ(grid->Count(), 2);
    for (int i = 0; i < grid->Count(); ++i)
        grid->ExpandNode(grid->Items(i));
    // Returns the texts of the open groups rather than their nodes, so that lists taken before and
    // after a rebuild can be compared.
    const auto openGroups = [&] {
        QStringList open;
        for (int i = 0; i < grid->Count(); ++i)
            if (grid->Items(i)->Expanded())
                open << grid->Items(i)->Strings(page->colMessageDestination->Index());
        return open;
    };
    const QStringList bothOpen = openGroups();
    ASSERT_EQ(bothOpen.size(), 2);
    // A sort by date builds the rows anew: the groups stay open.
    const QPoint at = grid->ColumnHeaderRect(page->colRecDateTime->Index()).center();
    QWidget *header = grid->childAt(at);
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton, {}, header->mapFrom(grid, at));
    EXPECT_EQ(openGroups(), bothOpen);

    // Delete by the button and by the grid's key: the groups stay open and the next row takes the focus.
    const struct {
        const char *name;
        const char *deleted;
        bool key;
        const char *focusedAfter;
    } deletes[] = {{"button", "MSG1", false, "MSG3"}, {"delete key", "MSG2", true, "MSG4"}};
    // The two deletions hit different groups: MSG1 leaves MSG3 under QELR01, then MSG2 leaves MSG4
    // under QELR02. Both groups thus keep a row, and the list of open groups can stay equal to
    // bothOpen.
    for (const auto &d : deletes) {
        SCOPED_TRACE(d.name);
        TdxTreeListNode *row = nullptr;
        // rowOf does not look inside groups, so the rows are walked with GetNext, which also
        // reaches the rows below the open groups.
        for (TdxTreeListNode *n = grid->TopNode(); n; n = n->GetNext())
            if (const int r = grid->RecordIndexOf(n); r >= 0 && field(r, "UID") == d.deleted)
                row = n;
        ASSERT_NE(row, nullptr);
        grid->SetFocusedNode(row);
        TDialogScript script;
        script.Press("Yes");
        if (d.key) {
            grid->setFocus();
            QTest::keyClick(grid->View(), Qt::Key_Delete);
        } else {
            page->cmdDelete->click();
        }
        // The expected count follows the order of the table: 4 - 1 = 3 after the button, then 3 -
        // 1 = 2 after the key.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (page->XMLMemData->RecordCount()) == (d.key ? 2 : 3); }));
        // The focus is waited for separately, since the data set can have its new count before a
        // data row is focused again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(grid->RecordIndexOf(grid->FocusedNode()) >= 0); }));
        EXPECT_EQ(openGroups(), bothOpen);
        EXPECT_EQ(page->FocusedUid(), d.focusedAfter);
    }
}

TEST_F(XmlMessagePage, AColumnTakenOutOfTheGroupPanelLeavesTheGridAtItsFirstRow)
{
    withStore([&](EmbeddedStore &store) {
        store.begin();
        // The 60 messages split evenly by odd and even number, 30 to each destination. With the
        // four from SetUp that is 32 per group, or 66 rows with the two group rows. Numbers from
        // 10 on do not clash with MSG1 to MSG4.
        for (int i = 10; i < 70; ++i)
            store.addXmlMessage({QStringLiteral("MSG%1").arg(i), "5", QStringLiteral("Many %1").arg(i), "ACC",
                                 "N", "Eve", "559", i % 2 ? "QELR01" : "QELR02", "N", "0", "P",
                                 "2024-04-01 10:00:00"});
        store.commitTransaction();
    });
    // The low window makes sure that the rows do not all fit, since the grid has to be scrolled
    // before the drag.
    host->resize(900, 400);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    page->btnRefresh->click();
    page->colMessageDestination->SetGroupIndex(0);
    grid->ApplyPendingRefresh();
    for (int i = 0; i < grid->Count(); ++i)
        grid->ExpandNode(grid->Items(i));
    grid->SetTopIndex(30);
    ASSERT_GT(grid->TopIndex(), 0) << "too few rows to scroll";
    TdxDBGridGroupPanel *panel = grid->GroupPanel();
    ASSERT_TRUE(panel->isVisible());
    const QPoint box = panel->BoxRect(0).center();
    QTest::mousePress(panel, Qt::LeftButton, {}, box);
    // The drag goes in two moves, a short one away from the press and then one that ends 200
    // pixels below the panel's lower edge, so the release happens outside it.
    QTest::mouseMove(panel, box + QPoint(0, 30));
    QTest::mouseMove(panel, QPoint(box.x(), panel->height() + 200));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(box.x(), panel->height() + 200));
    EXPECT_TRUE(grid->GroupColumns().empty()) << "the column left the group panel";
    // The grid was scrolled to about row 30. Without the groups that position means nothing, so
    // the list has to start at the top again.
    EXPECT_EQ(grid->TopIndex(), 0);
}
