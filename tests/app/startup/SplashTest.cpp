#include <QLabel>
#include <QProgressBar>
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

TEST_F(SplashForm, VersionLabelFollowsTheLanguage)
{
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
