/*
 * Builds the form for one complex WBS element and keeps its rows, the broker's updates and the OK
 * button in step. The constructor creates the rows and wires their events; the first show fills
 * the currency list and loads the element, so the inspector's Uid has to be set before it. The
 * manager and repository buttons go through the hooks in force, whose defaults open the two
 * pickers defined here; a choice is both shown in its row and sent through sendUpdate. A date edit
 * that leaves the start after the finish clears the finish. OK merely accepts the dialog and
 * submits nothing itself.
 */
#include "app/ProjectCreation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/GlobalFunctions.h"
#include "app/pages/EmployeeFilteringTree.h"
#include "app/pages/PMSelection.h"
#include "app/pages/RepositoryGrid.h"
#include "app/pages/SelectRepositoryFrm.h"
#include "broker/include/ColumnNames.h"
#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "columns/typed/QelColumns.h"
#include "core/QelEnums.h"
#include "platform/base/FormatSettings.h"
#include "platform/window/Translation.h"
#include "treelist/QelGrid.h"
#include "treelist/QelTreeListNodeData.h"
#include "ui/controls/QelDataFieldLists.h"
#include "ui/dialogs/QVNDialogs.h"

namespace
{

// The project-manager picker: the resource focused in its tree when it closes with OK.
// Both pickers are children of the dialog, which stays on top: their buttons show above it.
std::optional<TProjectCreation::TChosenManager> pickProjectManager(QWidget *owner)
{
    // The picker lives until this function returns, so the uid and name are copied into the result
    // while its tree still exists.
    auto picker = std::make_unique<TPMSelection>(owner);
    if (ExecuteModal(picker.get()) != QVNDialogs::mrOk)
        return std::nullopt;
    TdxTreeListNode *node = picker->EmployeeFilteringTree->EmployeeFilterTree->FocusedNode();
    // The tree also holds other kinds of nodes. With an organization or a group focused, OK counts
    // as no choice, just like Cancel, and the row stays as it was.
    TQelNodeData *data = node ? GetNodeData(node) : nullptr;
    if (!data || data->ElementType != pmeRESOURCE)
        return std::nullopt;
    return TProjectCreation::TChosenManager{data->Uid, data->Name};
}

// The repository picker for exactly one repository: the first chosen row when it closes with OK.
std::optional<QString> pickRepository(QWidget *owner, const QString &current)
{
    auto picker = std::make_unique<TSelectRepositoryFrm>(owner);
    picker->SingleSelection = true;
    picker->SelectionRequired = true;
    picker->SetupSelection(pmeRESOURCE, current);
    if (ExecuteModal(picker.get()) != QVNDialogs::mrOk)
        return std::nullopt;
    TQelGrid *chosen = picker->RepositoryGridBottom->RepositoryGrid;
    if (chosen->Count() == 0)
        return std::nullopt;
    // The cell is found through the column's present index, not a fixed number, so it stays right
    // if the columns are reordered.
    return chosen->Items(0)->Strings(picker->RepositoryGridBottom->colName->Index());
}

} // namespace

// Both hooks are filled here, so under the defaults FormShow leaves both button rows editable. A
// scope that installs an empty function makes the matching row read-only instead.
TProjectCreationHooks TProjectCreationHooks::Defaults()
{
    TProjectCreationHooks hooks;
    hooks.ChooseProjectManager = pickProjectManager;
    hooks.ChooseRepository = pickRepository;
    return hooks;
}

namespace
{

constexpr int ComplexWbsBroker = pebFINSYS_COMPLEXWBS;

// Creates a row of the given type and ties it to a broker column through its key. The three texts
// must end in a null character, since fromLatin1 gets no length. The caption is translated; the
// name and the key are not, because they identify the row and the column.
template <class T> T *addRow(TQelInspector *inspector, const char *name, const char *caption, const char *key)
{
    auto *row = inspector->CreateRow<T>();
    row->SetName(QString::fromLatin1(name));
    row->SetCaption(TranslateText(QString::fromLatin1(caption)));
    row->QelKey = QString::fromLatin1(key);
    row->QelBroker = ComplexWbsBroker;
    return row;
}

} // namespace

