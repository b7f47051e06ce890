#include "app/startup/StartUp.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "app/MainFrame.h"
#include "app/startup/LoginFrm.h"
#include "app/startup/SplashFrm.h"
#include "columns/QelControlInfoDragOver.h"
#include "columns/QelLayoutPopupsFactory.h"
#include "columns/inspector/QelInspectorRows.h"
#include "columns/typed/QelColumns.h"
#include "platform/window/WindowSystem.h"
#include "treelist/QelPSTLLnk.h"
#include "treelist/QelPlusMinusButtons.h"
#include "treelist/layouts/TLayoutSharing.h"
#include "treelist/toolbar/QelDDButtonImages.h"
#include "ui/QelPageFunctions.h"
#include "ui/dialogs/QVNDialogs.h"

QString VersionText;

namespace
{

int primaryScreenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

} // namespace

QString FourPartVersion(const QString &version)
{
    const QStringList parts = version.split(u'.');
    if (version.isEmpty() || parts.size() > 4)
        return {};
    QStringList numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const uint n = part.toUInt(&ok);
        if (!ok || n > 0xFFFF || part.startsWith(u'+'))
            return {};
        numbers.append(QString::number(n));
    }
    while (numbers.size() < 4)
        numbers.append(QStringLiteral("0"));
    return numbers.join(u'.');
}

void InitialiseUnits()
{
    RegisterQelColumnClasses();
    CreatePageFunctions();
    RegisterInspectorRowClasses();
    InstallControlInfoDragOver();
    InstallLayoutPopups();
    InstallGridLayoutSharing();
    InitializePlusMinusButtons();
    InitializeDDButtonImages();
    RegisterQelTreeListReportLinks();
}

int RunStartUp(const TStartUpOptions &options)
{
    InitialiseUnits();
    // The program carries one version for product and file.
    const QString version = FourPartVersion(QCoreApplication::applicationVersion());
    VersionText = version + QStringLiteral(" - ") + version;

    const auto tick = options.Tick ? options.Tick : [] { return TheWindowSystem().tickCount(); };

    ShowSplash(nullptr);
    const quint32 start = tick();

    // The main window appears only when the sign-in succeeded; hidden windows never end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName(QStringLiteral("Sorvath"));

    struct TForms {
        std::unique_ptr<TMain> main;
        std::unique_ptr<TLoginForm> login;
    } forms;
    // The log-on dialog goes first; a shut-down splash owned by the main window stays up until the main
    // window itself is freed.
    const auto freeForms = qScopeGuard([&forms] {
        forms.login.reset();
        forms.main.reset();
        FreeSplash();
    });
    forms.main = std::make_unique<TMain>();
    Main = forms.main.get();
    forms.main->ApplyScreenWidth(options.ScreenWidth < 0 ? primaryScreenWidth() : options.ScreenWidth);

    // The splash stays up at least SplashMilliseconds; without a test's pause the event loop keeps
    // running under a timer meanwhile, so the splash paints and answers its close command.
    if (options.Pause) {
        while (quint32(tick() - start) < quint32(options.SplashMilliseconds))
            options.Pause();
    } else {
        while (quint32(tick() - start) < quint32(options.SplashMilliseconds)) {
            QEventLoop wait;
            QTimer::singleShot(int(quint32(options.SplashMilliseconds) - quint32(tick() - start)), &wait,
                               &QEventLoop::quit);
            wait.exec();
        }
    }

    forms.login = std::make_unique<TLoginForm>();
    LoginForm = forms.login.get();
    FreeSplash();

    if (forms.login->ShowModal() != QVNDialogs::mrOk)
        return 0;

    SetSplashProgress(100);
    FreeSplash();
    QEventLoop loop;
    QObject::connect(forms.main.get(), &TMain::Closed, &loop, &QEventLoop::quit);
    forms.main->show();
    loop.exec();
    return 0;
}
