#include "app/GlobalFunctions.h"
#include "app/startup/StartUp.h"
#include "core/QelApplicationForm.h"
#include "platform/base/SysUtils.h"
#include "platform/window/Application.h"
#include "ui/dialogs/QVNDialogs.h"

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Sorvath"));
    Application::setApplicationVersion(QStringLiteral("7.1.1.2"));
    QVNDialogs::InstallAsAppMessageBox();
    app.OnException = ShowApplicationException;
    try {
        InitApplicationDirectories();
        return RunStartUp();
    } catch (const Exception &e) {
        app.ShowException(e.message());
        return 1;
    }
}
