/*
 * Checks the four-page tab host: which page a selection activates and which action then runs on
 * that page's frame. The fixture puts a TRecordingFrame on each page, so the host's calls land in
 * one shared log that the tests compare with an expected order. A selection by mouse or keyboard
 * runs the page's action, while SetActivePage only switches the page; tests that need the action
 * after such a switch call tabControlChange themselves. The window system is a fake whose cursor
 * tells whether the hourglass was up during an action and gone after it.
 */
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/tabControlMainForm.h"
#include "tests/app/AppFixture.h"
#include "tests/support/FakeWindowSystem.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// A page frame that records what the host asks of it and the screen cursor at that moment.
class TRecordingFrame : public QWidget, public IQelHostedPage
{
public:
    // The log is held by reference, so the list must outlive the frame.
    explicit TRecordingFrame(QStringList &log, QString name) : m_log(log), m_name(std::move(name)) {}
    void FocusSearchEdit() override { note(QStringLiteral("focus")); }
    void ReloadTree() override { note(QStringLiteral("reload")); }
    bool LoadPivot() override
    {
        note(QStringLiteral("pivot"));
        return loads;
    }
    // Makes the next actions throw, after they have been logged.
    bool fail = false;
    bool loads = true; // what LoadPivot answers

private:
    // An entry reads "wbs reload", or "wbs reload (no hourglass)" when the cursor was wrong, so
    // comparing the plain text also checks the cursor. The entry is written before the throw, so a
    // failing call still shows in the log.
    void note(const QString &what)
    {
        m_log.append(QStringLiteral("%1 %2%3").arg(
            m_name, what, TheWindowSystem().screenCursor() == crHourGlass ? "" : " (no hourglass)"));
        if (fail)
            throw Exception(QStringLiteral("page failed"));
    }
    QStringList &m_log;
    QString m_name;
};

class PageHost : public AppFormsTest
{
protected:
    void SetUp() override
    {
        AppFormsTest::SetUp();
        CreateDataModule();
        host = std::make_unique<TtabControlMain>();
        const char *names[] = {"employees", "addresses", "messages", "wbs"};
        for (int i = 0; i < TtabControlMain::PageCount; ++i) {
            frames[i] = new TRecordingFrame(log, QString::fromLatin1(names[i]));
            // The page becomes the frame's parent and frees it, so frames[] holds plain pointers
            // that are valid only while the host lives.
            host->SetFrame(TtabControlMain::TPage(i), frames[i]);
        }
        // Size and show come before any click, because click() aims at the tab rectangles of the
        // laid-out tab bar.
        host->resize(800, 500);
        host->show();
    }
    // Selects a page as a user does, through the real tab bar. The page number serves as the tab
    // index, which holds only while no page before it is hidden.
    void click(TtabControlMain::TPage page)
    {
        QTabBar *bar = host->tabControl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(page)).center());
        EXPECT_EQ(host->ActivePage(), page);
    }

    // Members are destroyed in reverse order: the host and its frames go before the log they refer
    // to and before the fake window system.
    testsupport::ScopedFakeWindowSystem ws;
    QStringList log;
    std::unique_ptr<TtabControlMain> host;
    TRecordingFrame *frames[TtabControlMain::PageCount] = {};
};

} // namespace

TEST_F(PageHost, FourPagesInOrderWithTheirPictures)
{
    const struct {
        QWidget *page;
        const char *caption;
        int image;
    } pages[] = {{host->tabEmployeesFiltering, "Employee Filtering", 1},
                 {host->tabCorvexAddressBook, "Corvex Address Book", 5},
                 {host->tabXMLMessageHandler, "XML Message Handler", 2},
                 {host->tsComplexWBS, "Complex WBS", 8}};
    ASSERT_EQ(host->tabControl->count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(pages[i].caption);
        EXPECT_EQ(host->tabControl->widget(i), pages[i].page);
        EXPECT_EQ(host->tabControl->tabText(i), QString::fromLatin1(pages[i].caption));
        // Images of different sizes compare unequal, so the pixmap is requested at the size of the
        // list's pictures.
        EXPECT_EQ(host->tabControl->tabIcon(i).pixmap(QSize(24, 18)).toImage(),
                  dmMain->GlobalImageList->Image(pages[i].image));
        EXPECT_EQ(frames[i]->parentWidget(), pages[i].page);
    }
    EXPECT_EQ(host->ActivePage(), TtabControlMain::EmployeesFiltering);
}

TEST_F(PageHost, NewHostHoldsANamedFrameOnEveryPage)
{
    // A second host is needed, because the fixture has already replaced the frames of its own.
    TtabControlMain fresh;
    EXPECT_EQ(fresh.EmployeeFilterFrm->objectName(), QStringLiteral("EmployeeFilterFrm"));
    EXPECT_EQ(fresh.NameAndAddressBook->objectName(), QStringLiteral("NameAndAddressBook"));
    EXPECT_EQ(fresh.XMLMessagePivot->objectName(), QStringLiteral("XMLMessagePivot"));
    EXPECT_EQ(fresh.ComplexWbsDragFrame->objectName(), QStringLiteral("ComplexWbsDragFrame"));
    QPointer<QWidget> old = fresh.NameAndAddressBook;
    auto *replacement = new QWidget;
    fresh.SetFrame(TtabControlMain::CorvexAddressBook, replacement);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(fresh.NameAndAddressBook, replacement);
}

