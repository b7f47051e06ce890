/*
 * Checks which eighteen-slot colour scheme the panels get from a visual style, how the counted
 * load of the style library behaves, and the arithmetic that lightens colours and derives the
 * classic scheme. The fixture replaces the library loader with lambdas over a FakeTheme, whose
 * fields a test changes to play out a state. The load count outlives a single test, so the fixture
 * clears it before the fake goes in and again before the fake goes out. The last two suites use no
 * fixture; the palette one changes the application's palette and puts it back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <optional>

#include "ui/panels/WqXPThemes.h"

namespace
{

// A visual-styles library whose answers the test sets.
struct FakeTheme {
    // Looked at only while the library is being loaded, as is hasAppThemed. The other answers are
    // read at each call, so a test can change them after the load.
    bool exists = true;
    bool themeActive = true;
    bool appThemed = true;
    bool nameReadable = true;
    bool hasAppThemed = true;
    QString name = "NormalColor";
    int loads = 0;
    int closes = 0;
};

class XPThemesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops loads made before the test, so the count starts at 0 and the next load has to go
        // through the fake loader.
        FinalizeXPThemes();
        TWqThemeHooks hooks = WqThemeHooks();
        hooks.LoadLibrary = [this]() -> std::unique_ptr<TWqThemeLibrary> {
            ++fake.loads;
            if (!fake.exists)
                return nullptr;
            auto lib = std::make_unique<TWqThemeLibrary>();
            lib->IsThemeActive = [this] { return fake.themeActive; };
            // When this is skipped, IsAppThemed stays an empty std::function, which plays a
            // library without that entry point.
            if (fake.hasAppThemed)
                lib->IsAppThemed = [this] { return fake.appThemed; };
            lib->GetCurrentThemeName = [this](QString &n, int capacity) {
                EXPECT_EQ(capacity, 60);
                n = fake.name;
                return fake.nameReadable;
            };
            lib->CloseThemeData = [this](HTHEME) {
                ++fake.closes;
                return true;
            };
            return lib;
        };
        m_library.emplace(std::move(hooks));
    }
    void TearDown() override
    {
        // The fake library's lambdas capture this fixture, so the library has to go before the
        // fixture does. The hooks are removed after that, and only then does the closing load run,
        // without the fake.
        FinalizeXPThemes();
        m_library.reset();
        LoadThemeLibrary(); // the unit's own load at start
    }
    // Fills every slot with (1, 2, 3), a colour no scheme here produces, so a slot that still
    // holds it was not written.
    static TWqColorScheme marked()
    {
        TWqColorScheme s;
        s.Colors.fill(TColor::Rgb(1, 2, 3));
        return s;
    }

    FakeTheme fake;
    std::optional<TWqThemeHooksScope> m_library;
};

TEST_F(XPThemesTest, TheThreeStandardSchemesGiveTheirColours)
{
    // One load serves all three cases: only the name changes below, and GetXPColorScheme picks it
    // up on its next call.
    ASSERT_TRUE(LoadThemeLibrary());
    struct Case {
        QString name;
        TColor slot1, slot12, slot15;
    };
    // Platform colour integers, red in the low byte: 16572875 = (203, 225, 252) and so on.
    const Case cases[] = {
        {"NormalColor", TColor::Rgb(203, 225, 252), TColor::Rgb(14, 66, 156), TColor::Rgb(3, 56, 147)},
        {"HomeStead", TColor::Rgb(234, 240, 207), TColor::Rgb(73, 91, 67), TColor::Rgb(99, 122, 68)},
        {"Metallic", TColor::Rgb(225, 226, 236), TColor::Rgb(119, 118, 151), TColor::Rgb(112, 111, 145)},
    };
    for (const Case &c : cases) {
        fake.name = c.name;
        TWqColorScheme s = marked();
        ASSERT_TRUE(GetXPColorScheme(s)) << c.name.toStdString();
        EXPECT_EQ(s.Slot(1), c.slot1) << c.name.toStdString();
        EXPECT_EQ(s.Slot(12), c.slot12) << c.name.toStdString();
        EXPECT_EQ(s.Slot(15), c.slot15) << c.name.toStdString();
        // Slots 5, 8, 10 and 16 to 18 are expected alike in the three schemes, so they stand here
        // and not in the table.
        EXPECT_EQ(s.Slot(5), TColor::Rgb(255, 255, 220));
        EXPECT_EQ(s.Slot(8), TColor::Rgb(238, 149, 21));
        EXPECT_EQ(s.Slot(10), TColor::Rgb(232, 127, 8));
        EXPECT_EQ(s.Slot(16), clWhite);
        EXPECT_EQ(s.Slot(17), clBlack);
        EXPECT_EQ(s.Slot(18), clBlack);
        for (int slot = 1; slot <= 18; ++slot)
            EXPECT_NE(s.Slot(slot), TColor::Rgb(1, 2, 3)) << "slot " << slot << " left unset";
    }
    EXPECT_EQ(ColorSchemeName(), "Metallic");
}

TEST_F(XPThemesTest, AnyOtherStateAnswersFalseAndLeavesTheSchemeAlone)
{
    struct Case {
        const char *name;
        std::function<void(FakeTheme &)> set;
    };
    const Case cases[] = {
        {"no library", [](FakeTheme &f) { f.exists = false; }},
        {"visual style off", [](FakeTheme &f) { f.themeActive = false; }},
        {"application not themed", [](FakeTheme &f) { f.appThemed = false; }},
        {"entry point missing", [](FakeTheme &f) { f.hasAppThemed = false; }},
        {"name unreadable", [](FakeTheme &f) { f.nameReadable = false; }},
        {"other scheme", [](FakeTheme &f) { f.name = "Royale"; }},
        {"case differs", [](FakeTheme &f) { f.name = "normalcolor"; }},
        {"empty name", [](FakeTheme &f) { f.name = ""; }},
    };
    for (const Case &c : cases) {
        // Ends the previous case's load first. Otherwise the count would still be above 0, and the
        // new case would go on with the old library instead of calling the loader.
        FinalizeXPThemes();
        fake = FakeTheme();
        c.set(fake);
        // Only a missing library makes the load itself fail. In the other cases it succeeds, and
        // the refusal comes later from GetXPColorScheme.
        EXPECT_EQ(LoadThemeLibrary(), fake.exists) << c.name;
        TWqColorScheme s = marked();
        EXPECT_FALSE(GetXPColorScheme(s)) << c.name;
        EXPECT_EQ(s, marked()) << c.name;
    }
}

TEST_F(XPThemesTest, LoadsAreCountedAndTheLastUnloadFreesTheLibrary)
{
    EXPECT_EQ(ThemeLibraryLoadCount(), 0);
    EXPECT_TRUE(LoadThemeLibrary());
    EXPECT_TRUE(LoadThemeLibrary());
    EXPECT_EQ(ThemeLibraryLoadCount(), 2);
    EXPECT_EQ(fake.loads, 1) << "the library is loaded once";
    UnloadThemeLibrary();
    EXPECT_TRUE(ThemeLibraryLoaded());
    EXPECT_TRUE(IsThemingActive());
    UnloadThemeLibrary();
    EXPECT_FALSE(ThemeLibraryLoaded());
    EXPECT_FALSE(IsThemingActive());
    UnloadThemeLibrary();
    EXPECT_EQ(ThemeLibraryLoadCount(), 0) << "never below 0";

    // A failed load still counts, and the next load tries again.
    fake.exists = false;
    EXPECT_FALSE(LoadThemeLibrary());
    EXPECT_EQ(ThemeLibraryLoadCount(), 1);
    fake.exists = true;
    EXPECT_TRUE(LoadThemeLibrary());
    // Clears the count in one step, although two loads, one failed and one good, are outstanding
    // here.
    FinalizeXPThemes();
    EXPECT_EQ(ThemeLibraryLoadCount(), 0);
    EXPECT_FALSE(ThemeLibraryLoaded());
}

TEST_F(XPThemesTest, WithoutAnXPStyleTheQtStyleGivesTheClassicScheme)
{
    // Covers the fixture's fake for this test only. Being a local, it ends before TearDown runs.
    const TWqThemeHooksScope qtStyle(TWqThemeHooks::Defaults());
    ASSERT_TRUE(LoadThemeLibrary()) << "the Qt style always answers";
    TWqColorScheme s = marked();
    EXPECT_FALSE(GetXPColorScheme(s)) << QApplication::style()->name().toStdString();
    EXPECT_EQ(s, marked());
}

TEST(LightenColorTest, ChannelsMoveTowardsWhiteRoundingHalvesToEven)
{
    struct Case {
        const char *name;
        TColor color;
        int percent;
        TColor expected;
    };
    // Each channel moves by percent of its distance to 255: for -60, 100 loses 0.6 * 155 = 93 and
    // gives 7, 200 loses 33 and gives 167, and 255 has no distance left and stays. For -500, 200
    // would reach 200 - 275 = -75 and is held at 0.
    const Case cases[] = {
        {"white stays white", clWhite, 50, clWhite},
        {"black half way", clBlack, 50, TColor::Rgb(128, 128, 128)}, // 127.5 rounds to 128
        {"half rounds down to even", TColor::Rgb(2, 0, 1), 50,
         TColor::Rgb(128, 128, 128)}, // 126.5, 127.5, 127
        {"zero percent", TColor::Rgb(10, 20, 30), 0, TColor::Rgb(10, 20, 30)},
        {"150 acts as 100", TColor::Rgb(10, 20, 30), 150, clWhite},
        {"negative darkens", TColor::Rgb(100, 200, 255), -60, TColor::Rgb(7, 167, 255)},
        {"kept at 0", TColor::Rgb(200, 0, 0), -500, TColor::Rgb(0, 0, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LightenColor(c.color, c.percent), c.expected) << c.name;
}

TEST(ClassicSchemeTest, SlotsDeriveFromTheSystemColours)
{
    // The palette belongs to the whole application, so it is saved here and set back at the end.
    // The checks between are EXPECT and not ASSERT, so a failed one does not leave the function
    // before the palette is restored.
    const QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Button, QColor(200, 100, 0));
    p.setColor(QPalette::Base, QColor(235, 235, 235));
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    QApplication::setPalette(p);

    TWqColorScheme s;
    GetClassicColorScheme(s);
    EXPECT_EQ(s.Slot(1), TColor::Rgb(211, 131, 51));  // 200 + 11, 100 + 31, 0 + 51
    EXPECT_EQ(s.Slot(2), TColor::Rgb(243, 243, 243)); // 235 + 8
    EXPECT_EQ(s.Slot(3), TColor::Rgb(223, 223, 223)); // 235 - 12
    EXPECT_EQ(s.Slot(4), TColor::Rgb(189, 69, 0));    // 200 - 11, 100 - 31, 0 - 51 kept at 0
    // A tenth of the way to white from (0, 0, 128): 25.5 rounds to 26, and 128 + 12.7 = 140.7
    // rounds to 141.
    EXPECT_EQ(s.Slot(5), TColor::Rgb(26, 26, 141));
    EXPECT_EQ(s.Slot(6), clHighlight);
    EXPECT_EQ(s.Slot(9), TColor::Rgb(128, 128, 192));  // 127.5 to 128, 191.5 to 192
    EXPECT_EQ(s.Slot(11), TColor::Rgb(166, 166, 166)); // 128 + 38.1
    EXPECT_EQ(s.Slot(12), clAppWorkSpace);
    EXPECT_EQ(s.Slot(16), clCaptionText);
    EXPECT_EQ(s.Slot(17), clWindowText);
    EXPECT_EQ(s.Slot(18), clHighlightText);
    QApplication::setPalette(saved);
}

} // namespace
