// The tree list and the shared web hint together: help keys under the mouse, arming, and the hint
// forgetting a tree list that goes away.
#include "treelist/hints/QelTreeListWebHint.h"
#include "tests/support/FakeTimers.h"
#include "treelist/QelTreeList.h"
#include "ui/QelWebHint.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using testsupport::FakeTimers;

// Runs a real tree list and the real shared hint with a simulated mouse and simulated time. Tests
// assign cursor and advance timers; no real pointer is moved and no time is waited for.
class TreeWebHint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delete TheWebHint; // the shared hint is made anew on the test's timers
        TWebHintHooks hooks = WebHintHooks();
        // Both hooks read the fixture's members when they are called, so assigning cursor in a
        // test is enough to move the mouse.
        hooks.CursorPos = [this] { return cursor; };
        // Answers as the window system would: the child under the point, else the tree list
        // itself, else nothing. The first test covers calls that come after the tree list is gone.
        hooks.WidgetAt = [this](const QPoint &p) -> QWidget * {
            if (!tree)
                return nullptr;
            QWidget *w = tree->childAt(tree->mapFromGlobal(p));
            return w ? w : (tree->rect().contains(tree->mapFromGlobal(p)) ? tree.get() : nullptr);
        };
        screenHooks.emplace(std::move(hooks));
        tree = std::make_unique<TQelTreeList>();
        tree->setObjectName("OrgTree");
        tree->SetShowBands(true);
        // Blanks, a slash and an at sign in one name show how a band name is made fit for a help
        // key: it becomes "Mainband-2Athome", so the slash cannot be taken for the one between the
        // key's parts.
        tree->AddBand()->SetName("Main band/2 @home");
        TdxTreeListColumn *column = tree->CreateColumn();
        column->setObjectName("colName");
        column->Caption = "Name";
        column->SetBandIndex(0);
        tree->Add()->SetStrings(0, "Alpha");
        tree->resize(400, 300);
        tree->show();
    }
    void TearDown() override
    {
        // The tree list goes first, then the hint, and the hooks last, because both may still ask
        // the hooks while they are being destroyed.
        tree.reset();
        delete TheWebHint;
        screenHooks.reset();
    }
    // A point of the tree list whose hit has the type, searched down the first column's middle.
    QPoint pointOf(TdxTreeListHitTest type)
    {
        // Searches the real layout instead of assuming header and row heights. If nothing matches,
        // the test is marked as failed and goes on with the point (0, 0).
        const int x = tree->ColumnHeaderRect(0).center().x();
        for (int y = 0; y < tree->height(); ++y)
            if (tree->GetHitInfo({x, y}).hitType == type)
                return {x, y};
        ADD_FAILURE() << "no point of hit type " << type;
        return {};
    }

    std::optional<TWebHintHooksScope> screenHooks;
    FakeTimers timers;
    QPoint cursor;
    std::unique_ptr<TQelTreeList> tree;
};

TEST_F(TreeWebHint, HelpKeyUnderTheMouse)
{
    const struct {
        const char *name;
        TdxTreeListHitTest hit;
        QString prefix, key;
    } cases[] = {
        {"column header", htColumn, "", "OrgTree/colName"},
        {"band header", htBand, "", "OrgTree/Mainband-2Athome"},
        {"cell", htLabel, "", "OrgTree/colName/Alpha"},
        {"cell with prefix", htLabel, "wbs", "wbs/colName/Alpha"},
    };
    for (const auto &c : cases) {
        // A prefix takes the place of the tree list's object name as the first part of the key:
        // "OrgTree" becomes "wbs" and the rest stays.
        tree->QelWebPrefix = c.prefix;
        cursor = tree->mapToGlobal(pointOf(c.hit));
        EXPECT_EQ(QelTreeListWebHelpKey(*tree), c.key) << c.name;
    }
    cursor = tree->mapToGlobal(QPoint(390, 290)); // below the rows
    EXPECT_EQ(QelTreeListWebHelpKey(*tree), "");
    tree->hide();
    EXPECT_EQ(QelTreeListWebHelpKey(*tree), "");
}

TEST_F(TreeWebHint, BandTipArmsAndShowsTheHintAndTheTreeListIsForgottenWhenDestroyed)
{
    const QPoint band = pointOf(htBand);
    cursor = tree->mapToGlobal(band);
    // The rect starts 5 pixels left of and above the mouse point and is 40 by 10, so the mouse
    // lies inside it. The false marks a header tip, which CellMode reports below.
    ShowTreeListWebHint(tree.get(), QRect(band - QPoint(5, 5), QSize(40, 10)), false, "Main", "Main");
    ASSERT_NE(TheWebHint, nullptr);
    EXPECT_EQ(TheWebHint->Target(), tree.get());
    EXPECT_EQ(TheWebHint->ArmedHelpKey(), "OrgTree/Mainband-2Athome");
    timers.Advance(2000);
    EXPECT_TRUE(TheWebHint->isVisible());
    EXPECT_FALSE(TheWebHint->CellMode());
    // Destroying the tree list while its hint is visible must clear the target and hide the hint,
    // or the hint would keep a pointer to a freed widget.
    tree.reset();
    EXPECT_EQ(TheWebHint->Target(), nullptr);
    EXPECT_FALSE(TheWebHint->isVisible());
}
} // namespace
