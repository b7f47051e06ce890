// TQelWebHint: the program's one hint window for tree-list and grid cells and band headers. It shows
// after the mouse has rested 2 seconds on the armed cell, stays while the mouse is on the cell or
// inside the hint, closes on any click elsewhere, and composes the address of the cell's help page.
#pragma once

#include "platform/base/HooksScope.h"
#include "platform/window/ThreadHooks.h"
#include "platform/window/Timers.h"

#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QTextBrowser;

// The help server's host; empty unless the application sets it.
extern QString WebHelpHost;

class TQelWebHint : public QWidget
{
    Q_OBJECT
public:
    TQelWebHint();
    ~TQelWebHint() override;

    // Arms the hint for a cell (cell mode) or a band header, rectangle in the target's coordinates.
    void ShowFor(QWidget *target, const QRect &cellRect, bool cellMode, const QString &fallbackText,
                 const QString &helpKey, const QString &text);
    void CancelHint();
    // The control goes away: forgotten when it is the target.
    void ControlRemoved(QWidget *control);

    void TimerTick();
    void ShowPending();
    void CheckMouse();
    void HideHint();
    void SetBrowserVisible(bool expand);
    void BrowserNavigateComplete(const QUrl &url);
    // The hint's size for the text at most maxWidth wide; a text taller than the screen is cut to
    // whole lines (TextClipped).
    QSize CalcHintRect(int maxWidth, const QString &text);
    // "http://" + host + "/" + the help key as one path segment + ".html"; empty without a host.
    static QString ComposeHelpAddress(const QString &host, const QString &helpKey);
    // The lines painted for a clipped cell text, the last one ended with an ellipsis.
    QStringList ClippedLines(const QString &text, int width, int maxLines) const;

    // The help address composed at the last showing; never holds a user name or password.
    QString HelpAddress;
    // Credentials of the help server: kept in memory only, written nowhere.
    static QString HelpUser;
    static QString HelpPassword;

    QWidget *Target() const { return m_target; }
    QString ArmedHelpKey() const { return m_armedKey; }
    QString DisplayText() const { return m_displayText; }
    bool CellMode() const { return m_cellMode; }
    bool TextClipped() const { return m_textClipped; }
    bool BrowserExpanded() const { return m_browserExpanded; }
    bool PageLoaded() const { return m_pageLoaded; }
    bool HookInstalled() const { return bool(m_hook); }
    ITimer *Timer() const { return m_timer.get(); }
    QTextBrowser *Browser() const { return m_browser; }
    int CollapsedHeight() const { return m_collapsedHeight; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool mouseHook(QObject *receiver, QEvent *event);
    void activate(QRect rect);
    void closeHint();
    bool insideHint(const QPoint &global) const;
    bool isHintWidget(QWidget *widget) const;
    int lineHeight() const;

    bool m_cellMode = false;
    QPointer<QWidget> m_target;
    QRect m_cellRect;
    QRect m_screenCellRect;
    QString m_armedKey;
    QString m_displayText;
    int m_collapsedHeight = 0;
    bool m_browserExpanded = false;
    bool m_pageLoaded = false;
    bool m_textClipped = false;
    bool m_entered = false;
    bool m_hasBeenInside = false;
    std::unique_ptr<ITimer> m_timer;
    std::unique_ptr<TThreadHook> m_hook;
    QTextBrowser *m_browser = nullptr;
};

// What the web hint asks of the screen and of its target, in one object. The program's defaults are in
// force until a scope installs others.
struct TWebHintHooks {
    // The mouse position on the screen.
    std::function<QPoint()> CursorPos;
    // The screen the hint is kept on: the primary screen.
    std::function<QRect()> ScreenRect;
    // The widget under a point of the screen.
    std::function<QWidget *(const QPoint &)> WidgetAt;
    // The help key of the target under the mouse: its IQelWebHelp key.
    std::function<QString(QWidget *target)> WebHelpKeyOf;

    // The program's own answers.
    static TWebHintHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TWebHintHooksScope = THooksScope<TWebHintHooks>;

// The hooks in force.
inline const TWebHintHooks &WebHintHooks()
{
    return TWebHintHooksScope::InForce();
}

// The shared instance, created without owner on first use; none before.
extern TQelWebHint *TheWebHint;
TQelWebHint *EnsureWebHint();
