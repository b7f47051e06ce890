#include "TdxInspectorRowClasses.h"

#include "TdxInspectorRow.h"

#include <vector>

namespace
{
struct Entry {
    QString name;
    TdxInspectorRowFactory factory;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> list;
    return list;
}

const Entry *find(const QString &name)
{
    for (const Entry &e : entries())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}
} // namespace

bool RegisterInspectorRowClass(const QString &className, TdxInspectorRowFactory factory)
{
    if (className.isEmpty() || !factory || find(className))
        return false;
    entries().push_back({className, std::move(factory)});
    return true;
}

bool IsInspectorRowClassRegistered(const QString &className)
{
    return find(className) != nullptr;
}

QStringList RegisteredInspectorRowClasses()
{
    QStringList names;
    for (const Entry &e : entries())
        names << e.name;
    return names;
}

std::unique_ptr<TdxInspectorRow> CreateInspectorRowOfClass(const QString &className)
{
    const Entry *e = find(className);
    return e ? e->factory() : nullptr;
}
