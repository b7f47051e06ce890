/*
 * Paints the XP-style bars, sets up the container controls and tells the check-in controller how
 * to walk them. A size panel or splitter forces its non-zero bar width to 7 while the XP style is
 * on, and on painting has the bar drawn into its own m_bitmap, which it then copies to the
 * painter. The bar's shading comes from TQelGradient, which fills its area with one or two colour
 * runs. RegisterPanelCheckInRules adds rules that pair a type test with a handler that loads the
 * control's children.
 */
#include "ui/panels/QelPanels.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>

#include "core/QelBusyCursor.h"
#include "core/QelElementUtils.h"
#include "core/checkin/QelCheckInControllerUnit.h"

// ---------------------------------------------------------------- gradient

namespace
{
// Paints length pixels from offset as bands that step from a to b. With length 10 and a largest
// channel difference of 4, a band is 3 wide and n is 3: bands start at 0, 3 and 6 with f 0, 33 and
// 66, and the last pixel, at 9, gets f 100, which is b.
void fillSegment(QPainter &painter, const QRect &r, bool horizontal, int offset, int length, const QColor &a,
                 const QColor &b)
{
    if (length <= 0)
        return;
    auto band = [&](int start, int width) {
        return horizontal ? QRect(r.left() + offset + start, r.top(), width, r.height())
                          : QRect(r.left(), r.top() + offset + start, r.width(), width);
    };
    // Equal colours would make steps 0, by which the band width is divided.
    if (a == b) {
        painter.fillRect(band(0, length), a);
        return;
    }
    const int steps =
        qMax(qAbs(b.red() - a.red()), qMax(qAbs(b.green() - a.green()), qAbs(b.blue() - a.blue())));
    const int bandWidth = steps < length ? (length + steps - 1) / steps : 1;
    const int n = length / bandWidth;
    for (int k = 0; k <= n; ++k) {
        const int start = k * bandWidth;
        if (start >= length)
            break;
        const int width = k == n ? length - start : qMin(bandWidth, length - start);
        const int f = k * 100 / n; // hundredths
        const auto mix = [f](int s, int e) { return s + (e - s) * f / 100; };
        painter.fillRect(band(start, width),
                         QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())));
    }
}

QColor meanWithWhite(const QColor &c)
{
    return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}
} // namespace

void TQelGradient::Draw(QPainter &painter, const QRect &rect) const
{
    const int extent = Horizontal ? rect.width() : rect.height();
    if (extent <= 0)
        return;
    const QColor start = StartColor.ToQColor(), mid = MidColor.ToQColor(), end = EndColor.ToQColor();
    if (SplitPercent == 100) {
        fillSegment(painter, rect, Horizontal, 0, extent, start, mid);
        return;
    }
    // An extent of 50 with SplitPercent 30 gives 15 and 35 pixels. The bounds give the first run
    // at least one pixel and leave the second empty, not negative, when the percentage exceeds
    // 100.
    const int first = qBound(1, extent * SplitPercent / 100, extent);
    fillSegment(painter, rect, Horizontal, 0, first, start, mid);
    fillSegment(painter, rect, Horizontal, first, extent - first, mid, end);
}

// The image has the bar's size and starts at 0, 0, so the caller draws it at the bar's top left.
// An empty bar leaves bitmap as it was.
void PaintXPStyleBar(QImage &bitmap, const QRect &bar, bool horizontalBar)
{
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    bitmap = QImage(bar.size(), QImage::Format_RGB32);
    const QColor shadow = clBtnShadow.ToQColor();
    const QColor highlight = TColor::System(QPalette::Light).ToQColor();
    QPainter p(&bitmap);
    QRect r(0, 0, bar.width(), bar.height());
    p.setPen(shadow);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
    TQelGradient gradient;
    gradient.StartColor = TColor::Rgb(235, 234, 233);
    gradient.MidColor = TColor::Rgb(224, 224, 221);
    gradient.Horizontal = !horizontalBar; // the colour changes across the thickness
    gradient.Draw(p, r);
    p.setPen(highlight);
    if (r.width() > 0 && r.height() > 0) {
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topLeft(), r.topRight());
    }
    // The painter must let go of the image before setPixelColor changes it directly.
    p.end();
    const QColor dot = meanWithWhite(shadow);
    // Bars too short or thin for the grip lose the pixels that fall outside.
    auto put = [&](int x, int y, const QColor &c) {
        if (bitmap.rect().contains(x, y))
            bitmap.setPixelColor(x, y, c);
    };
    const int across = (horizontalBar ? bar.height() : bar.width()) / 2;
    const int centre = (horizontalBar ? bar.width() : bar.height()) / 2;
    // Ten dots 4 apart span 36 pixels. A horizontal bar 100 by 7 has its centre at 50, so the dots
    // run from x 32 to x 68 at y 3.
    const int first = centre - (horizontalBar ? 18 : 19);
    for (int i = 0; i < 10; ++i) {
        const int along = first + 4 * i;
        const int mx = horizontalBar ? along : across, my = horizontalBar ? across : along;
        // Three shadow pixels up and left and three white ones down and right frame the dot; with
        // a step of 4, one pixel stays free between neighbours.
        put(mx, my, dot);
        put(mx - 1, my - 1, shadow);
        put(mx, my - 1, shadow);
        put(mx - 1, my, shadow);
        put(mx + 1, my, Qt::white);
        put(mx, my + 1, Qt::white);
        put(mx + 1, my + 1, Qt::white);
    }
}

// ---------------------------------------------------------------- panels

TQelPanel::TQelPanel(QWidget *parent) : TRzPanel(parent)
{
    RegisterWithFrameController(this);
}

