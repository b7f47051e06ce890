// Program-wide values and services of the application: the connection and log-on values of the
// session, the session itself, the data-field definitions loader and the modal-dialog wrapper.
#pragma once

#include <QString>
#include <functional>

#include "platform/base/Variant.h"

class QDialog;
class QSize;
class QWidget;

// The connection and log-on values of the session, filled by the log-on dialog. The password is held
// only while the log-on needs it (WipePassword).
struct TLoginParamRecord {
    QString ConnectionType;
    QString Server;
    int Port = 0;
    QString Path;
    QString Application;
    QString UserName;
    QString Password;
    QString Version;
    QString ReportServer;
    QString ReportServerType;
    QString TalmoraServer;
    QString ApplicationName;
    QString DefaultApplicationName;
    QString ProfileName;

    void WipePassword();
};
extern TLoginParamRecord LoginParamRecord;

// Session values, set by a successful sign-in.
extern QString SessionId;
extern QString UserId;
extern Variant LogOnBroker; // kept until the program ends
extern bool ComplexRepository;
extern QString PasswordMask;
extern QString LogOnUserSection;
// Forgets the session values (between tests).
void ClearSessionValues();

// Reads every data-field type and value through the early-bound broker into the lookup-list cache.
// Raises EOleException on a failed broker call.
void LoadDataFieldDefinitions();

// Shows the form modally with the busy cursor and the main-window update lock suspended, restoring
// both depths afterwards; 0 for no form. showModal replaces the plain modal show (a form's own).
int ExecuteModal(QDialog *form, const std::function<int()> &showModal = {});

// Puts a text limit into the control's hint, so that a text cut at it (with a beep) is explained.
void ShowTextLimitInHint(QWidget *control, int bytes);
// Fixes a dialog's size at size, or larger where its layout or its caption needs more room for its texts.
void FitDialogSize(QDialog *dialog, const QSize &size);

// Shows the message of an exception that reached the event loop: a server failure by its code, with the
// message table's text; any other text as it is.
void ShowApplicationException(const QString &message);
