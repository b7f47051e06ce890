/*
 * Shows a tree list's hidden headers, bands and grouped entries in list boxes and brings an entry
 * back when it is double-clicked. The form is either a bare header list or a set of pages,
 * optionally with band buttons below, so the page and band members can be null. Actions go through
 * the tree list, after which RefreshLists refills the boxes from its state. Group list boxes are
 * only borrowed: they are moved onto pages while the form is open and handed back when it ends.
 */
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/window/DialogScript.h"

#include "platform/window/Translation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TdxTreeListCustomizeForm::TdxTreeListCustomizeForm(TCustomdxTreeList *treeList)
    : QDialog(treeList, Qt::Tool), m_treeList(treeList)
{
    setObjectName(QStringLiteral("CustomizeForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TranslateText(QStringLiteral("Customize")));
    m_rightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_headers = new TdxHeadersListBox(this);
    m_headers->setObjectName(QStringLiteral("HeadersList"));
    m_headers->SetTreeList(treeList);
    connect(m_headers, &QListWidget::itemDoubleClicked, this, &TdxTreeListCustomizeForm::showHeader);

    // One band whose row is hidden has nothing to customize but headers.
    const bool simple =
        treeList->SimpleCustomizeBox || (treeList->BandCount() == 1 && treeList->BandRowCountShown() == 0);
    if (simple)
        layout->addWidget(m_headers);
    else
        buildPages();
    // The size is set before the band buttons are built, because buildBandButtons adds the panel's
    // height to the size it finds.
    resize(PlatformClientSize());
    if (!simple && treeList->CanCustomizeBands)
        buildBandButtons();
    RefreshLists();
}

void TdxTreeListCustomizeForm::buildPages()
{
    if (m_rightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout()->addWidget(m_pages);

    auto *bandsPage = new QWidget(m_pages);
    bandsPage->setObjectName(QStringLiteral("tsBands"));
    auto *bandsLayout = new QVBoxLayout(bandsPage);
    bandsLayout->setContentsMargins(0, 0, 0, 0);
    m_bands = new QListWidget(bandsPage);
    m_bands->setObjectName(QStringLiteral("BandsList"));
    bandsLayout->addWidget(m_bands);
    m_pages->addTab(bandsPage, TranslateText(QStringLiteral("Bands")));
    connect(m_bands, &QListWidget::itemDoubleClicked, this, &TdxTreeListCustomizeForm::showBand);

    auto *headersPage = new QWidget(m_pages);
    headersPage->setObjectName(QStringLiteral("tsHeaders"));
    auto *headersLayout = new QVBoxLayout(headersPage);
    headersLayout->setContentsMargins(0, 0, 0, 0);
    // The constructor made the header list a child of the form; in the paged layout it moves onto
    // its own page.
    m_headers->setParent(headersPage);
    headersLayout->addWidget(m_headers);
    m_pages->addTab(headersPage, TranslateText(QStringLiteral("Headers")));

    std::optional<std::vector<TdxCustomizeGroup>> groups;
    m_treeList->GetCustomizeGroups(groups);
    QStringList names;
    // The conditional makes a temporary copy that lives as long as the loop. When the tree list
    // supplies no groups the copy is empty and no page is added.
    for (const TdxCustomizeGroup &group : groups ? *groups : std::vector<TdxCustomizeGroup>{}) {
        auto *list = qobject_cast<TdxGroupCustomizingListBox *>(group.ListBox);
        if (!list || names.contains(group.Name))
            continue; // a pair of the same name again is ignored
        names << group.Name;
        auto *page = new QWidget(m_pages);
        page->setObjectName(QStringLiteral("ts") + QString(group.Name).remove(u' '));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        list->setParent(page);
        pageLayout->addWidget(list);
        // A list handed back by releaseGroupLists was hidden explicitly, and showing its page
        // would not reveal it again, so it is shown here.
        list->show();
        list->SetTreeList(m_treeList);
        list->SetFlatLook(m_treeList->FlatLookAndFeel());
        QPalette palette = list->palette();
        // The list background takes the form's window colour, so the list blends into its page.
        palette.setColor(QPalette::Base, this->palette().color(QPalette::Window));
        list->setPalette(palette);
        m_pages->addTab(page, TranslateText(QStringLiteral("  ") + group.Name + QStringLiteral("  ")));
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem *item) {
            TCustomListBoxItemData *data = list->ItemData(list->row(item));
            if (!data || !data->CanDrag)
                return;
            // An entry that already has a column uses its index; otherwise the tree list creates
            // one. The range check below skips an index that names no column, and the lists are
            // refilled either way.
            const int column =
                data->ColumnIndex >= 0 ? data->ColumnIndex : m_treeList->CreateGroupColumn(data);
            if (column >= 0 && column < m_treeList->ColumnCount()) {
                m_treeList->Columns(column)->SetVisible(true);
                m_treeList->HeaderDroppedFromList();
            }
            RefreshLists();
        });
        // m_groupLists holds guarded pointers, so a box the tree list frees while the form is open
        // reads as null and is skipped by later loops.
        m_groups.push_back(group);
        m_groupLists.emplace_back(list);
    }

    if (m_rightToLeft) {
        // The pages mirror, their contents do not.
        m_pages->setLayoutDirection(Qt::RightToLeft);
        for (int i = 0; i < m_pages->count(); ++i)
            m_pages->widget(i)->setLayoutDirection(Qt::LeftToRight);
        // Resizes of the mirrored pages then reach eventFilter, which reports them to the tree
        // list as a page change.
        m_pages->installEventFilter(this);
    }
    // Connected after the pages are added, because adding the first tab already emits
    // currentChanged and would notify the tree list halfway through building.
    connect(m_pages, &QTabWidget::currentChanged, this,
            [this](int) { m_treeList->CustomizePageChange(m_pages); });
}

void TdxTreeListCustomizeForm::buildBandButtons()
{
    m_bandPanel = new QWidget(this);
    m_bandPanel->setObjectName(QStringLiteral("BandButtonPanel"));
    m_bandPanel->setFixedHeight(40);
    layout()->addWidget(m_bandPanel);
    // The form grows by 41 for the 40 pixel panel, so the pages above keep their room.
    resize(width(), height() + 41);
    m_delete = new QPushButton(TranslateText(QStringLiteral("Delete")), m_bandPanel);
    m_delete->setObjectName(QStringLiteral("DeleteBand"));
    m_create = new QPushButton(TranslateText(QStringLiteral("Create")), m_bandPanel);
    m_create->setObjectName(QStringLiteral("CreateBand"));
    // The buttons are in no layout; the filter calls placeBandButtons whenever the panel is
    // resized.
    m_bandPanel->installEventFilter(this);
    placeBandButtons();
    connect(m_create, &QPushButton::clicked, this, [this] {
        m_treeList->CreateBandClick();
        RefreshLists();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_treeList->DeleteBandClick();
        RefreshLists();
    });
}

void TdxTreeListCustomizeForm::placeBandButtons()
{
    // Anchored to the right and bottom edges; right to left, to the left edge instead.
    const int w = m_delete->sizeHint().width();
    const int h = m_delete->sizeHint().height();
    m_delete->resize(w, h);
    m_create->resize(w, h);
    // For a panel 300 wide and buttons 75 wide, Delete goes to 220 and Create to 140, leaving a
    // gap of 5. Right to left they start at 5 and 85.
    const int right = m_bandPanel->width();
    if (m_rightToLeft) {
        m_delete->move(5, 8);
        m_create->move(w + 10, 8);
    } else {
        m_delete->move(right - 5 - w, 8);
        m_create->move(right - 10 - 2 * w, 8);
    }
}

bool TdxTreeListCustomizeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_bandPanel)
            placeBandButtons();
        else if (watched == m_pages)
            m_treeList->CustomizePageChange(m_pages);
    }
    // The event is passed on after the handling above, so the watched widgets still process their
    // own resize.
    return QDialog::eventFilter(watched, event);
}

