/*
 * Keeps the session's global values and offers application-wide services around the broker and the
 * dialogs. Broker calls return a code, which check turns into an exception, so the loader reads as
 * a straight sequence of steps. ExecuteModal takes the update lock and the busy cursor down to
 * zero around a modal form and builds them up again afterwards.
 */
#include "app/GlobalFunctions.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QScopeGuard>

#include "broker/include/BrokerFailure.h"
#include "broker/include/CoQelBroker.h"
#include "broker/include/ColumnNames.h"
#include "core/QelApplicationForm.h"
#include "core/QelBusyCursor.h"
#include "core/QelEnums.h"
#include "core/messages/QelServerMessages.h"
#include "platform/window/DialogScript.h"
#include "platform/window/MessageBoxCodes.h"
#include "platform/window/Translation.h"
#include "ui/controls/QelDataFieldLists.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/dialogs/QelModalFormUnit.h"

TLoginParamRecord LoginParamRecord;
QString SessionId;
QString UserId;
Variant LogOnBroker;
bool ComplexRepository = false;
QString PasswordMask;
QString LogOnUserSection;

void TLoginParamRecord::WipePassword()
{
    // The characters are overwritten first, because clear alone would let the buffer go with the
    // text still in it.
    Password.fill(u'\0');
    Password.clear();
}

void ClearSessionValues()
{
    // Wiped before the assignment below, which would drop the password without overwriting it.
    LoginParamRecord.WipePassword();
    LoginParamRecord = {};
    SessionId.clear();
    UserId.clear();
    LogOnBroker = Variant();
    ComplexRepository = false;
    PasswordMask.clear();
    LogOnUserSection.clear();
}

namespace
{

void check(int code, const char *what)
{
    if (code != 0)
        throw EOleException(QStringLiteral("%1: %2").arg(QLatin1String(what), GetServerErrorText(code)), code,
                            QStringLiteral("CoQelBroker"));
}

QString text(IQelRowSet &rows, const QString &key)
{
    // Null and empty values both become an empty string, so the row fields need no null check.
    Variant value;
    check(rows.VariantColumn(key, value), "Data-field definitions");
    return value.isEmptyOrNull() ? QString() : value.toString();
}

} // namespace

void LoadDataFieldDefinitions()
{
    Variant object = CoQelBroker::Create();
    auto broker = object.as<IQelBroker>();
    if (!broker)
        throw EOleException(QStringLiteral("The broker has no data-field interface"), 0,
                            QStringLiteral("CoQelBroker"));
    check(broker->SetBrokerType(pebDATAFIELD), "Data-field broker");
    std::shared_ptr<IQelRowSet> rows;
    check(broker->GetRowSet(rows), "Data-field definitions");
    // The callback delivers one row per call: it moves the row set on, and returns false once Next
    // reports no further row.
    FillDataFieldLists([&](TQelDataFieldRow &row) {
        bool moved = false;
        check(rows->Next(moved), "Data-field definitions");
        if (!moved)
            return false;
        int level = 0;
        check(rows->IntColumn(QStringLiteral("LEVEL_ID"), level), "Data-field definitions");
        row.LevelId = QString::number(level);
        row.TypeId = text(*rows, QString(columnnames::TypeId));
        row.ElementId = text(*rows, QString(columnnames::ElementId));
        row.ElementName = text(*rows, QString(columnnames::ElementName));
        row.Description = text(*rows, QStringLiteral("DESCRIPTION"));
        row.ConfigFlag = text(*rows, QStringLiteral("CONFIG_FLAG"));
        row.BlobId = text(*rows, QStringLiteral("BLOB_ID"));
        return true;
    });
    check(broker->EndRequest(), "Data-field definitions");
}

void FitDialogSize(QDialog *dialog, const QSize &size)
{
    // The title bar shows the whole caption. A window manager draws it in a font of its own, often
    // bold and larger than the dialog's, beside the window's icon and up to three buttons: room is
    // kept for a bold face a quarter larger and for four squares of one and a half of its lines.
    QFont bold = dialog->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    const QFontMetrics fm(bold);
    // Four squares of 1.5 lines make 6 line heights, so a 20 pixel line adds 120 pixels to the
    // caption. The height of 0 leaves the height to the other sizes.
    const QSize title(fm.horizontalAdvance(dialog->windowTitle()) + 6 * fm.height(), 0);
    // expandedTo takes the larger value per direction: 300x200, a hint of 280x220 and a title of
    // 340x0 give 340x220.
    dialog->setFixedSize(size.expandedTo(dialog->sizeHint()).expandedTo(title));
}

void ShowApplicationException(const QString &message)
{
    // A code of 0 means that the text carries no broker failure, and it is then shown unchanged.
    if (const int code = BrokerFailureCode(message)) {
        ShowServerError(code, BrokerFailureDetail(message));
        return;
    }
    QVNDialogs::AppMessageBox(message, QApplication::applicationName(), MB_OK | MB_ICONERROR);
}

int ExecuteModal(QDialog *form, const std::function<int()> &showModal)
{
    if (!form)
        return 0;
    // The depth is remembered, not just the fact of a lock, so that nested locks come back in
    // full: a depth of 2 is unlocked twice here and locked twice by the guard.
    const int lockDepth = WindowLockLevel;
    while (WindowLockLevel > 0)
        LockMainWindowUpdate(false);
    const bool keepEnabled = KeepMainWindowEnabled;
    KeepMainWindowEnabled = true;
    const int busyDepth = BusyCursorLevel;
    while (BusyCursorLevel > 0)
        SetBusyCursor(crDefault);
    // Runs after a normal return and after an exception alike. The main window is repainted first,
    // while its updates are still unlocked.
    const auto restore = qScopeGuard([&] {
        if (AppFormX.MainForm)
            AppFormX.MainForm->repaint();
        while (BusyCursorLevel < busyDepth)
            SetBusyCursor(crHourGlass);
        KeepMainWindowEnabled = keepEnabled;
        while (WindowLockLevel < lockDepth)
            LockMainWindowUpdate(true);
    });
    // The first match wins: the caller's own function, then the form's ShowModal, then the general
    // dialog runner with just the title.
    if (showModal)
        return showModal();
    if (auto *modalForm = qobject_cast<TQelModalForm *>(form))
        return modalForm->ShowModal();
    TDialogRequest request;
    request.Title = form->windowTitle();
    return RunScriptableDialog(*form, request);
}

void ShowTextLimitInHint(QWidget *control, int bytes)
{
    control->setToolTip(
        TranslateText(QStringLiteral("Up to %1 characters (bytes in UTF-8); a longer text is cut."))
            .arg(bytes));
}
