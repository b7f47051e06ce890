// Scripted answers for the program's modal dialogs: while a script is active, a dialog is built as usual
// but answered from the script's queue instead of waiting for the user, so that tests never block.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

// What a dialog would show: recorded for every dialog answered by a script.
struct TDialogRequest {
    QString Title;
    QString Message;     // the message, or the prompt of an input box
    QStringList Buttons; // button names in their order on the dialog
    QString DefaultButton;
    QString CancelButton; // the button Escape presses
    bool HasIcon = false;
    bool IsInput = false;
    QString Value; // the input box's text when it opens
};

class TDialogScript
{
public:
    struct TAnswer {
        enum Kind { Press, Close, Enter, Interact } kind = Press;
        QString text; // button name for Press, the typed text for Enter
        std::function<void(QDialog &)> act;
    };

    // The new script is active until it is destroyed; the one it replaced is active again afterwards. It
    // starts with that one's OnProblem.
    TDialogScript();
    ~TDialogScript();
    TDialogScript(const TDialogScript &) = delete;
    TDialogScript &operator=(const TDialogScript &) = delete;

    // Answers for the next dialogs, taken in order.
    TDialogScript &Press(const QString &buttonName);
    // Closes the dialog with its window's close box.
    TDialogScript &CloseWindow();
    // An input box: types the text and presses OK.
    TDialogScript &Enter(const QString &text);
    // Shows the real dialog modally and calls act once it is up; act must end the dialog. A dialog still
    // open once the events the act posted have run, or after ten seconds, is closed and counted as a
    // problem.
    TDialogScript &Interact(std::function<void(QDialog &)> act);

    static TDialogScript *Active();

    // For the dialog functions: records the request and hands out the next answer; none (a problem)
    // when the queue is empty.
    std::optional<TAnswer> Take(const TDialogRequest &request);
    // A dialog that could not follow its answer (unknown button, no answer queued).
    void NoteProblem(const QString &problem);

    const QList<TDialogRequest> &Shown() const { return m_shown; }
    int PendingAnswers() const { return int(m_answers.size()); }
    const QStringList &Problems() const { return m_problems; }
    void ClearRecord();

    // Called for each problem as it happens (the test runner fails the running test).
    std::function<void(const QString &)> OnProblem;
    // Answers a dialog when the queue is empty (a random-input run answers every dialog); none is a
    // problem as without it.
    std::function<std::optional<TAnswer>(const TDialogRequest &)> OnUnscripted;

private:
    TDialogScript *m_previous;
    std::deque<TAnswer> m_answers;
    QList<TDialogRequest> m_shown;
    QStringList m_problems;
};

// Runs a dialog built by the program's dialog functions: answered by the active script when there is
// one, otherwise shown modally. Returns the dialog's result; closing it runs its reject().
int RunScriptableDialog(QDialog &dialog, const TDialogRequest &request);

// Runs the dialog's own modal loop. Once it ends, the window that was active as it opened (else the
// dialog's owner's window) is made the active window again, with the focus back on the control that
// held it when no other control of that window holds it now.
int ExecDialog(QDialog &dialog);

// Makes window the active window again once a window it opened has gone, and asks again a few times
// while the window system leaves no window of the program active.
void GiveActivationBack(QWidget *window);

// A message with an icon and one OK button, titled with the program's name, over parent: answered by
// the active script when there is one, otherwise shown modally.
void RunScriptableMessage(QMessageBox::Icon icon, const QString &message, QWidget *parent);
