// The inspector's row layout in its INI section (custom rows, rows moved between the inspectors of a
// layout control, positions), row customisation by drag and drop and the right-button menu.
#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorDesignInfo.h"

#include "platform/inspector/TdxInspectorView.h"

#include "columns/QelCustomFields.h"
#include "core/QelApplicationForm.h"
#include "platform/base/IniFile.h"
#include "platform/controls/PopupMenu.h"
#include "platform/inspector/TdxInspectorCustomizeForm.h"
#include "platform/window/Translation.h"
#include "ui/panels/QelCaptionedFrameUnit.h"

#include <QMouseEvent>

namespace
{
// Stands between an inspector's section and a row name: row "rowCity" of section "insp_A" is kept
// in "insp_A\Rows\rowCity".
const QString kRows = QStringLiteral("\\Rows\\");

// The search starts at the parent, so the nearest frame wins. A null widget or one outside any
// frame gives nullptr.
TQelCaptionedFrame *enclosingFrame(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *frame = dynamic_cast<TQelCaptionedFrame *>(p))
            return frame;
    return nullptr;
}
} // namespace

void TQelInspector::LoadInspectorLayout(const QString &fileName, const QString &section)
{
    // Without the store option, a file name or a section, the inspector keeps its present file,
    // section and error text.
    if (!Options().testFlag(ioStoreToIniFile) || fileName.isEmpty() || section.isEmpty())
        return;
    IniFileName = fileName;
    TCustomdxInspector::IniSectionName = section;
    m_layoutError.clear();
    try {
        // Loading runs through Loaded(), which uses the file name and section just set, so both
        // must be assigned before it. Only the two errors below are turned into text for
        // LastLayoutError; others go on to the caller.
        Loaded();
    } catch (const EdxInspectorLayoutError &e) {
        // A damaged layout is left as it is: nothing was changed, the next save writes it anew.
        m_layoutError = e.message();
    } catch (const EInOutError &e) {
        m_layoutError = e.message(); // an unreadable file changes nothing either
    }
}

void TQelInspector::Loaded()
{
    TdxInspector::Loaded();
    // LoadInspectorLayout runs Loaded again, and the flag keeps such a repeat from overwriting the
    // positions that LoadFromIni has put into StoredPosition.
    if (!m_positionsRecorded)
        RecordRowPositions();
}

// Takes the present node order as the one SortRowsByPosition returns to, and sets the flag that
// allows sorting at all.
void TQelInspector::RecordRowPositions()
{
    for (int i = 0; i < TdxInspector::RowCount(); ++i)
        Rows(i)->Node()->StoredPosition = Rows(i)->Node()->Index();
    m_positionsRecorded = true;
}

void TQelInspector::SortRowsByPosition()
{
    // Before the first recording StoredPosition holds no order worth sorting by. Later the sort
    // follows the last recorded, loaded or saved positions, since LoadFromIni and WriteRowLayout
    // update them too.
    if (!m_positionsRecorded)
        return;
    SortNodes(
        nullptr,
        [](TdxInspectorNode *a, TdxInspectorNode *b) { return a->StoredPosition < b->StoredPosition; }, true);
}

QString TQelInspector::SectionName()
{
    // A reference to the member, so a name made up here stays with the inspector. Under a parent
    // called "pnlMain" it becomes "insp_pnlMain". Other inspectors' layouts store this name as a
    // row's home, so it has to come out the same in the next session.
    QString &name = TCustomdxInspector::IniSectionName;
    if (name.isEmpty())
        name = QStringLiteral("insp_") + (parentWidget() ? parentWidget()->objectName() : QString());
    return name;
}

void TQelInspector::WriteRowLayout(TIniFile &ini, const QString &rowSection, TdxInspectorRow *row)
{
    TdxInspector::WriteRowLayout(ini, rowSection, row);
    const int position = row->Node()->Index();
    // The saved position also becomes the stored one, so a later SortRowsByPosition agrees with
    // the file.
    row->Node()->StoredPosition = position;
    ini.WriteInteger(rowSection, QStringLiteral("NodePosition"), position);
    ini.WriteInteger(rowSection, QStringLiteral("RowHeight"), row->Height());
    ini.WriteBool(rowSection, QStringLiteral("Visible"), row->Visible());
    ini.WriteBool(rowSection, QStringLiteral("RowIsMandatory"), row->IsMandatory);
    ini.WriteBool(rowSection, QStringLiteral("IsCustom"), row->IsCustom());
    // LoadFromIni needs the key to create a custom row again when the inspector does not hold it
    // yet.
    if (row->IsCustom())
        if (IQelInspectorRow *intf = InspectorRowInterface(row)) {
            QString key;
            intf->GetQelKey(key);
            ini.WriteString(rowSection, QStringLiteral("QelKey"), key);
        }
    // The home is written only for a row that came from another inspector. LoadFromIni reads a
    // missing entry as a row that belongs here.
    if (auto *home = dynamic_cast<TQelInspector *>(row->HomeInspector.data()); home && home != this)
        ini.WriteString(rowSection, QStringLiteral("RowOriginalInspector"), home->SectionName());
}

