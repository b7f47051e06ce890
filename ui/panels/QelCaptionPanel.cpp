/*
 * Draws and operates a caption bar with a text, optional icons and three states: minimised,
 * maximised and full screen. The state icons and the space key only raise events that ask for a
 * change; SetQelState makes the change, moves the focus and reports it. Painting, hints and clicks
 * work from the same icon rectangles, which are computed for a left-to-right layout. The
 * rectangles of the two extra buttons are the exception: layoutButtons stores them during a paint
 * and ClickAt reads them afterwards.
 */
#include "ui/panels/QelCaptionPanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "core/QelApplicationForm.h"
#include "core/QelElementUtils.h"
#include "core/QelNumberTexts.h"

namespace
{

// Doubles as a marker: IsShrunk compares the height with exactly this value, so code that shrinks
// the bar has to use the same number.
constexpr int kShrunkHeight = 7;

bool canTakeTabFocus(const QWidget *w)
{
    // Visibility is asked relative to the window, so a control also qualifies while the window
    // itself is still hidden.
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(w->window()) && w->isEnabled();
}

} // namespace

TQelCaptionPanel::TQelCaptionPanel(QWidget *parent) : TCustomPanel(parent)
{
    SetAlign(alTop);
    resize(width(), 19);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Without tracking, move events arrive only with a button pressed, and mouseMoveEvent could
    // not notice a hovering pointer.
    setMouseTracking(true);
}

TQelCaptionPanel::~TQelCaptionPanel() = default;

TQelCaptionPanelState TQelCaptionPanel::QelState() const
{
    // SetQelState never leaves both flags set, so the order of the tests only settles which flag
    // is read first.
    if (m_minimized)
        return pcsMinimized;
    return m_fullScreen ? pcsFullScreen : pcsMaximized;
}

void TQelCaptionPanel::SetQelState(TQelCaptionPanelState state)
{
    // The old state and the old tab stop have to be read before the flags and the focus policy
    // change, because both are compared below.
    const TQelCaptionPanelState before = QelState();
    const bool wasTabStop = focusPolicy() != Qt::NoFocus;
    if (state == pcsMinimized) {
        m_minimized = true;
        m_fullScreen = false;
    } else {
        m_minimized = false;
        m_fullScreen = state == pcsFullScreen;
    }
    applyTabStop(wasTabStop);
    // Raised only for a real change, and after flags and focus are updated, so a handler that asks
    // QelState gets the new state.
    if (QelState() != before && OnStateChanged)
        OnStateChanged(this, state);
    update();
}

void TQelCaptionPanel::applyTabStop(bool wasTabStop)
{
    // Only a minimised bar is a tab stop; in the other states Tab goes to the controls of the
    // parent.
    const bool tabStop = m_minimized && !m_fullScreen;
    setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
    // Setting a state that leaves the tab stop as it was must not move the focus.
    if (tabStop == wasTabStop)
        return;
    // A bar that stops being a tab stop hands the focus to the first control of its parent. One
    // that becomes a tab stop takes it, but only in the active window, so that a change in a
    // background window does not pull the focus over.
    if (!tabStop) {
        if (QWidget *first = firstControlOfParent())
            first->setFocus(Qt::TabFocusReason);
    } else if (window()->isActiveWindow() && isVisible() && isEnabled()) {
        SafeSetFocus(this);
    }
}

void TQelCaptionPanel::SetCaptionAsterisk(bool value)
{
    m_asterisk = value;
    update();
}

void TQelCaptionPanel::SetInactive(bool value)
{
    if (value == m_inactive)
        return;
    m_inactive = value;
    update();
}

void TQelCaptionPanel::SetMainInspector(QWidget *inspector)
{
    m_mainInspector = inspector;
    update();
}

void TQelCaptionPanel::setColorValue(TColor &field, const TColor &value)
{
    // The member to change comes in by reference, and the repaint follows even when the value is
    // the same. The three helpers below work alike.
    field = value;
    update();
}

void TQelCaptionPanel::setFlagValue(bool &field, bool value)
{
    field = value;
    update();
}

void TQelCaptionPanel::setIndexValue(int &field, int value)
{
    field = value;
    update();
}

void TQelCaptionPanel::setImagesValue(QPointer<TImageList> &field, TImageList *value)
{
    field = value;
    update();
}