TdxTreeListCustomizeForm::~TdxTreeListCustomizeForm()
{
    // Covers destruction without a close event, such as deletion by the parent; after a normal
    // close the tree list has already been told.
    if (!m_closed) {
        m_closed = true;
        m_treeList->CustomizeFormClosed();
    }
    // Must run in the destructor body: the base class destructor deletes the child pages, and any
    // list still on them. After a close the call finds no lists left.
    releaseGroupLists();
}

void TdxTreeListCustomizeForm::releaseGroupLists()
{
    // Group list boxes the tree list has not freed go back to it instead of dying with their page.
    // When the tree list itself is going away they die with the form.
    if (!m_detached)
        for (const QPointer<TdxGroupCustomizingListBox> &list : m_groupLists)
            if (list) {
                list->hide();
                list->setParent(m_treeList);
            }
    // Emptying both containers makes a second call harmless.
    m_groupLists.clear();
    m_groups.clear();
}

void TdxTreeListCustomizeForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Spontaneous hides come from the window system, for instance on minimizing; only a hide from
    // within the program hands activation to the tree list's window.
    if (m_treeList && !event->spontaneous())
        GiveActivationBack(m_treeList->window());
}

void TdxTreeListCustomizeForm::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        // Set before the calls below, so that a close re-entered from them, or the later
        // destructor, does not notify twice. The end handler runs last, when the group lists are
        // already back with the tree list.
        m_closed = true;
        m_treeList->CustomizeFormClosed();
        releaseGroupLists();
        if (m_treeList->OnEndColumnsCustomizing)
            m_treeList->OnEndColumnsCustomizing(m_treeList);
    }
    QDialog::closeEvent(event);
}

