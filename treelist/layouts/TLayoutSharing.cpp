/*
 * Adds share and import items to a view's menu and runs the package dialogs behind them. A chosen
 * item opens a file dialog, and the chosen folder and file name go to the layout source, which is
 * driven through begin, check, transfer and finish. The source's package is cleared after each
 * attempt, whether it succeeded or not. Data grids get the same items through a hook that makes
 * one sharing object per grid on first use.
 */
#include "treelist/layouts/TLayoutSharing.h"

#include "columns/pivotgrid/QelDxDBGrid.h"
#include "platform/window/FileDialogs.h"
#include "platform/window/Translation.h"
#include "treelist/layouts/TLayoutSource.h"
#include "treelist/layouts/TTreeListLayoutSource.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace
{

// Untranslated captions; they pass through TranslateText when the menu is filled.
struct TCaptions {
    const char *ShareOne;
    const char *ShareAll; // none for a report design
    const char *Import;
};

TCaptions captionsOf(TLayoutControlType type)
{
    switch (type) {
    case lotGraph:
        return {"Share this Graph", "Share All Graphs", "Import Graphs"};
    case lotReportDesign:
        return {"Share this Report", nullptr, "Import Report"};
    case lotAttributeFilter:
        return {"Share this Filter", "Share All Filters", "Import Filters"};
    case lotBubbleSetting:
        return {"Share this Setting", "Share All Settings", "Import Settings"};
    // These three types share the general layout captions after the switch, as would a value
    // outside the enumeration.
    case lotTreeList:
    case lotDescriptionLayout:
    case lotGridLayout:
        break;
    }
    return {"Share this Layout", "Share All Layouts", "Import Layouts"};
}

QString packageFilter()
{
    // The label and its patterns are split by "|". Both spellings of the extension are listed so
    // that upper-case files also match where file names are case-sensitive.
    return TranslateText(QStringLiteral("QVN Layout Package")) + QStringLiteral(" (*.qvl)|*.qvl;*.QVL");
}

} // namespace

// The view becomes the QObject parent, so this object is deleted with it and can be found again
// among its direct children. The source is held by a QPointer, which does not own it and turns
// null when it is destroyed.
TLayoutSharing::TLayoutSharing(QWidget *view, TLayoutSource *source, TLayoutControlType type)
    : QObject(view), LayoutControl(view), LayoutType(type), m_source(source)
{
}

void TLayoutSharing::AddMenuItems(QMenu *menu)
{
    const TCaptions captions = captionsOf(LayoutType);
    const auto add = [&](const char *name, const char *caption) {
        QAction *item = menu->addAction(TranslateText(QString::fromLatin1(caption)));
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    connect(add("mnuShareItem", captions.ShareOne), &QAction::triggered, this,
            [this] { ShareLayouts(true); });
    // A report design has a null caption here and so gets two items instead of three.
    if (captions.ShareAll)
        connect(add("mnuShareAllItems", captions.ShareAll), &QAction::triggered, this,
                [this] { ShareLayouts(false); });
    connect(add("mnuImportItems", captions.Import), &QAction::triggered, this,
            &TLayoutSharing::ImportLayouts);
}

void TLayoutSharing::ShareLayouts(bool currentOnly)
{
    if (!m_source)
        return;
    TSaveDialog dialog(LayoutControl);
    dialog.DefaultExt = QStringLiteral(".qvl");
    dialog.Filter = packageFilter();
    dialog.Title = TranslateText(QStringLiteral("Save"));
    dialog.Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;
    // Cancelling leaves before the source is touched, so there is no package to clear.
    if (!dialog.Execute())
        return;
    const QFileInfo chosen(dialog.FileName);
    if (m_source->BeginExport(chosen.absolutePath(), chosen.fileName())) {
        // FinishExport runs only after a begun export that passed CanExport.
        if (m_source->CanExport()) {
            if (currentOnly)
                m_source->ExportCurrent();
            else
                m_source->ExportAll();
            m_source->FinishExport();
        }
    }
    // Reached after a refused or failed start as well, so no half-built package is carried into
    // the next export or import.
    m_source->ClearPackage();
}

void TLayoutSharing::ImportLayouts()
{
    if (!m_source)
        return;
    TOpenDialog dialog(LayoutControl);
    dialog.DefaultExt = QStringLiteral(".QVL");
    dialog.Filter = packageFilter();
    dialog.Title = TranslateText(QStringLiteral("Import"));
    dialog.Options = ofFileMustExist | ofEnableSizing;
    if (!dialog.Execute())
        return;
    const QFileInfo chosen(dialog.FileName);
    // CheckView is asked only once the package has been opened; if either says no, nothing is
    // imported and only the clearing below remains.
    if (m_source->BeginImport(chosen.absolutePath(), chosen.fileName()) && m_source->CheckView()) {
        m_source->ImportAll();
        m_source->FinishImport();
    }
    m_source->ClearPackage();
}

// Changes one member of its own copy and returns it; the other hooks pass through as given.
TQelDxDBGridHooks WithGridLayoutSharing(TQelDxDBGridHooks hooks)
{
    hooks.AddLayoutSharingItems = [](TQelDxDBGrid *grid, QMenu *menu) {
        // Looks for an earlier sharing object among the grid's direct children, so opening the
        // menu again reuses it instead of adding another each time.
        auto *sharing = grid->findChild<TLayoutSharing *>(QString(), Qt::FindDirectChildrenOnly);
        if (!sharing)
            sharing = new TLayoutSharing(grid, new TTreeListLayoutSource(grid), lotGridLayout);
        sharing->AddMenuItems(menu);
    };
    return hooks;
}

void InstallGridLayoutSharing()
{
    // The static is initialised once, so further calls change nothing, and it lasts until the
    // program ends. It builds on the hooks in force at the first call.
    static const TQelDxDBGridHooksScope installed(WithGridLayoutSharing(DxDBGridHooks()));
}
