// Band highlight, home bands, group and level-summary rows and the delayed status-bar hints.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace
{

// Three bands whose QelBandIndex values differ from their positions.
struct Banded {
    TdxTreeList tree;
    // Column i sits in the band at position i and carries that band's QelBandIndex, so a test can
    // tell a lookup by position (0 to 2) from one by identity (10, 20, 30).
    Banded()
    {
        const int ids[] = {10, 20, 30};
        for (int i = 0; i < 3; ++i) {
            TdxTreeListBand *b = tree.AddBand();
            b->QelBandIndex = ids[i];
            b->Caption = QStringLiteral("B%1").arg(i);
        }
        for (int i = 0; i < 3; ++i) {
            TdxTreeListColumn *c = tree.CreateColumn();
            c->SetBandIndex(i);
            c->QelBandIndex = ids[i];
        }
    }
    // The cast is there because a const method has only a const tree, while IsBandHighlighted is
    // called on a non-const one.
    std::vector<bool> flags() const
    {
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(const_cast<TdxTreeList &>(tree).IsBandHighlighted(i));
        return out;
    }
};

} // namespace

TEST(TreeListHighlight, OnTakesAPositionOffTakesABandIdentity)
{
    Banded b;
    // Switching on takes position 1, which is the band with identity 20; switching it off again
    // therefore needs 20, as below.
    b.tree.SetBandHighlight(1, true);
    b.tree.SetBandHighlight(-1, true); // nothing for -1
    EXPECT_EQ(b.flags(), std::vector<bool>({false, true, false}));
    b.tree.SetBandHighlight(1, false); // no band has QelBandIndex 1
    EXPECT_EQ(b.flags(), std::vector<bool>({false, true, false}));
    b.tree.SetBandHighlight(20, false);
    EXPECT_EQ(b.flags(), std::vector<bool>({false, false, false}));
    b.tree.SetBandHighlight(0, true);
    b.tree.SetBandHighlight(2, true);
    // Bands 0 and 2 are highlighted at this point, so -1 clears band 0 and leaves band 2.
    b.tree.SetBandHighlight(-1, false); // only the first highlighted band
    EXPECT_EQ(b.flags(), std::vector<bool>({false, false, true}));
}

TEST(TreeListHighlight, ColumnsFollowTheHighlightedBandIdentity)
{
    Banded b;
    // Both marks start at 0, so the highlight has not changed.
    EXPECT_EQ(b.tree.GetHighlightedBand(), 0);
    EXPECT_FALSE(b.tree.HighlightChanged());
    b.tree.SetBandHighlight(1, true);
    // The highlighted mark is still 0, which is no band's identity here. IsColumnBandHighlighted
    // looks at the band's own flag instead and is already true.
    EXPECT_FALSE(b.tree.IsColumnHighlighted(1)); // no highlighted band chosen yet
    EXPECT_TRUE(b.tree.IsColumnBandHighlighted(1));
    // Takes position 1 but keeps the identity of the band there, so the getter returns 20.
    b.tree.SetHighlightedBand(1);
    EXPECT_EQ(b.tree.GetHighlightedBand(), 20);
    EXPECT_TRUE(b.tree.HighlightChanged());
    EXPECT_TRUE(b.tree.IsColumnHighlighted(1));
    EXPECT_FALSE(b.tree.IsColumnHighlighted(0));
    // Also given as a position and matched as identity 20, which makes both marks equal again.
    b.tree.SetPreviousHighlightedBand(1);
    EXPECT_FALSE(b.tree.HighlightChanged());
    // A column tied to the identity of another band is not highlighted through its position.
    b.tree.Columns(0)->QelBandIndex = 20;
    // Column 0 still sits at position 0, but its QelBandIndex is now 20, and that decides.
    EXPECT_TRUE(b.tree.IsColumnHighlighted(0));
    b.tree.SetHighlightedBand(-1);
    EXPECT_EQ(b.tree.GetHighlightedBand(), -1);
    EXPECT_FALSE(b.tree.IsColumnHighlighted(0));
}