void TdxTreeListCustomizeForm::RefreshLists()
{
    m_headers->Fill();
    if (m_bands) {
        m_bands->clear();
        for (int b = 0; b < m_treeList->BandCount(); ++b)
            if (m_treeList->CanCustomizeBand(b)) {
                auto *item = new QListWidgetItem(m_treeList->BandCaption(b), m_bands);
                // Stores the band's index, which showBand reads back. Hidden bands shift no
                // numbers here, since b counts all bands, not the listed ones.
                item->setData(Qt::UserRole, b);
            }
    }
    for (const QPointer<TdxGroupCustomizingListBox> &list : m_groupLists)
        if (list)
            list->LoadItems();
}

void TdxTreeListCustomizeForm::RepaintHiddenLists()
{
    // Item views paint on their viewport, so the update is requested there rather than on the list
    // itself.
    m_headers->viewport()->update();
    if (m_bands)
        m_bands->viewport()->update();
}

void TdxTreeListCustomizeForm::LookAndFeelChanged()
{
    RepaintHiddenLists();
    for (const QPointer<TdxGroupCustomizingListBox> &list : m_groupLists)
        if (list)
            list->SetFlatLook(m_treeList->FlatLookAndFeel());
}

void TdxTreeListCustomizeForm::showHeader(QListWidgetItem *item)
{
    // The entry is looked up by column id, and a column that no longer exists gives null; the
    // refresh below still runs.
    if (TdxTreeListColumn *c = m_treeList->ColumnById(item->data(Qt::UserRole).toInt())) {
        c->SetVisible(true);
        m_treeList->HeaderDroppedFromList();
    }
    RefreshLists();
}

void TdxTreeListCustomizeForm::showBand(QListWidgetItem *item)
{
    m_treeList->SetBandVisible(item->data(Qt::UserRole).toInt(), true);
    RefreshLists();
}

void TdxTreeListCustomizeForm::ShowPage(const QString &name)
{
    // The simple form has no pages to switch.
    if (!m_pages)
        return;
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->objectName() == name) {
            m_pages->setCurrentIndex(i);
            return;
        }
}
