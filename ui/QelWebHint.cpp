/*
 * Shows a delayed hint window for a widget or one of its cells and takes it away when the mouse
 * leaves or clicks elsewhere. ShowFor stores target, key and text and starts the timer. TimerTick
 * then runs ShowPending while the window is hidden, which rechecks the target and calls activate,
 * and CheckMouse while it is visible. From activate until HideHint a mouse hook also watches the
 * program's input. Cursor, screen and widget lookups go through WebHintHooks().
 */
#include "ui/QelWebHint.h"

#include "platform/window/WindowSystem.h"
#include "ui/panels/QelFrameUnit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTextLayout>

QString WebHelpHost;
QString TQelWebHint::HelpUser;
QString TQelWebHint::HelpPassword;
TQelWebHint *TheWebHint = nullptr;

TWebHintHooks TWebHintHooks::Defaults()
{
    TWebHintHooks hooks;
    hooks.CursorPos = [] { return QCursor::pos(); };
    hooks.ScreenRect = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    };
    hooks.WidgetAt = [](const QPoint &p) { return QApplication::widgetAt(p); };
    hooks.WebHelpKeyOf = [](QWidget *target) {
        // A null target or a widget without the interface casts to null and yields an empty key,
        // for which ShowPending shows nothing.
        auto *help = dynamic_cast<IQelWebHelp *>(target);
        return help ? help->GetWebHelpKey() : QString();
    };
    return hooks;
}

namespace
{
// A browser panel that fetches nothing: no page of the program navigates it.
class TQuietBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

void destroyTheWebHint()
{
    delete TheWebHint;
    TheWebHint = nullptr;
}
} // namespace

TQelWebHint *EnsureWebHint()
{
    if (!TheWebHint) {
        TheWebHint = new TQelWebHint;
        static bool registered = false;
        // The hint can be deleted and created again, but the cleanup routine must be registered
        // just once. It runs while the application object is shutting down, so the widget does not
        // outlive it.
        if (!registered) {
            qAddPostRoutine(&destroyTheWebHint);
            registered = true;
        }
    }
    return TheWebHint;
}

TQelWebHint::TQelWebHint() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TheWebHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    HelpAddress = WebHelpHost;
    m_collapsedHeight = fontMetrics().height() + 2;
    m_timer = CreateTimer();
    m_timer->OnTimer = [this] { TimerTick(); };
    m_browser = new TQuietBrowser(this);
    m_browser->setObjectName(QStringLiteral("Browser"));
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    // The browser is parked far below the visible part of the window until SetBrowserVisible moves
    // it up.
    m_browser->setGeometry(0, 1000, 250, 130);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &TQelWebHint::BrowserNavigateComplete);
}

TQelWebHint::~TQelWebHint()
{
    // The hook's callback captures this, so it goes before the rest of the object.
    m_hook.reset();
    if (TheWebHint == this)
        TheWebHint = nullptr;
}

QString TQelWebHint::ComposeHelpAddress(const QString &host, const QString &helpKey)
{
    if (host.isEmpty())
        return {};
    // Percent-encoding keeps the key a single path segment: "a/b" becomes "a%2Fb".
    return QStringLiteral("http://") + host + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(helpKey)) + QStringLiteral(".html");
}

void TQelWebHint::ShowFor(QWidget *target, const QRect &cellRect, bool cellMode, const QString &fallbackText,
                          const QString &helpKey, const QString &text)
{
    m_cellMode = cellMode;
    if (cellMode)
        setCursor(Qt::ArrowCursor);
    if (target)
        m_screenCellRect = QRect(target->mapToGlobal(cellRect.topLeft()), cellRect.size());
    // A repeated call for the same target and key has refreshed the cell mode and screen rectangle
    // above, but must not restart the delay, or steady mouse movement would keep the hint from
    // appearing.
    if (target == m_target && helpKey == m_armedKey && target)
        return;
    m_target = target;
    m_cellRect = cellRect;
    m_armedKey = helpKey;
    m_displayText = text.isEmpty() ? fallbackText : text;
    if (isVisible())
        CheckMouse();
    m_timer->Stop();
    m_timer->Start(2000);
    SetBrowserVisible(false);
    m_pageLoaded = false;
}

void TQelWebHint::CancelHint()
{
    m_timer->Stop();
    HideHint();
}

void TQelWebHint::ControlRemoved(QWidget *control)
{
    if (!control || control != m_target)
        return;
    // Forgetting the target keeps later ticks and mouse events from mapping coordinates through a
    // removed widget.
    m_target = nullptr;
    m_timer->Stop();
    HideHint();
}