TProjectCreation::TProjectCreation(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ProjectCreation"));
    setWindowTitle(TranslateText(QStringLiteral("ComplexWBS Creation Form")));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(349, 202);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    ProJDetailInsp = new TQelInspector(this);
    ProJDetailInsp->setObjectName(QStringLiteral("ProJDetailInsp"));
    ProJDetailInsp->QelBroker = ComplexWbsBroker;
    ProJDetailInsp->AutoSubmit = false;
    ProJDetailInsp->UseSecurity = true;
    ProJDetailInsp->SetDividerPos(115);
    ProJDetailInsp->PaintStyle = ipsSimple;
    layout->addWidget(ProJDetailInsp, 1);

    ProJDetailInspRow1 = addRow<TQelInspectorTextRow>(ProJDetailInsp, "ProJDetailInspRow1", "Name",
                                                      columnnames::ElementName.data());
    ProJDetailInspRow1->MaxLength = 240;
    rowStart = addRow<TQelInspectorTextDateRow>(ProJDetailInsp, "rowStart", "Start", "START_DT");
    rowStart->EditDateTime = false;
    rowFinish = addRow<TQelInspectorTextDateRow>(ProJDetailInsp, "rowFinish", "Finish", "FINISH_DT");
    rowFinish->EditDateTime = false;
    rowPM = addRow<TQelInspectorTextButtonRow>(ProJDetailInsp, "rowPM", "Project Manager", "FULL_NAME");
    rowPM->IsMandatory = true;
    rowRepository = addRow<TQelInspectorTextButtonRow>(ProJDetailInsp, "rowRepository", "Repository",
                                                       "TARGET_REPOSITORY");
    rowRepository->IsMandatory = true;
    rowCurrency = addRow<TQelInspectorDataFieldRow>(ProJDetailInsp, "rowCurrency", "Currency", "CURRENCY_ID");
    rowCurrency->QelDataFieldType = pdfCURRENCY;
    rowCurrency->DropDownListStyle = true;

    // The date rows have their own handlers for the order of the two dates, while the inspector's
    // OnEdited refreshes OK. The button rows refresh it themselves after their picker closes.
    rowPM->OnEditButtonClick = [this](QObject *) { rowPMEditButtonClick(); };
    rowRepository->OnEditButtonClick = [this](QObject *) { rowRepositoryEditButtonClick(); };
    rowStart->OnQelEdit = [this](QObject *, TdxInspectorNode *, TdxInspectorRow *) { rowStartChange(); };
    rowFinish->OnQelEdit = [this](QObject *, TdxInspectorNode *, TdxInspectorRow *) { rowFinishChange(); };
    ProJDetailInsp->OnEdited = [this](QObject *, TdxInspectorNode *, TdxInspectorRow *) {
        ProJDetailInspEditChange();
    };

    panelOkCancel = new QWidget(this);
    panelOkCancel->setObjectName(QStringLiteral("panelOkCancel"));
    auto *buttons = new QHBoxLayout(panelOkCancel);
    buttons->addStretch(1);
    cmdOk = new QPushButton(TranslateText(QStringLiteral("OK")), panelOkCancel);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdClose = new QPushButton(TranslateText(QStringLiteral("Cancel")), panelOkCancel);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdClose);
    layout->addWidget(panelOkCancel);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &TProjectCreation::cmdOkClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

TProjectCreation::~TProjectCreation() = default;

// Loads on the first show only; hiding and showing the dialog again keeps the rows as they are.
// The flag is set before FormShow, so a show event arriving during the load cannot start a second
// one.
void TProjectCreation::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TProjectCreation::FormShow()
{
    if (const TQelDataFieldEntries *items = GetDataFieldLookupList(QString::number(pdfCURRENCY))) {
        // The lookup list is shared and const, so a copy is sorted. Captions go in the order of
        // the user's locale, for example Dollar, Euro, Yen, and equal captions keep their order
        // from the list.
        TQelDataFieldEntries sorted = *items;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return a.first.localeAwareCompare(b.first) < 0;
        });
        rowCurrency->SetItems(sorted);
    }
    ProJDetailInsp->LoadElement(nullptr, true, Variant());
    // Without a picker a row offers no button that would do nothing.
    if (!ProjectCreationHooks().ChooseProjectManager)
        rowPM->SetReadOnly(true);
    if (!ProjectCreationHooks().ChooseRepository)
        rowRepository->SetReadOnly(true);
    // Must follow the load, because the button state is read from the row texts.
    SetOkButton();
}