void TQelPanel::Loaded()
{
    if (QApplication::layoutDirection() == Qt::RightToLeft) {
        setLayoutDirection(Qt::RightToLeft);
        SetAlignment(Qt::AlignRight);
    }
}

TQelGroupBox::TQelGroupBox(QWidget *parent) : TRzGroupBox(parent)
{
    RegisterWithFrameController(this);
}

TQelSizePanel::TQelSizePanel(QWidget *parent) : TRzSizePanel(parent)
{
    RegisterWithFrameController(this);
    // Sends the inherited width through the override, so that a bar not 0 wide starts at 7.
    SetSizeBarWidth(SizeBarWidth());
}

void TQelSizePanel::SetXPStyle(bool value)
{
    // Must be stored first, as SetSizeBarWidth reads it. Switching the style off keeps the current
    // width, since the earlier one is not stored here.
    m_xpStyle = value;
    SetSizeBarWidth(SizeBarWidth());
}

void TQelSizePanel::SetSizeBarWidth(int width)
{
    TRzSizePanel::SetSizeBarWidth(m_xpStyle && width != 0 ? 7 : width);
}

void TQelSizePanel::PaintSizeBar(QPainter &painter, const QRect &bar)
{
    if (!m_xpStyle) {
        TRzSizePanel::PaintSizeBar(painter, bar);
        return;
    }
    PaintXPStyleBar(m_bitmap, bar, HorizontalBar());
    painter.drawImage(bar.topLeft(), m_bitmap);
}

TQelSplitter::TQelSplitter(QWidget *parent) : TRzSplitter(parent)
{
    RegisterWithFrameController(this);
    SetSplitterWidth(SplitterWidth());
}

void TQelSplitter::SetXPStyle(bool value)
{
    m_xpStyle = value;
    SetSplitterWidth(SplitterWidth());
}

void TQelSplitter::SetSplitterWidth(int width)
{
    TRzSplitter::SetSplitterWidth(m_xpStyle && width != 0 ? 7 : width);
}

void TQelSplitter::PaintHotSpot(QPainter &painter, const QRect &bar)
{
    if (!m_xpStyle) {
        TRzSplitter::PaintHotSpot(painter, bar);
        return;
    }
    // Panes side by side: the bar runs from top to bottom.
    PaintXPStyleBar(m_bitmap, bar, orientation() == Qt::Vertical);
    painter.drawImage(bar.topLeft(), m_bitmap);
}

void TQelSplitter::contextMenuEvent(QContextMenuEvent *event)
{
    // Children under the point got the request first; it arrives here unanswered.
    if (PopupMenu && event->reason() != QContextMenuEvent::Other) {
        // A keyboard request has no useful mouse position, so the menu opens at the splitter's top
        // left corner.
        const QPoint at =
            event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : event->globalPos();
        PopupMenu->popup(at);
        event->accept();
        return;
    }
    if (DisableParentContextMenu)
        event->accept();
    else
        event->ignore();
}

void TQelSplitter::resizeEvent(QResizeEvent *event)
{
    LockMainWindowUpdate(true);
    TRzSplitter::resizeEvent(event);
    LockMainWindowUpdate(false);
}

TQelProgressBar::TQelProgressBar(QWidget *parent) : TRzProgressBar(parent)
{
    RegisterWithFrameController(this);
}

TQelMeter::TQelMeter(QWidget *parent) : TRzMeter(parent)
{
    RegisterWithFrameController(this);
}

// ---------------------------------------------------------------- check-in walk rows

namespace
{
template <class T> bool isA(QWidget *w)
{
    return dynamic_cast<T *>(w) != nullptr;
}

void setBackColor(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    // Without auto fill a plain child widget would not paint its Window colour.
    w->setAutoFillBackground(true);
}
} // namespace

void RegisterPanelCheckInRules()
{
    using Ctrl = TQelCheckInController;
    RegisterCheckInWalkRule({7, "TQelGroupBox", isA<TQelGroupBox>,
                             [](Ctrl &c, QWidget *w, bool ftl, bool lf) { c.LoadChildren(w, ftl, lf); }});
    RegisterCheckInWalkRule({8, "TQelPanel", isA<TQelPanel>, [](Ctrl &c, QWidget *w, bool ftl, bool lf) {
                                 auto *panel = static_cast<TQelPanel *>(w);
                                 // Set before the children are loaded, so it holds for them, and
                                 // not put back afterwards.
                                 if (!panel->IgnoreInitialing)
                                     c.SetEnableActive(!panel->NotOnEnabler);
                                 c.LoadChildren(panel, ftl, lf);
                                 if (!lf)
                                     setBackColor(panel, GetReadOnlyBackColor());
                             }});
    RegisterCheckInWalkRule(
        {11, "TQelSizePanel", isA<TQelSizePanel>, [](Ctrl &c, QWidget *w, bool ftl, bool lf) {
             auto *panel = static_cast<TQelSizePanel *>(w);
             // isHidden asks about the panel itself, so one that is invisible just because its
             // parent is hidden is still loaded.
             if (panel->isHidden())
                 return;
             setBackColor(panel, panel->QelColorUpdateOneControl.ToQColor());
             c.LoadChildren(panel, ftl, lf);
         }});
    RegisterCheckInWalkRule({12, "TQelSplitter", isA<TQelSplitter>,
                             [](Ctrl &c, QWidget *w, bool ftl, bool lf) { c.LoadChildren(w, ftl, lf); }});
    RegisterCheckInWalkRule({12, "TRzSplitterPane", isA<TRzSplitterPane>,
                             [](Ctrl &c, QWidget *w, bool ftl, bool lf) { c.LoadChildren(w, ftl, lf); }});
}