void TQelWebHint::TimerTick()
{
    try {
        if (isVisible())
            CheckMouse();
        else
            ShowPending();
    } catch (...) {
        // The exception must not escape into the event loop, and stopping the timer keeps the same
        // failure from recurring on each tick.
        m_timer->Stop();
    }
}

void TQelWebHint::ShowPending()
{
    m_timer->Stop();
    const QPoint cursor = WebHintHooks().CursorPos();
    QWidget *under = WebHintHooks().WidgetAt(cursor);
    QWidget *target = m_target;
    // Things may have changed during the delay, so the cursor must still be over the target or a
    // child of it, have the default shape, and the target must still report the key it was armed
    // with.
    const bool show = under && target && (under == target || target->isAncestorOf(under)) &&
                      !m_armedKey.isEmpty() && target->rect().contains(target->mapFromGlobal(cursor)) &&
                      TheWindowSystem().screenCursor() == crDefault &&
                      WebHintHooks().WebHelpKeyOf(target) == m_armedKey;
    if (!show) {
        // Clearing both lets the next ShowFor arm afresh instead of returning early.
        m_target = nullptr;
        m_armedKey.clear();
        return;
    }
    // Must precede CalcHintRect, which returns the browser's size while the browser is expanded.
    SetBrowserVisible(false);
    const QSize size = CalcHintRect(450, m_displayText);
    const int width = std::min(450, size.width() + 10);
    const int height = size.height() + 2;
    m_collapsedHeight = height;
    const QRect screen = WebHintHooks().ScreenRect();
    int x = cursor.x() + 10, y = cursor.y() + 10;
    // A hint that would cross the edge is pushed back inside. With a screen 1024 wide, a width of
    // 200 and the cursor at 900, 910 + 200 is too far and x becomes 820. If it does not fit even
    // so, it is centred, but not left of 0.
    if (x + width >= screen.width()) {
        x = screen.width() - width - 4;
        if (x < 0)
            x = std::max((screen.width() - width) / 2, 0);
    }
    if (y + height >= screen.height()) {
        y = screen.height() - height - 8;
        if (y < 0)
            y = std::max((screen.height() - height) / 2, 0);
    }
    HelpAddress = ComposeHelpAddress(WebHelpHost, m_armedKey);
    if (TheWindowSystem().isConsole() && !WebHelpHost.isEmpty())
        TheWindowSystem().writeConsoleLine(QStringLiteral("The URL is ") + HelpAddress.mid(7));
    activate(QRect(x, y, width, height));
}

void TQelWebHint::activate(QRect rect)
{
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        const int left = rect.left(), right = rect.right() + 1;
        // Mirrors the hint to the other side of its left edge with a gap of 10. A left of 300 and
        // width of 100 become 190 to 289; the +1 and -1 allow for QRect's inclusive right edge.
        rect = QRect(QPoint(2 * left - right - 10, rect.top()), QPoint(left - 10 - 1, rect.bottom()));
    }
    setGeometry(rect);
    show();
    // In cell mode the cursor is checked almost continuously against the cell. Otherwise the check
    // after 8000 hides the hint unless the cursor has moved onto it.
    m_timer->Start(m_cellMode ? 1 : 8000);
    if (!m_hook)
        m_hook = std::make_unique<TThreadHook>(TThreadHook::WH_MOUSE,
                                               [this](QObject *r, QEvent *e) { return mouseHook(r, e); });
}

int TQelWebHint::lineHeight() const
{
    // At least 1, because callers divide by it.
    return std::max(1, fontMetrics().boundingRect(QStringLiteral("Wg")).height());
}

QSize TQelWebHint::CalcHintRect(int maxWidth, const QString &text)
{
    if (m_browserExpanded)
        return m_browser->size();
    const QRect measured =
        fontMetrics().boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap, text.trimmed());
    int height = measured.height();
    const int screenHeight = WebHintHooks().ScreenRect().height();
    m_textClipped = height > screenHeight;
    // Rounds down to whole lines: a screen 768 high with lines of 13 gives 758 / 13 = 58 lines, or
    // 754.
    if (m_textClipped)
        height = ((screenHeight - 10) / lineHeight()) * lineHeight();
    return QSize(measured.right() + 1, height);
}