// --- geometry ---

int TQelCaptionPanel::IconSize() const
{
    // Icons are treated as squares, so the width of the list also serves as the height. The large
    // list decides when both are assigned; 16 applies when there is none.
    if (m_QelLargeImages)
        return m_QelLargeImages->Width();
    if (m_QelSmallImages)
        return m_QelSmallImages->Width();
    return 16;
}

QRect TQelCaptionPanel::FilterIconRect() const
{
    const int a = IconSize();
    return QRect(0, 1, a, a);
}

QRect TQelCaptionPanel::FullScreenIconRect() const
{
    const int a = IconSize();
    // Five pixels stay free at the right edge: with a width of 300 and icons of 16 the icon covers
    // 279 to 294.
    return QRect(width() - a - 5, 1, a, a);
}

QRect TQelCaptionPanel::MinimizeIconRect() const
{
    const int a = IconSize();
    // One icon further left, touching the full-screen icon: 300 - 32 - 5 = 263, so it covers 263
    // to 278.
    return QRect(width() - 2 * a - 5, 1, a, a);
}

QRect TQelCaptionPanel::BackIconRect() const
{
    const int a = IconSize();
    // Full screen has no minimise icon, so the back icon moves into its place: x is 263 then and
    // 247 otherwise, for a width of 300 and icons of 16.
    return QRect(width() - (m_fullScreen ? 2 : 3) * a - 5, 1, a, a);
}

QRect TQelCaptionPanel::CustomizeIconRect() const
{
    const int a = IconSize();
    // Counts places from the right edge, this icon's own included. The full-screen place is always
    // counted, even when that icon is not shown. With back and minimise icons there are four
    // places: 300 - 64 - 5 = 231.
    const int places = 2 + (m_QelShowBackBtn ? 1 : 0) + (m_fullScreen ? 0 : 1);
    return QRect(width() - a * places - 5, 1, a, a);
}

bool TQelCaptionPanel::customizeShown() const
{
    return m_QelShowCustomizeBtn && m_mainInspector && !m_minimized;
}

void TQelCaptionPanel::layoutButtons()
{
    const int a = IconSize();
    // Finds the left edge of the leftmost icon shown, then sets the extra buttons to the left of
    // it with gaps of 5. With only minimise and full-screen icons in a width of 300, the edge is
    // 263, button 1 starts at 242 and button 2 at 221; without button 1, button 2 starts at 242.
    int leftmost = width();
    if (customizeShown())
        leftmost = qMin(leftmost, CustomizeIconRect().left());
    if (m_QelShowBackBtn)
        leftmost = qMin(leftmost, BackIconRect().left());
    if (!m_fullScreen)
        leftmost = qMin(leftmost, MinimizeIconRect().left());
    if (m_QelShowFullScreenBtn)
        leftmost = qMin(leftmost, FullScreenIconRect().left());
    // A hidden button must not keep the rectangle of an earlier layout; an empty one contains no
    // point.
    m_btn1Rect = QRect();
    m_btn2Rect = QRect();
    if (m_QelShowBtn1) {
        m_btn1Rect = QRect(leftmost - 5 - a, 1, a, a);
        leftmost = m_btn1Rect.left();
    }
    if (m_QelShowBtn2)
        m_btn2Rect = QRect(leftmost - 5 - a, 1, a, a);
}

bool TQelCaptionPanel::IsShrunk() const
{
    return m_QelShrinkExpandPanel && height() == kShrunkHeight;
}

bool TQelCaptionPanel::rightToLeft() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

QRect TQelCaptionPanel::mirrored(const QRect &r) const
{
    // From L to R' becomes (client right - R') to (client right - L).
    const int right = width();
    // QRect::right() is the last pixel inside, one less than left plus width, hence the two
    // corrections by 1. In a width of 100, pixels 10 to 19 become 80 to 89, still ten wide.
    return QRect(QPoint(right - (r.right() + 1), r.top()), QPoint(right - r.left() - 1, r.bottom()));
}

bool TQelCaptionPanel::hitMirrorable(const QRect &r, const QPoint &pos) const
{
    // drawIcon places its picture with the same forDrawing, so the hit area is where the icon is
    // seen.
    return forDrawing(r).contains(pos);
}

