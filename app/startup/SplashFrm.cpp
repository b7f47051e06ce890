/*
 * Builds the frameless splash window, centres it on the primary screen and manages the current one
 * through frmSplash. ShowSplash creates and paints it, while SetSplashProgress and FreeSplash
 * reach it through the same guarded pointer, which turns null by itself when an owner deletes the
 * window first. The version text is composed once at creation and again after a translation. A
 * request to close the window is refused and passed to the hook in force.
 */
#include "app/startup/SplashFrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <cstdlib>

#include "app/startup/JpegImage.h"
#include "platform/window/Translation.h"

QPointer<TfrmSplash> frmSplash;

TSplashHooks TSplashHooks::Defaults()
{
    TSplashHooks hooks;
    // std::_Exit runs no destructors and no atexit handlers, so the process can end from the
    // middle of the start-up.
    hooks.OnSystemClose = [] { std::_Exit(0); };
    return hooks;
}

namespace
{
constexpr int SplashWidth = 516;
constexpr int SplashHeight = 390;
} // namespace

TfrmSplash::TfrmSplash(QWidget *owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(SplashWidth, SplashHeight);
    setCursor(Qt::WaitCursor);

    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    // rect() already has its final size because setFixedSize ran first; the picture is stretched
    // to fill it.
    imgSplash->setGeometry(rect());
    imgSplash->setScaledContents(true);
    imgSplash->setAlignment(Qt::AlignCenter);
    try {
        imgSplash->setPixmap(QPixmap::fromImage(LoadJpegFile(QStringLiteral(":/assets/Splash.jpg"))));
    } catch (const EInvalidGraphic &) {
        // A splash without its picture still does its job.
    }

    lblLegal = new QLabel(this);
    lblLegal->setObjectName(QStringLiteral("lblLegal"));
    lblLegal->setWordWrap(true);
    lblLegal->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lblLegal->setAttribute(Qt::WA_TranslucentBackground);
    lblLegal->setStyleSheet(QStringLiteral("color: white;"));
    lblLegal->setText(QStringLiteral("This program is protected by copyright law. Unauthorised copying or "
                                     "distribution of it, or of any part of it, is prohibited."));
    // The box starts at 390 - 80 = 310 and is 60 high, so the bottom-aligned text ends 20 pixels
    // above the window's edge.
    lblLegal->setGeometry(40, SplashHeight - 80, SplashWidth - 80, 60);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    // White, as the legal text: grey does not read on the picture's blue.
    lblVersion->setStyleSheet(QStringLiteral("color: white;"));
    lblVersion->setAttribute(Qt::WA_TranslucentBackground);
    lblVersion->setGeometry(40, 190, 300, 20);

    panelProgress = new QWidget(this);
    panelProgress->setObjectName(QStringLiteral("panelProgress"));
    // A child widget does not fill its own background by default; without this the white palette
    // below would not show.
    panelProgress->setAutoFillBackground(true);
    QPalette white = panelProgress->palette();
    white.setColor(QPalette::Window, Qt::white);
    panelProgress->setPalette(white);
    panelProgress->setGeometry(40, 220, SplashWidth - 80, 20);
    // SetSplashProgress moves only the bar's value; showing the panel is left to the caller.
    panelProgress->hide();
    pbLoading = new QProgressBar(panelProgress);
    pbLoading->setObjectName(QStringLiteral("pbLoading"));
    pbLoading->setRange(0, 100);
    pbLoading->setValue(0);
    // 516 - 84 = 432 by 16 inside a panel of 436 by 20 leaves a white border of two pixels on each
    // side.
    pbLoading->setGeometry(2, 2, SplashWidth - 84, 16);

    IvTranslator = new TTranslator(this);
    IvTranslator->setObjectName(QStringLiteral("IvTranslator"));
    IvTranslator->Exclude(lblVersion);
    // The label joins a translated word and a number, so it is composed anew after a translation.
    IvTranslator->OnAfterTranslate = [this](TTranslator &) { IvTranslatorAfterTranslate(); };

    // On a 1920 by 1080 screen at the origin the centres are (959, 539) and (257, 194), which puts
    // the window at (702, 345). Without a screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Must come after the widgets are created, since it uses pbLoading and lblVersion.
    FormCreate();
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::FormCreate()
{
    setAttribute(Qt::WA_NoSystemBackground);
    QPalette palette = pbLoading->palette();
    palette.setColor(QPalette::Window, Qt::white);
    pbLoading->setPalette(palette);
    setVersionLabel();
}

void TfrmSplash::IvTranslatorAfterTranslate()
{
    setVersionLabel();
}

void TfrmSplash::setVersionLabel()
{
    lblVersion->setText(TranslateText(QStringLiteral("Version")) + u' ' +
                        QString::fromUtf16(SorvathVersionNumber));
}

void TfrmSplash::closeEvent(QCloseEvent *event)
{
    // The window stays open if the hook is empty or returns.
    event->ignore();
    if (const auto &onSystemClose = SplashHooks().OnSystemClose)
        onSystemClose();
}

void TfrmSplash::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // repaint() paints at once, where update() would wait for the event loop, which may not be
    // running during the start-up.
    repaint();
}

bool TfrmSplash::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        repaint();
    return result;
}

TfrmSplash *ShowSplash(QWidget *owner)
{
    if (frmSplash && !frmSplash->parent())
        FreeSplash();
    frmSplash = new TfrmSplash(owner);
    frmSplash->show();
    // Painted before returning, as the caller may go on with long work without running an event
    // loop.
    frmSplash->repaint();
    return frmSplash;
}

void FreeSplash()
{
    // Deleting an owned splash also takes it out of its owner's children, so the owner does not
    // free it again. A null pointer is harmless here.
    delete frmSplash.data();
    frmSplash = nullptr;
}

void SetSplashProgress(int position)
{
    // QProgressBar ignores a value outside its range, here 0 to 100.
    if (frmSplash)
        frmSplash->pbLoading->setValue(position);
}
