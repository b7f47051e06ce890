/*
 * Checks two combo boxes that draw an image beside each item. The first tests compare computed
 * item rectangles and drawn pixels for both text directions. The others connect the second combo
 * to a fake item source: the combo installs a change handler there, refills itself whenever the
 * handler is called, and removes the handler when it is given something else or destroyed.
 * Applying the selection then copies the chosen item's keys and security settings to a rich edit.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelRichEdit.h"

namespace
{

// The static list is filled on the first call only and shared by the tests, so they must not
// change or delete it. Two equal images make the indexes 0 and 1 valid.
TImageList *RedImages()
{
    static TImageList list(nullptr, 16, 16);
    if (list.Count() == 0) {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::red);
        list.Add(img);
        list.Add(img);
    }
    return &list;
}

TEST(QelComboBox, ItemLayoutByImagesAndDirection)
{
    TQelComboBox combo;
    EXPECT_EQ(combo.Style(), csOwnerDrawFixed);
    EXPECT_FALSE(combo.QelUseBoolean);
    EXPECT_EQ(combo.SecureWriteByte4, soB4_NonSecureData);
    combo.addItems({"a", "b", "c"});
    const QRect rect(0, 0, 100, 20);

    // No images, left to right: the platform draws the whole rectangle.
    TQelComboItemLayout l = combo.ItemLayout(0, rect);
    EXPECT_FALSE(l.OwnDrawn);
    EXPECT_EQ(l.ItemRect, rect);

    // Right to left: drawn by the combo, no image, text right-aligned 2 pixels in.
    combo.setLayoutDirection(Qt::RightToLeft);
    l = combo.ItemLayout(0, rect);
    EXPECT_TRUE(l.OwnDrawn);
    EXPECT_EQ(l.ImageIndex, -1);
    // The rectangle is 100 wide and loses 2 pixels on the right, which leaves 98.
    EXPECT_EQ(l.TextRect, QRect(0, 0, 98, 20));
    EXPECT_TRUE(l.TextFlags & Qt::AlignRight);
    combo.setLayoutDirection(Qt::LeftToRight);

    // With images: the column is cut off, the image sits 4 pixels inside it; an empty line or an
    // item past the last line draws no image, the text still starts at the shifted rectangle.
    combo.SetImages(RedImages());
    // Lines belong to items by position: item 0 names image 1, item 1 has an empty line, and item
    // 2 has no line at all.
    combo.SetImageIndexes({"1", ""});
    struct Case {
        int index;
        int image;
    };
    for (const Case &c : {Case{0, 1}, Case{1, -1}, Case{2, -1}}) {
        l = combo.ItemLayout(c.index, rect);
        EXPECT_TRUE(l.OwnDrawn);
        // The column takes the image width and 4 pixels on either side, 4 + 16 + 4 = 24. The text
        // starts 2 pixels further in, at 26, even where no image is drawn.
        EXPECT_EQ(l.ItemRect.left(), 24);
        EXPECT_EQ(l.ImageIndex, c.image) << c.index;
        EXPECT_EQ(l.TextRect.left(), 26) << c.index;
    }
    // The image is centred vertically: (20 - 16) / 2 = 2.
    EXPECT_EQ(combo.ItemLayout(0, rect).ImagePos, QPoint(4, 2));

    // Right-to-left application: the column is on the right.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    l = combo.ItemLayout(0, rect);
    // The direction is global to the application, so it is put back before the expectations and
    // later tests start left to right.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    combo.setLayoutDirection(Qt::LeftToRight);
    // The column is now taken off the right, 100 - 24 = 76, and the image sits 4 pixels into it,
    // at 80.
    EXPECT_EQ(l.ItemRect, QRect(0, 0, 76, 20));
    EXPECT_EQ(l.ImagePos.x(), 80);

    EXPECT_EQ(combo.MeasureItem(-1), combo.fontMetrics().height() + 2);
    EXPECT_EQ(combo.MeasureItem(0), combo.fontMetrics().height() + 4);
}

TEST(QelComboBox, DrawsImageOnlyWhereItsLineNamesOne)
{
    TQelComboBox combo;
    combo.addItems({"a", "b"});
    combo.SetImages(RedImages());
    combo.SetImageIndexes({"0", ""});
    QImage canvas(100, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter p(&canvas);
        combo.DrawItem(p, 0, QRect(0, 0, 100, 20), false);
        combo.DrawItem(p, 1, QRect(0, 20, 100, 20), false);
    }
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::red));
    // The second row starts at y = 20, so (10, 30) is the same spot within its row as (10, 10) in
    // the first. An image drawn there would have made it red.
    EXPECT_NE(canvas.pixelColor(10, 30), QColor(Qt::red));
}

// Holds a single change handler, so installing another one replaces it and an empty one
// disconnects. Editing items directly sends no notice; only Resize does.
struct FakeSource : QObject, IQelRTFComboSource {
    std::vector<Item> items;
    bool collection = true;
    std::function<void()> changed;
    bool HasComboCollection() const override { return collection; }
    int ComboItemCount() const override { return int(items.size()); }
    Item ComboItem(int i) const override { return items[size_t(i)]; }
    void SetComboItemsChanged(std::function<void()> h) override { changed = std::move(h); }
    void Resize(int n)
    {
        items.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            items[size_t(i)].Caption = QString("Field %1").arg(i);
            items[size_t(i)].ImageIndex = i;
            items[size_t(i)].QelKey = QString("key%1").arg(i);
        }
        // Called after all items are filled in, so the combo never reads half-written ones. The
        // test for a handler is needed because Resize also runs before a combo is connected, and
        // calling an empty std::function throws.
        if (changed)
            changed();
    }
};

TEST(QelRTFComboBox, RefillsOnCollectionChangesAndKeepsTheSelection)
{
    FakeSource source;
    source.Resize(5);
    TQelRTFComboBox combo;
    combo.SetQelComboItems(&source);
    ASSERT_EQ(combo.Count(), 5);
    EXPECT_EQ(combo.itemText(2), "Field 2");
    EXPECT_EQ(combo.ImageIndexes(), QStringList({"0", "1", "2", "3", "4"}));
    EXPECT_EQ(combo.ItemIndex(), 0);

    combo.SetItemIndex(3);
    source.Resize(4);
    EXPECT_EQ(combo.Count(), 4);
    // With four items index 3 is still valid and is kept. With three it is past the end, and the
    // selection falls back to 0.
    EXPECT_EQ(combo.ItemIndex(), 3);
    source.Resize(3);
    EXPECT_EQ(combo.ItemIndex(), 0);

    // A component that is not a source, or none, clears the combo and stops following.
    QObject other;
    combo.SetQelComboItems(&other);
    EXPECT_EQ(combo.QelComboItems(), nullptr);
    EXPECT_EQ(combo.Count(), 0);
    EXPECT_TRUE(combo.ImageIndexes().isEmpty());
    // The combo has taken its handler out of the old source, so later changes there no longer
    // reach it.
    EXPECT_FALSE(source.changed);
}

TEST(QelRTFComboBox, FreedComboIsNoLongerCalled)
{
    FakeSource source;
    source.Resize(2);
    {
        TQelRTFComboBox combo;
        combo.SetQelComboItems(&source);
        EXPECT_TRUE(source.changed);
    }
    // The handler refers to the combo, so the combo has to remove it when it is destroyed.
    EXPECT_FALSE(source.changed);
    source.Resize(3); // must not touch the freed combo
}

TEST(QelRTFComboBox, ApplySelectedItemRetargetsTheRichEdit)
{
    FakeSource source;
    source.Resize(2);
    source.items[1].QelBroker = TQelEnumBroker(2);
    source.items[1].QelSecondKey = "second";
    source.items[1].QelSecondKeyInt = 7;
    source.items[1].SecurID = 42;
    source.items[1].Secure.SecureReadByte1 = TSecureByte1Op(3);
    TQelRichEdit rtf;
    rtf.QelKey = "before";
    TQelRTFComboBox combo;

    // Nothing without a component, a rich edit or items.
    combo.SetQelRTF(&rtf);
    combo.ApplySelectedItem();
    EXPECT_EQ(rtf.QelKey, "before");
    FakeSource empty;
    combo.SetQelComboItems(&empty);
    combo.ApplySelectedItem();
    EXPECT_EQ(rtf.QelKey, "before");

    combo.SetQelComboItems(&source);
    // Item 1 is chosen instead of the default 0, so the values below can only come from the
    // selected item.
    combo.SetItemIndex(1);
    combo.ApplySelectedItem();
    EXPECT_EQ(rtf.QelKey, "key1");
    EXPECT_EQ(rtf.QelBroker, TQelEnumBroker(2));
    EXPECT_EQ(rtf.QelSecondKey, "second");
    EXPECT_EQ(rtf.QelSecondKeyInt, 7);
    EXPECT_EQ(rtf.SecurID, 42);
    EXPECT_EQ(rtf.SecureReadByte1, TSecureByte1Op(3));
    // The rich edit's own bytes past the eighth stay.
    EXPECT_EQ(rtf.SecureReadByte9, soB9_NONE);
}

TEST(QelRTFComboBox, ImageStaysLeftInRightToLeftApplication)
{
    TQelRTFComboBox combo;
    combo.addItems({"a"});
    combo.SetImages(RedImages());
    combo.SetImageIndexes({"0"});
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const TQelComboItemLayout l = combo.ItemLayout(0, QRect(0, 0, 100, 20));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    combo.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(l.ItemRect, QRect(0, 0, 76, 20));
    // The item rectangle shrinks on the right as in TQelComboBox, but the image does not move
    // there. It lies 4 pixels into a 24-pixel column left of the rectangle, 0 - 24 + 4 = -20,
    // where TQelComboBox gives 80.
    EXPECT_EQ(l.ImagePos.x(), -20);
}

} // namespace