QString TQelCaptionPanel::PaintedCaption() const
{
    return m_asterisk ? Caption() + QStringLiteral(" (*)") : Caption();
}

// --- hints ---

QString TQelCaptionPanel::IconHintAt(const QPoint &pos) const
{
    if (m_QelShowFilterBtn && hitMirrorable(FilterIconRect(), pos))
        return TranslateText(Caption());
    if (m_QelShowBackBtn && hitMirrorable(BackIconRect(), pos))
        return TranslateText(QStringLiteral("Back"));
    if (m_QelShowFullScreenBtn && hitMirrorable(FullScreenIconRect(), pos))
        return TranslateText(m_fullScreen ? QStringLiteral("Restore") : QStringLiteral("Full Screen"));
    if (customizeShown() && CustomizeIconRect().contains(pos))
        return TranslateText(QStringLiteral("Customize"));
    // In full screen this place belongs to the back icon, so there is no minimise hint.
    if (!m_fullScreen && hitMirrorable(MinimizeIconRect(), pos))
        return TranslateText(QelState() != pcsMinimized ? QStringLiteral("Minimize")
                                                        : QStringLiteral("Restore"));
    return QString();
}

QString TQelCaptionPanel::Hint() const
{
    // The cursor can be mapped into the bar only once the widget has been created; before that the
    // general hint is the answer.
    if (parentWidget() && testAttribute(Qt::WA_WState_Created)) {
        const QString icon = IconHintAt(mapFromGlobal(QCursor::pos()));
        if (!icon.isEmpty())
            return icon;
    }
    return m_hint;
}

// --- painting ---

bool TQelCaptionPanel::activeControlInside() const
{
    const QWidget *focus = QApplication::focusWidget();
    const QWidget *owner = parentWidget();
    // The bar is itself a child of the parent, so its own focus counts too; focus on the parent
    // itself does not.
    return focus && owner && focus->window() == window() && owner->isAncestorOf(focus);
}

void TQelCaptionPanel::drawIcon(QPainter &painter, const TImageList *images, int index, const QRect &r) const
{
    // A missing list or an index outside it leaves the place blank.
    if (!images || !images->IsValidIndex(index))
        return;
    const QRect d = forDrawing(r);
    images->Draw(painter, d.x(), d.y(), index);
}