void TQelWebHint::CheckMouse()
{
    const QPoint cursor = WebHintHooks().CursorPos();
    const bool inside = m_cellMode ? m_screenCellRect.contains(cursor) : geometry().contains(cursor);
    if (!inside) {
        m_timer->Stop();
        HideHint();
    }
}

void TQelWebHint::HideHint()
{
    if (isVisible())
        hide();
    m_hook.reset();
    SetBrowserVisible(false);
    m_pageLoaded = false;
    m_entered = false;
    m_hasBeenInside = false;
}

void TQelWebHint::closeHint()
{
    // Without a key, the next ShowFor for the same target and its key starts a new delay.
    m_armedKey.clear();
    m_timer->Stop();
    HideHint();
}

void TQelWebHint::SetBrowserVisible(bool expand)
{
    if (expand == m_browserExpanded)
        return;
    m_browserExpanded = expand;
    if (!expand) {
        resize(width(), m_collapsedHeight);
        m_browser->move(0, 1000);
        return;
    }
    // The window grows downwards to make room. A hint of 110 by 15 becomes 250 by 145 with a
    // browser 130 high, which is wider than the window by the extent of a scroll bar.
    const int w = std::max(width(), 250);
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_browser->setGeometry(0, height(), w + scroll, m_browser->height());
    resize(w, height() + m_browser->height());
}

void TQelWebHint::BrowserNavigateComplete(const QUrl &url)
{
    if (url == m_browser->source()) {
        SetBrowserVisible(true);
        m_pageLoaded = true;
    }
}

bool TQelWebHint::insideHint(const QPoint &global) const
{
    return geometry().contains(global);
}

bool TQelWebHint::isHintWidget(QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

bool TQelWebHint::mouseHook(QObject *receiver, QEvent *event)
{
    // Each input reaches the window first and then its widget; the widget's copy is the one looked at.
    if (!receiver->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // Clicks on the hint leave it open; a press anywhere else closes it.
        if (insideHint(global))
            return type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton;
        closeHint();
        return false;
    }
    if (type != QEvent::MouseMove)
        return false;
    const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    QWidget *under = WebHintHooks().WidgetAt(global);
    if (!m_entered && isHintWidget(under)) {
        // m_entered follows the cursor in and out, while m_hasBeenInside stays set until HideHint.
        m_entered = m_hasBeenInside = true;
        return false;
    }
    if (m_entered && !isHintWidget(under))
        m_entered = false;
    QWidget *target = m_target;
    if (target && under && (under == target || target->isAncestorOf(under)) &&
        m_cellRect.contains(target->mapFromGlobal(global)))
        return false;
    // The margin of 11 spans the gap of 10 that ShowPending leaves beside the cursor, so the mouse
    // can cross to the hint without closing it.
    if (geometry().adjusted(-11, -11, 11, 11).contains(global))
        return !m_hasBeenInside;
    closeHint();
    return false;
}

QStringList TQelWebHint::ClippedLines(const QString &text, int width, int maxLines) const
{
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // One line beyond the limit is laid out just to learn that text is left over; only then
        // does the last kept line get its dots.
        if (int(lines.size()) == maxLines) {
            more = true;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (more && !lines.isEmpty())
        lines.last() = fontMetrics().elidedText(lines.last() + QStringLiteral("..."), Qt::ElideRight, width);
    return lines;
}

void TQelWebHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont plain = font();
    plain.setUnderline(false);
    painter.setFont(plain);
    painter.setPen(palette().color(QPalette::ToolTipText));
    QRect r = rect().adjusted(7, 2, 0, 0);
    // Keeps the text in the strip above the browser.
    if (m_browserExpanded)
        r.setHeight(m_collapsedHeight - 2);
    if (m_cellMode) {
        m_displayText = m_displayText.trimmed();
        if (m_textClipped) {
            const int dots = fontMetrics().horizontalAdvance(QStringLiteral("..."));
            const int line = lineHeight();
            // Leaves at least one blank line above and below. A height of 754 with lines of 13 has
            // no remainder, so 13 comes off each end and 56 lines fit.
            const int inward = line + r.height() % line;
            r.adjust(dots, inward, -dots, -inward);
            const QStringList lines = ClippedLines(m_displayText, r.width(), std::max(1, r.height() / line));
            painter.drawText(r, Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
        } else {
            painter.drawText(r, Qt::TextWordWrap, m_displayText);
        }
    } else {
        const Qt::Alignment align =
            QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(r, int(align | Qt::AlignTop),
                         fontMetrics().elidedText(m_displayText, Qt::ElideRight, r.width()));
    }
}