TEST(TreeListHighlight, MouseLeaveClearsOnlyWhileTheHighlightIsUnchanged)
{
    Banded b;
    b.tree.ColumnsCustomizing();
    b.tree.SetBandHighlight(0, true);
    b.tree.SetBandHighlight(2, true);
    // Both marks are still 0, so the leave goes ahead: it clears the first highlighted band only
    // and sets the highlighted mark to -1.
    b.tree.MouseLeave();
    EXPECT_EQ(b.flags(), std::vector<bool>({false, false, true}));
    EXPECT_EQ(b.tree.GetHighlightedBand(), -1);
    b.tree.MouseLeave(); // -1 against the previous 0: changed, so nothing is cleared
    EXPECT_EQ(b.flags(), std::vector<bool>({false, false, true}));
}

TEST(TreeListBands, FreeingAndMovingBandsRenumberBandAndHomeBand)
{
    Banded b;
    TdxTreeListColumn *homeless = b.tree.CreateColumn();
    homeless->SetBandIndex(-1);
    homeless->SetBandIndex(2); // first band at run time: its home band
    EXPECT_EQ(homeless->HomeBandIndex, 2);
    // Once set, the home band stays while the column moves to other bands.
    homeless->SetBandIndex(0);
    EXPECT_EQ(homeless->HomeBandIndex, 2);
    // The order becomes B2 B0 B1. The home band goes from 2 to 0, the column's own band from 0 to
    // 1, and column 2 follows its band to position 0.
    b.tree.MoveBand(2, 0);
    EXPECT_EQ(homeless->HomeBandIndex, 0);
    EXPECT_EQ(homeless->BandIndex(), 1);
    EXPECT_EQ(b.tree.Columns(2)->BandIndex(), 0);
    b.tree.MoveBand(0, 2); // back to B0 B1 B2

    // Colours that differ from the palette, so that the reset done by deleting a band can be seen
    // below.
    b.tree.HlightBandColor = Qt::red;
    b.tree.HlightColColor = Qt::green;
    // Column 1 loses its band and gets -1. B2 moves down from 2 to 1, and both the band index of
    // column 2 and the home band follow it.
    b.tree.DeleteBand(1);
    EXPECT_EQ(b.tree.Columns(0)->BandIndex(), 0);
    EXPECT_EQ(b.tree.Columns(1)->BandIndex(), -1);
    EXPECT_EQ(b.tree.Columns(2)->BandIndex(), 1);
    EXPECT_EQ(homeless->HomeBandIndex, 1);
    const QColor highlight = b.tree.palette().color(QPalette::Highlight);
    EXPECT_EQ(b.tree.HlightBandColor, highlight);
    EXPECT_EQ(b.tree.HlightColColor, highlight);
    // B2, now at position 1, is the home band, so the column is left with none.
    b.tree.DeleteBand(1);
    EXPECT_EQ(homeless->HomeBandIndex, -1);
}

namespace
{

// Records each level it is asked about, in order, and refuses level 2, so a test can see both when
// the hook is called and what its answer does.
class SummaryTree : public TdxTreeList
{
public:
    QList<int> askedLevels;
    bool CanShowLevelSummaryText(int level) override
    {
        askedLevels << level;
        return level != 2;
    }
};

} // namespace

TEST(TreeListBands, NewBandIdsAreTheDigitsOfAFreshGuid)
{
    const QString a = NewBandId(), b = NewBandId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    // A fixed GUID shows the conversion by itself: braces and hyphens go, and letters become
    // capitals, which leaves 32 digits.
    const QUuid guid(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));
    EXPECT_EQ(BandIdText(guid), "6F9619FF8B86D011B42D00C04FC964FF");
    EXPECT_EQ(BandIdText(QUuid()), QString(32, u'0')); // no GUID could be made
}

