/*
 * Keeps a process-wide table from class names to factories, so that columns can be created by
 * name; names match without regard to case.
 */
#include "TdxTreeListColumnClasses.h"

#include <vector>

namespace
{
struct Entry {
    QString name;
    TdxColumnFactory factory;
};

std::vector<Entry> &entries()
{
    // Built on first use, so registering from another file's static initialiser works.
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

bool RegisterColumnClass(const QString &className, TdxColumnFactory factory)
{
    // A name that differs only in case counts as taken, and the first factory stays.
    if (className.isEmpty() || !factory || find(className))
        return false;
    entries().push_back({className, std::move(factory)});
    return true;
}

bool IsColumnClassRegistered(const QString &className)
{
    return find(className) != nullptr;
}

QStringList RegisteredColumnClasses()
{
    QStringList names;
    for (const Entry &e : entries())
        names << e.name;
    return names;
}

TdxTreeListColumn *CreateColumnOfClass(const QString &className, TCustomdxTreeList *owner)
{
    const Entry *e = find(className);
    return e && owner ? e->factory(owner) : nullptr;
}
