/*
 * Holds the process-wide state behind the keyed controls: one frame controller, one hover record
 * and one counted keyboard hook, each in a function-local static built on first use.
 * StartHoverTracking fills the hover record, and hoverHookProc, StopHoverTracking or
 * ClearPlugInFlag empties it. The keyboard hook lives from the first install to the matching last
 * removal, and its procedure finds the layout control afresh for each key it handles. The
 * drag-over, glyph and separator routines do not touch this state.
 */
#include "ui/controls/QelControlsUnit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSinglePointEvent>
#include <memory>

#include "core/QelApplicationForm.h"
#include "platform/window/ThreadHooks.h"

// ---- drag-over adapter ----

TQelDragOverAdapter::TQelDragOverAdapter()
{
    // The hooks are looked up when a drag arrives, not at construction, so a scope opened later
    // still takes effect. With no handler in force, accept keeps the value it came with.
    OnDragOver = [](QObject *sender, TDragObject *source, int x, int y, TDragState state, bool &accept) {
        if (const TDragOverEvent &handler = TControlInfoHooksScope::InForce().DragOver)
            handler(sender, source, x, y, state, accept);
    };
}

void TQelDragOverAdapter::DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept)
{
    // Set before the handler runs, so a handler only has to act to refuse. The adapter is no
    // QObject itself, hence the cross-cast to find the sender.
    accept = true;
    if (OnDragOver)
        OnDragOver(dynamic_cast<QObject *>(this), source, x, y, state, accept);
}

void TQelDragOverAdapter::DragDrop(TDragObject *, int, int) {}

// ---- shared frame controller ----

TFrameController &QelFrameController()
{
    static TFrameController controller = [] {
        TFrameController c;
        TFrameSettings s;
        s.FrameFlatStyle = fsGroove;
        s.FrameFlat = true;
        s.FrameStyle = fsStatus;
        s.FrameFocusStyle = fsLowered;
        s.FrameVisible = true;
        s.FlatButtons = true;
        s.FrameColor = FrameColorBtnShadow;
        s.FrameSides = sdAllSides;
        c.SetSettings(s);
        return c;
    }();
    return controller;
}

void RegisterWithFrameController(QWidget *control)
{
    QelFrameController().AddControl(control);
}

// ---- hover tracking ----

namespace
{

struct HoverState {
    QPointer<QWidget> tracked;
    std::unique_ptr<TThreadHook> hook;
};

HoverState &hover()
{
    static HoverState state;
    return state;
}

void sendControlMessage(QWidget *control, QEvent::Type type)
{
    QEvent message(type);
    QCoreApplication::sendEvent(control, &message);
}

// Sees mouse events for other widgets too, which is why the position is taken globally and mapped
// back. It returns false on every path, so the event still reaches its receiver.
bool hoverHookProc(QObject *, QEvent *event)
{
    HoverState &s = hover();
    QWidget *control = s.tracked;
    if (!control) {
        s.hook.reset(); // the control went away without stopping
        return false;
    }
    const QPoint global = static_cast<QSinglePointEvent *>(event)->globalPosition().toPoint();
    const QPoint local = control->mapFromGlobal(global);
    // The far edges count as outside: in a control 80 wide, x 79 is inside and x 80 is not.
    if (!QRect(0, 0, control->width(), control->height()).contains(local)) {
        s.hook.reset();
        sendControlMessage(control, CM_MOUSELEAVE);
        // The leave message is delivered synchronously and its handler may have started tracking
        // another control; that newer entry must survive.
        if (s.tracked == control)
            s.tracked = nullptr;
    }
    return false;
}

} // namespace

bool StartHoverTracking(QWidget *control)
{
    HoverState &s = hover();
    if (AppFormX.PlugIn && control && control != s.tracked) {
        sendControlMessage(control, CM_MOUSEENTER);
        s.hook = std::make_unique<TThreadHook>(TThreadHook::WH_MOUSE, &hoverHookProc);
        s.tracked = control;
    }
    return true;
}

void StopHoverTracking(QWidget *control)
{
    HoverState &s = hover();
    if (control && control == s.tracked) {
        s.hook.reset();
        s.tracked = nullptr;
    }
}

QWidget *HoverTrackedControl()
{
    return hover().tracked;
}

bool HoverHookInstalled()
{
    return bool(hover().hook);
}

void ClearPlugInFlag()
{
    // Ends tracking silently: the tracked control gets no CM_MOUSELEAVE from here.
    AppFormX.PlugIn = false;
    HoverState &s = hover();
    s.hook.reset();
    s.tracked = nullptr;
}

// ---- layout keyboard hook ----

QWidget *FindEnclosingLayoutControl(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget())
        if (dynamic_cast<IQelLayoutControl *>(w))
            return w;
    return nullptr;
}

namespace
{

struct LayoutKeyState {
    bool altScroll = false;
    int installs = 0;
    std::unique_ptr<TThreadHook> hook;
};

LayoutKeyState &layoutKeys()
{
    static LayoutKeyState state;
    return state;
}

QWidget *focusedControl(QObject *receiver)
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return qobject_cast<QWidget *>(receiver);
}

