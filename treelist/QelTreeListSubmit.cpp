// Submitting the tree list's pending broker changes, with the failure shown by its server message code.
#include "QelTreeList.h"

#include "QelApplicationForm.h"
#include "QelBusyCursor.h"
#include "QelServerMessages.h"
#include "ScreenCursors.h"
#include "WindowSystem.h"

bool TQelTreeList::SubmitChanges(const QString &uid)
{
    // Without AutoSubmit nothing is sent to the broker here, yet the call counts as successful.
    if (!AutoSubmit) {
        LastSubmitOk = true;
        return true;
    }
    ConnectBroker();
    Variant self = Broker;
    const bool success = Broker.call(QStringLiteral("Submit"), {ByRef(self)}).toBool();
    LastSubmitOk = success;
    if (success)
        return true;

    if (AppFormX.MainForm)
        TheWindowSystem().enableWindow(AppFormX.MainForm, true);
    SetBusyCursor(crDefault);
    // The error code is fetched before clearShadow is called on the broker; the handler and the
    // standard message below both use it.
    const Variant code = Broker.call(QStringLiteral("getRequestError"));
    if (AppFormX.MainForm) {
        AppFormX.MainForm->raise();
        AppFormX.MainForm->activateWindow();
    }
    Broker.call(QStringLiteral("clearShadow"));
    // A handler that sets this to true replaces the standard message; without a handler, or when
    // it stays false, ShowServerError runs.
    bool handled = false;
    if (OverrideSubmitError)
        OverrideSubmitError(this, uid, code.toString(), handled);
    if (!handled)
        ShowServerError(code.toInt());
    return false;
}
