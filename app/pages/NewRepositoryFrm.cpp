/*
 * Builds the form for a new repository and turns OK or Cancel into the end of the controller's
 * batch. Each input carries a column key, and a value recorded from it is queued under that key.
 * OK checks the inputs, records the focused one, rebinds the broker, then sends the queue cut down
 * to one value per column; Cancel drops the batch. Both share m_ended, which tells closeEvent
 * whether the batch is already over or the close box still has to run Cancel.
 */
#include "app/pages/NewRepositoryFrm.h"
#include "broker/include/ColumnNames.h"
#include "core/messages/QelServerCodes.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/GlobalFunctions.h"
#include "app/dmMains.h"
#include "broker/include/ControlCharacters.h"
#include "core/QelMessageBoxHook.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/SysUtils.h"
#include "platform/base/UTF8Utils.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPanels.h"

namespace
{

// The store's limits in UTF-8 bytes: element names and every other value.
constexpr int StoreNameBytes = 240;
constexpr int StoreValueBytes = 4000;
constexpr int TextTooLongMessage = servercodes::TextTooLong;
constexpr int InvalidEntryMessage = servercodes::InvalidEntry;

// What the store refuses in a name: control characters, line and paragraph separators, bidirectional
// controls and lone surrogates.
bool nameHoldsRefusedCharacter(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        if (IsRefusedControlCharacter(u))
            return true;
        // A high surrogate followed by a low one is a single valid character, so both units are
        // stepped over; otherwise the low half would be met next and refused as a lone one.
        // U+1F600, stored as D83D DE00, passes, while D83D alone or DE00 without a high half
        // before it falls through to the test below.
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u))
            return true;
    }
    return false;
}

// One update per column, holding the value recorded last, in the order the columns were first recorded:
// a value typed, left and typed again is sent once, as it stands now.
QList<TQelBrokerUpdate> latestValues(const QList<TQelBrokerUpdate> &queue)
{
    QList<TQelBrokerUpdate> latest;
    for (const TQelBrokerUpdate &update : queue) {
        // The search by column keeps the first position and replaces the value: a queue of
        // HOST_NAME=A, FLAG=1, HOST_NAME=B comes out as HOST_NAME=B, FLAG=1.
        auto same = std::find_if(latest.begin(), latest.end(),
                                 [&](const TQelBrokerUpdate &u) { return u.Column == update.Column; });
        if (same == latest.end())
            latest.append(update);
        else
            same->Value = update.Value;
    }
    return latest;
}

QString dictionaryText(const char *text)
{
    return TranslateText(QString::fromLatin1(text));
}

// Makes one labelled input of the form. The label is translated, but name and key are used as
// given, because the key is the column the value is filed under. T needs a constructor taking the
// parent and a QelKey member.
template <class T>
T *keyed(QWidget *parent, QFormLayout *form, const char *name, const char *label, const char *key)
{
    auto *control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->QelKey = QString::fromLatin1(key);
    // addRow makes the label itself; refuseField later finds it again through labelForField to
    // name the field in a message.
    form->addRow(dictionaryText(label), control);
    return control;
}

} // namespace