void TQelCaptionPanel::Paint(QPainter &painter)
{
    const int a = IconSize();
    const bool rtl = rightToLeft();
    const bool focused = activeControlInside();

    // Text rectangle.
    QRect textRect = rect().adjusted(0, 5, 0, -3);
    if (m_QelShowFilterBtn) {
        if (rtl)
            textRect.setRight(textRect.right() - 4);
        else
            textRect.setLeft(textRect.left() + 4);
    }
    const auto children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    int textLeft, textRight;
    // Without children the text stops two icon widths and 10 pixels before the right edge;
    // otherwise it runs to the nearest child that starts right of textLeft. For a width of 300,
    // icons of 16 and a filter icon, the text spans 18 to 257, or 18 to 200 with a child at 200.
    // Right to left does the same from the other side.
    if (!rtl) {
        textLeft = textRect.left() + 14;
        textRight = textRect.right() - 2 * a - 10;
        if (!children.isEmpty()) {
            textRight = textRect.right();
            for (const QWidget *c : children)
                if (c->x() > textLeft)
                    textRight = qMin(textRight, c->x());
        }
    } else {
        textRight = textRect.right() - 14;
        textLeft = textRect.left() + 2 * a + 10;
        if (!children.isEmpty()) {
            textLeft = textRect.left();
            for (const QWidget *c : children)
                if (c->geometry().right() < textRight)
                    textLeft = qMax(textLeft, c->geometry().right());
        }
    }

    // Caption bar.
    QColor back = (focused ? m_QelFocusedPanelBackgroundColor : m_QelBackgroundPanelColor).ToQColor();
    QColor text = (focused ? m_QelFocusedPanelCaptionColor : m_QelCaptionColor).ToQColor();
    // Inactive colours override both the normal and the focused ones.
    if (m_inactive) {
        back = GetReadOnlyBackColor();
        text = GetInactiveBackColor();
    }
    painter.fillRect(rect(), back);
    painter.setPen(QPen(m_QelBorderPanelColor.ToQColor(), 1, Qt::SolidLine));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's right and
    // bottom, so the rectangle is reduced to keep those edges inside the bar.
    if (m_DrawTopBorderOnly)
        painter.drawLine(0, 0, width() - 1, 0);
    else
        painter.drawRect(rect().adjusted(0, 0, -1, -1));

    QFont f = font();
    f.setPointSize(TGUISettings::FontSize);
    painter.setFont(f);
    const QFontMetrics fm(f);
    const QRect captionRect(QPoint(textLeft, 1), QPoint(textRight, height() - 2));
    const QString asterisk = QStringLiteral(" (*)");
    // The mark's width is taken off before the caption is shortened, so a long caption loses its
    // own end and not the mark. In 100 pixels with a mark of 20 the caption gets at most 80.
    const int asteriskWidth = m_asterisk ? fm.horizontalAdvance(asterisk) : 0;
    const QString caption = fm.elidedText(Caption(), Qt::ElideRight,
                                          qMax(0, captionRect.width() - asteriskWidth), Qt::TextSingleLine);
    const int captionWidth = fm.horizontalAdvance(caption);
    QRect captionPart = captionRect;
    QRect asteriskPart;
    // Right to left, the mark stands left of the caption, which ends at the right edge. With that
    // edge at 281, a mark of 20 and a caption of 60, the mark covers 202 to 221 and the caption
    // 222 to 281. Without a mark its rectangle has no width and takes nothing from the caption.
    if (rtl) {
        asteriskPart = QRect(captionRect.right() + 1 - asteriskWidth - captionWidth, 1, asteriskWidth,
                             captionRect.height());
        captionPart.setLeft(asteriskPart.right() + 1);
    } else {
        asteriskPart = QRect(captionRect.left() + captionWidth, 1, asteriskWidth, captionRect.height());
        captionPart.setRight(asteriskPart.left() - 1);
    }
    painter.setPen(text);
    painter.drawText(captionPart,
                     Qt::AlignVCenter | Qt::TextSingleLine | (rtl ? Qt::AlignRight : Qt::AlignLeft), caption);
    if (m_asterisk) {
        painter.setPen(QColor(Qt::red));
        painter.drawText(asteriskPart, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, asterisk);
    }

    // A shrunk bar ends here without icons or a new button layout; ClickAt ignores it as well.
    if (IsShrunk()) {
        if (m_ShrinkExpandImages && m_ShrinkExpandImages->IsValidIndex(0))
            m_ShrinkExpandImages->Draw(painter, 26, 0, 0);
        painter.setPen(m_QelBorderPanelColor.ToQColor());
        painter.drawLine(31, 0, 31, kShrunkHeight - 1);
        return;
    }

    // Has to run before the two extra buttons are drawn, and it also refreshes the rectangles
    // ClickAt tests.
    layoutButtons();
    if (m_QelShowFilterBtn)
        drawIcon(painter, m_QelLargeImages, m_QelFilterIconIndex, FilterIconRect());
    if (customizeShown())
        drawIcon(painter, m_QelLargeImages, m_QelCustomizeIconIndex, CustomizeIconRect());
    if (m_QelShowBackBtn)
        drawIcon(painter, m_QelLargeImages, m_QelBackIconIndex, BackIconRect());
    if (!m_fullScreen) {
        const int index = m_minimized ? m_QelMaximizeIconIndex : m_QelMinimizeIconIndex;
        const TImageList *list = m_QelLargeImages;
        // Both lists use the same index; a hover list without that picture falls back to the large
        // one.
        if (m_mouseOver && m_MouseOverImages && m_MouseOverImages->IsValidIndex(index))
            list = m_MouseOverImages;
        drawIcon(painter, list, index, MinimizeIconRect());
    }
    if (m_QelShowFullScreenBtn)
        drawIcon(painter, m_QelLargeImages, m_fullScreen ? m_QelRestoreIconIndex : m_QelFullScreenIconIndex,
                 FullScreenIconRect());
    if (m_QelShowBtn1)
        drawIcon(painter, m_QelLargeImages, m_QelBtn1IconIndex, m_btn1Rect);
    if (m_QelShowBtn2)
        drawIcon(painter, m_QelLargeImages, m_QelBtn2IconIndex, m_btn2Rect);
}

// --- clicks ---

