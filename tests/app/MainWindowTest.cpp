/*
 * Exercises the main window from construction to close: what building it does to the shared
 * AppFormX state and the dictionary, when closing asks first, and how it takes over, swaps and
 * frees its page host. Each test builds its own TMain. The tests that put in a page host call
 * CreateDataModule before creating it. Closing a visible window opens a question that a
 * TDialogScript has to answer, while a hidden window closes at once; both ways end in the Closed
 * signal and a splash held in frmSplash.
 */
#include "TestPaths.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/MainFrame.h"
#include "app/tabControlMainForm.h"
#include "platform/window/DialogScript.h"
#include "tests/app/AppFixture.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/panels/QelPageControls.h"

using MainWindow = AppFormsTest;

TEST_F(MainWindow, CreationOpensTheDictionaryBesideTheProgramAndLeavesPlugInMode)
{
    // Set to true first, so that the false seen afterwards can only come from the constructor.
    AppFormX.PlugIn = true;
    TMain main;
    EXPECT_FALSE(AppFormX.PlugIn);
    EXPECT_EQ(Dictionary().FileName(), QStringLiteral(SORVATH_ASSETS_DIR "/QVNMulti.mld"));
    EXPECT_TRUE(Dictionary().IsLoaded());
    EXPECT_EQ(main.IvBinaryDictionary1, &Dictionary());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Sorvath"));
    EXPECT_EQ(main.minimumSize(), QSize(801, 480));
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(AppFormX.MainForm.isNull()) << "registered only when shown";
    main.show();
    EXPECT_EQ(AppFormX.MainForm.data(), &main);
}

TEST_F(MainWindow, MissingDictionaryIsReported)
{
    QTemporaryDir empty;
    // ExeDir points at an empty directory, so the constructor finds no dictionary there. The
    // exception leaves the constructor itself, so no window exists afterwards.
    AppFormX.ExeDir = empty.path() + u'/';
    EXPECT_THROW(TMain main, EDictionaryError);
}

TEST_F(MainWindow, OpensMaximisedOnNarrowScreensOnly)
{
    // 800 is the widest case that maximises and 801 the narrowest that does not; 801 is also the
    // window's minimum width.
    const struct {
        int width;
        bool maximised;
    } cases[] = {{640, true}, {800, true}, {801, false}, {1920, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // A new window for each width, so the state set by one case cannot decide the next.
        TMain main;
        main.ApplyScreenWidth(c.width);
        EXPECT_EQ(bool(main.windowState() & Qt::WindowMaximized), c.maximised);
    }
}

TEST_F(MainWindow, ExitQuestionKeepsTheWindowUnlessAnsweredYes)
{
    CreateDataModule();
    TMain main;
    auto *host = new TtabControlMain;
    main.SetPageHost(host);
    // The window has to be visible here, because a hidden one closes without the question.
    main.show();
    QSignalSpy closed(&main, &TMain::Closed);

    // Two ways to refuse: the Cancel button, and closing the dialog without pressing a button.
    // Both run on the same window, so the count of Closed signals must still be 0 after the
    // second.
    for (const char *answer : {"Cancel", "Close"}) {
        SCOPED_TRACE(answer);
        TDialogScript script;
        if (QString::fromLatin1(answer) == u"Close")
            script.CloseWindow();
        else
            script.Press(QString::fromLatin1(answer));
        EXPECT_FALSE(main.close());
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].Message, QStringLiteral("Exit Sorvath?"));
        EXPECT_EQ(script.Shown()[0].Buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("Cancel")}));
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(main.PageHost(), host);
        EXPECT_EQ(host->tabControl->count(), 4);
        EXPECT_EQ(closed.count(), 0);
        EXPECT_TRUE(frmSplash.isNull());
    }

    TDialogScript script;
    script.Press(QStringLiteral("Yes"));
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(closed.count(), 1);
    ASSERT_FALSE(frmSplash.isNull()) << "a splash stays up while the forms are freed";
    EXPECT_EQ(frmSplash->parent(), &main);
    EXPECT_TRUE(frmSplash->isVisible());
}

TEST_F(MainWindow, HiddenWindowClosesWithoutQuestion)
{
    // Held by pointer so that the test can destroy the window halfway and look at frmSplash
    // afterwards.
    auto main = std::make_unique<TMain>();
    QSignalSpy closed(main.get(), &TMain::Closed);
    EXPECT_TRUE(main->close()); // no dialog: the test runner fails any unscripted one
    EXPECT_EQ(closed.count(), 1);
    ASSERT_FALSE(frmSplash.isNull());
    main.reset();
    EXPECT_TRUE(frmSplash.isNull()) << "the shut-down splash goes with the main window";
}

TEST_F(MainWindow, PageHostFillsTheWindowMaximised)
{
    CreateDataModule();
    TMain main;
    auto *host = new TtabControlMain;
    main.SetPageHost(host);
    main.show();
    ASSERT_EQ(main.ClientArea->subWindowList().size(), 1);
    QMdiSubWindow *window = main.ClientArea->subWindowList().first();
    EXPECT_EQ(window->widget(), host);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(host->isVisible());
}

TEST_F(MainWindow, AHostLetGoOfIsFreedAndTheNextTakesItsPlace)
{
    CreateDataModule();
    TMain main;
    main.show();
    // A QPointer becomes null when its object is destroyed, which is how this test sees who frees
    // a host and when.
    QPointer<TtabControlMain> first = new TtabControlMain;
    main.SetPageHost(first);
    // A setter that freed the old host without comparing would delete the very widget it is about
    // to install.
    main.SetPageHost(first);
    ASSERT_FALSE(first.isNull()) << "setting the same host again keeps it";

    QPointer<TtabControlMain> second = new TtabControlMain;
    main.SetPageHost(second);
    EXPECT_TRUE(first.isNull()) << "the host it replaced is freed";
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(main.PageHost(), second.data());
    ASSERT_EQ(main.ClientArea->subWindowList().size(), 1);
    EXPECT_EQ(main.ClientArea->subWindowList().first()->widget(), second.data());
    EXPECT_TRUE(second->isVisible());

    main.SetPageHost(nullptr);
    EXPECT_TRUE(second.isNull()) << "the host it let go of is freed";
    EXPECT_EQ(main.PageHost(), nullptr);
    EXPECT_TRUE(main.ClientArea->subWindowList().isEmpty());
}

TEST_F(MainWindow, BottomToolbarIsTheRightAlignedKeyedToolbar)
{
    TMain main;
    main.show();
    TQelALGRToolbar *bar = main.MainToolBarBottom;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("MainToolBarBottom"));
    EXPECT_TRUE(bar->AlignTButtonRight());
    EXPECT_FALSE(bar->ToolButtonEnabled());
    EXPECT_EQ(bar->Color(), QColor(0xF5, 0xF5, 0xF5));
    EXPECT_EQ(bar->ButtonCount(), 0);
    EXPECT_TRUE(bar->isVisible());
    // Along the bottom edge, below the page area.
    const QRect barRect(bar->mapTo(&main, QPoint(0, 0)), bar->size());
    // Both rectangles are mapped into the main window's coordinates, since positions relative to
    // different parents could not be compared.
    const QRect area(main.ClientArea->mapTo(&main, QPoint(0, 0)), main.ClientArea->size());
    // QRect::bottom() is the last row inside the rectangle: with top 0 and height 400 it is 399,
    // and a bar directly below starts at 400.
    EXPECT_GE(barRect.top(), area.bottom());
    EXPECT_EQ(barRect.bottom(), main.centralWidget()->geometry().bottom());
}
