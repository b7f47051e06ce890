/*
 * Keeps one counted table of theme functions for the process and derives an 18-slot colour scheme
 * with its help. The table is loaded at program start and released by FinalizeXPThemes at the end;
 * paired loads and unloads in between just move the count. GetXPColorScheme asks the table whether
 * theming is active, reads the scheme name into the shared buffer and looks it up among three
 * known schemes. GetClassicColorScheme fills the same slots from system colours and does not need
 * the table.
 */
#include "ui/panels/WqXPThemes.h"

#include <QApplication>
#include <QMutex>
#include <QStyle>

namespace
{

constexpr int kNameCapacity = 60;

struct ThemeUnit {
    QMutex lock;
    std::unique_ptr<TWqThemeLibrary> library;
    int loadCount = 0;
    std::array<HTHEME, 2> themeData{0, 0};
    QString nameBuffer;

    ThemeUnit() { nameBuffer.reserve(kNameCapacity); }
};

ThemeUnit &unit()
{
    // Built on first use, since the load at program start may run before other static objects
    // exist.
    static ThemeUnit u;
    return u;
}

bool isXPStyle()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || !QApplication::style())
        return false;
    const QString name = QApplication::style()->name().toLower();
    return name == u"windowsxp" || name == u"windowsvista";
}

std::unique_ptr<TWqThemeLibrary> loadQtStyleLibrary()
{
    // The functions look at the style when called, not when loaded, so a table built before the
    // application object exists still follows the style set later.
    auto lib = std::make_unique<TWqThemeLibrary>();
    lib->OpenThemeData = [](QWidget *, const QString &) -> HTHEME { return isXPStyle() ? 1 : 0; };
    lib->CloseThemeData = [](HTHEME) { return true; };
    lib->IsThemeActive = &isXPStyle;
    lib->IsAppThemed = &isXPStyle;
    lib->GetCurrentThemeName = [](QString &colorName, int capacity) {
        if (!isXPStyle() || capacity < 1)
            return false;
        colorName = QStringLiteral("NormalColor").left(capacity - 1);
        return true;
    };
    return lib;
}

// A platform colour integer: red in the low byte, blue in the high byte.
constexpr TColor platformColor(quint32 v)
{
    return TColor::Rgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

struct XPScheme {
    const char16_t *name;
    std::array<quint32, 9> own; // slots 1 to 4 and 11 to 15
};

constexpr std::array<XPScheme, 3> kSchemes{{
    {u"NormalColor",
     {16572875, 16440004, 16105118, 14722429, 14059353, 10240526, 10040064, 14059353, 9648131}},
    {u"HomeStead", {13627626, 15004146, 11000281, 9224369, 7310968, 4414281, 5800032, 8569007, 4487779}},
    {u"Metallic", {15524577, 16249843, 15062999, 11637653, 12560296, 9926263, 9731196, 12560296, 9531248}},
}};

// round(num / 100) with halves to the even neighbour.
int roundHundredths(int num)
{
    int q = num / 100;
    int r = num % 100;
    // The % operator truncates towards zero, so a negative remainder is moved to 0..99 and q
    // lowered to match. -150 goes from -1 and -50 to -2 and 50 and stays -2, which is even; 350
    // goes from 3 and 50 to 4.
    if (r < 0) {
        r += 100;
        --q;
    }
    if (r > 50 || (r == 50 && (q & 1)))
        ++q;
    return q;
}

} // namespace

TWqThemeHooks TWqThemeHooks::Defaults()
{
    TWqThemeHooks hooks;
    hooks.LoadLibrary = &loadQtStyleLibrary;
    return hooks;
}

bool LoadThemeLibrary()
{
    ThemeUnit &u = unit();
    QMutexLocker guard(&u.lock);
    // Counted even when no library results, so each load needs its own unload; a later call tries
    // the loader again while there is none.
    ++u.loadCount;
    const TWqThemeLibraryLoader &load = WqThemeHooks().LoadLibrary;
    if (!u.library && load)
        u.library = load();
    return bool(u.library);
}

void UnloadThemeLibrary()
{
    ThemeUnit &u = unit();
    QMutexLocker guard(&u.lock);
    if (u.loadCount > 0)
        --u.loadCount;
    if (u.loadCount == 0)
        u.library.reset();
}

int ThemeLibraryLoadCount()
{
    ThemeUnit &u = unit();
    QMutexLocker guard(&u.lock);
    return u.loadCount;
}

bool ThemeLibraryLoaded()
{
    ThemeUnit &u = unit();
    QMutexLocker guard(&u.lock);
    return bool(u.library);
}