TEST(TreeListBands, CreateBandGivesAHiddenBandWithANewNameAndTheUsersCaptionAndCancelGivesNone)
{
    Banded b;
    b.tree.CanCustomizeBands = true;
    QString answer = QStringLiteral("Costs");
    bool answered = true;
    // Stands in for the caption dialog. It reads answer and answered by reference, so changing
    // them between clicks changes the next reply; false means Cancel, whatever text was put in.
    b.tree.AskBandCaption = [&](QString &caption) {
        caption = answer;
        return answered;
    };
    // Set by hand so that both outcomes show: a band that is made clears the flag, a cancelled
    // dialog leaves it.
    b.tree.HeaderDragging = true;
    b.tree.CreateBandClick();
    ASSERT_EQ(b.tree.BandCount(), 4);
    // This pointer is used again after another band has been added, so bands must keep their
    // addresses while the list grows.
    const TdxTreeListBand *made = b.tree.Bands(3);
    EXPECT_EQ(made->Caption, "Costs");
    EXPECT_TRUE(made->QVNCanCustomizeCaption);
    EXPECT_FALSE(made->Visible());
    EXPECT_EQ(made->Name().size(), 32);
    EXPECT_FALSE(b.tree.HeaderDragging);
    answer = QString();
    b.tree.CreateBandClick(); // an empty answer still makes a band
    ASSERT_EQ(b.tree.BandCount(), 5);
    EXPECT_NE(b.tree.Bands(4)->Name(), made->Name());
    EXPECT_TRUE(b.tree.Bands(4)->Caption.isEmpty());
    answered = false;
    answer = QStringLiteral("typed, then cancelled");
    b.tree.HeaderDragging = true;
    b.tree.CreateBandClick(); // Cancel adds nothing and changes nothing
    EXPECT_EQ(b.tree.BandCount(), 5);
    EXPECT_TRUE(b.tree.HeaderDragging);
}

TEST(TreeListBands, SnapshotTakenWhileBuildingBringsBackLostBandsInTheirPlaces)
{
    TdxTreeList tree;
    // Snapshots are taken between this call and Loaded(), which puts the bands in order from them
    // and then drops them.
    tree.BeginReading();
    const char *names[] = {"Main", "Plan", "Cost"};
    // After the loop two bands are copied: adding Plan copied Main, and adding Cost copied Plan.
    // Cost waits for the next change, which is the adding of Late.
    for (const char *name : names) {
        TdxTreeListBand *band = tree.AddBand();
        band->SetName(QString::fromLatin1(name));
        band->Caption = QString::fromLatin1(name) + " band";
    }
    // Each change first copies the bands whose names are new, as the previous change left them.
    EXPECT_EQ(tree.BandSnapshotCount(), 2);
    tree.AddBand()->SetName(QStringLiteral("Late"));
    EXPECT_EQ(tree.BandSnapshotCount(), 3);
    // The owner's later steps lose one band and reorder another.
    tree.DeleteBand(1);
    // Deleting Plan first copied Late, the last band without a copy. Plan had been copied earlier,
    // which is what allows it to return.
    EXPECT_EQ(tree.BandSnapshotCount(), 4);
    // With Plan gone the order was Main, Cost, Late; this makes it Cost, Main, Late, so Loaded()
    // has to restore both a band and the order.
    tree.MoveBand(0, 1);
    tree.Loaded();
    EXPECT_FALSE(tree.Reading());
    EXPECT_EQ(tree.BandSnapshotCount(), 0);
    QStringList order;
    for (int i = 0; i < tree.BandCount(); ++i)
        order << tree.Bands(i)->Name();
    EXPECT_EQ(order, (QStringList{"Main", "Plan", "Cost", "Late"}));
    EXPECT_EQ(tree.Bands(1)->Caption, "Plan band");
    // After loading, bands change without snapshots.
    tree.AddBand();
    EXPECT_EQ(tree.BandSnapshotCount(), 0);
}

TEST(TreeListBands, ChangeQelbandIndexNumbersBandsAndColumnsOnlyWhileDesigning)
{
    Banded b;
    // The bands are now B1, B2, B0 with identities 20, 30, 10, so neither the old numbers nor
    // their order agrees with the positions.
    b.tree.MoveBand(0, 2); // columns follow: positions 2, 0, 1
    b.tree.SetChangeQelbandIndex(true);
    EXPECT_TRUE(b.tree.ChangeQelbandIndex());
    EXPECT_EQ(b.tree.Bands(0)->QelBandIndex, 20); // at run time only the value is kept
    // The second argument marks design time. Each band is then numbered by its position, and each
    // column takes the position of its band, so column 0 goes from 10 to 2.
    b.tree.SetChangeQelbandIndex(true, true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.tree.Bands(i)->QelBandIndex, i);
        EXPECT_EQ(b.tree.Columns(i)->QelBandIndex, b.tree.Columns(i)->BandIndex());
    }
    EXPECT_EQ(b.tree.Columns(0)->QelBandIndex, 2);
}

