/*
 * Edits the server profiles of the profile file in a grid with one row per profile. FormShow reads
 * the file into rows and keeps a copy of them in m_read. Edits stay in the grid until cmdOKClick
 * has checked them, compared the trimmed rows with m_read and written the differences into the
 * file. Cells are addressed by column number, so the column table, the cell list in FormShow and
 * the loops in cmdOKClick must keep the same column order.
 */
#include "app/ProEdit2.h"
#include "core/messages/QelServerCodes.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/startup/ProfileFiles.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelApplicationForm.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DialogScript.h"
#include "platform/window/Translation.h"
#include "treelist/QelGrid.h"
#include "ui/buttons/QelButtons.h"
#include "ui/dialogs/QVNDialogs.h"

namespace
{

TQelBitBtn *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new TQelBitBtn(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The caption goes in untranslated; translation is left to the translator at the end of the
    // dialog's constructor.
    b->setText(QString::fromLatin1(caption));
    return b;
}

} // namespace

TProfileConfig::TProfileConfig(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ProfileConfig"));
    setWindowTitle(QStringLiteral("Profile Configuration"));
    // Replaces the default flags, so the title bar asks for a system menu and a close button but
    // for no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(435, 271);
    resize(435, 271);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    panelTop = new QWidget(this);
    panelTop->setObjectName(QStringLiteral("panelTop"));
    auto *top = new QHBoxLayout(panelTop);
    top->setContentsMargins(0, 0, 0, 0);
    cmdAdd = button(panelTop, "cmdAdd", "Add");
    cmdRemove = button(panelTop, "cmdRemove", "Remove");
    top->addWidget(cmdAdd);
    top->addWidget(cmdRemove);
    top->addStretch();
    layout->addWidget(panelTop);

    ProfileGrid = new TQelGrid(this);
    ProfileGrid->setObjectName(QStringLiteral("ProfileGrid"));
    // The grid works without a broker: FormShow fills its nodes, cmdOKClick stores them and Remove
    // deletes a node by a direct call.
    ProfileGrid->SetQelBroker(pebNONE);
    ProfileGrid->Editable = true;
    ProfileGrid->ImmediateEdit = true;
    ProfileGrid->AutoSubmit = false;
    ProfileGrid->CanDeleteNode = false;
    ProfileGrid->IgnoreUpdate = true;
    ProfileGrid->ShowLayoutFilter = false;
    ProfileGrid->DisableLayoutFilter = true;
    ProfileGrid->IniSectionName = QStringLiteral("Profile Configuration Columns Settings");
    ProfileGrid->DefaultRowHeight = 18;
    ProfileGrid->SetOptions(aoColumnSizing | aoColumnMoving | aoEditing | aoTabs | aoTabThrough |
                            aoCaseInsensitive | aoStoreToIniFile);
    TdxTreeListBand *first = ProfileGrid->AddBand();
    first->SetName(QStringLiteral("ProfileGridBand0"));
    TdxTreeListBand *reporting = ProfileGrid->AddBand();
    reporting->SetName(QStringLiteral("ProfileGridBand1"));
    reporting->Caption = QStringLiteral("Reporting");
    // The band is hidden, yet its three columns are still loaded, checked for refused text and
    // written back, so a profile keeps its report values when another cell is edited.
    reporting->SetVisible(false);

    // Describes one column: field points to the member that receives the created column, a limit
    // of 0 sets no limit, and an empty pickItems makes a text column instead of a pick list.
    struct TColumnLook {
        TdxTreeListColumn **field;
        const char *name;
        const char *caption;
        int band;
        int limit;
        QStringList pickItems;
    };
    // The entries stand in column number order. The array has ColumnCount places, and a place
    // without an entry would have a null field, through which the loop below writes.
    const TColumnLook looks[ColumnCount] = {
        {&colProfileName, "colProfileName", "Profile Name", 0, 0, {}},
        {&colServerName, "colServerName", "Server Name", 0, 600, {}},
        {&colConnectionType, "colConnectionType", "Connection Type", 0, 0, {"http", "https"}},
        {&colApplicationName, "colApplicationName", "Application Name", 0, 0, {}},
        {&colReportServer, "colReportServer", "Report Server", 1, 600, {}},
        {&colReportServerType, "colReportServerType", "Report Server Type", 1, 0, {"", "NT", "AIX"}},
        {&colTalmoraServer, "colTalmoraServer", "Talmora Server", 1, 600, {}},
    };
    for (const TColumnLook &look : looks) {
        TdxTreeListColumn *column = nullptr;
        if (look.pickItems.isEmpty()) {
            // Every cell is one line of the profile file (the text column's default).
            column = new QelTreelistColumn(ProfileGrid);
        } else {
            // The report server type's list begins with an empty entry, so that the value can be
            // left blank; it is not among the required cells.
            auto *pick = new QelTreeListPickColumn(ProfileGrid);
            pick->Items = look.pickItems;
            pick->DropDownListStyle = true;
            column = pick;
        }
        column->SetName(QString::fromLatin1(look.name));
        column->Caption = QString::fromLatin1(look.caption);
        column->SetBandIndex(look.band);
        column->DisableCustomizing = true;
        column->SetDisableFilter(true);
        if (look.limit)
            column->EditLimit = look.limit;
        *look.field = column;
    }
    ProfileGrid->RefreshLayout();
    layout->addWidget(ProfileGrid, 1);

    panelBottom = new QWidget(this);
    panelBottom->setObjectName(QStringLiteral("panelBottom"));
    auto *bottom = new QHBoxLayout(panelBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    cmdOK = button(panelBottom, "cmdOK", "OK");
    cmdOK->setDefault(true);
    cmdCancel = button(panelBottom, "cmdCancel", "Cancel");
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    layout->addWidget(panelBottom);

    connect(cmdAdd, &QPushButton::clicked, this, &TProfileConfig::cmdAddClick);
    connect(cmdRemove, &QPushButton::clicked, this, &TProfileConfig::cmdRemoveClick);
    connect(cmdOK, &QPushButton::clicked, this, &TProfileConfig::cmdOKClick);
    // Cancel has nothing to undo, because the edits live in the grid alone until OK writes them.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Made last, when the buttons, bands and columns exist and have their captions.
    IvTranslator1 = new TTranslator(this);
    IvTranslator1->Translate();
}

TProfileConfig::~TProfileConfig() = default;

int TProfileConfig::ShowModal()
{
    // A file that cannot be read, or not as text, is said with where it is; one that cannot be read at
    // all opens no editor, which would show no profiles and could write over them.
    const TProfileFile file(ProfileFileName());
    if (file.Unreadable()) {
        QVNDialogs::MessageDlg(file.SuspectReason(), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        return QDialog::Rejected;
    }
    if (file.Suspect())
        QVNDialogs::MessageDlg(file.SuspectReason() + QStringLiteral("\n") +
                                   TranslateText(QStringLiteral("OK asks before it writes to the file.")),
                               QVNDialogs::mtWarning, {QVNDialogs::mbOK}, 0);
    TDialogRequest request;
    request.Title = windowTitle();
    request.Buttons = {cmdOK->objectName(), cmdCancel->objectName()};
    request.CancelButton = cmdCancel->objectName();
    return RunScriptableDialog(*this, request);
}

void TProfileConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow empties the grid, so showEvent calls it on the first show only; calling it on a
    // later one would throw away what the user has typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Qt calls this for Tab, with next true, and for Shift+Tab, with next false. While a cell is being
// edited the step goes to the neighbouring column of the same row; past the first or last column
// the focus moves on as in a plain dialog. Returning true tells Qt that the key has been dealt
// with.
bool TProfileConfig::focusNextPrevChild(bool next)
{
    QWidget *focused = QApplication::focusWidget();
    if (!ProfileGrid->Editing() || !focused || !ProfileGrid->isAncestorOf(focused))
        return QDialog::focusNextPrevChild(next);
    if (!ProfileGrid->PostEditor())
        return true; // the editor refused its text and stays open
    // The display order counts, since columns can be dragged and a band is hidden. With an order
    // of 2, 0, 1 and the focus in column 0, Tab goes to 1 and Shift+Tab to 2.
    const std::vector<int> order = ProfileGrid->VisibleColumnOrder();
    const auto at = std::find(order.begin(), order.end(), ProfileGrid->FocusedColumn());
    // The focus leaves the cell editor first, so that the plain step at the end starts from the
    // grid's view when no neighbouring column is left.
    ProfileGrid->View()->setFocus(Qt::TabFocusReason);
    if (at != order.end()) {
        if (next && at + 1 != order.end()) {
            ProfileGrid->SetFocusedColumn(*(at + 1));
            return true;
        }
        if (!next && at != order.begin()) {
            ProfileGrid->SetFocusedColumn(*(at - 1));
            return true;
        }
    }
    return QDialog::focusNextPrevChild(next);
}

TdxTreeListNode *TProfileConfig::addRow()
{
    TdxTreeListNode *node = ProfileGrid->Add();
    // Fills all cells with empty text, so that a new row has a value in each column before it is
    // compared or checked.
    for (int c = 0; c < ColumnCount; ++c)
        node->SetStrings(c, QString());
    return node;
}

void TProfileConfig::FormShow()
{
    // Set here as well as in showEvent, so that a direct call before the first show is not
    // followed by a second load.
    m_shown = true;
    m_layoutChanged = false;
    ProfileGrid->ClearNodes();
    m_read.clear();
    const TProfileFile file(ProfileFileName());
    const QStringList names = file.ProfileNames();
    // Without profiles the grid starts with one blank row to type in. The row is not in m_read and
    // so counts as new, and OK refuses it until it is filled in or removed.
    if (names.isEmpty())
        addRow();
    for (const QString &name : names) {
        TServerSettings s;
        ParseServerSettings(file.Ini().ReadString(QString::fromUtf16(ServerSettingsSection), name, QString()),
                            s);
        // As the log-on reads it: "https" in any letter case, anything else http.
        s.ConnectionType = ConnectionRuleFor(s.ConnectionType, s.Server, QString()).ConnectionType;
        TdxTreeListNode *node = addRow();
        // Must follow the column numbers, since the loop below pairs cells with columns by
        // position.
        const QStringList cells = {name,           s.Server,           s.ConnectionType, s.ApplicationName,
                                   s.ReportServer, s.ReportServerType, s.TalmoraServer};
        for (int c = 0; c < ColumnCount; ++c)
            node->SetStrings(c, cells[c]);
        // The copy holds the connection type as it is shown: "HTTPS" in the file is kept as
        // "https" here, so that this difference alone does not make OK rewrite the profile.
        m_read.insert(name, cells);
    }
    ProfileGrid->ShowGrid = true;
    ProfileGrid->ShowIndicator = true;
    ProfileGrid->SetShowRoot(false);
    ProfileGrid->ImmediateEdit = true;
    if (ProfileGrid->Count())
        ProfileGrid->SetFocusedNode(ProfileGrid->Items(0));
    focusGrid();
}

void TProfileConfig::focusGrid()
{
    // Callers that point the user to a cell set the focused node and column before this, so that
    // typing goes there.
    ProfileGrid->View()->setFocus(Qt::OtherFocusReason);
}

int TProfileConfig::RowCount() const
{
    return ProfileGrid->Count();
}

QString TProfileConfig::Cell(int row, TColumn column) const
{
    // The text comes back untrimmed; the code that compares names or stores cells trims it first.
    return ProfileGrid->Items(row)->Strings(column);
}

void TProfileConfig::SetCell(int row, TColumn column, const QString &text)
{
    ProfileGrid->Items(row)->SetStrings(column, text);
}

void TProfileConfig::cmdAddClick()
{
    // The call also moves the focus to the nameless row it finds, so repeated clicks return there
    // instead of piling up blank rows.
    if (!FocusEmptyProfileName()) {
        TdxTreeListNode *node = addRow();
        // Two of the four required cells get a usual value, which leaves the profile name and the
        // server name to type.
        node->SetStrings(colConnectionTypeIndex, QStringLiteral("http"));
        node->SetStrings(colApplicationNameIndex, QString::fromUtf16(DefaultApplicationNameValue));
        ProfileGrid->SetFocusedNode(node);
        ProfileGrid->SetFocusedColumn(colProfileNameIndex);
    }
    focusGrid(); // the name is typed next
}

void TProfileConfig::cmdRemoveClick()
{
    // Removes the row from the grid only. The file loses the profile on OK, which finds the name
    // in m_read but no longer among the rows. Without a focused row nothing happens.
    if (TdxTreeListNode *node = ProfileGrid->FocusedNode())
        ProfileGrid->DeleteNode(node);
}

void TProfileConfig::ProfileGridDragEndBand()
{
    // Only noted here; the column layout is stored by cmdOKClick.
    m_layoutChanged = true;
}

void TProfileConfig::ProfileGridDragEndHeader()
{
    m_layoutChanged = true;
}

bool TProfileConfig::HasDuplicateProfileNames() const
{
    // Profile names are INI keys, which the file matches as QString::compare ignoring case does;
    // sorted by that comparison, two names it finds equal lie side by side.
    QStringList names;
    // Names are trimmed as they are for saving, so "Prod " and "prod" count as equal. Two blank
    // names do too, and are therefore reported as duplicates before the check for empty cells
    // runs.
    for (int r = 0; r < RowCount(); ++r)
        names << Cell(r, colProfileNameIndex).trimmed();
    const auto less = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    std::sort(names.begin(), names.end(), less);
    return std::adjacent_find(names.begin(), names.end(), [](const QString &a, const QString &b) {
               return a.compare(b, Qt::CaseInsensitive) == 0;
           }) != names.end();
}

bool TProfileConfig::FocusEmptyProfileName()
{
    // Stops at the first nameless row from the top; names made of spaces count as empty. When
    // there is none, the focus stays where it was.
    for (int r = 0; r < RowCount(); ++r)
        if (Cell(r, colProfileNameIndex).trimmed().isEmpty()) {
            ProfileGrid->SetFocusedNode(ProfileGrid->Items(r));
            ProfileGrid->SetFocusedColumn(colProfileNameIndex);
            return true;
        }
    return false;
}

// Besides answering, it moves the focus to the first empty cell it meets, going row by row, so the
// caller only has to show the message. The three report columns may stay empty.
bool TProfileConfig::HasEmptyRequiredCell()
{
    for (int r = 0; r < RowCount(); ++r)
        for (TColumn c :
             {colProfileNameIndex, colServerNameIndex, colConnectionTypeIndex, colApplicationNameIndex})
            if (Cell(r, c).trimmed().isEmpty()) {
                ProfileGrid->SetFocusedNode(ProfileGrid->Items(r));
                ProfileGrid->SetFocusedColumn(c);
                return true;
            }
    return false;
}

// A failed check returns with the dialog open and the edits kept; the dialog closes only at the
// last line. The checks stand before the comparison because that part looks rows up by name and
// relies on the names being distinct.
void TProfileConfig::cmdOKClick()
{
    // Text still in an open cell editor must reach the grid first, or the checks and the saving
    // would work on the old cell.
    if (ProfileGrid->Editing())
        ProfileGrid->PostEditor();
    // The layout is stored before the profile checks, so it is kept even when one of them refuses
    // the rows.
    if (m_layoutChanged || ProfileGrid->LayoutChangedFlag) {
        ProfileGrid->LayoutChangedFlag = true;
        try {
            ProfileGrid->SaveToIniFile(QDir(AppFormX.DataDir).filePath(QStringLiteral("logconfig.qld")));
        } catch (const EInOutError &) {
            // the layout is a convenience; the profiles are still saved
        }
    }
    if (HasDuplicateProfileNames()) {
        ShowServerError(servercodes::DuplicateProfileName);
        focusGrid();
        return;
    }
    if (HasEmptyRequiredCell()) {
        ShowServerError(servercodes::EmptyProfileValue);
        focusGrid(); // on the empty cell
        return;
    }
    // A name with "=", brackets or a line break would rewrite other keys of the file.
    for (int r = 0; r < RowCount(); ++r) {
        const QString reason = RefusedProfileNameReason(Cell(r, colProfileNameIndex).trimmed());
        if (!reason.isEmpty()) {
            ProfileGrid->SetFocusedNode(ProfileGrid->Items(r));
            QVNDialogs::MessageDlg(TranslateText(reason), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
            focusGrid();
            return;
        }
    }
    // A "," in a field of the line would move the later fields.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = colServerNameIndex; c <= colTalmoraServerIndex; ++c) {
            // The last argument is true for the final column, which has no later field that a
            // comma could move.
            const QString reason = RefusedProfileFieldReason(ProfileGrid->Columns(c)->Caption,
                                                             Cell(r, TColumn(c)), c == colTalmoraServerIndex);
            if (reason.isEmpty())
                continue;
            ProfileGrid->SetFocusedNode(ProfileGrid->Items(r));
            ProfileGrid->SetFocusedColumn(c);
            QVNDialogs::MessageDlg(TranslateText(reason), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
            focusGrid();
            return;
        }
    // Only what this session changed is written, into the file as it is now: a profile another session
    // saved meanwhile stays, and so does every line of the file this OK does not write.
    QHash<QString, QStringList> shown; // by the exact trimmed name
    // No two names are equal at this point, so no row overwrites the entry of another.
    for (int r = 0; r < RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << Cell(r, TColumn(c)).trimmed();
        shown.insert(cells[colProfileNameIndex], cells);
    }
    // A renamed profile shows up twice: its old name is collected here, and its new name is
    // unknown to m_read and so goes into the written list below.
    QStringList removed;
    for (auto it = m_read.cbegin(); it != m_read.cend(); ++it)
        if (!shown.contains(it.key()))
            removed << it.key();
    QList<QStringList> written;
    for (int r = 0; r < RowCount(); ++r) {
        const QStringList &cells = shown[Cell(r, colProfileNameIndex).trimmed()];
        const auto read = m_read.constFind(cells[colProfileNameIndex]);
        // A row is written when its name was not read from the file or when at least one trimmed
        // cell differs from the copy; untouched rows stay out.
        if (read == m_read.cend() || *read != cells)
            written << cells;
    }
    // With no difference the file is neither opened nor asked about, and the dialog simply closes
    // with OK.
    if (!removed.isEmpty() || !written.isEmpty()) {
        try {
            // Read afresh, because the file may have changed since the dialog opened. Answering No
            // to the question returns to the dialog with the edits still in the grid.
            const TProfileFile file(ProfileFileName());
            if (file.Suspect() &&
                QVNDialogs::MessageDlg(
                    file.SuspectReason() + QStringLiteral("\n\n") +
                        TranslateText(QStringLiteral("Write the profiles changed into it? Its other lines "
                                                     "stay as they are.")),
                    QVNDialogs::mtConfirmation, {QVNDialogs::mbYes, QVNDialogs::mbNo},
                    0) != QVNDialogs::mrYes)
                return;
            const QString servers = QString::fromUtf16(ServerSettingsSection);
            // The last argument is true only for a suspect file that the user has just agreed to
            // write into.
            TProfileFile::Update(
                ProfileFileName(),
                [&](TIniFile &ini) {
                    // Deleting goes first. A profile renamed from "Prod" to "PROD" is in both
                    // lists, since the hash tells the letter cases apart while the file does not;
                    // deleting afterwards would take the new line away.
                    for (const QString &name : std::as_const(removed))
                        ini.DeleteKey(servers, name);
                    for (const QStringList &cells : std::as_const(written)) {
                        // Filled by position, so the values must stand in the order of the fields
                        // of TServerSettings.
                        const TServerSettings s{
                            cells[colServerNameIndex],       cells[colConnectionTypeIndex],
                            cells[colApplicationNameIndex],  cells[colReportServerIndex],
                            cells[colReportServerTypeIndex], cells[colTalmoraServerIndex]};
                        ini.WriteString(servers, cells[colProfileNameIndex], JoinServerSettings(s));
                    }
                },
                file.Suspect());
        } catch (const Exception &e) {
            // The dialog stays open after a failed save and m_read is unchanged, so another OK
            // works out the same differences and tries again.
            ShowServerError(servercodes::FileCannotBeSaved, e.message());
            return;
        }
    }
    done(QVNDialogs::mrOk);
}