TNewRepositoryFrm::TNewRepositoryFrm(QWidget *owner) : TQelModalForm(owner)
{
    setObjectName(QStringLiteral("NewRepositoryFrm"));
    setWindowTitle(dictionaryText("New Repository"));
    auto *layout = new QVBoxLayout(this);

    auto *parameters = new TQelGroupBox(this);
    parameters->setObjectName(QStringLiteral("grpParameters"));
    parameters->setTitle(dictionaryText("Repository Parameters"));
    auto *p = new QFormLayout(parameters);
    edtName = keyed<TQelEdit>(parameters, p, "edtName", "Repository", columnnames::ElementName.data());
    edtName->setText(QStringLiteral("QELR"));
    // fieldsFit compares this limit with the UTF-8 length, so it counts bytes, not characters: 121
    // two-byte letters make 242 and are over 240.
    edtName->SetMaxLength(StoreNameBytes);
    edtHost = keyed<TQelEdit>(parameters, p, "edtHost", "Queue name", "HOST_NAME");
    edtHost->SetMaxLength(StoreValueBytes);
    memoDescriptioon = keyed<TQelMemo>(parameters, p, "memoDescriptioon", "Description", "DESCRIPTION");
    memoDescriptioon->SetMaxLength(50);
    cboQueueType = keyed<TQelComboBox>(parameters, p, "cboQueueType", "Queue type", "FLAG");
    // Remote must stay first, at index 0: the repository picker likewise takes a FLAG of "0" for
    // remote.
    cboQueueType->addItems({dictionaryText("Remote"), dictionaryText("Local")});
    cboQueueType->setCurrentIndex(0);
    layout->addWidget(parameters);

    auto *contact = new TQelGroupBox(this);
    contact->setObjectName(QStringLiteral("grpContact"));
    contact->setTitle(dictionaryText("Repository Contact"));
    auto *c = new QFormLayout(contact);
    edtContactName = keyed<TQelEdit>(contact, c, "edtContactName", "Name", "ADMIN_NAME");
    edtContactEmail = keyed<TQelEdit>(contact, c, "edtContactEmail", "Email", "ADMIN_E_MAIL");
    edtContactPhone = keyed<TQelEdit>(contact, c, "edtContactPhone", "Phone", "ADMIN_PHONE");
    for (TQelEdit *edit : {edtContactName, edtContactEmail, edtContactPhone})
        edit->SetMaxLength(StoreValueBytes);
    layout->addWidget(contact);

    auto *other = new TQelGroupBox(this);
    other->setObjectName(QStringLiteral("grpOther"));
    auto *o = new QFormLayout(other);
    edtWebserverPath = keyed<TQelEdit>(other, o, "edtWebserverPath", "Webserver path", "WEB_SERVER_PATH");
    edtWebserverPath->SetMaxLength(500);
    memoUserNote = keyed<TQelMemo>(other, o, "memoUserNote", "User note", "USER_NOTES");
    memoUserNote->SetMaxLength(1024);
    layout->addWidget(other);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new TQelButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setText(dictionaryText("OK"));
    cmdOK->Default = true;
    cmdCancel = new TQelButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setText(dictionaryText("Cancel"));
    cmdCancel->Cancel = true;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // This has to follow the SetMaxLength calls above, since each limit is read here as it stands
    // now.
    for (TQelEdit *edit : findChildren<TQelEdit *>())
        ShowTextLimitInHint(edit, edit->MaxLength());
    for (TQelMemo *memo : {memoDescriptioon, memoUserNote})
        ShowTextLimitInHint(memo, memo->MaxLength());
    connect(cmdOK, &QAbstractButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QAbstractButton::clicked, this, [this] { cmdCancelClick(); });
    // As large as its fields need, not the modal form's design size: it fits over the main window.
    resize(sizeHint().boundedTo(QSize(720, 520)).expandedTo(minimumSizeHint()));
}

TQelCheckInController *TNewRepositoryFrm::controller() const
{
    // A controller set on the form wins over the data module's. With neither the result is null,
    // so callers test it before use.
    if (Controller)
        return Controller;
    return dmMain ? dmMain->Nab : nullptr;
}

void TNewRepositoryFrm::recordFocusedField()
{
    TQelCheckInController *nab = controller();
    if (!nab)
        return;
    // An OK that leaves the focus where it is, such as one from the keyboard, finds the edit or
    // memo still focused here and records its current text. A read-only field is passed over, and
    // focus on a widget of another kind records nothing.
    QWidget *focused = focusWidget();
    if (auto *edit = qobject_cast<TQelEdit *>(focused); edit && isAncestorOf(edit) && !edit->isReadOnly())
        nab->UpdateField(edit->QelKey, edit->text());
    else if (auto *memo = qobject_cast<TQelMemo *>(focused); memo && isAncestorOf(memo) && !memo->ReadOnly())
        nab->UpdateField(memo->QelKey, memo->Text());
}

// Gives the controller the broker that belongs to its main broker type. Both OK and Cancel do this
// before they end the batch.
void TNewRepositoryFrm::rebindBroker()
{
    TQelCheckInController *nab = controller();
    if (nab)
        nab->SetBroker(nab->GetBroker(nab->GetMainBrokerType()));
}