TEST(TreeListRows, GroupAndLevelSummaryRowsPaintTheirTexts)
{
    // The depth of a row gives its level: the top group is at 0, its children at 1, and the sum
    // inside the inner group at 2.
    SummaryTree tree;
    tree.CreateColumn();
    TdxTreeListNode *group = tree.Add();
    group->SetStrings(0, "   ");
    group->SetRowKind(rkGroup);
    TdxTreeListNode *inner = group->AddChild();
    inner->SetStrings(0, "inner");
    inner->SetRowKind(rkGroup);
    TdxTreeListNode *innerSum = inner->AddChild();
    innerSum->SetStrings(0, "Sum 5");
    innerSum->SetRowKind(rkLevelSummary);
    TdxTreeListNode *topSum = group->AddChild();
    topSum->SetStrings(0, "Sum 9");
    topSum->SetRowKind(rkLevelSummary);
    TdxTreeListNode *data = group->AddChild();
    data->SetStrings(0, "   ");

    QString painted;
    // The hook is handed the text about to be drawn, so the test can compare strings without
    // looking at pixels; the image below only gives the painter something to draw on.
    tree.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int, bool,
                                bool, QString &text, QColor &, QFont &, Qt::Alignment &,
                                bool &) { painted = text; };
    QImage image(100, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Returns what the hook last stored. A call that did not reach the hook would return the text
    // of the row before.
    auto paint = [&](TdxTreeListNode *n) {
        tree.DrawCell(painter, image.rect(), n, 0, false, false);
        return painted;
    };
    // A group row whose text is only blanks is shown as "(none)"; a group with text keeps it.
    EXPECT_EQ(paint(group), "(none)");
    EXPECT_EQ(paint(inner), "inner");
    EXPECT_EQ(paint(data), "   "); // a data row keeps its blanks
    // Two group rows and a data row have been painted by now, and none of them asked the level
    // hook.
    EXPECT_TRUE(tree.askedLevels.isEmpty());
    EXPECT_EQ(paint(innerSum), ""); // level 2 is refused by the hook
    EXPECT_EQ(paint(topSum), "Sum 9");
    EXPECT_EQ(tree.askedLevels, QList<int>({2, 1}));
}

namespace
{

// Gives the bar fixed answers in place of a real owner and counts the button clicks. hasButton is
// false unless a test changes it, and neither test below does.
class StatusTree : public TdxTreeList
{
public:
    QString statusText = "short";
    bool hasButton = false;
    int clicks = 0;
    bool StatusBarVisible() override { return true; }
    bool StatusBarHasButton() override { return hasButton; }
    void GetStatusBarText(QString &text) override { text = statusText; }
    void GetStatusButtonHint(QString &text) override { text = "Clear the filter"; }
    void StatusButtonClick(bool, const QString &) override { ++clicks; }
};

// Only the type and hasPos are set, so a move to a part of the tree can be played without a mouse
// position.
TdxTreeListHitInfo hitOf(TdxTreeListHitTest type)
{
    TdxTreeListHitInfo hit;
    hit.hitType = type;
    hit.hasPos = true;
    return hit;
}

// qobject_cast gives null for a null window and for one that is not a QLabel, so an empty string
// does not prove that no hint is open; the tests check the window pointer for that.
QString hintText(const TCustomdxTreeList &tree)
{
    auto *label = qobject_cast<QLabel *>(tree.StatusHintWindow());
    return label ? label->text() : QString();
}

} // namespace

