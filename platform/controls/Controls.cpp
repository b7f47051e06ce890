/*
 * Keeps alignment and anchors as dynamic properties on ordinary widgets, so no special base class
 * is needed. SetAlign stores the value and hands the control to its parent's TAligner, which lays
 * out the aligned children again when a watched event arrives. A control without a parent gets a
 * TParentWatch instead, which repeats SetAlign once a parent appears. Anchors are only stored and
 * read here; the layout does not use them.
 */
#include "platform/controls/Controls.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>

namespace
{

constexpr char kAlignProperty[] = "_q_hostAlign";
constexpr char kAnchorsProperty[] = "_q_hostAnchors";
constexpr char kAlignerProperty[] = "_q_hostAligner";
constexpr char kParentWatchProperty[] = "_q_hostAlignWatch";

// Aligns a control that had no parent when its alignment was set, once it gets one.
class TParentWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->parentWidget()) {
                w->removeEventFilter(this);
                // Clearing the mark lets a later SetAlign on a parentless control install a new
                // watch.
                w->setProperty(kParentWatchProperty, QVariant());
                // The control now has a parent, so this call takes the branch that registers it
                // with that parent's aligner.
                SetAlign(w, GetAlign(w));
                // Deletion is deferred because this object's own eventFilter is still running.
                deleteLater();
            }
        }
        return false;
    }
};

// Watches a parent and its aligned children; one per parent, a child of the parent.
class TAligner : public QObject
{
public:
    explicit TAligner(QWidget *parent) : QObject(parent), m_parent(parent)
    {
        parent->installEventFilter(this);
    }

    static TAligner *For(QWidget *parent)
    {
        // The aligner is a child of the widget that holds this property, so the stored pointer
        // does not outlive that widget.
        if (auto *existing = static_cast<TAligner *>(parent->property(kAlignerProperty).value<QObject *>()))
            return existing;
        auto *aligner = new TAligner(parent);
        parent->setProperty(kAlignerProperty, QVariant::fromValue<QObject *>(aligner));
        return aligner;
    }

    // Qt keeps a filter object once per widget, so watching a child again does not double its
    // events.
    void Watch(QWidget *child) { child->installEventFilter(this); }

    void Arrange()
    {
        // The setGeometry calls below send resize events to watched children, which lead back here
        // through eventFilter. The flag stops that recursion.
        if (m_arranging || !m_parent)
            return;
        m_arranging = true;
        // The room still free. Each pass cuts its strips off it, so the order of the passes
        // decides who gets the corners: top and bottom controls take the full width before left
        // and right ones are placed.
        QRect r = m_parent->contentsRect();
        const auto children = m_parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
            for (QWidget *c : children) {
                // Hidden children take no room, and child windows such as dialogs are not part of
                // the layout.
                if (c->isWindow() || c->isHidden() || GetAlign(c) != pass)
                    continue;
                switch (pass) {
                case alTop:
                    c->setGeometry(r.left(), r.top(), r.width(), c->height());
                    r.setTop(r.top() + c->height());
                    break;
                case alBottom:
                    // QRect::bottom() is the last row inside, hence the + 1. In a 200 by 100 area
                    // a top control 20 high leaves rows 20 to 99; a bottom control 30 high then
                    // goes to y = 99 + 1 - 30 = 70, and r ends at row 69.
                    c->setGeometry(r.left(), r.bottom() + 1 - c->height(), r.width(), c->height());
                    r.setBottom(r.bottom() - c->height());
                    break;
                case alLeft:
                    // Top and bottom controls may together be higher than the parent, which makes
                    // r.height() negative; the control then gets height 0.
                    c->setGeometry(r.left(), r.top(), c->width(), qMax(0, r.height()));
                    r.setLeft(r.left() + c->width());
                    break;
                case alRight:
                    c->setGeometry(r.right() + 1 - c->width(), r.top(), c->width(), qMax(0, r.height()));
                    r.setRight(r.right() - c->width());
                    break;
                case alClient:
                    // The client pass does not shrink r, so several client controls all get the
                    // same rectangle.
                    c->setGeometry(r.left(), r.top(), qMax(0, r.width()), qMax(0, r.height()));
                    break;
                case alNone:
                    break;
                }
            }
        }
        m_arranging = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // An unaligned child may still be watched from earlier; its events must not trigger a
            // layout.
            if (watched == m_parent ||
                (watched->parent() == m_parent && GetAlign(static_cast<QWidget *>(watched)) != alNone))
                Arrange();
            break;
        case QEvent::ParentChange:
            if (watched != m_parent) {
                // The child has left this parent, so its events no longer concern this aligner. If
                // it has a new parent, that parent's aligner takes over below.
                watched->removeEventFilter(this);
                auto *w = static_cast<QWidget *>(watched);
                if (GetAlign(w) != alNone && w->parentWidget()) {
                    TAligner *other = For(w->parentWidget());
                    other->Watch(w);
                    other->Arrange();
                }
                // The old parent is arranged as well, so its remaining children fill the gap.
                Arrange();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> m_parent;
    bool m_arranging = false;
};

} // namespace

TAlign GetAlign(const QWidget *control)
{
    const QVariant v = control->property(kAlignProperty);
    return v.isValid() ? TAlign(v.toInt()) : alNone;
}

void SetAlign(QWidget *control, TAlign align)
{
    // Stored before arranging, because Arrange reads the alignment back through GetAlign. Setting
    // alNone also arranges: the control keeps its geometry and its siblings take the room.
    control->setProperty(kAlignProperty, int(align));
    if (QWidget *parent = control->parentWidget()) {
        TAligner *aligner = TAligner::For(parent);
        aligner->Watch(control);
        aligner->Arrange();
    } else {
        // The mark keeps repeated calls on a parentless control from adding a second watch. The
        // watch reads the alignment when the parent arrives, so the latest value counts.
        if (!control->property(kParentWatchProperty).toBool()) {
            control->setProperty(kParentWatchProperty, true);
            control->installEventFilter(new TParentWatch(control));
        }
    }
}

void AlignControls(QWidget *parent)
{
    TAligner::For(parent)->Arrange();
}

TAnchors GetAnchors(const QWidget *control)
{
    const QVariant v = control->property(kAnchorsProperty);
    return v.isValid() ? TAnchors(v.toInt()) : TAnchors(akLeft | akTop);
}

void SetAnchors(QWidget *control, TAnchors anchors)
{
    control->setProperty(kAnchorsProperty, int(anchors.toInt()));
}