bool IsThemingActive()
{
    const TWqThemeLibrary *lib = unit().library.get();
    return lib && lib->IsThemeActive && lib->IsAppThemed && lib->IsThemeActive() && lib->IsAppThemed();
}

bool ReadColorSchemeName()
{
    ThemeUnit &u = unit();
    const TWqThemeLibrary *lib = u.library.get();
    if (!lib || !lib->GetCurrentThemeName)
        return false;
    QString name;
    if (!lib->GetCurrentThemeName(name, kNameCapacity))
        return false;
    // The name is cut to 59 characters; after a failure above, the buffer still holds the previous
    // name.
    u.nameBuffer = name.left(kNameCapacity - 1);
    return true;
}

QString ColorSchemeName()
{
    return unit().nameBuffer;
}

bool GetXPColorScheme(TWqColorScheme &Scheme)
{
    // Scheme stays untouched on every path that returns false.
    if (!IsThemingActive() || !ReadColorSchemeName())
        return false;
    const QString name = ColorSchemeName();
    for (const XPScheme &s : kSchemes) {
        if (name != QStringView(s.name))
            continue;
        // Nine slots differ between the schemes; slots 5 to 10 and 16 to 18 are the same for all
        // three.
        constexpr int ownSlots[9] = {1, 2, 3, 4, 11, 12, 13, 14, 15};
        for (int i = 0; i < 9; ++i)
            Scheme.Slot(ownSlots[i]) = platformColor(s.own[size_t(i)]);
        Scheme.Slot(5) = TColor::Rgb(255, 255, 220);
        Scheme.Slot(6) = TColor::Rgb(247, 192, 91);
        Scheme.Slot(7) = TColor::Rgb(251, 230, 148);
        Scheme.Slot(8) = TColor::Rgb(238, 149, 21);
        Scheme.Slot(9) = TColor::Rgb(247, 218, 124);
        Scheme.Slot(10) = TColor::Rgb(232, 127, 8);
        Scheme.Slot(16) = clWhite;
        Scheme.Slot(17) = clBlack;
        Scheme.Slot(18) = clBlack;
        return true;
    }
    return false;
}

void GetClassicColorScheme(TWqColorScheme &Scheme)
{
    Scheme.Slot(1) = LightenColor(clBtnFace, 20);
    Scheme.Slot(2) = LightenColor(clWindow, 40);
    Scheme.Slot(3) = LightenColor(clWindow, -60);
    Scheme.Slot(4) = LightenColor(clBtnFace, -20);
    Scheme.Slot(5) = LightenColor(clHighlight, 10);
    Scheme.Slot(6) = clHighlight;
    Scheme.Slot(7) = clHighlight;
    Scheme.Slot(8) = clHighlight;
    Scheme.Slot(9) = LightenColor(clHighlight, 50);
    Scheme.Slot(10) = LightenColor(clHighlight, 50);
    Scheme.Slot(11) = LightenColor(clBtnShadow, 30);
    Scheme.Slot(12) = clAppWorkSpace;
    Scheme.Slot(13) = clAppWorkSpace;
    Scheme.Slot(14) = LightenColor(clBtnFace, 10);
    Scheme.Slot(15) = LightenColor(clBtnFace, -10);
    Scheme.Slot(16) = clCaptionText;
    Scheme.Slot(17) = clWindowText;
    Scheme.Slot(18) = clHighlightText;
}

TColor LightenColor(const TColor &Color, int Percent)
{
    const int percent = qMin(Percent, 100);
    const TRGBParts c = ColorToRGBParts(Color);
    // Moves a channel by a share of its distance to 255: 200 becomes 211 at 20 percent and 189 at
    // -20, 100 percent gives 255, and a channel already at 255 stays.
    auto channel = [percent](int v) { return qBound(0, v + roundHundredths((255 - v) * percent), 255); };
    return TColor::Rgb(channel(c.Red), channel(c.Green), channel(c.Blue));
}

void FinalizeXPThemes()
{
    ThemeUnit &u = unit();
    {
        // This scope ends the lock before the loop below, whose calls take the same non-recursive
        // mutex and would otherwise block for good.
        QMutexLocker guard(&u.lock);
        // Handles are closed while the library, which holds CloseThemeData, is still loaded.
        for (HTHEME &h : u.themeData) {
            if (h && u.library && u.library->CloseThemeData)
                u.library->CloseThemeData(h);
            h = 0;
        }
    }
    while (ThemeLibraryLoadCount() > 0)
        UnloadThemeLibrary();
}

namespace
{

// The unit's start and end: one load of the library for the whole run.
Q_CONSTRUCTOR_FUNCTION(LoadThemeLibrary)
Q_DESTRUCTOR_FUNCTION(FinalizeXPThemes)

} // namespace
