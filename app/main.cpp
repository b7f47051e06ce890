#include "Application.h"
#include "GlobalFunctions.h"
#include "QVNDialogs.h"
#include "QelApplicationForm.h"
#include "StartUp.h"
#include "SysUtils.h"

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
