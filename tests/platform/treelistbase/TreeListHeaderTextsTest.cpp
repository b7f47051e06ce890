// Header captions and hints with the home band, the header's picture and filter button as painted
// (right to left too), the filter press, the narrow layout box and the status bar's button place.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Records column numbers as text, so a test compares the whole run of clicks with one QStringList,
// and an empty list shows that no click came.
class FilterTree : public TdxTreeList
{
public:
    QStringList clicks;
    void FilterButtonClick(int column) override { clicks << QString::number(column); }
};

// Two bands "Home" and "Other" and a column "Col" first put into "Home".
struct HomeBand {
    TdxTreeList tree;
    TdxTreeListColumn *column;
    HomeBand()
    {
        tree.AddBand()->Caption = "Home";
        tree.AddBand()->Caption = "Other";
        column = tree.CreateColumn();
        column->Caption = "Col";
        // Index -1 differs from the 0 that follows, so the next call is a real change of band
        // whatever index CreateColumn left.
        column->SetBandIndex(-1);
        column->SetBandIndex(0); // the first band at run time becomes the home band
    }
};

// Adds 1 for each pixel of exactly this colour, over the full height and from fromX up to but not
// including toX. Adjacent ranges such as 0 to 30 and 30 to 60 therefore share no pixel, and a
// blended edge pixel is not counted.
int countPixels(const QImage &image, const QColor &colour, int fromX, int toX)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// A solid fill gives the drawn icon pixels of exactly this colour, which countPixels relies on.
QIcon filled(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

TEST(TreeListHeaderTexts, CaptionAndHintNameTheHomeBandOnlyAtRunTime)
{
    struct Case {
        const char *name;
        int band;
        bool designing;
        bool disableCaption;
        QString homeCaption;
        QString caption;
        QString hint;
    } cases[] = {
        {"in its home band", 0, false, false, "Home", "Col", "Home - Col"},
        {"moved out", 1, false, false, "Home", "Col (Home)", "Home - Col"},
        {"moved out while designing", 1, true, false, "Home", "Col", "Col"},
        {"home band without caption", 1, false, false, "", "Col", "Col"},
        {"caption disabled", 1, false, true, "Home", "", "Home - Col"},
    };
    for (const Case &c : cases) {
        // A new tree for each row, because reading the hint writes the caption into an empty Hint
        // and would carry over into the next row.
        HomeBand f;
        f.tree.Bands(0)->Caption = c.homeCaption;
        f.column->SetBandIndex(c.band);
        // Set only after the move to c.band, so this row differs from "moved out" just in the
        // state in which the texts are built.
        f.tree.Designing = c.designing;
        f.column->DisableCaption = c.disableCaption;
        EXPECT_EQ(f.column->HomeBandIndex, 0) << c.name;
        EXPECT_EQ(f.tree.GetHeaderCaption(0), c.caption) << c.name;
        EXPECT_EQ(f.tree.GetHeaderHintText(0), c.hint) << c.name;
        EXPECT_EQ(f.column->Hint, "Col") << c.name; // an empty hint becomes the caption for good
    }
    HomeBand f;
    // Only the separator character is dropped: "Sum", 0x1D and " (Total)" give "Sum (Total)", with
    // the space kept. The column is still in its home band, so no "(Home)" is added.
    f.column->Caption = QStringLiteral("Sum") + QChar(0x1D) + " (Total)";
    f.column->Hint = "Own hint";
    EXPECT_EQ(f.tree.GetHeaderCaption(0), "Sum (Total)");
    EXPECT_EQ(f.tree.GetHeaderHintText(0), "Home - Own hint");
    EXPECT_EQ(StripCaptionSeparator(QStringLiteral("a") + QChar(0x1D) + "b" + QChar(0x1D)), "ab");
    // With caption, hint and band caption all empty, the hint text must be empty too, not a lone "
    // - ".
    f.column->Caption.clear();
    f.column->Hint.clear();
    f.tree.Bands(0)->Caption.clear();
    EXPECT_EQ(f.tree.GetHeaderHintText(0), "");
}

TEST(TreeListHeaderPainting, FilterButtonNeedsAnInnerRectangleWiderThanFourteenPixels)
{
    // Widths 16 and 17 lie on either side of the limit. The inner rectangle is 2 pixels narrower
    // than the header, so 16 leaves 14, which is not wider than 14, and 17 leaves 15, which is.
    struct Case {
        int width;
        bool rightToLeft;
        bool drawn;
    } cases[] = {{16, false, false}, {17, false, true}, {60, false, true}, {60, true, true}};
    for (const Case &c : cases) {
        TdxTreeList tree;
        tree.setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        TdxTreeListColumn *column = tree.CreateColumn();
        column->SetDisableFilter(false);
        column->FilterState = 2;
        QImage image(c.width, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tree.DrawColumnHeader(painter, image.rect(), 0);
        painter.end();
        // The button is recognised by the palette's highlight colour on a white image, so nothing
        // else in the header may be painted in that colour here.
        const QColor button = tree.palette().color(QPalette::Highlight);
        const int left = countPixels(image, button, 0, c.width / 2);
        const int right = countPixels(image, button, c.width / 2, c.width);
        EXPECT_EQ(left + right > 0, c.drawn) << c.width;
        // At width 17 the halves are 8 and 9 pixels, too narrow to tell a side, so the side is
        // checked at width 60 alone.
        if (c.drawn && c.width == 60) {
            EXPECT_GT(c.rightToLeft ? left : right, 0) << "right to left " << c.rightToLeft;
        }
        if (c.drawn && c.width == 60) {
            EXPECT_EQ(c.rightToLeft ? right : left, 0) << "right to left " << c.rightToLeft;
        }
    }
}

TEST(TreeListHeaderPainting, TheTreeListsImageStandsInPlaceOfTheGlyph)
{
    const QColor red(255, 0, 0), blue(0, 0, 255);
    struct Case {
        const char *name;
        int imageIndex;
        bool glyph;
        // An invalid colour equals neither red nor blue, so the last row expects no pixel of
        // either.
        QColor shown; // invalid: no picture
    } cases[] = {
        {"image", 0, true, red},
        {"index past the images", 1, true, blue},
        {"no image", -1, true, blue},
        {"nothing", -1, false, QColor()},
    };
    for (const Case &c : cases) {
        TdxTreeList tree;
        // With a single image, index 0 is the last valid one. Index 1 falls back to the glyph just
        // as -1 does.
        tree.Images = {filled(red)};
        TdxTreeListColumn *column = tree.CreateColumn();
        column->SetHeaderImageIndex(c.imageIndex);
        if (c.glyph)
            column->HeaderGlyph = filled(blue);
        QImage image(100, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tree.DrawColumnHeader(painter, image.rect(), 0);
        painter.end();
        EXPECT_EQ(countPixels(image, red, 0, 100) > 0, c.shown == red) << c.name;
        EXPECT_EQ(countPixels(image, blue, 0, 100) > 0, c.shown == blue) << c.name;
    }
}

TEST(TreeListHeaderMouse, FilterPressInTheRightMostPixelsClicksOnReleaseOverTheSameHeader)
{
    FilterTree tree;
    // The second column gives a release 40 pixels past the first header another header to land on.
    for (int i = 0; i < 2; ++i) {
        TdxTreeListColumn *column = tree.CreateColumn();
        column->SetWidth(100);
        column->SetDisableFilter(false);
    }
    tree.resize(400, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QWidget *viewport = tree.Header()->viewport();
    const int y = tree.Header()->height() / 2;
    const QRect cell = tree.ColumnHeaderRect(0);
    // The cell is in the tree's coordinates but the mouse events go to the header's viewport, so
    // each point is mapped. mapFrom needs the tree to be an ancestor of the viewport.
    auto at = [&](int x) { return viewport->mapFrom(&tree, QPoint(x, cell.top() + y)); };
    struct Case {
        const char *name;
        int pressX;
        int releaseX;
        bool designing;
        bool clicks;
    } cases[] = {
        {"button", cell.right() - 8, cell.right() - 8, false, true},
        {"released elsewhere on the same header", cell.right() - 8, cell.left() + 10, false, true},
        {"released over the next header", cell.right() - 8, cell.right() + 40, false, false},
        {"pressed outside the button", cell.right() - 20, cell.right() - 8, false, false},
        {"designing", cell.right() - 8, cell.right() - 8, true, false},
    };
    for (const Case &c : cases) {
        tree.clicks.clear();
        tree.Designing = c.designing;
        // The button zone is the last 15 pixels, from right - 14 to right, so right - 8 hits and
        // right - 20 misses. The designing row still expects the hit; only its click is held back.
        EXPECT_EQ(tree.GetHitInfo(QPoint(c.pressX, cell.top() + y)).hitType == htFilterButton,
                  c.pressX > cell.right() - 15)
            << c.name;
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(c.pressX));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(c.releaseX));
        EXPECT_EQ(tree.clicks, c.clicks ? QStringList{"0"} : QStringList{}) << c.name;
    }
}

TEST(TreeListStatusBar, ButtonPlaceHeightAndRowCountText)
{
    class StatusTree : public TdxTreeList
    {
    public:
        bool StatusBarVisible() override { return true; }
    } tree;
    QFont small = tree.font();
    // A pixel size, unlike a point size, keeps the height sum independent of the screen's
    // resolution.
    small.setPixelSize(8);
    tree.setFont(small);
    tree.ShowQelRowCount = true;
    tree.ShowIndicator = true;
    tree.CreateColumn();
    for (int i = 0; i < 12; ++i)
        tree.Add();
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // The layout and its pending events must be done before geometry is read, or the bar could
    // still have an old place.
    tree.RefreshLayout();
    QApplication::processEvents();
    auto *bar = tree.findChild<TdxTreeListStatusBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), 17); // 8 + 5 is below the least height
    const QRect button = tree.GetStatusButtonRect();
    // The button sits 3 pixels in from the bar's left and top. Its height 11 is 17 - 3 - 3, which
    // leaves 3 pixels below it as well.
    EXPECT_EQ(button, QRect(bar->geometry().left() + 3, bar->geometry().top() + 3, 12, 11));
    EXPECT_EQ(tree.GetHitInfo(button.center()).hitType, htStatusButton);
    EXPECT_EQ(tree.StatusPanelText(), "  [Count: 12]");
}
