/*
 * Runs modal dialogs either for a user or from a queue of scripted answers. Scripts nest through
 * g_active, and RunScriptableDialog takes one answer per dialog from the innermost script. It then
 * clicks, types or rejects on the built dialog, and enters the modal loop only for an Interact
 * answer. With no active script, ExecDialog runs that loop and afterwards hands activation and
 * focus back to the opener. Whatever goes wrong with an answer is recorded in the script and
 * passed to OnProblem.
 */
#include "platform/window/DialogScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace
{

TDialogScript *g_active = nullptr;

QString describe(const TDialogRequest &request)
{
    return QStringLiteral("\"%1\": \"%2\"").arg(request.Title, request.Message);
}

} // namespace

TDialogScript::TDialogScript() : m_previous(g_active)
{
    if (m_previous)
        OnProblem = m_previous->OnProblem; // a test's own script fails the test as the one around it does
    g_active = this;
}

// Restores m_previous without looking at g_active, so nested scripts must be destroyed in the
// reverse order of their creation.
TDialogScript::~TDialogScript()
{
    g_active = m_previous;
}

TDialogScript *TDialogScript::Active()
{
    return g_active;
}

TDialogScript &TDialogScript::Press(const QString &buttonName)
{
    m_answers.push_back({TAnswer::Press, buttonName, {}});
    return *this;
}

TDialogScript &TDialogScript::CloseWindow()
{
    m_answers.push_back({TAnswer::Close, {}, {}});
    return *this;
}

TDialogScript &TDialogScript::Enter(const QString &text)
{
    m_answers.push_back({TAnswer::Enter, text, {}});
    return *this;
}

TDialogScript &TDialogScript::Interact(std::function<void(QDialog &)> act)
{
    m_answers.push_back({TAnswer::Interact, {}, std::move(act)});
    return *this;
}

