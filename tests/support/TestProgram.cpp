#include "tests/support/TestProgram.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

#include "platform/window/DialogScript.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThrowAwayHome.h"

namespace testsupport
{
int RunTestProgram(int argc, char **argv, const QByteArray &platform)
{
    qputenv("QT_QPA_PLATFORM", platform);
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("TZ", "UTC");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    testsupport::UseThrowAwayHome(home);
    QLocale::setDefault(QLocale::c());

    QApplication app(argc, argv);
    QApplication::setApplicationName("SorvathTests");
    if (QApplication::platformName().toUtf8() != platform) {
        std::fprintf(stderr, "the tests need the Qt platform %s, not %s\n", platform.constData(),
                     qPrintable(QApplication::platformName()));
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    // No test may wait on a modal dialog: one that a test did not script fails the test and is closed.
    TDialogScript unscripted;
    unscripted.OnProblem = [](const QString &problem) { ADD_FAILURE() << problem.toStdString(); };
    return RUN_ALL_TESTS();
}
} // namespace testsupport