void TQelCaptionPanel::raiseMinMax()
{
    // The handler is told the state to go to: maximised from minimised, and minimised from either
    // other state. The bar's own flags stay as they are until SetQelState is called.
    if (OnMinMaxIconClick)
        OnMinMaxIconClick(this, m_minimized ? pcsMaximized : pcsMinimized);
}

void TQelCaptionPanel::Click()
{
    // A position stored by mouseReleaseEvent comes first and serves one click only; a call from
    // elsewhere uses the current cursor position.
    const QPoint pos = m_haveClickPos ? m_clickPos : mapFromGlobal(QCursor::pos());
    m_haveClickPos = false;
    ClickAt(pos);
}

void TQelCaptionPanel::ClickAt(const QPoint &pos)
{
    if (IsShrunk())
        return;
    const bool rtl = rightToLeft();
    // The first matching place takes the click even when nothing comes of it: the filter icon of
    // an inactive bar opens no menu, but does not minimise the panel either. The inherited Click
    // follows in each case except for a shrunk bar.
    if (m_QelShowFilterBtn && hitMirrorable(FilterIconRect(), pos)) {
        if (!m_inactive && m_filterMenu)
            m_filterMenu->popup(mapToGlobal(QPoint(0, height())));
    } else if (m_QelShowBackBtn && hitMirrorable(BackIconRect(), pos)) {
        if (!m_inactive && OnBackIconClick)
            OnBackIconClick(this);
    } else if (m_QelShowFullScreenBtn && QelState() != pcsFullScreen &&
               hitMirrorable(FullScreenIconRect(), pos)) {
        if (OnFullScreenIconClick)
            OnFullScreenIconClick(this, pcsFullScreen);
    } else if (m_QelShowBtn1 && (m_btn1Rect.contains(pos) || (rtl && mirrored(m_btn1Rect).contains(pos)))) {
        if (OnQelBtn1Click)
            OnQelBtn1Click(this);
    } else if (m_QelShowBtn2 && hitMirrorable(m_btn2Rect, pos)) {
        if (OnQelBtn2Click)
            OnQelBtn2Click(this);
    } else if (m_QelShowCustomizeBtn && CustomizeIconRect().contains(pos)) {
        if (QelState() != pcsMinimized && m_mainInspector) {
            if (OnBeforeCustomizing)
                OnBeforeCustomizing(this);
            // The inspector is looked up again after the handler, which may have changed it; one
            // without the customizing interface is passed over.
            if (auto *inspector = dynamic_cast<IQelInspectorCustomizing *>(m_mainInspector.data()))
                inspector->ShowCustomizing();
        }
    } else if ((m_QelShowFullScreenBtn && hitMirrorable(FullScreenIconRect(), pos)) ||
               hitMirrorable(MinimizeIconRect(), pos) || m_CanPanelClick) {
        // The full-screen icon gets here only in full screen, since the branch above handles it
        // otherwise. With m_CanPanelClick set, a click outside the icons counts too.
        raiseMinMax();
    }
    TCustomPanel::Click();
}

// --- mirroring ---

void TQelCaptionPanel::Mirror()
{
    const TAnchors lt = akLeft | akTop, tr = akTop | akRight;
    const TAnchors ltb = akLeft | akTop | akBottom, trb = akTop | akRight | akBottom;
    const TAnchors lb = akLeft | akBottom, rb = akRight | akBottom;
    for (QWidget *c : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only controls tied to one side change anchors; those with other combinations keep them,
        // yet every direct child is moved.
        const TAnchors a = GetAnchors(c);
        if (a == lt)
            SetAnchors(c, tr);
        else if (a == tr)
            SetAnchors(c, lt);
        else if (a == ltb)
            SetAnchors(c, trb);
        else if (a == trb)
            SetAnchors(c, ltb);
        else if (a == lb)
            SetAnchors(c, rb);
        else if (a == rb)
            SetAnchors(c, lb);
        // The distance to the left edge becomes the distance to the right: in a width of 300, a
        // child 50 wide at 10 goes to 240.
        c->move(width() - c->x() - c->width(), c->y());
    }
    m_mirrored = true;
}

// --- events ---

