// The body of every test program's main: a throw-away home and data folder, a fixed locale (C.UTF-8, or the
// desktop locale SORVATH_TEST_DESKTOP_LOCALE names, for C library and Qt alike) and zone, the
// given Qt platform, and no modal dialog left to wait on.
#pragma once

#include <QByteArray>

namespace testsupport
{
// Runs every test of the program on the Qt platform `platform`; fails when Qt chose another one.
int RunTestProgram(int argc, char **argv, const QByteArray &platform);
} // namespace testsupport