void TQelInspector::LoadFromIni(TIniFile &ini, const QString &section)
{
    // The platform reads and checks everything first: a damaged layout raises before any change.
    TdxInspector::LoadFromIni(ini, section);
    IQelInspectorLayoutHost *host = FindInspectorLayoutHost(this);
    const QString rowsPath = section + kRows;
    const QStringList sections = ini.ReadSections();
    // Scanning begins after the inspector's own section. If that section is not found, start stays
    // 0 and every section is looked at.
    qsizetype start = 0;
    for (qsizetype i = 0; i < sections.size(); ++i)
        if (sections[i].compare(section, Qt::CaseInsensitive) == 0) {
            start = i + 1;
            break;
        }
    // Missing entries fall back to the node's present index, a height of -1, visible, and the
    // row's own mandatory flag.
    const auto apply = [&](const QString &s, TdxInspectorRow *row, bool forceVisible) {
        row->Node()->StoredPosition =
            ini.ReadInteger(s, QStringLiteral("NodePosition"), row->Node()->Index());
        row->SetHeight(ini.ReadInteger(s, QStringLiteral("RowHeight"), -1));
        row->SetVisible(forceVisible || ini.ReadBool(s, QStringLiteral("Visible"), true));
        row->IsMandatory = ini.ReadBool(s, QStringLiteral("RowIsMandatory"), row->IsMandatory);
    };
    for (qsizetype i = start; i < sections.size(); ++i) {
        const QString &s = sections[i];
        const qsizetype at = s.indexOf(rowsPath, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        // For section "insp_A", "insp_A\Rows\rowCity" loses its first 12 characters and leaves
        // "rowCity". The match ignores case, but the name keeps the case of the file.
        const QString name = QString(s).remove(at, rowsPath.size());
        // Only a custom row saved as visible is created again here; a hidden one goes on to the
        // branch for moved rows.
        if (ini.ReadBool(s, QStringLiteral("IsCustom"), false) &&
            ini.ReadBool(s, QStringLiteral("Visible"), false)) {
            const QString key = ini.ReadString(s, QStringLiteral("QelKey"), QString());
            if (key.isEmpty())
                continue;
            // A row already present is used again, so loading a layout twice does not add it
            // twice.
            TdxInspectorRow *row = RowByName(name);
            if (!row && host)
                row = CreateCustomFieldRow(this, host, 0, key);
            // The row may be missing or lie in another inspector; only one that lies here takes
            // this section's values.
            if (row && row->Inspector() == this)
                apply(s, row, true);
            continue;
        }
        // A row that already lies here needs no move, and without a layout control there is no
        // other inspector to take it from.
        if (RowByName(name) || !host)
            continue;
        const QString home = ini.ReadString(s, QStringLiteral("RowOriginalInspector"), QString());
        // No stored home means the row is this inspector's own and may at present lie elsewhere,
        // so it is fetched back. Otherwise it is a guest, looked up by its home's section name.
        const bool moved = home.isEmpty() ? TakeBackOwnRow(name) : TakeRowFromInspector(name, home);
        if (moved)
            if (TdxInspectorRow *row = RowByName(name))
                apply(s, row, false);
    }
}

bool TQelInspector::TakeRowFromInspector(const QString &name, const QString &home)
{
    IQelInspectorLayoutHost *host = FindInspectorLayoutHost(this);
    if (!host)
        return false;
    for (TQelInspector *inspector : host->LayoutInspectors()) {
        if (!inspector)
            continue;
        const QString section = inspector->SectionName();
        TdxInspectorRow *row = inspector->RowByName(name);
        if (!row || inspector == this)
            continue;
        auto *rowHome = dynamic_cast<TQelInspector *>(row->HomeInspector.data());
        // The second test finds a row that has moved on since: if a row of A now lies in B, an
        // inspector asking for home A still gets it from B, because its HomeInspector is A.
        if (section == home || (rowHome && rowHome->SectionName() == home)) {
            row->SetInspector(this);
            return true;
        }
    }
    return false;
}

bool TQelInspector::TakeBackOwnRow(const QString &name)
{
    IQelInspectorLayoutHost *host = FindInspectorLayoutHost(this);
    if (!host)
        return false;
    for (TQelInspector *inspector : host->LayoutInspectors()) {
        if (!inspector || inspector == this)
            continue;
        TdxInspectorRow *row = inspector->RowByName(name);
        // Compares the home itself, not a section name, so a row of the same name that started in
        // another inspector stays where it is.
        if (row && row->HomeInspector == this) {
            row->SetInspector(this);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- customisation

void TQelInspector::SetGroupExpanded(bool Show)
{
    // What changes here is the asterisk in the caption of the enclosing frame; no row or group is
    // expanded. Without a frame or caption panel nothing happens.
    TQelCaptionedFrame *frame = enclosingFrame(this);
    TQelCaptionPanel *panel = frame ? frame->QelCaptionPanel : nullptr;
    if (!panel)
        return;
    if (Show) {
        if (!panel->CaptionAsterisk())
            panel->SetCaptionAsterisk(true);
        return;
    }
    if (!panel->CaptionAsterisk())
        return;
    // One remaining mandatory row is enough to keep the asterisk. A caller that moves a row away
    // must therefore move it first and call this afterwards.
    for (int i = 0; i < TdxInspector::RowCount(); ++i)
        if (Rows(i)->IsMandatory)
            return;
    panel->SetCaptionAsterisk(false);
}

bool TQelInspector::CanCustomizeRows() const
{
    // The cast is needed only because enclosingFrame takes a non-const widget; nothing is changed
    // through it.
    TQelCaptionedFrame *frame = enclosingFrame(const_cast<TQelInspector *>(this));
    return frame && frame->QelCaptionPanel && frame->QelCaptionPanel->MainInspector();
}

bool TQelInspector::CanDragRows() const
{
    if (!CanCustomizeRows())
        return false;
    // Either customisation is enough: the inspector's own customize form being open, or the layout
    // control being customised.
    if (CustomizeForm() && CustomizeForm()->isVisible())
        return true;
    const IQelInspectorLayoutHost *host = FindInspectorLayoutHost(const_cast<TQelInspector *>(this));
    return host && host->InCustomizationMode();
}

// Climbs from the dragged control through its parents until a widget implements the dialog
// interface. A drag that carries no control gives a null object and ends at nullptr.
IQelLayoutCustomizeDialog *CustomizeDialogOfDrag(TDragObject *source)
{
    const auto *object = dynamic_cast<TDragControlObject *>(source);
    for (QWidget *w = object ? object->Control() : nullptr; w; w = w->parentWidget())
        if (auto *dialog = dynamic_cast<IQelLayoutCustomizeDialog *>(w))
            return dialog;
    return nullptr;
}

void TQelInspector::DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept)
{
    if (!CanCustomizeRows()) {
        accept = false;
        return;
    }
    // The dialog is tested first, since its drags carry no row of an inspector. Rows of another
    // inspector come next, and only drags within this one are left to the platform.
    if (CustomizeDialogOfDrag(source)) {
        accept = true;
        return;
    }
    const auto *object = dynamic_cast<TdxInspectorDragObject *>(source);
    if (object && object->Inspector() != this) {
        accept = CanCustomizeRows() && dynamic_cast<TQelInspector *>(object->Inspector());
        return;
    }
    TdxInspector::DragOver(source, x, y, state, accept);
}

void TQelInspector::DragDrop(TDragObject *source, int x, int y)
{
    if (IQelLayoutCustomizeDialog *dialog = CustomizeDialogOfDrag(source)) {
        if (!CanCustomizeRows() || !dialog->HasSelectedCustomField())
            return;
        TdxInspectorRow *row = nullptr;
        if (TQelCustomFieldData *field = dialog->SelectedCustomFieldData()) {
            IQelInspectorLayoutHost *host = FindInspectorLayoutHost(this);
            // A placed definition, a group heading, or no layout control to keep the row: nothing.
            if (field->Placed || field->GroupHeading || !host)
                return;
            row = CreateCustomFieldRowFor(this, host, field, true);
            if (!row)
                return;
            // The new row is bound before the layout control hears of it, so the control is told
            // about a finished row.
            BindRow(row);
            host->QelCustomFieldAdded(this, field);
        } else if ((row = dialog->SelectedCustomFieldRow())) {
            row->SetVisible(true);
            // The home has to be noted before SetInspector, after which Inspector() would already
            // name the new place. Custom rows get no home.
            if (!row->IsCustom() && !row->HomeInspector && row->Inspector())
                row->HomeInspector = row->Inspector();
            if (row->Inspector() && row->Inspector() != this)
                row->SetInspector(this);
            // Catches a row that belongs to no inspector or did not arrive here; its entry then
            // stays in the dialog's list.
            if (row->Inspector() != this)
                return;
        } else {
            return;
        }
        DropHiddenRow(row, QPoint(x, y));
        // The entry goes last, so each early return above leaves it in the list for another try.
        dialog->RemoveDroppedCustomField(this);
        return;
    }
    const auto *object = dynamic_cast<TdxInspectorDragObject *>(source);
    auto *from = object ? dynamic_cast<TQelInspector *>(object->Inspector()) : nullptr;
    // Moves within this inspector, drags without a row and drags from other kinds of control are
    // left to the platform.
    if (!from || from == this || !object->Row() || !CanCustomizeRows()) {
        TdxInspector::DragDrop(source, x, y);
        return;
    }
    TdxInspectorRow *row = object->Row();
    // Only the first move sets the home: a row dragged from A to B and then to C still has A,
    // which WriteRowLayout stores as RowOriginalInspector.
    if (!row->IsCustom() && !row->HomeInspector)
        row->HomeInspector = from;
    // The source ends its drag while it still holds the row, before the row changes inspectors.
    from->EndRowDrag();
    row->SetInspector(this);
    // Runs after the move, because the source keeps its asterisk if it has other mandatory rows
    // and must no longer count this one.
    if (row->IsMandatory) {
        SetGroupExpanded(true);
        from->SetGroupExpanded(false);
    }
    DropHiddenRow(row, QPoint(x, y));
}

// ---------------------------------------------------------------- right-button menu

void TQelInspector::ShowInspectorMenu(const QPoint &pos)
{
    if (!IsTextInfoOptionEnabled())
        return;
    // The menu is built on first use and then kept; as a child of the inspector it is deleted with
    // it.
    if (!m_menu) {
        m_menu = new TPopupMenu(this);
        m_menu->setObjectName(QStringLiteral("InspConMenu"));
        const QString hint = QStringLiteral("%1/%2").arg(pos.x()).arg(pos.y());
        const std::pair<const char *, const char *> items[] = {
            {"GetInspInfo", "Get Inspector Info"},
            {"GetVisibleInspInfo", "Get Inspector Info Only for Visible Columns"},
            {"GetSecurityInfo", "Get Security Integer and Bit for Visible Columns"},
        };
        // Captions are translated but object names are not, so the lookups below find the items in
        // every language.
        for (const auto &[name, caption] : items) {
            TMenuItem *item = m_menu->AddItem(TranslateText(QString::fromLatin1(caption)));
            item->setObjectName(QString::fromLatin1(name));
            item->setToolTip(hint);
        }
        // Copied because pos is a reference that may be gone by the time an item is chosen.
        const QPoint at = pos;
        connect(m_menu->findChild<QAction *>(QStringLiteral("GetInspInfo")), &QAction::triggered, this,
                [this, at] { ExportInspectorDesignInfo(this, false, at.x(), at.y()); });
        connect(m_menu->findChild<QAction *>(QStringLiteral("GetVisibleInspInfo")), &QAction::triggered, this,
                [this, at] { ExportInspectorDesignInfo(this, true, at.x(), at.y()); });
        connect(m_menu->findChild<QAction *>(QStringLiteral("GetSecurityInfo")), &QAction::triggered, this,
                [this] { ExportInspectorSecurityInfo(this); });
    }
    m_menu->popup(mapToGlobal(pos));
}

void TQelInspector::mousePressEvent(QMouseEvent *event)
{
    TdxInspector::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        ShowInspectorMenu(event->pos());
}

bool TQelInspector::eventFilter(QObject *watched, QEvent *event)
{
    // Presses on the rows go to the view's viewport and not to mousePressEvent. Their position is
    // mapped to the inspector, since ShowInspectorMenu expects its coordinates, and the event
    // still goes on to the platform.
    if (watched == View()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            ShowInspectorMenu(View()->viewport()->mapTo(this, mouse->position().toPoint()));
    }
    return TdxInspector::eventFilter(watched, event);
}
