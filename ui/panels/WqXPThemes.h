// Colours for the controls drawn in the XP style (splitter, size panel): those of the active visual
// style when one of the three standard colour schemes is in use, otherwise colours derived from the
// classic system colours. The visual-styles library is loaded at run time and may be missing; here
// it answers from the application's Qt style, and a hooks scope may put another library in its place.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "core/ColorUtils.h"
#include "platform/base/HooksScope.h"

// Eighteen colours, slots 1 to 18.
struct TWqColorScheme {
    std::array<TColor, 18> Colors;
    TColor &Slot(int n) { return Colors.at(size_t(n - 1)); }
    const TColor &Slot(int n) const { return Colors.at(size_t(n - 1)); }
    friend bool operator==(const TWqColorScheme &, const TWqColorScheme &) = default;
};

using HTHEME = quintptr;

// The entry points of the visual-styles library; one that the library lacks stays empty.
struct TWqThemeLibrary {
    std::function<HTHEME(QWidget *window, const QString &classList)> OpenThemeData;
    std::function<bool(HTHEME theme)> CloseThemeData;
    std::function<bool(HTHEME theme, int part, int state, int prop, TColor &color)> GetThemeColor;
    std::function<TColor(HTHEME theme, int colorId)> GetThemeSysColor;
    std::function<bool()> IsThemeActive;
    std::function<bool()> IsAppThemed;
    // Fills colorName with at most capacity - 1 characters; False on failure.
    std::function<bool(QString &colorName, int capacity)> GetCurrentThemeName;
};

// Loads the library: nullptr when it does not exist.
using TWqThemeLibraryLoader = std::function<std::unique_ptr<TWqThemeLibrary>()>;

// How the unit finds its library, in one object; the program's answers are in force until a scope
// installs others.
struct TWqThemeHooks {
    // Used by the next load of the library.
    TWqThemeLibraryLoader LoadLibrary;

    // The program's own answers: a library that reads the Qt style, in which the XP and Vista styles
    // are themed with the "NormalColor" scheme and every other style is not themed.
    static TWqThemeHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TWqThemeHooksScope = THooksScope<TWqThemeHooks>;

// The hooks in force.
inline const TWqThemeHooks &WqThemeHooks()
{
    return TWqThemeHooksScope::InForce();
}

// Counted load of the library, under the unit's lock; True when it is loaded.
bool LoadThemeLibrary();
// Counted release; the last one frees the library.
void UnloadThemeLibrary();
int ThemeLibraryLoadCount();
bool ThemeLibraryLoaded();

bool IsThemingActive();
// True when the current colour-scheme name could be read into the unit's buffer of 60 characters.
bool ReadColorSchemeName();
// The name read last.
QString ColorSchemeName();

// The active XP scheme's colours: False, leaving Scheme as it was, when theming is off, the name
// cannot be read or it is none of "NormalColor", "HomeStead" and "Metallic".
bool GetXPColorScheme(TWqColorScheme &Scheme);
void GetClassicColorScheme(TWqColorScheme &Scheme);
// Each channel c moves to c + Round((255 - c) x Percent / 100), halves to even; Percent is at most
// 100, a negative one darkens, and a channel is kept at 0 or above.
TColor LightenColor(const TColor &Color, int Percent);

// The unit's end: closes open theme data and releases the library completely. Runs at program end.
void FinalizeXPThemes();
