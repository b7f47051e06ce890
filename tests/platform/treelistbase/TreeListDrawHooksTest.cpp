// The band and cell drawing of the tree-list base, its header row count and its
// expansion stamp.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/treelistcolumns/TdxTreeListCheckColumn.h"

#include <QTest>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Draws bands and cells of a tree list and checks both what the custom-draw events were handed and
// which pixels remained. Band and cell events can set a done flag; the normal drawing must then
// leave the picture as the event left it. Cells are drawn by calling DrawCell with a painter on a
// pre-filled image, so they need no shown window, while the band header is grabbed from an exposed
// one. The last test covers the header row count and the expansion stamp.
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
    // The handler paints red in both passes, so the flag alone decides the result: with false the
    // normal drawing covers the red, with true the red stays.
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
        // A grab may paint more than once, so the count has just a lower bound. Without it the
        // pass with done false would succeed even if the event never fired.
        EXPECT_GE(bands, 1);
        EXPECT_EQ(band.pixelColor(10, band.height() / 2) == QColor(Qt::red), done) << done;
    }
}

// Draws one cell per case and compares the fill in two places: the colour handed to the list's
// event and the pixel that remains. By the table, the highlight wins over the read-only colour,
// that over the column colour, and that over the row's or base fill; print mode drops the
// highlight.
TEST(TreeListDrawHooks, CellFillsFollowTheRowTheColumnAndTheHighlight)
{
    TdxTreeList tree;
    TdxTreeListColumn *tinted = tree.CreateColumn();
    TdxTreeListColumn *plain = tree.CreateColumn();
    const QColor tint(200, 230, 250);
    tinted->Color = tint;
    TdxTreeListNode *data = tree.Add();
    data->SetStrings(0, "cell");
    data->SetStrings(1, "cell");
    TdxTreeListNode *group = tree.Add();
    group->SetStrings(0, "group");
    group->SetRowKind(rkGroup);
    TdxTreeListNode *summary = tree.Add();
    summary->SetStrings(1, "Sum 3");
    summary->SetRowKind(rkLevelSummary);
    const QPalette palette = tree.palette();
    const struct {
        const char *name;
        TdxTreeListNode *node;
        TdxTreeListColumn *column;
        bool colorOnReadOnly, readOnly, selected, print;
        QColor fill;
        bool columnStep;
    } cases[] = {
        {"the column colour", data, tinted, false, false, false, false, tint, true},
        {"no colour: the base", data, plain, false, false, false, false, palette.color(QPalette::Base), true},
        {"read-only colour over the column colour", data, tinted, true, true, false, false,
         palette.color(QPalette::Button), true},
        {"read-only colour on an editable column", data, tinted, true, false, false, false, tint, true},
        {"read-only without its colour", data, tinted, false, true, false, false, tint, true},
        {"selected: the highlight", data, tinted, true, true, true, false, palette.color(QPalette::Highlight),
         true},
        {"selected in print", data, tinted, false, false, true, true, tint, true},
        {"summary row: the button fill", summary, plain, false, false, false, false,
         palette.color(QPalette::Button), true},
        {"summary row, coloured column", summary, tinted, false, false, false, false, tint, true},
        {"group row: no column step", group, tinted, false, false, false, false, tint, false},
    };
    for (const auto &c : cases) {
        c.column->ColorOnReadOnly = c.colorOnReadOnly;
        c.column->ReadOnly = c.readOnly;
        tree.SetPrintMode(c.print);
        int columnSteps = 0;
        QColor handed;
        // Counts calls and changes nothing, so the colour that reaches the list's event is the one
        // the drawing chose.
        c.column->OnCustomDrawCell = [&](TdxTreeListColumn *, QPainter &, const QRect &, TdxTreeListNode *,
                                         bool, bool, QString &, QColor &, QFont &, QColor &, Qt::Alignment &,
                                         bool &) { ++columnSteps; };
        tree.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int,
                                    bool, bool, QString &, QColor &colour, QFont &, Qt::Alignment &,
                                    bool &) { handed = colour; };
        QImage image(100, 40, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            tree.DrawCell(painter, image.rect(), c.node, c.column->Index(), c.selected, false);
        }
        EXPECT_EQ(columnSteps, c.columnStep ? 1 : 0) << c.name;
        EXPECT_EQ(handed, c.fill) << c.name;
        EXPECT_EQ(image.pixelColor(50, 1), c.fill) << c.name;
        // The handler refers to this pass's columnSteps, so it is taken off before that variable
        // goes.
        c.column->OnCustomDrawCell = nullptr;
        c.column->ColorOnReadOnly = c.column->ReadOnly = false;
    }
}

