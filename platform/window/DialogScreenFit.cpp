#include "platform/window/DialogScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace
{

const QString ScrollAreaName = QStringLiteral("DialogScrollArea");

// The frame the window system adds: known for the dialog's own window on some platforms, otherwise
// (before the window maps) a shown window of the program tells how large it is.
QMargins expectedFrame(const QDialog &dialog)
{
    if (const QWindow *own = dialog.windowHandle(); own && !own->frameMargins().isNull())
        return own->frameMargins();
    const QWidget *owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    for (const QWidget *window : {owner, static_cast<const QWidget *>(QApplication::activeWindow())})
        if (window && window != &dialog && window->isVisible() && window->windowHandle()) {
            const QMargins frame = window->windowHandle()->frameMargins();
            if (!frame.isNull())
                return frame;
        }
    return {};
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
        if (event->type() == QEvent::Show && !event->spontaneous())
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
                const QScreen *screen = QGuiApplication::screenAt(dialog->geometry().center());
                if (!screen)
                    screen = dialog->screen();
                if (screen)
                    FitDialogIntoRoom(*dialog, screen->availableGeometry(), expectedFrame(*dialog));
            }
        return false;
    }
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
    if (placed.width() <= limit.width() && placed.height() <= limit.height())
        return;
    const QSize least = dialog.minimumSize().expandedTo(dialog.minimumSizeHint());
    QSize size = placed.size().boundedTo(limit);
    if (least.width() > limit.width() || least.height() > limit.height()) {
        if (!dialog.findChild<QScrollArea *>(ScrollAreaName, Qt::FindDirectChildrenOnly))
            size = putIntoScrollArea(dialog, limit);
    }
    dialog.resize(size);
    // Around the centre it had, inside the room.
    QRect outer = QRect(QPoint(), size).marginsAdded(frame);
    outer.moveCenter(placed.marginsAdded(frame).center());
    outer.moveRight(qMin(outer.right(), room.right()));
    outer.moveBottom(qMin(outer.bottom(), room.bottom()));
    outer.moveLeft(qMax(outer.left(), room.left()));
    outer.moveTop(qMax(outer.top(), room.top()));
    dialog.move(outer.topLeft());
}

QWidget *DialogContent(QDialog &dialog)
{
    if (auto *area = dialog.findChild<QScrollArea *>(ScrollAreaName, Qt::FindDirectChildrenOnly))
        return area->widget();
    return &dialog;
}
