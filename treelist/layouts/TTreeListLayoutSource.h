// The layout-package source of a tree list's named layouts: shares the current layout or every
// listed one (global and local), and imports a package's layouts into the tree list's lists.
#pragma once

#include "treelist/layouts/TLayoutSource.h"

class TCustomdxTreeList;

class TTreeListLayoutSource : public TLayoutSource
{
    Q_OBJECT
public:
    explicit TTreeListLayoutSource(TCustomdxTreeList *treeList);

    void ExportCurrent() override;
    void ExportAll() override;
    // Two passes, global then local; a pass whose copy or list write fails writes no list file and
    // removes the files it added; an overwritten layout whose file cannot be replaced stays as it was.
    // When a layout was not imported, one message names the layouts imported, those not, and why.
    void ImportAll() override;
    void FinishImport() override;

    TCustomdxTreeList *TreeList() const { return m_tree; }

private:
    // What the passes of an import did: names imported, names not imported and why.
    struct TImportOutcome {
        QStringList Imported, NotImported, Reasons;
    };
    void importPass(bool local, TImportOutcome &outcome);
    // True for a name a package carries; otherwise the export fails, naming the layout.
    bool acceptsLayoutName(const QString &name);
    TCustomdxTreeList *m_tree;
};