QWidget *TQelCaptionPanel::firstControlOfParent() const
{
    QWidget *owner = parentWidget();
    if (!owner)
        return nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on returning to the
    // parent. The bar and its own children are skipped.
    for (QWidget *w = owner->nextInFocusChain(); w && w != owner; w = w->nextInFocusChain())
        if (w != this && owner->isAncestorOf(w) && !isAncestorOf(w) && canTakeTabFocus(w))
            return w;
    return nullptr;
}

void TQelCaptionPanel::focusNextSection(bool backwards)
{
    auto step = [backwards](QWidget *w) {
        return backwards ? w->previousInFocusChain() : w->nextInFocusChain();
    };
    QWidget *owner = parentWidget();
    TQelCaptionPanel *nextPanel = nullptr;
    QWidget *target = nullptr;
    // One trip round the chain looks for two things: the next caption bar, and the first focusable
    // control outside this bar's parent.
    for (QWidget *w = step(this); w && w != this; w = step(w)) {
        if (!nextPanel)
            nextPanel = qobject_cast<TQelCaptionPanel *>(w);
        if (!target && w->window() == window() && !(owner && (w == owner || owner->isAncestorOf(w))) &&
            canTakeTabFocus(w))
            target = w;
        if (nextPanel && target)
            break;
    }
    // Nothing outside can take the focus, so it stays on the bar.
    if (!target)
        return;
    QWidget *nextOwner = nextPanel ? nextPanel->parentWidget() : nullptr;
    // When the control found lies in a section whose bar is minimised, that bar gets the focus in
    // its place.
    if (nextPanel && nextOwner && nextOwner->isAncestorOf(target) && nextPanel->QelState() == pcsMinimized)
        nextPanel->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    else
        target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

bool TQelCaptionPanel::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Tab has to be caught here because QWidget::event uses it to move the focus before
        // keyPressEvent is called. With Ctrl or Alt, or on a bar that is not minimised, it goes
        // the usual way.
        if (tab && m_minimized && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            focusNextSection(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    } else if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The hint of the icon under the pointer comes before the general one; with neither, a tip
        // still showing is removed.
        QString text = IconHintAt(help->pos());
        if (text.isEmpty())
            text = m_hint;
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return TCustomPanel::event(event);
}

void TQelCaptionPanel::mouseMoveEvent(QMouseEvent *event)
{
    // Only the first move after entering repaints, as hovering merely switches the picture of the
    // minimise icon; leaveEvent resets the flag.
    if (!m_mouseOver) {
        m_mouseOver = true;
        update();
    }
    TCustomPanel::mouseMoveEvent(event);
}

void TQelCaptionPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Kept only while the base class handles the release, so a Click raised in that time uses the
    // release point even if the cursor has moved on.
    m_clickPos = event->position().toPoint();
    m_haveClickPos = true;
    TCustomPanel::mouseReleaseEvent(event);
    m_haveClickPos = false;
}

void TQelCaptionPanel::enterEvent(QEnterEvent *event)
{
    TCustomPanel::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TQelCaptionPanel::leaveEvent(QEvent *event)
{
    TCustomPanel::leaveEvent(event);
    m_mouseOver = false;
    update();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TQelCaptionPanel::focusInEvent(QFocusEvent *event)
{
    TCustomPanel::focusInEvent(event);
    update();
    // A bar that is not minimised passes the focus on to the first control of its parent with the
    // same reason; a minimised one keeps it.
    if (!m_minimized)
        if (QWidget *first = firstControlOfParent())
            first->setFocus(event->reason());
}

void TQelCaptionPanel::focusOutEvent(QFocusEvent *event)
{
    TCustomPanel::focusOutEvent(event);
    // The colours depend on where the focus is, so losing it needs a repaint as well.
    update();
}

void TQelCaptionPanel::keyPressEvent(QKeyEvent *event)
{
    // Space stands for a click on the minimise icon and is not passed on.
    if (event->key() == Qt::Key_Space) {
        raiseMinMax();
        return;
    }
    TCustomPanel::keyPressEvent(event);
}

void TQelCaptionPanel::contextMenuEvent(QContextMenuEvent *event)
{
    // Stays false without a handler, so the base class then deals with the event; a handler that
    // sets it stops that.
    bool handled = false;
    if (OnPopupMenu)
        OnPopupMenu(this, event->pos(), handled);
    if (handled)
        event->accept();
    else
        TCustomPanel::contextMenuEvent(event);
}
