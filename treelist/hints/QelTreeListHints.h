// The tool-tip state of one tree list: its hint timer, its own hint window and the event handling
// that arms and hides them. Owned by the tree list, which forwards its hint members here.
#pragma once

#include <QRect>
#include <memory>

class QEvent;
class QObject;
class QTimer;
class TQelHintControl;
class TQelTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
struct TdxTreeListHitInfo;

class TQelTreeListHints
{
public:
    explicit TQelTreeListHints(TQelTreeList &tree);
    ~TQelTreeListHints();
    TQelTreeListHints(const TQelTreeListHints &) = delete;
    TQelTreeListHints &operator=(const TQelTreeListHints &) = delete;

    // The pause before the own hint window shows; the tree list's HintPause.
    int Pause = 1000;
    // The step of the horizontal scroll bar's arrows; the tree list's HScrollStep.
    int ScrollStep = 20;

    // Armed for Pause; the tree list runs its HintTimerFired when it fires. None after Shutdown.
    QTimer *Timer() const { return m_timer.get(); }
    // The own hint window, made on the first node hint; a child of the tree list.
    TQelHintControl *Control() const { return m_control; }

    // The filter of the rows, the scroll bars and the application focus: context menus, exit and
    // hiding the hint on a press or a scroll.
    void InstallEventHandling();
    // The destructor's first step: no event reaches the tree list through here any more, the web
    // hint forgets the tree list and the timer is gone.
    void Shutdown();

    void HoverMouseMove(const TdxTreeListHitInfo &hit);
    void PrepareNodeHint(int x, int y, int columnIndex, TdxTreeListNode *node);
    void TimerFired();
    void Hide();
    // A node being freed is no longer the node of the hint window.
    void ForgetNode(TdxTreeListNode *node);
    // The cell the node hint was armed for; empty when none is.
    QRect CellRect() const { return m_cellRect; }

private:
    bool interactionEvent(QObject *watched, QEvent *event);
    // The hint window's font, once: the tree list's at 8 points, plain.
    void prepareWindow();
    // The steps of a node hint: the window's text and mode (the hour grid's captions, the column's own
    // hint or the tooltip text), the cell it is armed for, and the web hint of an ordinary cell.
    QString fillHint(TdxTreeListNode *node, int columnIndex, TdxTreeListColumn *column, bool &isSummary,
                     bool &hourGridMode);
    QRect hintCell(TdxTreeListNode *node, int columnIndex) const;
    void showCellWebHint(const TdxTreeListColumn &column, const QRect &cell, const QString &text,
                         bool tooWide);

    TQelTreeList &m_tree;
    std::unique_ptr<QTimer> m_timer;
    TQelHintControl *m_control = nullptr;
    bool m_windowPrepared = false;
    QRect m_cellRect;
    std::unique_ptr<QObject> m_interactionContext;
};
