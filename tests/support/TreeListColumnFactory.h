// Column factories of the value and typing tables of the tree list.
#pragma once

#include <QStringList>
#include <functional>

#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "treelist/QelTreeList.h"

namespace testsupport
{
using ColumnFactory = std::function<TdxTreeListColumn *(TQelTreeList &)>;

// A column of the class on the tree, with setup applied to it.
template <class Column> ColumnFactory column(std::function<void(Column &)> setup = {})
{
    return [setup](TQelTreeList &tree) {
        auto *c = new Column(&tree);
        if (setup)
            setup(*c);
        return c;
    };
}

// A pick column of the class offering items.
template <class Column> ColumnFactory pickColumn(const QStringList &items)
{
    return column<Column>([items](Column &c) { c.Items = items; });
}
} // namespace testsupport