// Without a broker object the call does nothing, though the caller has already changed the row's
// text. The uid and the value are passed by reference, which needs local variables: the value
// parameter is const.
void TProjectCreation::sendUpdate(const QString &key, const Variant &value)
{
    Variant broker = ProJDetailInsp->Broker;
    if (!broker.isObject())
        return;
    Variant uid(ProJDetailInsp->Uid);
    Variant v = value;
    broker.call(QStringLiteral("Update"),
                {ByRef(uid), key, ByRef(v), broker.get(QStringLiteral("brokerType"))});
}

// The row shows the manager's name, but the update carries the uid under MANAGER_ID, not under the
// row's own key FULL_NAME. Cancel or a missing picker changes neither.
void TProjectCreation::rowPMEditButtonClick()
{
    if (const auto &choose = ProjectCreationHooks().ChooseProjectManager)
        if (const auto chosen = choose(this)) {
            rowPM->SetText(chosen->Name);
            sendUpdate(QStringLiteral("MANAGER_ID"), chosen->Uid);
        }
    SetOkButton();
}

// The present repository name goes to the picker as its starting selection. Here the name itself
// is the stored value, so the same text is shown and sent.
void TProjectCreation::rowRepositoryEditButtonClick()
{
    if (const auto &choose = ProjectCreationHooks().ChooseRepository)
        if (const auto chosen = choose(this, rowRepository->Text())) {
            rowRepository->SetText(*chosen);
            sendUpdate(QStringLiteral("TARGET_REPOSITORY"), *chosen);
        }
    SetOkButton();
}

// Checks a new finish against the start. With the start on 10 March, a finish of 5 March brings
// the warning and is cleared, while 10 March itself is accepted because equal dates pass.
void TProjectCreation::rowFinishChange()
{
    const TFormatSettings &fs = ProJDetailInsp->FormatSettings;
    // A blank start sets no lower limit, so any finish stands.
    if (rowStart->Text().trimmed().isEmpty())
        return;
    const TDateTime finish = rowFinish->GetDate(fs);
    const TDateTime start = rowStart->GetDate(fs);
    if (start > finish) {
        QVNDialogs::MessageBox(this,
                               TranslateText(QStringLiteral("Cannot select date before ")) +
                                   rowStart->Text() + TranslateText(QStringLiteral("!")),
                               TranslateText(QStringLiteral("Warning")), MB_ICONWARNING | MB_OK);
        // The edit has already been taken by now, so the empty value must be sent as well as
        // shown.
        rowFinish->SetText(QString());
        sendUpdate(QStringLiteral("FINISH_DT"), QString());
    }
}

// Here the start wins, and no message appears. With the finish on 10 May, a start of 12 May clears
// the finish and then sends the start again with its time of day; a start of 9 May returns at the
// first check.
void TProjectCreation::rowStartChange()
{
    const TFormatSettings &fs = ProJDetailInsp->FormatSettings;
    const TDateTime start = rowStart->GetDate(fs);
    const TDateTime finish = rowFinish->GetDate(fs);
    if (finish >= start)
        return;
    rowFinish->SetText(QString());
    sendUpdate(QStringLiteral("FINISH_DT"), QString());
    // The new start keeps the time of day the element holds.
    const Variant element = ProJDetailInsp->Element;
    // Stays empty when no element is loaded; ServerText then gets no earlier value to work from.
    const QString held =
        element.isObject()
            ? element.call(QStringLiteral("getColumn"), {QStringLiteral("START_DT")}).toString()
            : QString();
    sendUpdate(QStringLiteral("START_DT"), rowStart->Text().trimmed().isEmpty()
                                               ? QString()
                                               : rowStart->ServerText(rowStart->Text().trimmed(), held, fs));
}

void TProjectCreation::cmdOkClick()
{
    // The value still in the editor is taken first; an invalid one keeps the dialog open.
    if (!ProJDetailInsp->PostEditor())
        return;
    // Posting the editor may just have emptied or filled a mandatory row, so the button state is
    // worked out again before it decides whether to close.
    SetOkButton();
    if (cmdOk->isEnabled())
        accept();
}

void TProjectCreation::ProJDetailInspEditChange()
{
    SetOkButton();
}

// The two rows tested are the ones the constructor marks IsMandatory; a further mandatory row has
// to be added in both places. Name, dates and currency may stay empty.
bool TProjectCreation::MandatoryRowsEmpty() const
{
    return rowRepository->Text().isEmpty() || rowPM->Text().isEmpty();
}

void TProjectCreation::SetOkButton()
{
    cmdOk->setEnabled(!MandatoryRowsEmpty());
}
