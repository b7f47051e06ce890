// The band and column-header drawing events of the tree-list base, its header row count and its
// expansion stamp.
#include "treelist/TdxTreeList.h"
#include "treelist/TdxTreeListView.h"

#include <QTest>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Runs the same drawing twice, once with handlers that leave the done flag false and once with
// true. Both handlers paint solid red, so one probed pixel tells the outcomes apart: red must
// survive when done is true and must be covered by the default drawing when it is false.
TEST(TreeListDrawHooks, BandAndHeaderEventsReplaceTheDrawingWhenDone)
{
    TdxTreeList tree;
    tree.AddBand()->Caption = "Band";
    TdxTreeListColumn *column = tree.CreateColumn();
    column->Caption = "Col";
    tree.SetShowBands(true);
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    auto *bandHeader = tree.findChild<TdxTreeListBandHeader *>();
    ASSERT_NE(bandHeader, nullptr);
    QImage image(100, 20, QImage::Format_RGB32);
    for (bool done : {false, true}) {
        int bands = 0, headers = 0;
        QObject *sender = nullptr;
        // The handlers capture locals of this loop pass by reference, so they are replaced at the
        // start of each pass, before anything is drawn.
        tree.OnCustomDrawBand = [&](TCustomdxTreeList *, int band, QPainter &p, const QRect &r, QColor &,
                                    QString &text, bool &d) {
            ++bands;
            EXPECT_EQ(band, 0);
            EXPECT_EQ(text, "Band");
            p.fillRect(r, Qt::red);
            d = done;
        };
        column->OnCustomDrawColumnHeader = [&](QObject *s, TdxTreeListColumn *c, QPainter &p, const QRect &r,
                                               QString &text, QColor &, QFont &, Qt::Alignment &, bool &d) {
            ++headers;
            sender = s;
            EXPECT_EQ(c, column);
            EXPECT_EQ(text, "Col");
            p.fillRect(r, Qt::red);
            d = done;
        };
        image.fill(Qt::white);
        QPainter p(&image);
        tree.DrawColumnHeader(p, QRect(0, 0, 100, 20), 0);
        p.end();
        EXPECT_EQ(image.pixelColor(50, 10) == QColor(Qt::red), done) << done;
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(sender, &tree);
        const QImage band = bandHeader->grab().toImage();
        // A lower bound, because the band is painted through the widget's own paint path by
        // grab(), while the header count comes from one direct DrawColumnHeader call.
        EXPECT_GE(bands, 1);
        EXPECT_EQ(band.pixelColor(10, band.height() / 2) == QColor(Qt::red), done) << done;
    }
}

TEST(TreeListDrawHooks, HeaderRowsAndExpansionStamp)
{
    TdxTreeList tree;
    EXPECT_EQ(tree.HeaderMinRowCount(), 0) << "no column, no header row";
    TdxTreeListColumn *a = tree.CreateColumn();
    EXPECT_EQ(tree.HeaderMinRowCount(), 1);
    // Row indexes start at 0, so a single column at index 2 needs three rows, even though rows 0
    // and 1 hold no column.
    a->RowIndex = 2;
    EXPECT_EQ(tree.HeaderMinRowCount(), 3);
    TdxTreeListNode *parent = tree.Add();
    tree.AddChild(parent);
    const quint64 stamp = tree.ExpansionStamp();
    tree.ExpandNode(parent);
    // The stamp must grow on collapse as well as on expand. Returning to the old value would hide
    // the change from a caller that compares stamps.
    EXPECT_GT(tree.ExpansionStamp(), stamp);
    const quint64 expanded = tree.ExpansionStamp();
    tree.CollapseNode(parent);
    EXPECT_GT(tree.ExpansionStamp(), expanded);
}
