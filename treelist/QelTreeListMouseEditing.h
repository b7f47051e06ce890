// The in-place editing side of one tree list's mouse and focus handling: what a click on the focused
// node does to its cell with the click-to-edit timer and the press and release state that click
// reads, the watch that posts an open editor before its list is left, closed or pressed away from,
// and the context object of the mouse and focus connections. Owned by the tree list, which forwards
// its click-to-edit members here.
#pragma once

#include <QPoint>
#include <Qt>
#include <memory>

class QEvent;
class QObject;
class QTimer;
class QWidget;
class TQelTreeList;

class TQelTreeListMouseEditing
{
public:
    explicit TQelTreeListMouseEditing(TQelTreeList &tree);
    ~TQelTreeListMouseEditing();
    TQelTreeListMouseEditing(const TQelTreeListMouseEditing &) = delete;
    TQelTreeListMouseEditing &operator=(const TQelTreeListMouseEditing &) = delete;

    // The receiver of the mouse and focus connections; they end with this object, before the base of
    // the tree list frees the nodes.
    QObject *Context() const { return m_context.get(); }
    // Connects the timer and the application's focus changes.
    void InstallEventHandling();
    // No editor watch is left installed on the application.
    void StopWatching();
    // The destructor's step: the click-to-edit timer is freed; ClickEditTimer is none from here on.
    void Shutdown();

    // Started by a second click on the focused cell; when it fires without an open editor, the
    // platform's show-editor step runs.
    QTimer *ClickEditTimer() const { return m_clickEditTimer.get(); }
    void ClickEditTimerFired();
    void StopClickEditTimer();

    // What the tree list's press and release steps leave for the click that follows them.
    bool LeftPressPending = false;     // a left press on the rows waits for its release
    bool ReleaseOnFocusedCell = false; // the last release landed on the focused cell
    QPoint ReleasePos;                 // where, in the list's coordinates
    bool PressKeptRefusedEdit = false; // the last press left a refused text in its editor
    // A click on the focused node of an editable tree list: only a click on the cell itself ticks a
    // check cell or opens the editor (at once with ImmediateEdit off the first column, else on a
    // second click after the click-to-edit delay); a click elsewhere posts the open edit. With
    // mayOpenEditor false the click ticks a check cell at most and opens no editor.
    void EditableClick(Qt::KeyboardModifiers modifiers, bool firstColumnFocused, bool mayOpenEditor);

    // Ticks or clears the focused check cell and posts it, as a click on its box does (Space on the
    // cell); false when the focused cell is no editable check cell.
    bool ToggleFocusedCheckCell();

    // Posts the open editor before the list is left, reloaded or destroyed; false when its text was
    // refused, by its column or by the server, which keeps (or opens again) the editor with the text.
    bool PostOpenEditor();
    // Watches the application while the editor about to open is open: a close of the list's window
    // or of a widget that holds the list, and a press on another control of its window, post the
    // editor first; a refused text stops them.
    void WatchWhileEditing();

private:
    void focusChangedInApp(QWidget *old, QWidget *now);
    bool filterWhileEditing(QObject *watched, QEvent *event);

    TQelTreeList &m_tree;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QTimer> m_clickEditTimer;
    std::unique_ptr<QObject> m_editWatch;
    bool m_postingOpenEditor = false;
    bool m_editWatchSawEditor = false;
    bool m_leaveRefused = false; // the focus left for another control and the post was refused
};