TEST(TreeListDrawHooks, CheckCellsPaintTheBoxOfTheTextTheEventsLeave)
{
    TdxTreeList tree;
    auto *check = new TdxTreeListCheckColumn(&tree);
    TdxTreeListNode *node = tree.Add();
    node->SetStrings(0, check->ValueChecked);
    const QColor base = tree.palette().color(QPalette::Base);
    // Paints the reference: the box on the base colour, which is the fill of an unselected cell in
    // a column without a colour. Size and format match the drawn cell's image, because the two are
    // compared as whole images.
    auto boxOf = [&](const QString &state) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(base);
        QPainter painter(&image);
        check->PaintCheckBox(painter, image.rect(), state, &tree);
        return image;
    };
    const struct {
        const char *name;
        QString given; // the text the list's event leaves; null: as it came
        bool done;
        QString box;
    } cases[] = {
        {"the stored state", QString(), false, check->ValueChecked},
        {"the state the event gives", check->ValueUnchecked, false, check->ValueUnchecked},
        {"drawn by the event", QString(), true, QString()},
    };
    for (const auto &c : cases) {
        QString handed;
        tree.OnCustomDrawCell = [&](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *, int,
                                    bool, bool, QString &text, QColor &, QFont &, Qt::Alignment &,
                                    bool &done) {
            // Taken before the text is replaced, so it shows the stored state even in the case
            // that hands back another one.
            handed = text;
            if (!c.given.isNull())
                text = c.given;
            done = c.done;
        };
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            tree.DrawCell(painter, image.rect(), node, 0, false, false);
        }
        EXPECT_EQ(handed, check->ValueChecked) << c.name;
        if (c.done) {
            QImage untouched(40, 20, QImage::Format_ARGB32);
            untouched.fill(Qt::black);
            EXPECT_EQ(image, untouched) << c.name;
        } else {
            EXPECT_EQ(image, boxOf(c.box)) << c.name;
            // Also compares with the opposite state: if both boxes looked alike, the check above
            // would prove nothing. In the second case the image must match the unchecked box and
            // differ from the checked one.
            EXPECT_NE(image,
                      boxOf(c.box == check->ValueChecked ? check->ValueUnchecked : check->ValueChecked))
                << c.name;
        }
    }
}

TEST(TreeListDrawHooks, HeaderRowsAndExpansionStamp)
{
    TdxTreeList tree;
    EXPECT_EQ(tree.HeaderMinRowCount(), 0) << "no column, no header row";
    TdxTreeListColumn *a = tree.CreateColumn();
    EXPECT_EQ(tree.HeaderMinRowCount(), 1);
    a->RowIndex = 2;
    // The count follows the row index, not the number of columns: one column at index 2 needs rows
    // 0, 1 and 2, so 3.
    EXPECT_EQ(tree.HeaderMinRowCount(), 3);
    TdxTreeListNode *parent = tree.Add();
    tree.AddChild(parent);
    const quint64 stamp = tree.ExpansionStamp();
    tree.ExpandNode(parent);
    EXPECT_GT(tree.ExpansionStamp(), stamp);
    const quint64 expanded = tree.ExpansionStamp();
    tree.CollapseNode(parent);
    // Collapsing must raise the stamp again, not bring back the value from before the expansion,
    // so an equal stamp cannot hide a change in between.
    EXPECT_GT(tree.ExpansionStamp(), expanded);
}