TEST_F(PageHost, UserSelectionRunsThePagesAction)
{
    // The host starts on the employees page, so the first click goes elsewhere to be a real
    // change. Seven clicks give six entries: the second visit to the messages adds none.
    click(TtabControlMain::XMLMessageHandler);
    click(TtabControlMain::CorvexAddressBook);
    click(TtabControlMain::XMLMessageHandler);
    click(TtabControlMain::CorvexAddressBook);
    click(TtabControlMain::ComplexWBS);
    click(TtabControlMain::EmployeesFiltering);
    click(TtabControlMain::ComplexWBS);
    EXPECT_EQ(log, (QStringList{"messages pivot", "addresses reload", "addresses reload", "wbs reload",
                                "employees focus", "wbs reload"}))
        << "the address book and the tree reload at every selection, the message list loads once";
    EXPECT_EQ(TheWindowSystem().screenCursor(), crDefault);
}

TEST_F(PageHost, KeyboardSelectionCountsAsTheUsers)
{
    host->tabControl->tabBar()->setFocus();
    QTest::keyClick(host->tabControl->tabBar(), Qt::Key_Right);
    EXPECT_EQ(host->ActivePage(), TtabControlMain::CorvexAddressBook);
    EXPECT_EQ(log, QStringList{"addresses reload"});
}

TEST_F(PageHost, SelectionFromCodeRunsNothing)
{
    host->SetActivePage(TtabControlMain::CorvexAddressBook);
    // The second route from code, past the host and straight to the tab control, must stay just as
    // silent.
    host->tabControl->SetActivePage(host->tabXMLMessageHandler);
    EXPECT_EQ(host->ActivePage(), TtabControlMain::XMLMessageHandler);
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();
}

TEST_F(PageHost, FailingPageActionStillRestoresTheCursor)
{
    frames[TtabControlMain::ComplexWBS]->fail = true;
    // Selecting from code runs no action, so the direct call below is the only one. It also lets
    // the exception reach EXPECT_THROW without passing through Qt's event delivery.
    host->SetActivePage(TtabControlMain::ComplexWBS);
    EXPECT_THROW(host->tabControlChange(), Exception);
    EXPECT_EQ(log, QStringList{"wbs reload"});
    EXPECT_EQ(TheWindowSystem().screenCursor(), crDefault);
}

TEST_F(PageHost, HiddenPagesKeepTheirPlace)
{
    host->SetPageVisible(TtabControlMain::EmployeesFiltering, false);
    host->SetPageVisible(TtabControlMain::ComplexWBS, false);
    EXPECT_FALSE(host->IsPageVisible(TtabControlMain::EmployeesFiltering));
    EXPECT_TRUE(host->IsPageVisible(TtabControlMain::CorvexAddressBook));
    host->SetActivePage(TtabControlMain::CorvexAddressBook);
    EXPECT_EQ(host->ActivePage(), TtabControlMain::CorvexAddressBook);
    // PageIndex counts hidden pages too, so the last page keeps 3 even while hidden. The tab index
    // counts visible tabs only: with the employees page hidden, the same page comes back at 2.
    EXPECT_EQ(host->tsComplexWBS->PageIndex(), 3);
    host->SetPageVisible(TtabControlMain::ComplexWBS, true);
    EXPECT_EQ(host->tabControl->indexOf(host->tsComplexWBS), 2) << "after the two other visible tabs";
}

TEST_F(PageHost, TheMessageListLoadsUntilOneLoadSucceeded)
{
    // Three attempts are logged: one throws, one returns false, one succeeds. Only the last sets
    // PivotLoaded, so the final visit to the page leaves no entry.
    TRecordingFrame *messages = frames[TtabControlMain::XMLMessageHandler];
    host->SetActivePage(TtabControlMain::XMLMessageHandler);
    messages->fail = true;
    EXPECT_THROW(host->tabControlChange(), Exception);
    EXPECT_FALSE(host->PivotLoaded());
    messages->fail = false;
    messages->loads = false;
    host->tabControlChange();
    EXPECT_FALSE(host->PivotLoaded()) << "a load that reports failure counts for nothing";
    messages->loads = true;
    click(TtabControlMain::CorvexAddressBook);
    click(TtabControlMain::XMLMessageHandler);
    EXPECT_TRUE(host->PivotLoaded());
    click(TtabControlMain::CorvexAddressBook);
    click(TtabControlMain::XMLMessageHandler);
    EXPECT_EQ(log, (QStringList{"messages pivot", "messages pivot", "addresses reload", "messages pivot",
                                "addresses reload"}));
}

TEST_F(PageHost, TabsAreTheKeyedPageControlsAndRememberTheLastTab)
{
    // The remembered name lives outside the host, so it is emptied before the test and again at
    // its end, to keep other tests from seeing it.
    SetQelLastTabName(QString());
    click(TtabControlMain::ComplexWBS);
    EXPECT_EQ(QelLastTabName(), QStringLiteral("tsComplexWBS"));
    host->SetActivePage(TtabControlMain::CorvexAddressBook);
    EXPECT_EQ(QelLastTabName(), QStringLiteral("tsComplexWBS")) << "a change from code is not the user's";
    SetQelLastTabName(QString());
}