void TNewRepositoryFrm::cmdOKClick()
{
    // The order of the table is the order of the messages: the loop stops at the first true entry,
    // so with queue name and phone both empty only the queue name is reported. The name is
    // trimmed, so blanks alone count as empty; the other texts are tested as typed. The
    // description is not listed and may stay empty.
    const struct {
        bool empty;
        int code;
    } checks[] = {
        {edtName->text().trimmed().isEmpty(), servercodes::QueueManagerRequired},
        {edtHost->text().isEmpty(), servercodes::QueueNameRequired},
        {cboQueueType->currentIndex() < 0, servercodes::QueueTypeRequired},
        {edtContactName->text().isEmpty(), servercodes::ContactNameRequired},
        {edtContactEmail->text().isEmpty(), servercodes::ContactEmailRequired},
        {edtContactPhone->text().isEmpty(), servercodes::ContactPhoneRequired},
        {edtWebserverPath->text().isEmpty(), servercodes::WebServerPathRequired},
        {memoUserNote->Text().isEmpty(), servercodes::UserNoteRequired},
    };
    for (const auto &check : checks)
        if (check.empty) {
            ShowServerError(check.code);
            return;
        }
    if (!fieldsFit())
        return;
    // This check and those before it come ahead of any change to the queue, so a refused OK leaves
    // the batch as it was.
    if (nameHoldsRefusedCharacter(edtName->text())) {
        refuseField(edtName, InvalidEntryMessage);
        return;
    }
    // Must come before the queue is read below: the text recorded here is then the last entry for
    // its column, the one latestValues keeps.
    recordFocusedField();
    rebindBroker();
    if (TQelCheckInController *nab = controller()) {
        // A value refused earlier and corrected since is sent only as corrected.
        m_sent = latestValues(nab->BatchQueue());
        // The old batch is dropped only after its values were copied to m_sent. A new batch then
        // takes the reduced list, so superseded values never reach the store.
        nab->EndBatch(false);
        nab->BeginBatch();
        for (const TQelBrokerUpdate &update : std::as_const(m_sent))
            nab->UpdateField(update.Column, update.Value);
        try {
            nab->EndBatch(true);
        } catch (const EOleException &) {
            // The store cannot be reached: the dialog stays open with what was typed; the updates not
            // sent stay queued for the next OK.
            nab->BeginBatch();
            ShowServerError(servercodes::ConnectionLost);
            return;
        }
        // Reached only when the send raised no exception. After a lost connection the flag stays
        // false, so the close box still runs Cancel and drops the reopened batch.
        m_ended = true;
    }
    done(QVNDialogs::mrOk);
}

bool TNewRepositoryFrm::fieldsFit()
{
    // A text longer than the store takes (one loaded as it was) is named before anything is sent.
    for (TQelEdit *field : findChildren<TQelEdit *>()) {
        // A limit of 0 means the field has none. A text exactly as long as its limit still fits.
        if (field->MaxLength() == 0 || Utf8Length(field->text()) <= field->MaxLength())
            continue;
        refuseField(field, TextTooLongMessage);
        return false;
    }
    return true;
}

void TNewRepositoryFrm::refuseField(QWidget *field, int code)
{
    QString label;
    // The label is looked up in the layout of the field's parent, so the field must have one, as
    // those made by keyed do. Where no form layout or label is found, the text stays empty and the
    // message ends after the colon.
    if (auto *form = qobject_cast<QFormLayout *>(field->parentWidget()->layout()))
        if (auto *text = qobject_cast<QLabel *>(form->labelForField(field)))
            label = text->text();
    CallAppMessageBox(TranslateText(GetServerErrorText(code)) + QStringLiteral(": ") + label,
                      QString::number(code), MB_OK);
    field->setFocus();
}

void TNewRepositoryFrm::showEvent(QShowEvent *event)
{
    // Shown again after the store refused what OK sent: the dialog ends anew.
    m_ended = false;
    TQelModalForm::showEvent(event);
}

void TNewRepositoryFrm::cmdCancelClick()
{
    rebindBroker();
    if (TQelCheckInController *nab = controller()) {
        // Set before done(), so that a close event raised while the dialog ends is not taken for
        // another Cancel.
        m_ended = true;
        nab->EndBatch(false);
    }
    done(QVNDialogs::mrCancel);
}

void TNewRepositoryFrm::closeEvent(QCloseEvent *event)
{
    // The close box counts as Cancel.
    if (!m_ended) {
        // The event is refused because cmdCancelClick ends the dialog itself, with the same
        // mrCancel result that the button gives.
        event->ignore();
        cmdCancelClick();
        return;
    }
    TQelModalForm::closeEvent(event);
}
