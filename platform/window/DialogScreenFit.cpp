#include "platform/window/DialogScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace
{

const QString ScrollAreaName = QStringLiteral("DialogScrollArea");

// Whether the window system has told the window's frame: until the window manager has framed it, the
// platform may answer a frame of nothing on the top and left and the difference of two sizes (of the
// window as last asked and as last heard of) on the right and bottom.
bool toldFrame(const QMargins &frame)
{
    return frame.top() > 0 && frame.left() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
}

// The frame the window system adds: told for the dialog's own window once it is framed (on some
// platforms before), otherwise a shown window of the program tells how large it is: its owner, the
// active window, any other; failing those, the last one told (known).
QMargins expectedFrame(const QDialog &dialog, QMargins &known)
{
    if (dialog.windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QWidget *owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    QList<const QWidget *> windows{&dialog, owner, QApplication::activeWindow()};
    for (const QWidget *window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QWidget *window : windows)
        if (window && (window == &dialog || window->isVisible()) && window->windowHandle() &&
            !(window->windowFlags() & Qt::FramelessWindowHint)) {
            const QMargins frame = window->windowHandle()->frameMargins();
            if (toldFrame(frame))
                return known = frame;
        }
    return known;
}

// Puts the dialog's frame at topLeft. Once its window exists, move() places the client area by the
// frame the widget knows of, which lags behind the window system's (none before the window is
// mapped): the client goes where frame leaves it.
void placeFrame(QDialog &dialog, QPoint topLeft, const QMargins &frame)
{
    if (!dialog.testAttribute(Qt::WA_WState_Created)) {
        dialog.move(topLeft);
        return;
    }
    const QPoint known = dialog.geometry().topLeft() - dialog.pos();
    dialog.move(topLeft + QPoint(frame.left(), frame.top()) - known);
}

// Moves the dialog's controls, with its layout, into a scroll area that fills it. The size the
// dialog then takes: its own, cut to limit, with room for a scroll bar where that fits.
QSize putIntoScrollArea(QDialog &dialog, const QSize &limit)
{
    const QSize was = dialog.size();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("DialogScrolledContent"));
    QList<std::pair<QWidget *, bool>> controls;
    for (QWidget *child : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            controls.append({child, child->isVisibleTo(&dialog)});
    if (QLayout *layout = dialog.layout())
        content->setLayout(layout); // takes the layout and the controls it holds
    else
        content->setMinimumSize(was);
    for (const auto &[control, shown] : controls) {
        if (control->parentWidget() == &dialog) {
            const QPoint at = control->pos();
            control->setParent(content);
            control->move(at);
        }
        control->setVisible(shown);
    }
    const bool fixed = dialog.minimumSize() == dialog.maximumSize();
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    auto *area = new QScrollArea(&dialog);
    area->setObjectName(ScrollAreaName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto *fill = new QVBoxLayout(&dialog);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area);
    area->show();

    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize()).expandedTo(QSize(0, 0));
    const int bar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    QSize size = was.boundedTo(limit);
    if (least.height() > limit.height())
        size.setWidth(qMin(limit.width(), qMax(was.width(), least.width()) + bar));
    if (least.width() > limit.width())
        size.setHeight(qMin(limit.height(), qMax(was.height(), least.height()) + bar));
    if (fixed)
        dialog.setFixedSize(size);
    return size;
}

// Fits a dialog as it shows, again while the window system places it (until its window is first
// exposed, when its frame is known), and after the program moves or resizes it. A move or resize by
// the user through the window system is left as it is.
class TDialogScreenFit : public QObject
{
public:
    explicit TDialogScreenFit(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("DialogScreenFit"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (QDialog *dialog = fitted(watched); dialog && !event->spontaneous()) {
                if (!m_placing.contains(dialog))
                    m_placing.append(dialog);
                fit(*dialog);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (QDialog *dialog = fitted(watched);
                dialog && dialog->isVisible() && (!event->spontaneous() || m_placing.contains(dialog)))
                fitLater(dialog);
            break;
        case QEvent::Hide:
            if (QDialog *dialog = fitted(watched))
                m_placing.removeAll(dialog);
            break;
        case QEvent::Expose:
            m_placing.removeAll(nullptr);
            for (qsizetype i = 0; i < m_placing.size(); ++i)
                if (m_placing[i]->windowHandle() == watched) {
                    fitLater(m_placing.takeAt(i));
                    break;
                }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QDialog *fitted(QObject *watched) const
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        return dialog && dialog->isWindow() && !m_fitting ? dialog : nullptr;
    }

    void fit(QDialog &dialog)
    {
        const QScreen *screen = QGuiApplication::screenAt(dialog.geometry().center());
        if (!screen)
            screen = dialog.screen();
        if (!screen)
            return;
        m_fitting = true;
        const auto done = qScopeGuard([this] { m_fitting = false; });
        FitDialogIntoRoom(dialog, screen->availableGeometry(), expectedFrame(dialog, m_knownFrame));
    }

    // Once the event on hand is done: a move or resize may come while a layout is being activated.
    void fitLater(QDialog *dialog)
    {
        if (m_due.contains(dialog))
            return;
        m_due.append(dialog);
        QMetaObject::invokeMethod(
            this,
            [this, target = QPointer<QDialog>(dialog)] {
                m_due.removeAll(target);
                m_due.removeAll(nullptr);
                if (target && target->isVisible())
                    fit(*target);
            },
            Qt::QueuedConnection);
    }

    QList<QPointer<QDialog>> m_placing; // shown, their windows not yet exposed
    QList<QPointer<QDialog>> m_due;
    QMargins m_knownFrame;
    bool m_fitting = false;
};

} // namespace

void KeepDialogsOnScreen()
{
    if (qApp && !qApp->findChild<QObject *>(QStringLiteral("DialogScreenFit"), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new TDialogScreenFit(qApp));
}

void FitDialogIntoRoom(QDialog &dialog, const QRect &room, const QMargins &frame)
{
    const QSize limit = room.marginsRemoved(frame).size();
    const QRect placed = dialog.geometry();
    const QRect placedFrame = placed.marginsAdded(frame);
    if (placed.width() <= limit.width() && placed.height() <= limit.height() && room.contains(placedFrame))
        return;
    QSize size = placed.size();
    if (size.width() > limit.width() || size.height() > limit.height()) {
        const QSize least = dialog.minimumSize().expandedTo(dialog.minimumSizeHint());
        size = size.boundedTo(limit);
        if (least.width() > limit.width() || least.height() > limit.height()) {
            if (!dialog.findChild<QScrollArea *>(ScrollAreaName, Qt::FindDirectChildrenOnly))
                size = putIntoScrollArea(dialog, limit);
            else if (dialog.minimumSize() == dialog.maximumSize())
                dialog.setFixedSize(size);
        }
        dialog.resize(size);
    }
    // Around the centre it had, inside the room.
    QRect outer = QRect(QPoint(), size).marginsAdded(frame);
    outer.moveCenter(placedFrame.center());
    outer.moveRight(qMin(outer.right(), room.right()));
    outer.moveBottom(qMin(outer.bottom(), room.bottom()));
    outer.moveLeft(qMax(outer.left(), room.left()));
    outer.moveTop(qMax(outer.top(), room.top()));
    placeFrame(dialog, outer.topLeft(), frame);
}

QWidget *DialogContent(QDialog &dialog)
{
    if (auto *area = dialog.findChild<QScrollArea *>(ScrollAreaName, Qt::FindDirectChildrenOnly))
        return area->widget();
    return &dialog;
}
