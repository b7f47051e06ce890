// Factories registered by class name, matched without regard to case, each name added once and
// listed in registration order.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

template <class Factory> class TNamedClassRegistry
{
public:
    // False for an empty name or factory, or a name registered before (the earlier factory stays).
    bool Add(const QString &name, Factory factory)
    {
        if (name.isEmpty() || !factory || Find(name))
            return false;
        m_entries.push_back({name, std::move(factory)});
        return true;
    }
    const Factory *Find(const QString &name) const
    {
        for (const Entry &e : m_entries)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e.factory;
        return nullptr;
    }
    QStringList Names() const
    {
        QStringList names;
        for (const Entry &e : m_entries)
            names << e.name;
        return names;
    }

private:
    struct Entry {
        QString name;
        Factory factory;
    };
    std::vector<Entry> m_entries;
};
