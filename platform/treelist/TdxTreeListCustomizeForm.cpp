/*
 * Builds the tool dialog in which hidden columns and bands of a tree list are shown again, with a
 * further page for each group list box the tree list supplies. RefreshLists fills the column and
 * band lists from the tree list, and a double click in them changes the tree list and then fills
 * them anew. Group list boxes are borrowed: they sit in the form's pages and are handed back
 * before those pages are destroyed. The tree list hears of the form's end once, from closeEvent or
 * the destructor, unless Detach came first.
 */
#include "TdxTreeListCustomizeForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TdxTreeListCustomizeForm::TdxTreeListCustomizeForm(TCustomdxTreeList *treeList)
    : QDialog(treeList, Qt::Tool), m_treeList(treeList)
{
    setObjectName(QStringLiteral("CustomizeForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TCustomdxTreeList::Translate ? TCustomdxTreeList::Translate(QStringLiteral("Customize"))
                                                : QStringLiteral("Customize"));
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages);

    auto *bandsPage = new QWidget(m_pages);
    bandsPage->setObjectName(QStringLiteral("tsBands"));
    auto *bandsLayout = new QVBoxLayout(bandsPage);
    m_bands = new QListWidget(bandsPage);
    m_bands->setObjectName(QStringLiteral("BandsList"));
    bandsLayout->addWidget(m_bands);
    auto *buttons = new QHBoxLayout;
    m_create = new QPushButton(QStringLiteral("Create"), bandsPage);
    m_create->setObjectName(QStringLiteral("CreateBand"));
    m_delete = new QPushButton(QStringLiteral("Delete"), bandsPage);
    m_delete->setObjectName(QStringLiteral("DeleteBand"));
    buttons->addWidget(m_create);
    buttons->addWidget(m_delete);
    bandsLayout->addLayout(buttons);
    // The flag is read once here: changing CanCustomizeBands later leaves the buttons of an open
    // form as they are.
    m_create->setVisible(treeList->CanCustomizeBands);
    m_delete->setVisible(treeList->CanCustomizeBands);
    m_pages->addTab(bandsPage, QStringLiteral("Bands"));

    auto *headersPage = new QWidget(m_pages);
    headersPage->setObjectName(QStringLiteral("tsHeaders"));
    auto *headersLayout = new QVBoxLayout(headersPage);
    headersLayout->setContentsMargins(0, 0, 0, 0);
    m_headers = new QListWidget(headersPage);
    m_headers->setObjectName(QStringLiteral("HeadersList"));
    headersLayout->addWidget(m_headers);
    m_pages->addTab(headersPage, QStringLiteral("Headers"));

    std::optional<std::vector<TdxCustomizeGroup>> groups;
    treeList->GetCustomizeGroups(groups);
    if (groups) {
        for (TdxCustomizeGroup &group : *groups) {
            if (!group.ListBox)
                continue;
            // The handler takes the pointer by reference and may put another list box in its
            // place, so the page and the connection below use group.ListBox as it stands
            // afterwards.
            if (treeList->OnOverrideCustomizeLoadItems)
                treeList->OnOverrideCustomizeLoadItems(group.ListBox);
            auto *page = new QWidget(m_pages);
            // Spaces are dropped from the name: a group "Custom Fields" gets the page name
            // "tsCustomFields", which is what ShowPage must be given.
            page->setObjectName(QStringLiteral("ts") + QString(group.Name).remove(u' '));
            auto *pageLayout = new QVBoxLayout(page);
            pageLayout->setContentsMargins(0, 0, 0, 0);
            pageLayout->addWidget(group.ListBox);
            const QString caption = QStringLiteral("  ") + group.Name + QStringLiteral("  ");
            m_pages->addTab(page,
                            TCustomdxTreeList::Translate ? TCustomdxTreeList::Translate(caption) : caption);
            QListWidget *list = group.ListBox;
            connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem *item) {
                const int column = m_treeList->CreateGroupColumn(list->row(item));
                // An index outside the column list means there is no column to show, and the
                // double click does nothing more.
                if (column >= 0 && column < m_treeList->ColumnCount()) {
                    m_treeList->Columns(column)->SetVisible(true);
                    m_treeList->HeaderDroppedFromList();
                }
            });
            m_groups.push_back(group);
            m_groupLists.emplace_back(list);
        }
    }

    connect(m_create, &QPushButton::clicked, this, [this] {
        m_treeList->CreateBandClick();
        RefreshLists();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_treeList->DeleteBandClick();
        RefreshLists();
    });
    // Connected after the pages are added, because adding the first tab already emits
    // currentChanged, which would call the tree list with a half-built form.
    connect(m_pages, &QTabWidget::currentChanged, this,
            [this](int) { m_treeList->CustomizePageChange(m_pages); });
    connect(m_headers, &QListWidget::itemDoubleClicked, this, &TdxTreeListCustomizeForm::showHeader);
    connect(m_bands, &QListWidget::itemDoubleClicked, this, &TdxTreeListCustomizeForm::showBand);
    RefreshLists();
}

