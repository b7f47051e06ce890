// Test entry: headless Qt, a throw-away home and data folder, a fixed locale.
#include "tests/support/TestProgram.h"

int main(int argc, char **argv)
{
    return testsupport::RunTestProgram(argc, argv, "offscreen");
}
