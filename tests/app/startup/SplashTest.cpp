/*
 * Checks the splash window through the app fixture: its look, its version label, its ownership and
 * what closing it does. Each test opens a splash with ShowSplash, which also sets the shared
 * pointer frmSplash, and then reads the form through either of them. The contrast test grabs the
 * picture as drawn and measures the label's text colour against the pixels behind it. The closing
 * tests count calls of the OnSystemClose hook, first the fixture's own and then one put over it
 * for a scope.
 */
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <cmath>
#include <gtest/gtest.h>

#include "tests/app/AppFixture.h"

using SplashForm = AppFormsTest;

TEST_F(SplashForm, ShowsItsPictureVersionAndHiddenProgress)
{
    TfrmSplash *splash = ShowSplash(nullptr);
    ASSERT_EQ(frmSplash.data(), splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(516, 390));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash->imgSplash->pixmap().size(), QSize(516, 390)) << "the built-in JPEG was not read";
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Version 7.1.1.2"));
    EXPECT_FALSE(splash->panelProgress->isVisible());
    EXPECT_EQ(splash->pbLoading->maximum(), 100);
    SetSplashProgress(100);
    EXPECT_EQ(splash->pbLoading->value(), 100);
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
namespace
{
double luminance(const QColor &c)
{
    // Undoes the gamma curve of one colour channel in 0 to 1: a straight line near black, a power
    // above it. 0 gives 0 and 1 gives 1, so white has luminance 0.2126 + 0.7152 + 0.0722 = 1.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter, and 0.05
    // keeps black from dividing by zero. White on black gives 1.05 / 0.05 = 21, equal colours give
    // 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// The version reads against the picture behind it: 4.5:1, the guidelines' bound for text, against
// the picture's mean colour there, and no pixel there below 3:1, their bound for bold text.
TEST_F(SplashForm, TheVersionContrastsWithThePictureBehindIt)
{
    TfrmSplash *splash = ShowSplash(nullptr);
    // Polishing applies the style to the label, so that the palette read next holds its final text
    // colour.
    splash->lblVersion->ensurePolished();
    const QColor text = splash->lblVersion->palette().color(QPalette::WindowText);
    const QImage picture = splash->imgSplash->grab().toImage();
    // Clipped to the picture, so every pixel read in the loop lies inside the image.
    const QRect behind = splash->lblVersion->geometry().intersected(picture.rect());
    ASSERT_FALSE(behind.isEmpty());
    // 21 is the highest ratio there is, so the first pixel can only keep or lower it.
    double worst = 21, red = 0, green = 0, blue = 0;
    for (int y = behind.top(); y <= behind.bottom(); ++y)
        for (int x = behind.left(); x <= behind.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            worst = std::min(worst, contrast(text, pixel));
            red += pixel.redF();
            green += pixel.greenF();
            blue += pixel.blueF();
        }
    const double n = double(behind.width()) * behind.height();
    EXPECT_GE(contrast(text, QColor::fromRgbF(float(red / n), float(green / n), float(blue / n))), 4.5)
        << "text " << text.name().toStdString();
    EXPECT_GE(worst, 3.0) << "text " << text.name().toStdString();
}

TEST_F(SplashForm, VersionLabelFollowsTheLanguage)
{
    // The first line lists the languages with their numbers, the second gives one word in each of
    // them, in the same order.
    Dictionary().LoadFromData(QByteArrayLiteral("9;English;English;en-US\t7;German;Deutsch;de-DE\n"
                                                "Version\tFassung\n"));
    ShowSplash(nullptr);
    ASSERT_TRUE(Dictionary().SetCurrentLanguage(7));
    EXPECT_EQ(frmSplash->lblVersion->text(), QStringLiteral("Fassung 7.1.1.2"));
    ASSERT_TRUE(Dictionary().SetCurrentLanguage(9));
    EXPECT_EQ(frmSplash->lblVersion->text(), QStringLiteral("Version 7.1.1.2"));
}

TEST_F(SplashForm, OneReferenceForEverySplash)
{
    // A QPointer turns null when its object is destroyed, which is how the test sees a splash
    // being freed.
    QPointer<TfrmSplash> first = ShowSplash(nullptr);
    QPointer<TfrmSplash> second = ShowSplash(nullptr);
    EXPECT_TRUE(first.isNull()) << "an unowned splash replaced by a new one must be freed";
    EXPECT_EQ(frmSplash.data(), second.data());

    auto owner = std::make_unique<QWidget>();
    QPointer<TfrmSplash> owned = ShowSplash(owner.get());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(owned->parent(), owner.get());
    EXPECT_TRUE(owned->isWindow()) << "an owned splash is still a window of its own";
    owner.reset();
    EXPECT_TRUE(frmSplash.isNull()) << "the splash goes with its owner";

    FreeSplash();
    SetSplashProgress(50); // nothing to move
    EXPECT_TRUE(frmSplash.isNull());
}

TEST_F(SplashForm, SystemCloseEndsTheProgramAndNothingElse)
{
    ShowSplash(nullptr);
    // The close is passed to the hook and the form stays up, so frmSplash remains usable.
    frmSplash->close();
    EXPECT_EQ(systemCloses, 1);
    ASSERT_FALSE(frmSplash.isNull());
    EXPECT_TRUE(frmSplash->isVisible());
}

TEST_F(SplashForm, AHooksScopeRestoresTheHooksItFound)
{
    ShowSplash(nullptr);
    int innerCloses = 0;
    {
        // Starts from a copy of the current hooks, so only OnSystemClose differs inside the block.
        TSplashHooks hooks = SplashHooks();
        hooks.OnSystemClose = [&innerCloses] { ++innerCloses; };
        const TSplashHooksScope inner(std::move(hooks));
        frmSplash->close();
        EXPECT_EQ(innerCloses, 1);
        EXPECT_EQ(systemCloses, 0) << "the inner scope's close answers";
    }
    frmSplash->close();
    EXPECT_EQ(innerCloses, 1);
    EXPECT_EQ(systemCloses, 1) << "the fixture's close again";
}
