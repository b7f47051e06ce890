#include <QTimer>

#include "Application.h"
#include "QelApplicationForm.h"
#include "SysUtils.h"

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Sorvath"));
    try {
        InitApplicationDirectories();
    } catch (const Exception &e) {
        app.ShowException(e.message());
        return 1;
    }
    // No main window yet: the event loop runs once and the program ends.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return Application::exec();
}
