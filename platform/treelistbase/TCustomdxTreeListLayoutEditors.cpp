// Named layouts of the tree-list base: the name list and the name edit of the band header's
// layout-name box, the two switches of the box and the message of a failed layout file.
#include "platform/edits/RzEdit.h"
#include "platform/edits/RzListBox.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DialogScript.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

// One set of hooks serves every tree list. ShowLayoutList and EditLayoutName test each hook before
// using it and fall back on the plain list box and edit.
TCustomdxTreeList::TdxLayoutPopups &TCustomdxTreeList::LayoutPopups()
{
    static TdxLayoutPopups popups; // made on first use, whichever layer installs first
    return popups;
}

namespace
{
// Limits the height of the list, not its contents: 12 layouts show 8 rows at a time.
constexpr int MaxListRows = 8;

// The name list closes when the focus leaves it.
class THideOnFocusLoss : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            if (auto *widget = qobject_cast<QWidget *>(watched))
                widget->hide();
        // The event is passed on, so the list still handles its own loss of focus.
        return false;
    }
};
} // namespace

// Either control may not exist yet, since both are made when first shown.
void TCustomdxTreeList::HideLayoutEditors()
{
    if (m_layoutEdit)
        m_layoutEdit->hide();
    if (m_layoutList)
        m_layoutList->hide();
}

void TCustomdxTreeList::SetShowLayoutFilter(bool value)
{
    ShowLayoutFilter = value;
    if (m_bandHeader)
        m_bandHeader->update();
    update();
}

void TCustomdxTreeList::SetDisableLayoutFilter(bool value)
{
    DisableLayoutFilter = value;
    // An open list or edit would otherwise stay usable; later clicks on the box are ignored in
    // BandMouseRelease.
    HideLayoutEditors();
}

void TCustomdxTreeList::ShowLayoutList(int band)
{
    TdxLayoutListStore &s = LayoutStore;
    const QRect header = BandHeaderRect(band);
    if (s.Rows.empty() || !header.isValid())
        return;
    // The list is made once and reused. The tree list as its parent frees it, and the list in turn
    // owns its event filter.
    if (!m_layoutList) {
        m_layoutList = LayoutPopups().CreateList ? LayoutPopups().CreateList(this) : new TRzListBox(this);
        m_layoutList->setParent(this);
        m_layoutList->setObjectName(QStringLiteral("LayoutNameList"));
        m_layoutList->hide();
        m_layoutList->OnClick = [this](QObject *) { layoutListClicked(); };
        m_layoutList->installEventFilter(new THideOnFocusLoss(m_layoutList));
    }
    // The default layout leads the list.
    const int defaultRow = s.IndexOf(s.DefaultText);
    // Moves the row in the store itself, not just on screen: A, B, default becomes default, A, B.
    // Nothing is done when it already leads (0) or is missing (-1).
    if (defaultRow > 0) {
        const TdxLayoutListStore::Row row = s.Rows[size_t(defaultRow)];
        s.Rows.erase(s.Rows.begin() + defaultRow);
        s.Rows.insert(s.Rows.begin(), row);
    }
    // Filled afresh each time, as layouts may have been added or deleted since the last showing.
    m_layoutList->Clear();
    for (const TdxLayoutListStore::Row &row : s.Rows)
        m_layoutList->AddItem(row.Name, row.File);
    m_layoutList->SetItemIndex(s.IndexOf(s.CurrentName));

    const QPoint topLeft = m_bandHeader->mapTo(this, header.topLeft());
    const int rowHeight =
        QFontMetrics(m_layoutList->font()).size(Qt::TextSingleLine, QStringLiteral("Wg")).height();
    const int rows = std::min(MaxListRows, int(s.Rows.size()));
    // The list hangs under the box and overlaps it by one pixel. Three rows of 16 pixels give a
    // height of 54.
    m_layoutList->setGeometry(topLeft.x(), topLeft.y() + header.height() - 1, header.width(),
                              rows * rowHeight + 6);
    m_layoutList->raise();
    m_layoutList->show();
    // Without the focus the list would get no FocusOut event, and the filter could not close it.
    m_layoutList->setFocus();
}

void TCustomdxTreeList::layoutListClicked()
{
    const int row = m_layoutList ? m_layoutList->ItemIndex() : -1;
    if (row < 0)
        return;
    LayoutListClick(m_layoutList->ItemText(row));
}

void TCustomdxTreeList::EditLayoutName(int band)
{
    // An edit already open keeps the text typed so far.
    if (m_layoutEdit && m_layoutEdit->isVisible())
        return;
    const QRect header = BandHeaderRect(band);
    if (!header.isValid())
        return;
    if (!m_layoutEdit) {
        m_layoutEdit = LayoutPopups().CreateEdit ? LayoutPopups().CreateEdit(this) : new TRzEdit(this);
        m_layoutEdit->setParent(this);
        m_layoutEdit->setObjectName(QStringLiteral("LayoutNameEdit"));
        m_layoutEdit->hide();
        m_layoutEdit->OnChange = [this](QObject *) { layoutNameChanged(); };
        m_layoutEdit->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers) {
            layoutNameKeyDown(key);
        };
    }
    TdxLayoutListStore &s = LayoutStore;
    const QPoint topLeft = m_bandHeader->mapTo(this, header.topLeft());
    // Leaves the list and save buttons on the right uncovered, matching the 52 pixels that
    // LayoutBoxAreaAt gives them.
    const int width = header.width() - 53;
    if (LayoutPopups().SetRightToLeftWidth)
        LayoutPopups().SetRightToLeftWidth(m_layoutEdit, width);
    m_layoutEdit->setFrame(false);
    m_layoutEdit->SetAutoSize(false);
    m_layoutEdit->setGeometry(topLeft.x(), topLeft.y() + 1, width, header.height() - 1);
    QString text = s.CurrentName;
    // A user who may not change global layouts is offered a local name from the start.
    if (!MayEditGlobalLayouts() && !s.IsLocal(text))
        text = s.LocalPrefix + text;
    m_layoutEdit->setText(text);
    // Set after setText, so opening the edit leaves NewName at the current name, whatever the
    // change handler stored meanwhile.
    s.NewName = s.CurrentName;
    LayoutName = s.NewName;
    m_layoutEdit->raise();
    m_layoutEdit->show();
    m_layoutEdit->setFocus();
    m_layoutEdit->selectAll();
}

void TCustomdxTreeList::layoutNameChanged()
{
    TdxLayoutListStore &s = LayoutStore;
    s.NewName = m_layoutEdit->text();
    // The prefix is added to the stored name while the edit keeps what was typed, so "Sales" is
    // saved as a local layout even if the user deleted the prefix.
    if (!MayEditGlobalLayouts() && !s.IsLocal(s.NewName))
        s.NewName = s.LocalPrefix + s.NewName;
    LayoutName = s.NewName;
}

void TCustomdxTreeList::layoutNameKeyDown(int &key)
{
    // Escape closes the edit without marking the layout as modified.
    if (key == Qt::Key_Escape) {
        m_layoutEdit->hide();
        return;
    }
    // Another key marks the layout as modified, which makes SaveOrDeleteLayout save under the new
    // name instead of offering to delete.
    if (LayoutState != lsModified) {
        SetLayoutModified(true);
        if (m_bandHeader)
            m_bandHeader->update();
    }
}

void TCustomdxTreeList::ShowLayoutError(const QString &message)
{
    RunScriptableMessage(QMessageBox::Critical, message, this);
}
