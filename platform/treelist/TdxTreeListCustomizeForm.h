// The customize form of a tree list: hidden bands, hidden headers and the groups a descendant adds.
#pragma once

#include "TCustomdxTreeList.h"

#include <QDialog>
#include <QPointer>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

class TdxTreeListCustomizeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TdxTreeListCustomizeForm(TCustomdxTreeList *treeList);
    ~TdxTreeListCustomizeForm() override;

    QTabWidget *PageControl() const { return m_pages; }
    QListWidget *BandsList() const { return m_bands; }
    QListWidget *HeadersList() const { return m_headers; }
    QPushButton *CreateButton() const { return m_create; }
    QPushButton *DeleteButton() const { return m_delete; }
    const std::vector<TdxCustomizeGroup> &Groups() const { return m_groups; }
    void RefreshLists();
    // Turns to the page of that component name ("tsBands", "tsHeaders", "ts" + group name).
    void ShowPage(const QString &name);
    void RepaintHiddenLists();
    void Detach() { m_closed = m_detached = true; } // the tree list is going away: no more calls to it

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showHeader(QListWidgetItem *item);
    void showBand(QListWidgetItem *item);

    TCustomdxTreeList *m_treeList;
    QTabWidget *m_pages;
    QListWidget *m_bands;
    QListWidget *m_headers;
    QPushButton *m_create;
    QPushButton *m_delete;
    std::vector<TdxCustomizeGroup> m_groups;
    std::vector<QPointer<QListWidget>> m_groupLists; // belong to the tree list, not to the form
    void releaseGroupLists();
    bool m_closed = false;
    bool m_detached = false;
};
