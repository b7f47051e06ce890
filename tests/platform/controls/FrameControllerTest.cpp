/*
 * Tests the choice and drawing of control frames, then the scaling and drawing of an image list.
 * Both draw into small images in memory and look at single pixels, so no window is needed. For
 * frames, the settings first decide which style applies, and the palette supplies a colour where
 * the settings name none.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/controls/FrameController.h"
#include "platform/controls/ImageList.h"

namespace
{

// Fixed colours keep the expected pixels independent of the desktop's theme.
QPalette pinnedPalette()
{
    QPalette p;
    p.setColor(QPalette::Dark, QColor(10, 20, 30));
    p.setColor(QPalette::Light, QColor(250, 250, 250));
    return p;
}

QImage drawn(const TFrameSettings &s, bool focused)
{
    // At 10 by 8 pixels the right edge is column 9 and the bottom edge row 7, the places the tests
    // probe.
    QImage img(10, 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    DrawFrame(p, img.rect(), s, focused, pinnedPalette());
    return img;
}

TEST(FrameLookTest, TheStyleShownFollowsVisibilityFlatnessAndFocus)
{
    TFrameSettings s;
    s.FrameStyle = fsRaised;
    s.FrameFlatStyle = fsGroove;
    s.FrameFocusStyle = fsLowered;
    EXPECT_EQ(CurrentFrameStyle(s, true), fsNone) << "not visible";
    s.FrameVisible = true;
    // Focus plays no part until the frame is flat; after that it chooses between the flat style
    // and the focus style.
    EXPECT_EQ(CurrentFrameStyle(s, true), fsRaised);
    s.FrameFlat = true;
    EXPECT_EQ(CurrentFrameStyle(s, false), fsGroove);
    EXPECT_EQ(CurrentFrameStyle(s, true), fsLowered);
}

TEST(FrameLookTest, StatusFrameIsDrawnInTheFrameColourOnTheNamedSidesOnly)
{
    TFrameSettings s;
    s.FrameVisible = true;
    s.FrameStyle = fsStatus;
    s.FrameSides = TSides(sdLeft | sdBottom);
    const QImage img = drawn(s, false);
    // The palette's Dark colour, used as long as FrameColor is not set.
    const QColor shadow(10, 20, 30);
    EXPECT_EQ(img.pixelColor(0, 3), shadow);
    EXPECT_EQ(img.pixelColor(5, 7), shadow);
    EXPECT_EQ(img.pixelColor(9, 3), QColor(Qt::white)) << "right side not named";
    EXPECT_EQ(img.pixelColor(5, 0), QColor(Qt::white)) << "top side not named";

    s.FrameColor = TFrameColor::FromColor(Qt::red);
    EXPECT_EQ(drawn(s, false).pixelColor(0, 3), QColor(Qt::red));

    s.FrameVisible = false;
    EXPECT_EQ(drawn(s, false).pixelColor(0, 3), QColor(Qt::white));
}

TEST(ImageListTest, ImagesAreScaledToTheListAndDrawnByIndex)
{
    TImageList list(nullptr, 4, 4);
    QImage big(8, 8, QImage::Format_ARGB32);
    big.fill(Qt::blue);
    EXPECT_EQ(list.Add(big), 0);
    EXPECT_EQ(list.Image(0).size(), QSize(4, 4));
    // An index past the end gives a null image, not an error.
    EXPECT_TRUE(list.Image(1).isNull());

    QImage canvas(6, 4, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. Drawn at column 2, the
        // image covers columns 2 to 5, so column 0 stays white unless the index outside the list
        // draws something.
        QPainter p(&canvas);
        list.Draw(p, 2, 0, 0);
        list.Draw(p, 0, 0, 5); // outside: nothing
    }
    EXPECT_EQ(canvas.pixelColor(3, 2), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::white));
}

} // namespace
