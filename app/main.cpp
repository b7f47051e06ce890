#include <csignal>

#include "app/GlobalFunctions.h"
#include "app/startup/StartUp.h"
#include "core/QelApplicationForm.h"
#include "platform/base/SysUtils.h"
#include "platform/window/Application.h"
#include "ui/dialogs/QVNDialogs.h"

int main(int argc, char **argv)
{
    // A file-size limit fails the write that passes it (the store answers it) instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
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
