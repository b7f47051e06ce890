/*
 * Builds the small frameless window that tells the user a long operation is running, and draws all
 * its pictures in code. The five bars and the striped bar lie on the same rectangle, so just one
 * of them may be unhidden at a time. The constructor leaves AnimTrigger stopped;
 * startBusyIndicator in the busy-cursor code starts it and stopBusyIndicator stops it. Each
 * timeout first brings the window up and later moves the bar on through AdvanceBusyAnimation,
 * unless AnimationLockCount is above zero.
 */
#include "core/QelAnimationForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "core/QelBusyCursor.h"
#include "core/QelTranslateHook.h"

namespace
{

constexpr int FormWidth = 261;
constexpr int FormHeight = 140;
constexpr QRect BarRect(30, 70, 194, 17);

QPixmap emblemPicture()
{
    QPixmap pm(FormWidth, FormHeight);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, FormHeight);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(214, 226, 240));
    // A new QPixmap has undefined content, so the gradient has to cover all of it before anything
    // else is drawn.
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 80, 140), 3));
    p.drawEllipse(QRect(24, 14, 36, 36));
    p.drawLine(48, 40, 62, 54);
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(72, 12, FormWidth - 80, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quorvane"));
    p.setPen(QColor(150, 160, 175));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

// A bar filled to the given percent; a negative percent draws the striped running bar.
QPixmap barPicture(int percent)
{
    QPixmap pm(BarRect.size());
    pm.fill(QColor(245, 245, 245));
    QPainter p(&pm);
    const QRect inner = pm.rect().adjusted(2, 2, -2, -2);
    if (percent >= 0) {
        // The frame takes 2 pixels on each side, leaving 190 of the 194 pixels. Integer division
        // rounds down: 75 percent fills 190 * 75 / 100 = 142 pixels.
        p.fillRect(QRect(inner.topLeft(), QSize(inner.width() * percent / 100, inner.height())),
                   QColor(60, 120, 200));
    } else {
        // Stripes 8 pixels wide start every 12 pixels, leaving gaps of 4; the intersection keeps
        // them inside the frame.
        for (int x = inner.left(); x < inner.right(); x += 12)
            p.fillRect(QRect(x, inner.top(), 8, inner.height()).intersected(inner), QColor(60, 120, 200));
    }
    p.setPen(QColor(120, 130, 145));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

QLabel *picture(QWidget *parent, const char *name, const QPixmap &pm, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(pm);
    label->setGeometry(geometry);
    return label;
}

} // namespace

TQelAnimForm::TQelAnimForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("QelAnimForm"));
    setWindowTitle(QStringLiteral("Processing your request..."));
    // The window must not take the focus from the window the user is working in when the timer
    // shows it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(FormWidth, FormHeight);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    // The emblem fills the whole window and is created first, because later siblings are stacked
    // above earlier ones.
    ImgQelvane = picture(this, "ImgQelvane", emblemPicture(), QRect(0, 0, FormWidth, FormHeight));
    imgBar0 = picture(this, "imgBar0", barPicture(0), BarRect);
    imgBar25 = picture(this, "imgBar25", barPicture(25), BarRect);
    imgBar50 = picture(this, "imgBar50", barPicture(50), BarRect);
    imgBar75 = picture(this, "imgBar75", barPicture(75), BarRect);
    imgBar90 = picture(this, "imgBar90", barPicture(90), BarRect);
    ImgProgressBar = picture(this, "ImgProgressBar", barPicture(-1), BarRect);
    for (QLabel *bar : {imgBar0, imgBar25, imgBar50, imgBar75, imgBar90})
        bar->hide();

    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFlat(true);
    btnCancel->setGeometry(128, 105, 97, 20);
    // While the button is disabled, reject ignores Escape too.
    btnCancel->setEnabled(false);
    connect(btnCancel, &QPushButton::clicked, this, &TQelAnimForm::btnCancelClick);

    AnimTrigger = new QTimer(this);
    AnimTrigger->setObjectName(QStringLiteral("AnimTrigger"));
    // In milliseconds: the window first appears 10 seconds after the timer starts, so shorter
    // operations never show it, and the bar then moves every 10 seconds.
    AnimTrigger->setInterval(10000);
    connect(AnimTrigger, &QTimer::timeout, this, &TQelAnimForm::AnimTriggerTimer);

    // Has to come last, since it translates the title and the button text set above.
    FormCreate();
}

std::array<QLabel *, 6> TQelAnimForm::progressPictures() const
{
    return {imgBar0, imgBar25, imgBar50, imgBar75, imgBar90, ImgProgressBar};
}

void TQelAnimForm::FormCreate()
{
    setWindowTitle(QelTranslate(windowTitle()));
    btnCancel->setText(QelTranslate(btnCancel->text()));
}

void TQelAnimForm::AnimTriggerTimer()
{
    if (AnimationLockCount > 0)
        return;
    if (isVisible()) {
        AdvanceBusyAnimation(this);
        return;
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TQelAnimForm::btnCancelClick()
{
    hide();
}

void TQelAnimForm::reject()
{
    // Going through click() runs whatever is connected to the button. QDialog::reject is not
    // called, so no dialog result is set.
    if (btnCancel->isEnabled())
        btnCancel->click();
}
