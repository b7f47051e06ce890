// The names of a tree list's shown columns in the order they are shown, for tests that move them.
#pragma once

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"

#include <QStringList>

inline QStringList ShownColumnNames(const TCustomdxTreeList &tree)
{
    QStringList names;
    for (int i : tree.VisibleColumnOrder())
        names << tree.Columns(i)->Name();
    return names;
}
