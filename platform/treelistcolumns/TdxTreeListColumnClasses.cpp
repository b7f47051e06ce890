/*
 * Keeps one table of column factories by class name, through which columns are registered, listed
 * and created.
 */
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"

#include "platform/base/NamedClassRegistry.h"

namespace
{
// The table is built on first use, so registrations made by static initialisers elsewhere find it
// ready.
TNamedClassRegistry<TdxColumnFactory> &registry()
{
    static TNamedClassRegistry<TdxColumnFactory> classes;
    return classes;
}
} // namespace

bool RegisterColumnClass(const QString &className, TdxColumnFactory factory)
{
    return registry().Add(className, std::move(factory));
}

bool IsColumnClassRegistered(const QString &className)
{
    return registry().Find(className) != nullptr;
}

QStringList RegisteredColumnClasses()
{
    return registry().Names();
}

TdxTreeListColumn *CreateColumnOfClass(const QString &className, TCustomdxTreeList *owner)
{
    const TdxColumnFactory *factory = registry().Find(className);
    // A null owner gives nullptr too, since the column constructor dereferences it.
    return factory && owner ? (*factory)(owner) : nullptr;
}
