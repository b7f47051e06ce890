// The customize form of a tree list: hidden bands, hidden headers and the groups a descendant adds.
#pragma once

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxGroupCustomizingListBox.h"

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

    // Page control, bands list and band buttons are none in the simple form; the buttons and
    // their panel are none without CanCustomizeBands.
    QTabWidget *PageControl() const { return m_pages; }
    QListWidget *BandsList() const { return m_bands; }
    TdxHeadersListBox *HeadersList() const { return m_headers; }
    QPushButton *CreateButton() const { return m_create; }
    QPushButton *DeleteButton() const { return m_delete; }
    QWidget *BandButtonPanel() const { return m_bandPanel; }
    // The client size of the form the platform builds, before the band-button panel is added.
    static QSize PlatformClientSize() { return {210, 290}; }
    // The tree list's look changed: every group list takes it and repaints, like the other lists.
    void LookAndFeelChanged();
    const std::vector<TdxCustomizeGroup> &Groups() const { return m_groups; }
    void RefreshLists();
    // Turns to the page of that component name ("tsBands", "tsHeaders", "ts" + group name).
    void ShowPage(const QString &name);
    void RepaintHiddenLists();
    void Detach() { m_closed = m_detached = true; } // the tree list is going away: no more calls to it

protected:
    // Closed or hidden (Escape), the form gives the list's window the activation back.
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showHeader(QListWidgetItem *item);
    void showBand(QListWidgetItem *item);

    TCustomdxTreeList *m_treeList;
    void buildPages();
    void buildBandButtons();
    void placeBandButtons();
    QTabWidget *m_pages = nullptr;
    QListWidget *m_bands = nullptr;
    TdxHeadersListBox *m_headers = nullptr;
    QWidget *m_bandPanel = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_delete = nullptr;
    bool m_rightToLeft = false;
    std::vector<TdxCustomizeGroup> m_groups;
    std::vector<QPointer<TdxGroupCustomizingListBox>> m_groupLists; // belong to the tree list
    void releaseGroupLists();
    bool m_closed = false;
    bool m_detached = false;
};
