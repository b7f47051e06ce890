// TNewRepositoryFrm: the "New Repository" dialog. Its keyed controls are bound by the data module's
// controller Nab to the element being created; OK checks the fields in a fixed order and sends the
// queued values, Cancel drops them.
#pragma once

#include "core/checkin/QelCheckInControllerUnit.h"
#include "ui/dialogs/QelModalFormUnit.h"

class TQelEdit;
class TQelMemo;
class TQelComboBox;
class TQelButton;
class TQelCheckInController;

class TNewRepositoryFrm : public TQelModalForm
{
    Q_OBJECT
public:
    explicit TNewRepositoryFrm(QWidget *owner = nullptr);

    TQelEdit *edtName;
    TQelEdit *edtHost;
    TQelMemo *memoDescriptioon;
    TQelComboBox *cboQueueType;
    TQelEdit *edtContactName;
    TQelEdit *edtContactEmail;
    TQelEdit *edtContactPhone;
    TQelEdit *edtWebserverPath;
    TQelMemo *memoUserNote;
    TQelButton *cmdOK;
    TQelButton *cmdCancel;

    // The controller whose batch the dialog ends (the data module's Nab unless set).
    TQelCheckInController *Controller = nullptr;

    void cmdOKClick();
    void cmdCancelClick();
    // The field values the last OK sent, in order: queued again when the store refuses them.
    const QList<TQelBrokerUpdate> &SentUpdates() const { return m_sent; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TQelCheckInController *controller() const;
    // The value of the control being edited is recorded before the dialog ends.
    void recordFocusedField();
    void rebindBroker();
    // Every text within its limit; else the first field over it is named and takes the focus.
    bool fieldsFit();
    // Shows the message of code followed by the field's label; the field takes the focus.
    void refuseField(QWidget *field, int code);
    bool m_ended = false;
    QList<TQelBrokerUpdate> m_sent;
};
