// The band drawing event of the tree-list base, its header row count and its
// expansion stamp.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QTest>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(TreeListDrawHooks, BandEventReplacesTheDrawingWhenDone)
{
    TdxTreeList tree;
    tree.AddBand()->Caption = "Band";
    tree.CreateColumn()->Caption = "Col";
    tree.SetShowBands(true);
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    auto *bandHeader = tree.findChild<TdxTreeListBandHeader *>();
    ASSERT_NE(bandHeader, nullptr);
    for (bool done : {false, true}) {
        int bands = 0;
        tree.OnCustomDrawBand = [&](TCustomdxTreeList *, int band, QPainter &p, const QRect &r, QColor &,
                                    QString &text, bool &d) {
            ++bands;
            EXPECT_EQ(band, 0);
            EXPECT_EQ(text, "Band");
            p.fillRect(r, Qt::red);
            d = done;
        };
        const QImage band = bandHeader->grab().toImage();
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
    a->RowIndex = 2;
    EXPECT_EQ(tree.HeaderMinRowCount(), 3);
    TdxTreeListNode *parent = tree.Add();
    tree.AddChild(parent);
    const quint64 stamp = tree.ExpansionStamp();
    tree.ExpandNode(parent);
    EXPECT_GT(tree.ExpansionStamp(), stamp);
    const quint64 expanded = tree.ExpansionStamp();
    tree.CollapseNode(parent);
    EXPECT_GT(tree.ExpansionStamp(), expanded);
}
