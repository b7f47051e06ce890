/*
 * Keeps one table of row factories by class name for the whole program and creates rows through
 * it.
 */
#include "platform/inspector/TdxInspectorRowClasses.h"

#include "platform/base/NamedClassRegistry.h"
#include "platform/inspector/TdxInspectorRow.h"

namespace
{
TNamedClassRegistry<TdxInspectorRowFactory> &registry()
{
    // Built on first use, so a registration that runs during static initialization of another
    // source file already finds a constructed table.
    static TNamedClassRegistry<TdxInspectorRowFactory> classes;
    return classes;
}
} // namespace

bool RegisterInspectorRowClass(const QString &className, TdxInspectorRowFactory factory)
{
    return registry().Add(className, std::move(factory));
}

bool IsInspectorRowClassRegistered(const QString &className)
{
    return registry().Find(className) != nullptr;
}

QStringList RegisteredInspectorRowClasses()
{
    return registry().Names();
}

std::unique_ptr<TdxInspectorRow> CreateInspectorRowOfClass(const QString &className)
{
    const TdxInspectorRowFactory *factory = registry().Find(className);
    return factory ? (*factory)() : nullptr;
}