TEST(TreeListStatusBar, ButtonAndTextHintsRunOnTheirTimers)
{
    StatusTree tree;
    tree.CreateColumn();
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    using T = TCustomdxTreeList;

    // From here to the real button below, timers are only checked for running and are fired by
    // hand, so the result does not depend on their delays.
    tree.MouseMove(hitOf(htStatusButton));
    EXPECT_TRUE(tree.StatusHintTimerActive(T::shtButtonShow));
    EXPECT_EQ(tree.StatusHintWindow(), nullptr);
    tree.StatusHintTimerFired(T::shtButtonShow);
    EXPECT_EQ(hintText(tree), "Clear the filter");
    // Showing the hint starts the timer that will close it.
    EXPECT_TRUE(tree.StatusHintTimerActive(T::shtButtonEnd));
    tree.StatusHintTimerFired(T::shtButtonEnd);
    EXPECT_EQ(tree.StatusHintWindow(), nullptr);

    // Leaving the button for the bar ends the button hint and starts the text hint.
    tree.MouseMove(hitOf(htStatusButton));
    tree.MouseMove(hitOf(htStatusBar));
    EXPECT_FALSE(tree.StatusHintTimerActive(T::shtButtonShow));
    EXPECT_TRUE(tree.StatusHintTimerActive(T::shtTextShow));
    tree.StatusHintTimerFired(T::shtTextShow);
    EXPECT_EQ(tree.StatusHintWindow(), nullptr); // the text fits the bar
    // The end timer is started even though no window was opened.
    EXPECT_TRUE(tree.StatusHintTimerActive(T::shtTextEnd));

    // Two hundred wide letters cannot fit the 300 pixel window, so this time the text hint has
    // something to show.
    tree.statusText = QString(200, u'W');
    // Leaving the bar stops the pending end timer, so the next move onto the bar starts the text
    // hint afresh.
    tree.MouseMove(hitOf(htLabel));
    EXPECT_FALSE(tree.StatusHintTimerActive(T::shtTextEnd));
    tree.MouseMove(hitOf(htStatusBar));
    tree.StatusHintTimerFired(T::shtTextShow);
    EXPECT_EQ(hintText(tree), tree.statusText);

    // Leaving the tree has to undo everything at once: the open hint, all four timers and both
    // hover flags.
    tree.MouseLeave();
    EXPECT_EQ(tree.StatusHintWindow(), nullptr);
    for (int t : {T::shtButtonShow, T::shtButtonEnd, T::shtTextShow, T::shtTextEnd})
        EXPECT_FALSE(tree.StatusHintTimerActive(t)) << t;
    EXPECT_FALSE(tree.StatusTextHover || tree.StatusButtonHover);

    // Over the real button the real timer shows the hint after its delay.
    auto *bar = tree.findChild<TdxTreeListStatusBar *>();
    ASSERT_NE(bar, nullptr);
    // The hint shows only while the cursor stands on the button; the move is sent to the bar itself, since
    // a move through the cursor reaches nothing when the cursor already stands there.
    const QPointF at = bar->ButtonRect().center();
    QCursor::setPos(bar->mapToGlobal(at.toPoint()));
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    // Events are processed while waiting, so the real timer can fire; 3000 ms is the limit, and
    // the wait ends as soon as the text appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hintText(tree) == "Clear the filter"; }, 3000));
}

TEST(TreeListStatusBar, TheButtonPlaceAnswersAClickEvenWhenNotDrawn)
{
    StatusTree tree;
    tree.CreateColumn();
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    auto *bar = tree.findChild<TdxTreeListStatusBar *>();
    ASSERT_NE(bar, nullptr);
    // Font height plus 5, but at least 17: a font of height 10 gives 17, one of height 16 gives
    // 21.
    EXPECT_EQ(bar->height(), std::max(17, bar->fontMetrics().height() + 5));
    const QRect button = bar->ButtonRect();
    // Centred by whole-number division: a bar of height 17 puts the 11 pixel button at y = 3, and
    // so does one of height 18.
    EXPECT_EQ(button, QRect(3, (bar->height() - 11) / 2, 12, 11));
    EXPECT_EQ(tree.GetHitInfo(bar->mapTo(&tree, button.center())).hitType, htStatusButton);
    // GetHitInfo takes coordinates of the tree, hence the mapping from the bar. The button covers
    // x from 3 to 14, so x = 100 at the same height is plain bar.
    EXPECT_EQ(tree.GetHitInfo(bar->mapTo(&tree, QPoint(100, button.center().y()))).hitType, htStatusBar);

    QTest::mouseClick(bar, Qt::LeftButton, {}, button.center());
    EXPECT_EQ(tree.clicks, 1);
    // A press on the button released elsewhere clicks nothing.
    QTest::mousePress(bar, Qt::LeftButton, {}, button.center());
    EXPECT_TRUE(tree.StatusButtonPressed());
    // The release ends the pressed state wherever it happens, but it counts as a click only over
    // the button, so the count stays at 1.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(100, button.center().y()));
    EXPECT_FALSE(tree.StatusButtonPressed());
    EXPECT_EQ(tree.clicks, 1);
}
