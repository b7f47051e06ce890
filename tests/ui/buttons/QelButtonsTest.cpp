/*
 * Checks how buttons derive their glyph from an image list, an index, a disabled list and a glyph
 * count, and which controls register with the frame controller. The list tests change one input at
 * a time and read pixels back, so the order of the setter calls is part of what is tested. The
 * fixture's images are told apart by colour. The bitmap button is given its pictures directly and
 * swaps them with its enabled state.
 */
#include "tests/support/ImageListFixtures.h"
#include <gtest/gtest.h>

#include "ui/buttons/QelButtons.h"

namespace
{

using Lists = testsupport::ImageLists;

TEST(QelMenuButton, GlyphFromListIsNotStoredAndFollowsIndex)
{
    Lists lists;
    TQelMenuButton button;
    EXPECT_EQ(button.ImageIndex(), -1);
    EXPECT_EQ(button.SecureReadByte2, soB2_NonSecureData);
    EXPECT_TRUE(QelFrameController().HasControl(&button));

    // Index before the list: nothing is built until the list arrives.
    button.SetImageIndex(2);
    EXPECT_TRUE(button.Glyph().isNull());
    button.SetImages(&lists.images);
    // StoresGlyph is false while the list supplies the picture. It turns true as soon as index or
    // list no longer yields an image, and the last glyph then counts as the button's own.
    EXPECT_FALSE(button.StoresGlyph());
    ASSERT_EQ(button.Glyph().size(), QSize(16, 16));
    EXPECT_EQ(button.Glyph().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_FALSE(button.icon().isNull());

    button.SetImageIndex(3); // outside the three images
    EXPECT_TRUE(button.StoresGlyph());
    EXPECT_EQ(button.Glyph().pixelColor(8, 8), QColor(Qt::blue)); // kept, not rebuilt

    // Two glyphs put the disabled image beside the normal one.
    button.SetImageIndex(0);
    button.SetNumGlyphs(2);
    button.SetDisabledImages(&lists.disabled);
    ASSERT_EQ(button.Glyph().size(), QSize(32, 16));
    EXPECT_EQ(button.Glyph().pixelColor(4, 4), QColor(Qt::red));
    // Two 16-pixel halves make 32 pixels, so x = 20 is column 4 of the disabled half, while x = 4
    // lies in the normal one.
    EXPECT_EQ(button.Glyph().pixelColor(20, 4), QColor(Qt::darkGray));

    // A list freed before the button is forgotten.
    {
        TQelMenuButton other;
        auto list = std::make_unique<TImageList>();
        other.SetImages(list.get());
        // The list is freed by hand because the button, still in scope, has to notice the loss
        // itself and drop its pointer.
        list.reset();
        EXPECT_EQ(other.Images(), nullptr);
        other.SetImageIndex(0);
        EXPECT_TRUE(other.StoresGlyph());
    }
}

TEST(QelBitBtn, NumGlyphsIsLimitedWhileTheGlyphComesFromTheList)
{
    Lists lists;
    struct Case {
        bool withAction;
        bool fromList;
        int expected;
    };
    // All rounds ask for 4 glyphs. The list alone allows 2, an attached action lowers that to 1,
    // and without a list the 4 is kept. The glyph width follows the limited count: 32 or 16
    // pixels.
    for (const Case &c : {Case{false, true, 2}, Case{true, true, 1}, Case{false, false, 4}}) {
        TQelBitBtn button;
        TCustomAction action;
        if (c.withAction)
            button.SetAction(&action);
        if (c.fromList) {
            button.SetImages(&lists.images);
            button.SetImageIndex(1);
        }
        button.SetNumGlyphs(4);
        EXPECT_EQ(button.NumGlyphs(), c.expected) << c.withAction << c.fromList;
        if (c.fromList) {
            EXPECT_EQ(button.Glyph().width(), 16 * c.expected);
        }
    }
    // Not registered with the frame controller.
    TQelBitBtn button;
    EXPECT_FALSE(QelFrameController().HasControl(&button));
}

TEST(QelBitBtn, DisabledImagesOnlyCountWithTwoGlyphs)
{
    Lists lists;
    TQelBitBtn button;
    button.SetImages(&lists.images);
    button.SetImageIndex(0);
    const QImage before = button.Glyph();
    ASSERT_EQ(before.size(), QSize(16, 16));
    button.SetDisabledImages(&lists.disabled);
    // A single glyph has no disabled half, so setting the disabled list must leave the picture
    // unchanged.
    EXPECT_EQ(button.Glyph(), before);

    button.SetNumGlyphs(2); // rebuilt with the disabled image beside
    ASSERT_EQ(button.Glyph().width(), 32);
    EXPECT_EQ(button.Glyph().pixelColor(20, 4), QColor(Qt::darkGray));
    button.SetDisabledImages(nullptr); // rebuilt: transparent beside
    // The glyph count is still 2, so the second half remains and is filled with the transparent
    // colour instead of a picture.
    EXPECT_EQ(button.Glyph().pixelColor(20, 4), QelGlyphTransparentColor);
}

TEST(QelBmpButton, FramedAndShowsItsDisabledBitmapWhileDisabled)
{
    TQelBmpButton button;
    EXPECT_TRUE(QelFrameController().HasControl(&button));
    EXPECT_FALSE(button.DisabledOnCheckOut);
    EXPECT_EQ(button.QelHelpHint, "");
    EXPECT_TRUE(button.icon().isNull());

    // Both bitmaps have the same size and differ only in colour, so the comparisons below can tell
    // which one is shown.
    QImage up(20, 12, QImage::Format_RGB32), disabled(20, 12, QImage::Format_RGB32);
    up.fill(Qt::red);
    disabled.fill(Qt::darkGray);
    button.SetUpBitmap(up);
    EXPECT_EQ(button.ShownBitmap(), up);
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(button.iconSize(), QSize(20, 12));

    button.setEnabled(false); // no disabled bitmap yet: the up one stays
    EXPECT_EQ(button.ShownBitmap(), up);
    button.SetDisabledBitmap(disabled);
    EXPECT_EQ(button.ShownBitmap(), disabled);
    // The Normal mode is asked for although the button is disabled: the button puts the shown
    // bitmap into the icon itself and does not rely on Qt's disabled mode.
    EXPECT_EQ(button.icon().pixmap(20, 12, QIcon::Normal).toImage().pixelColor(5, 5), QColor(Qt::darkGray));
    button.setEnabled(true);
    EXPECT_EQ(button.icon().pixmap(20, 12, QIcon::Normal).toImage().pixelColor(5, 5), QColor(Qt::red));
}

TEST(QelListBox, KeyedAndFramed)
{
    TQelListBox box;
    box.QelKey = "Status";
    box.SecurID = 12;
    // Reading through the interface shows that it reports the SecurID field set directly above.
    EXPECT_EQ(dynamic_cast<IQelDataControl *>(&box)->GetSecurID(), 12);
    EXPECT_TRUE(QelFrameController().HasControl(&box));
    TQelButton button;
    EXPECT_TRUE(QelFrameController().HasControl(&button));
    EXPECT_FALSE(button.DisabledOnCheckOut);
}

} // namespace
