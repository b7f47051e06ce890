/*
 * Builds the main window: an MDI area for one page host, a toolbar below it, a translator with its
 * dictionary, and an event filter that centres dialogs. The constructor ends with FormCreate,
 * which loads the dictionary, and a show requested by the program runs FormShow. Closing asks
 * first, then hides the window, puts up the splash and emits Closed, leaving the end of the run
 * loop to the receiver.
 */
#include "app/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QVBoxLayout>

#include "app/startup/SplashFrm.h"
#include "app/tabControlMainForm.h"
#include "core/QelApplicationForm.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/dialogs/QVNDialogs.h"

QPointer<TMain> Main;

namespace
{

// While the main window shows, every dialog opens centred over it; the screen fit then keeps it inside
// the screen (DialogScreenFit.h).
class TDialogCentring : public QObject
{
public:
    // As a child of the main window the filter is freed with it, and Qt drops a destroyed object
    // from the filters of the application.
    explicit TDialogCentring(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Spontaneous shows come from the window system, for example on restoring a minimised
        // window; centring then would move a dialog that the user has placed.
        if (event->type() == QEvent::Show && !event->spontaneous())
            if (auto *dialog = qobject_cast<QDialog *>(watched);
                dialog && dialog->isWindow() && m_main->isVisible())
                centre(dialog);
        // The filter only watches: false lets the event go on to the dialog.
        return false;
    }

private:
    void centre(QDialog *dialog) const
    {
        // Both rectangles include the window frame. A 400 by 300 dialog over a centre of (500,
        // 400) starts at about (300, 250).
        QRect placed(QPoint(), dialog->frameGeometry().size());
        placed.moveCenter(m_main->frameGeometry().center());
        dialog->move(placed.topLeft());
    }
    QWidget *m_main;
};

} // namespace

TMain::TMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Sorvath"));
    setMinimumSize(801, 480);
    resize(817, 592);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *client = new QWidget(this);
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    ClientArea = new QMdiArea(client);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    clientLayout->addWidget(ClientArea, 1);

    MainToolBarBottom = new TQelALGRToolbar(client);
    MainToolBarBottom->setObjectName(QStringLiteral("MainToolBarBottom"));
    // ToolButtonEnabled stays off as created (writing it would reset the colour).
    MainToolBarBottom->SetColor(QColor(0xF5, 0xF5, 0xF5));
    MainToolBarBottom->SetAlignTButtonRight(true);
    MainToolBarBottom->setMinimumHeight(24);
    clientLayout->addWidget(MainToolBarBottom);
    setCentralWidget(client);

    // Must be set before FormCreate, which loads the file through this pointer.
    IvBinaryDictionary1 = &Dictionary();
    IvTranslator1 = new TTranslator(this, IvBinaryDictionary1);
    IvTranslator1->setObjectName(QStringLiteral("IvTranslator1"));

    new TDialogCentring(this);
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
    // The flag is added to the present state, so other state flags stay set.
    if (screenWidth <= 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TtabControlMain *TMain::PageHost() const
{
    return m_pageHost.data();
}

void TMain::SetPageHost(TtabControlMain *host)
{
    // Setting the same host again must stop here, or the delete below would free the host that is
    // about to be shown.
    if (m_pageHost == host)
        return;
    // The host goes with its subwindow: one let go of keeps no timers or pages running.
    delete m_pageWindow.data();
    m_pageHost = host;
    if (!host)
        return;
    // The subwindow becomes the host's parent, which is why deleting the subwindow frees the host
    // too.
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
    // Comes last, when the window is hidden and the splash is up, because a receiver may end the
    // run loop.
    emit Closed();
}
