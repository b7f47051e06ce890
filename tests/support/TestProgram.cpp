#include "tests/support/TestProgram.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

#include "platform/window/DialogScreenFit.h"
#include "platform/window/DialogScript.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThrowAwayHome.h"

namespace testsupport
{
int RunTestProgram(int argc, char **argv, const QByteArray &platform)
{
    qputenv("QT_QPA_PLATFORM", platform);
    // A desktop run keeps the named locale for the C library (set from the environment by QApplication)
    // and for Qt, as the program does on that desktop; every other run pins C.UTF-8.
    const QByteArray desktop = qgetenv("SORVATH_TEST_DESKTOP_LOCALE");
    qputenv("LC_ALL", desktop.isEmpty() ? QByteArray("C.UTF-8") : desktop);
    qputenv("TZ", "UTC");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    testsupport::UseThrowAwayHome(home);
    if (desktop.isEmpty())
        QLocale::setDefault(QLocale::c());

    QApplication app(argc, argv);
    QApplication::setApplicationName("SorvathTests");
    KeepDialogsOnScreen(); // as the program's application object does
    if (QApplication::platformName().toUtf8() != platform) {
        std::fprintf(stderr, "the tests need the Qt platform %s, not %s\n", platform.constData(),
                     qPrintable(QApplication::platformName()));
        return 1;
    }
    if (!desktop.isEmpty()) {
        const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
        const QByteArray name = desktop.left(desktop.indexOf('.'));
        if (!numeric || QByteArray(numeric) != desktop || QLocale::system().name().toUtf8() != name) {
            std::fprintf(stderr,
                         "the desktop locale %s is not installed here (scripts/deps.sh generates it)\n",
                         desktop.constData());
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    // No test may wait on a modal dialog: one that a test did not script fails the test and is closed.
    TDialogScript unscripted;
    unscripted.OnProblem = [](const QString &problem) { ADD_FAILURE() << problem.toStdString(); };
    return RUN_ALL_TESTS();
}
} // namespace testsupport
