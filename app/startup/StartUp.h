// The program's start-up: splash, hidden main window, the splash wait, the log-on dialog, the run loop
// until the main window closes, and the end.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

struct TStartUpOptions {
    // Milliseconds of a monotonic clock (wrapping at 32 bits); the window system's tick count by default.
    std::function<quint32()> Tick;
    // One step of the splash wait (tests); unset, the wait is a timer under a running event loop.
    std::function<void()> Pause;
    // Width of the screen in pixels; the primary screen's when negative.
    int ScreenWidth = -1;
    // How long the splash stays up at least.
    int SplashMilliseconds = 3000;
};

// What every unit does when the program starts: the typed column classes are registered by name, so
// that forms and stored layouts can create them. Safe to repeat.
void InitialiseUnits();

// Runs the sequence (InitialiseUnits first) and returns the program's exit code. The main window and the
// log-on dialog are freed before it returns. Exceptions of the dictionary load and the forms' creation pass
// to the caller.
int RunStartUp(const TStartUpOptions &options = {});

// A version as four numbers joined by "." (missing trailing numbers are 0); empty when the text holds no
// version of at most four numbers.
QString FourPartVersion(const QString &version);
// The program's version text, product version " - " file version, built when the start-up begins.
extern QString VersionText;