// The test is on the tab bit, so a strong focus policy passes and a click-only one does not.
// Visibility is judged relative to the window, which rules out controls on hidden pages.
bool isTabStopIn(const QWidget *layout, QWidget *w)
{
    return w != layout && layout->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
           w->isVisibleTo(w->window());
}

// The previous or next tab stop of the layout control after the active control, round the end.
void selectNextInLayout(QWidget *layout, QWidget *active, bool forward)
{
    QWidget *w = active;
    // The focus chain is a ring through the whole window, not just the layout. Coming back to the
    // active control means there is no other stop, and focus stays put; the limit ends the loop
    // should the ring never lead back.
    const qsizetype limit = active->window()->findChildren<QWidget *>().size() + 2;
    for (qsizetype i = 0; i < limit; ++i) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == active)
            return;
        if (isTabStopIn(layout, w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool layoutKeyboardHookProc(QObject *receiver, QEvent *event)
{
    LayoutKeyState &s = layoutKeys();
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool release = event->type() == QEvent::KeyRelease;
    if (release && key->isAutoRepeat())
        return false; // a held key repeats its press only
    // Alt context: Alt is held, and a release of Alt itself is outside it.
    const bool alt = key->key() == Qt::Key_Alt ? !release : key->modifiers().testFlag(Qt::AltModifier);
    const bool upDown = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;

    // Ends an Alt scroll. Tapping Down with Alt held from position 100 scrolls to 110 on the press
    // and 120 on the release; letting go of Alt then lands here and is swallowed once.
    if (s.altScroll && release && !alt) {
        s.altScroll = false;
        return true;
    }
    if (alt && upDown) {
        QWidget *layout = FindEnclosingLayoutControl(focusedControl(receiver));
        if (!layout)
            return false;
        layout->setFocus(Qt::OtherFocusReason);
        // Cannot be null: FindEnclosingLayoutControl chose this widget by the same cast.
        auto *scroll = dynamic_cast<IQelLayoutControl *>(layout);
        scroll->SetVertScrollPos(scroll->VertScrollPos() + (key->key() == Qt::Key_Up ? -10 : 10));
        s.altScroll = true;
        return true;
    }
    // Swallowed even when no layout control encloses the focus. Moving on the release alone gives
    // one step per keystroke however long the key is held, but Ctrl must still be down at that
    // moment.
    if (key->modifiers().testFlag(Qt::ControlModifier) && upDown) {
        if (release) {
            QWidget *active = focusedControl(receiver);
            if (QWidget *layout = FindEnclosingLayoutControl(active))
                selectNextInLayout(layout, active, key->key() == Qt::Key_Down);
        }
        return true;
    }
    return false;
}

} // namespace

void InstallLayoutKeyboardHook()
{
    LayoutKeyState &s = layoutKeys();
    // With two layout controls the count goes 1, 2 and only the first call installs; on removal it
    // goes 1, 0 and only the last one uninstalls.
    if (s.installs++ == 0)
        s.hook = std::make_unique<TThreadHook>(TThreadHook::WH_KEYBOARD, &layoutKeyboardHookProc);
}

void RemoveLayoutKeyboardHook()
{
    LayoutKeyState &s = layoutKeys();
    if (s.installs == 0)
        return;
    if (--s.installs == 0)
        s.hook.reset();
}

bool LayoutKeyboardHookInstalled()
{
    return bool(layoutKeys().hook);
}

// ---- routines ----

void BuildGlyphFromImageList(const TImageList *Images, const TImageList *DisabledImages, QImage &Glyph,
                             int ImageIndex, int NumGlyphs)
{
    if (!Images || ImageIndex < 0 || ImageIndex >= Images->Count())
        return;
    const int glyphs = qMax(1, NumGlyphs);
    // The format has no alpha channel, so the fill colour alone marks the transparent pixels. Two
    // glyphs from 16 by 16 images give 32 by 16; a count below 1 is treated as 1.
    QImage glyph(glyphs * Images->Width(), Images->Height(), QImage::Format_RGB32);
    glyph.fill(QelGlyphTransparentColor);
    {
        QPainter p(&glyph);
        Images->Draw(p, 0, 0, ImageIndex, true);
        // A missing or shorter disabled list is no error: the second half just keeps the fill
        // colour.
        if (glyphs == 2 && DisabledImages && ImageIndex < DisabledImages->Count())
            DisabledImages->Draw(p, Images->Width(), 0, ImageIndex, true);
    }
    Glyph = std::move(glyph);
}

QString RemoveSeparatorChars(const QString &Text, const TFormatSettings &fs)
{
    // A null separator means there is nothing to strip. Otherwise each occurrence goes, wherever
    // it stands: with a comma, "1,234,567" becomes "1234567" and "1,5" becomes "15".
    if (fs.ThousandSeparator.isNull())
        return Text;
    QString result = Text;
    result.remove(fs.ThousandSeparator);
    return result;
}
