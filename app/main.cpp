#include <QTimer>

#include "Application.h"
#include "MessageBoxCodes.h"
#include "QVNDialogs.h"
#include "QelApplicationForm.h"
#include "SysUtils.h"
#include "Translation.h"

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Sorvath"));
    QVNDialogs::InstallAsAppMessageBox();
    app.OnException = [](const QString &message) {
        QVNDialogs::AppMessageBox(message, QApplication::applicationName(), MB_OK | MB_ICONERROR);
    };
    try {
        InitApplicationDirectories();
        Dictionary().LoadFromFile(DictionaryFileName());
    } catch (const Exception &e) {
        app.ShowException(e.message());
        return 1;
    }
    // No main window yet: the event loop runs once and the program ends.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return Application::exec();
}
