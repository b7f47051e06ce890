/*
 * Lets the user, or the active dialog script, choose the file to open or save. Execute goes
 * through scripted or interactive; both complete the name with its extension and ask about
 * overwriting that completed name. FileName and the folder remembered for the session change only
 * when the choice succeeds. That folder is shared by all dialogs here and serves as a later one's
 * starting place.
 */
#include "platform/window/FileDialogs.h"

#include "platform/window/DialogScript.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace
{
// The folder of the file the last open or save dialog of the session chose.
QString &lastChosenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

// Turns "Text|*.txt;*.log|All|*.*" into "Text (*.txt *.log);;All (*.*)". Parts are read in pairs
// of description and patterns; a last part without a partner is dropped, and an empty filter stays
// empty.
QString TOpenDialog::QtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString TOpenDialog::DefaultTitle() const
{
    return Title.isEmpty() ? (IsSave() ? QStringLiteral("Save As") : QStringLiteral("Open")) : Title;
}

// InitialDir wins and is not checked for existence. The remembered folder counts only while it
// still exists; after it come the documents folder and then the home folder.
QString TOpenDialog::StartFolder() const
{
    if (!InitialDir.isEmpty())
        return InitialDir;
    if (!lastChosenFolder().isEmpty() && QFileInfo(lastChosenFolder()).isDir())
        return lastChosenFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// RequiredExt is added as it stands, so it must bring its own dot, and it applies whatever suffix
// is there: "a.txt" with ".dat" becomes "a.txt.dat". DefaultExt only fills in a missing suffix:
// "a" becomes "a.txt" with either "txt" or ".txt", and "a.log" stays.
QString TOpenDialog::completed(const QString &chosen) const
{
    if (chosen.isEmpty())
        return chosen;
    if (!RequiredExt.isEmpty())
        return chosen.endsWith(RequiredExt, Qt::CaseInsensitive) ? chosen : chosen + RequiredExt;
    if (DefaultExt.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return DefaultExt.startsWith(u'.') ? chosen + DefaultExt : chosen + u'.' + DefaultExt;
}

// True means go ahead, which is also the result when there is nothing to ask: an open dialog, the
// option not set, or no such file yet.
bool TOpenDialog::confirmOverwrite(const QString &chosen)
{
    if (!IsSave() || !Options.testFlag(ofOverwritePrompt) || !QFileInfo::exists(chosen))
        return true;
    return askOverwrite(chosen);
}

bool TOpenDialog::askOverwrite(const QString &chosen)
{
    TDialogRequest request;
    request.Title = DefaultTitle();
    request.Message = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(chosen);
    request.Buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    request.DefaultButton = QStringLiteral("No");
    request.CancelButton = QStringLiteral("No");
    request.HasIcon = true;
    // The question takes an answer of its own from the queue, so a scripted save over an existing
    // file needs two: Enter with the name, then Press("Yes"). Anything else, or no answer, counts
    // as No, and no message box is built.
    if (TDialogScript *script = TDialogScript::Active()) {
        const auto answer = script->Take(request);
        return answer && answer->kind == TDialogScript::TAnswer::Press &&
               answer->text == QLatin1String("Yes");
    }
    QMessageBox box(QMessageBox::Warning, request.Title, request.Message, QMessageBox::Yes | QMessageBox::No,
                    m_owner);
    box.setDefaultButton(QMessageBox::No);
    // For standard buttons exec() returns the button's own value, not Accepted or Rejected.
    return ExecDialog(box) == QMessageBox::Yes;
}

// Needs an active script, which Execute has checked. Only Interact builds a real dialog; Enter
// supplies the name directly, and Press("OK") keeps the current FileName as a user would by
// confirming the proposed one.
bool TOpenDialog::scripted(QString &chosen)
{
    TDialogScript *script = TDialogScript::Active();
    TDialogRequest request;
    request.Title = DefaultTitle();
    request.Message = Filter;
    request.Buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    request.DefaultButton = QStringLiteral("OK");
    request.CancelButton = QStringLiteral("Cancel");
    request.IsInput = true;
    request.Value = FileName;
    const auto answer = script->Take(request);
    if (!answer)
        return false;
    switch (answer->kind) {
    case TDialogScript::TAnswer::Enter:
        chosen = answer->text;
        break;
    case TDialogScript::TAnswer::Press:
        if (answer->text == QLatin1String("OK")) {
            chosen = FileName;
            break;
        }
        if (answer->text != QLatin1String("Cancel"))
            script->NoteProblem(
                QStringLiteral("no button \"%1\" on the dialog \"%2\"").arg(answer->text, request.Title));
        return false;
    case TDialogScript::TAnswer::Interact: {
        QFileDialog dialog(m_owner, request.Title, StartFolder(), QtFilter(Filter));
        // A native dialog has no Qt widgets that act could find and operate.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(IsSave() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The script answers the overwrite question below.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        QPointer<QFileDialog> guard(&dialog);
        // Runs once the modal loop of ExecDialog has started. The dialog is the timer's context,
        // so the call is dropped if the dialog goes first.
        QTimer::singleShot(0, &dialog, [&dialog, act = answer->act] { act(dialog); });
        QTimer::singleShot(10000, &dialog, [guard, script, title = request.Title] {
            if (guard && guard->isVisible()) {
                script->NoteProblem(QStringLiteral("dialog left open by the test: \"%1\"").arg(title));
                guard->reject();
            }
        });
        if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().constFirst();
        break;
    }
    case TDialogScript::TAnswer::Close:
        return false;
    }
    // The checks below need the completed name: "a" entered with DefaultExt "txt" is looked for as
    // "a.txt".
    chosen = completed(chosen);
    if (chosen.isEmpty())
        return false;
    // A missing file ends the scripted run like a cancel, without noting a problem.
    if (!IsSave() && Options.testFlag(ofFileMustExist) && !QFileInfo::exists(chosen))
        return false;
    return confirmOverwrite(chosen);
}

bool TOpenDialog::Execute()
{
    QString chosen;
    if (TDialogScript::Active()) {
        if (!scripted(chosen))
            return false;
    } else if (!interactive(chosen)) {
        return false;
    }
    // Reached only after success, so a cancelled dialog leaves both as they were. Choosing
    // "/tmp/x/a.txt" remembers "/tmp/x".
    FileName = chosen;
    lastChosenFolder() = QFileInfo(chosen).absolutePath();
    return true;
}

bool TOpenDialog::interactive(QString &chosen)
{
    QFileDialog dialog(m_owner, DefaultTitle(), StartFolder(), QtFilter(Filter));
    dialog.setAcceptMode(IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Names of files that do not exist yet must be allowed for saving, and for opening unless
    // ofFileMustExist is set.
    dialog.setFileMode(IsSave() || !Options.testFlag(ofFileMustExist) ? QFileDialog::AnyFile
                                                                      : QFileDialog::ExistingFile);
    // The question below asks about the completed name, which the dialog does not know.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(Options.testFlag(ofEnableSizing));
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt.startsWith(u'.') ? DefaultExt.mid(1) : DefaultExt);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    // Answering No to the overwrite question runs the same dialog again, with the completed name
    // selected. The loop ends with a confirmed name or a cancel; chosen may then hold a refused
    // name, which Execute ignores on false.
    for (;;) {
        if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = completed(dialog.selectedFiles().constFirst());
        if (confirmOverwrite(chosen))
            return true;
        dialog.selectFile(chosen); // No: the dialog asks again
    }
}
