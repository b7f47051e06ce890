// The three layout-sharing items of a view's menu (share this layout, share all, import) and the
// file dialogs behind them; the layout source builds and reads the packages.
#pragma once

#include "columns/pivotgrid/QelDxDBGridHooks.h"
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

// The grid hooks given with the layout-sharing items of a data grid's header menu, on a sharing object
// the grid keeps.
TQelDxDBGridHooks WithGridLayoutSharing(TQelDxDBGridHooks hooks);
// Gives every data grid those items for the rest of the program (done at program start).
void InstallGridLayoutSharing();