// The request is recorded before an answer is sought, so Shown() also lists dialogs that got none.
// Queued answers come first; OnUnscripted is asked only once the queue is empty, and when it
// returns none the dialog counts as a problem.
std::optional<TDialogScript::TAnswer> TDialogScript::Take(const TDialogRequest &request)
{
    m_shown.append(request);
    if (m_answers.empty() && OnUnscripted)
        if (std::optional<TAnswer> answer = OnUnscripted(request))
            return answer;
    if (m_answers.empty()) {
        NoteProblem(QStringLiteral("dialog without a scripted answer: %1").arg(describe(request)));
        return std::nullopt;
    }
    TAnswer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

void TDialogScript::NoteProblem(const QString &problem)
{
    m_problems.append(problem);
    if (OnProblem)
        OnProblem(problem);
}

void TDialogScript::ClearRecord()
{
    m_shown.clear();
    m_problems.clear();
}

int ExecDialog(QDialog &dialog)
{
    // Taken before exec(), because the dialog becomes the active window while it runs. The
    // pointers are guarded since the opener or its control may be destroyed inside the loop.
    QPointer<QWidget> opener = QApplication::activeWindow();
    if (!opener || opener == &dialog)
        opener = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const QPointer<QWidget> focused = opener ? opener->focusWidget() : nullptr;
    const int result = dialog.exec();
    // The window system may leave no window active when the dialog unmaps (a busy machine, a window
    // manager's own choice); keys would then reach none.
    if (opener && opener->isVisible() && opener->isEnabled()) {
        // The focus is put back only when the opener has no visible focus control, so a focus set
        // elsewhere in that window during the dialog is kept.
        QWidget *now = opener->focusWidget();
        if (focused && focused->isVisible() && focused->isEnabled() && focused->window() == opener &&
            (!now || !now->isVisible()))
            focused->setFocus(Qt::ActiveWindowFocusReason);
        GiveActivationBack(opener);
    }
    return result;
}

void GiveActivationBack(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    const QPointer<QWidget> guard(window);
    // Activation is only a request to the window system, so it is checked again later. If a
    // visible window is active at 50 ms, that check does nothing. The timers belong to window and
    // go with it.
    for (const int ms : {50, 200, 600, 1500})
        QTimer::singleShot(ms, window, [guard] {
            QWidget *active = QApplication::activeWindow();
            // A dialog opened since has the user now: the opener waits for it.
            const QWidget *modal = QApplication::activeModalWidget();
            if (guard && guard->isVisible() && guard->isEnabled() && (!active || !active->isVisible()) &&
                !QApplication::activePopupWidget() && (!modal || modal == guard))
                guard->activateWindow();
        });
}

int RunScriptableDialog(QDialog &dialog, const TDialogRequest &request)
{
    TDialogScript *script = TDialogScript::Active();
    if (!script)
        return ExecDialog(dialog);

    // The signal is needed because result() is 0 both for a rejected dialog and for one that has
    // not ended.
    bool finished = false;
    const auto connection =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
    // Does nothing once the dialog has finished, so calls may follow one another: a missing button
    // is reported and the dialog rejected, and the later check adds no second problem. An empty
    // text closes without a report.
    const auto closeIfOpen = [&](const QString &problem) {
        if (!finished) {
            if (!problem.isEmpty())
                script->NoteProblem(problem);
            dialog.reject();
        }
    };

    const std::optional<TDialogScript::TAnswer> answer = script->Take(request);
    if (!answer) {
        // Take has already noted the missing answer, so nothing more is reported here.
        closeIfOpen({});
    } else if (answer->kind == TDialogScript::TAnswer::Interact) {
        QPointer<QDialog> guard(&dialog);
        // The checks below belong to this run: the same dialog may be run again before they come.
        const auto ended = std::make_shared<bool>(false);
        const auto closeLeftOpen = [guard, script, request, ended] {
            if (!*ended && guard && guard->isVisible()) {
                script->NoteProblem(
                    QStringLiteral("dialog left open by the test: \"%1\"").arg(request.Title));
                guard->reject();
            }
        };
        // A zero timer fires once the modal loop below runs, so act meets a dialog that is already
        // shown.
        QTimer::singleShot(0, &dialog, [guard, ended, closeLeftOpen, act = answer->act] {
            if (*ended || !guard)
                return;
            act(*guard);
            // A dialog its act left open (a step that failed) is closed once the events the act posted have
            // run, and counted as a problem.
            QTimer::singleShot(0, guard.data(), closeLeftOpen);
        });
        // Also covers an act that sits in a nested event loop: it has not returned, so the shorter
        // check above is not posted yet.
        QTimer::singleShot(10000, &dialog, closeLeftOpen);
        ExecDialog(dialog);
        *ended = true;
    } else if (answer->kind == TDialogScript::TAnswer::Close) {
        closeIfOpen({});
    } else {
        // Enter turns into a press of OK after its text is set: Enter("5") puts 5 in the first
        // line edit and clicks OK. An empty name means the failure was already handled.
        QString buttonName = answer->text;
        if (answer->kind == TDialogScript::TAnswer::Enter) {
            auto *edit = dialog.findChild<QLineEdit *>();
            if (!edit || !request.IsInput) {
                closeIfOpen(
                    QStringLiteral("text entered into a dialog without an edit: \"%1\"").arg(request.Title));
                buttonName.clear();
            } else {
                edit->setText(answer->text);
                buttonName = QStringLiteral("OK");
            }
        }
        if (!buttonName.isEmpty()) {
            // The button is found by its object name, not its caption, and must be listed in the
            // request too. A disabled button ignores click(), which leaves the dialog open and is
            // reported below.
            auto *button = dialog.findChild<QAbstractButton *>(buttonName);
            if (!button || !request.Buttons.contains(buttonName))
                closeIfOpen(
                    QStringLiteral("no button \"%1\" on the dialog \"%2\"").arg(buttonName, request.Title));
            else
                button->click();
            closeIfOpen(QStringLiteral("the button \"%1\" did not end the dialog \"%2\"")
                            .arg(buttonName, request.Title));
        }
    }
    // The connected lambda refers to a local variable, and the dialog outlives this call.
    QObject::disconnect(connection);
    return dialog.result();
}

void RunScriptableMessage(QMessageBox::Icon icon, const QString &message, QWidget *parent)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), message, QMessageBox::NoButton, parent);
    // The object name is what a scripted Press("OK") looks up.
    box.addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("OK"));
    TDialogRequest request;
    request.Title = box.windowTitle();
    request.Message = message;
    request.Buttons = {QStringLiteral("OK")};
    request.DefaultButton = QStringLiteral("OK");
    request.CancelButton = QStringLiteral("OK");
    request.HasIcon = true;
    RunScriptableDialog(box, request);
}
