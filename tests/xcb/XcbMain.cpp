// Entry of the tests that need a real window system: Qt's X11 platform on the display that
// scripts/with-xserver.sh starts (ctest and scripts/test.sh run the program through it).
#include <cstdio>
#include <cstdlib>

#include "tests/support/TestProgram.h"

int main(int argc, char **argv)
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "no X display: run the program through scripts/with-xserver.sh\n");
        return 1;
    }
    return testsupport::RunTestProgram(argc, argv, "xcb");
}
