#include "MainFrame.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolBar>

#include "QVNDialogs.h"
#include "QelApplicationForm.h"
#include "QelControlsUnit.h"
#include "SplashFrm.h"
#include "Translation.h"
#include "tabControlMainForm.h"

QPointer<TMain> Main;

TMain::TMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Sorvath"));
    setMinimumSize(801, 480);
    resize(817, 592);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ClientArea = new QMdiArea(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientArea);

    MainToolBarBottom = new QToolBar(this);
    MainToolBarBottom->setObjectName(QStringLiteral("MainToolBarBottom"));
    MainToolBarBottom->setMovable(false);
    MainToolBarBottom->setFloatable(false);
    MainToolBarBottom->setIconSize(QSize(24, 24));
    MainToolBarBottom->setLayoutDirection(Qt::RightToLeft); // buttons aligned to the right
    MainToolBarBottom->setStyleSheet(QStringLiteral("QToolBar { background: #F5F5F5; border: none; }"));
    addToolBar(Qt::BottomToolBarArea, MainToolBarBottom);

    IvBinaryDictionary1 = &Dictionary();
    IvTranslator1 = new TTranslator(this, IvBinaryDictionary1);
    IvTranslator1->setObjectName(QStringLiteral("IvTranslator1"));

    FormCreate();
}

TMain::~TMain() = default;

void TMain::FormCreate()
{
    ClearPlugInFlag();
    IvBinaryDictionary1->LoadFromFile(QDir(AppFormX.ExeDir).filePath(QStringLiteral("QVNMulti.mld")));
}

void TMain::FormShow()
{
    InitApplicationForm(this);
}

void TMain::ApplyScreenWidth(int screenWidth)
{
    if (screenWidth <= 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TtabControlMain *TMain::PageHost() const
{
    return m_pageHost.data();
}

void TMain::SetPageHost(TtabControlMain *host)
{
    if (m_pageHost == host)
        return;
    if (m_pageWindow) {
        m_pageWindow->setWidget(nullptr);
        delete m_pageWindow.data();
    }
    m_pageHost = host;
    if (!host)
        return;
    m_pageWindow = ClientArea->addSubWindow(host, Qt::FramelessWindowHint);
    m_pageWindow->setObjectName(QStringLiteral("tabControlMainWindow"));
    m_pageWindow->showMaximized();
}

void TMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TMain::closeEvent(QCloseEvent *event)
{
    if (isVisible()) {
        const int answer =
            QVNDialogs::MessageDlg(TranslateText(QStringLiteral("Exit Sorvath?")), QVNDialogs::mtConfirmation,
                                   {QVNDialogs::mbYes, QVNDialogs::mbCancel}, 0);
        if (answer != QVNDialogs::mrYes) {
            event->ignore();
            return;
        }
    }
    event->accept();
    hide();
    repaint();
    ShowSplash(this);
    emit Closed();
}
