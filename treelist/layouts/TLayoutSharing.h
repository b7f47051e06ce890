// The three layout-sharing items of a view's menu (share this layout, share all, import) and the
// file dialogs behind them; the layout source builds and reads the packages.
#pragma once

#include "treelist/layouts/TLayoutSource.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QWidget;

enum TLayoutControlType {
    lotTreeList,
    lotDescriptionLayout,
    lotGridLayout,
    lotGraph,
    lotReportDesign,
    lotAttributeFilter,
    lotBubbleSetting,
};

class TLayoutSharing : public QObject
{
    Q_OBJECT
public:
    TLayoutSharing(QWidget *view, TLayoutSource *source, TLayoutControlType type);

    QWidget *LayoutControl = nullptr;
    TLayoutControlType LayoutType = lotTreeList;
    TLayoutSource *Source() const { return m_source; }

    // "mnuShareItem", "mnuShareAllItems" (not for report designs) and "mnuImportItems".
    void AddMenuItems(QMenu *menu);
    // Asks for a package file and writes the current layout or all of them into it.
    void ShareLayouts(bool currentOnly);
    // Asks for a package file and imports its layouts.
    void ImportLayouts();

private:
    QPointer<TLayoutSource> m_source;
};

// Gives every data grid the layout-sharing items of its header menu (done at program start).
void InstallGridLayoutSharing();