// Reports the end of a form deleted without a close event, then takes the group lists out of their
// pages, as the QWidget destructor would otherwise delete them as children.
TdxTreeListCustomizeForm::~TdxTreeListCustomizeForm()
{
    if (!m_closed)
        m_treeList->CustomizeFormClosed();
    releaseGroupLists();
}

void TdxTreeListCustomizeForm::releaseGroupLists()
{
    // Group list boxes the tree list has not freed go back to it instead of dying with their page.
    // When the tree list itself is going away they die with the form.
    if (!m_detached)
        for (const QPointer<QListWidget> &list : m_groupLists)
            if (list) {
                list->hide();
                list->setParent(m_treeList);
            }
    m_groupLists.clear();
    m_groups.clear();
}

void TdxTreeListCustomizeForm::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        // Set before the call, so the deletion that follows a close through WA_DeleteOnClose does
        // not report the end again.
        m_closed = true;
        m_treeList->CustomizeFormClosed();
    }
    QDialog::closeEvent(event);
}

void TdxTreeListCustomizeForm::RefreshLists()
{
    m_headers->clear();
    for (int i = 0; i < m_treeList->ColumnCount(); ++i) {
        TdxTreeListColumn *c = m_treeList->Columns(i);
        if (!c->Visible() && !c->DisableCustomizing) {
            auto *item = new QListWidgetItem(StripCaptionSeparator(c->Caption), m_headers);
            // The id still finds its column after the column list is reordered. A band is kept by
            // its index, which holds only until the bands change, hence the refill after each
            // create or delete click.
            item->setData(Qt::UserRole, c->Id());
        }
    }
    m_bands->clear();
    for (int b = 0; b < m_treeList->BandCount(); ++b)
        if (m_treeList->CanCustomizeBand(b)) {
            auto *item = new QListWidgetItem(m_treeList->BandCaption(b), m_bands);
            item->setData(Qt::UserRole, b);
        }
}

void TdxTreeListCustomizeForm::RepaintHiddenLists()
{
    m_headers->viewport()->update();
    m_bands->viewport()->update();
}

void TdxTreeListCustomizeForm::showHeader(QListWidgetItem *item)
{
    if (TdxTreeListColumn *c = m_treeList->ColumnById(item->data(Qt::UserRole).toInt())) {
        c->SetVisible(true);
        m_treeList->HeaderDroppedFromList();
    }
    // Clearing the list deletes item, so it must not be touched after this call.
    RefreshLists();
}

void TdxTreeListCustomizeForm::showBand(QListWidgetItem *item)
{
    m_treeList->SetBandVisible(item->data(Qt::UserRole).toInt(), true);
    RefreshLists();
}

// The current page stays when no page has that name.
void TdxTreeListCustomizeForm::ShowPage(const QString &name)
{
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->objectName() == name) {
            m_pages->setCurrentIndex(i);
            return;
        }
}
