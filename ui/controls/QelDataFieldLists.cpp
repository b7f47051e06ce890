/*
 * Holds one process-wide cache of lookup lists and answers queries from it. FillDataFieldLists
 * empties the cache, then walks the rows once: a type header opens a new list, and the entries
 * after it go both there and into the list by id. The lists hold plain pointers and one vector
 * owns the objects, so pointers obtained before a fill or FreeLookupLists dangle afterwards.
 * Nothing here locks, so a fill must not overlap with readers on other threads.
 */
#include "ui/controls/QelDataFieldLists.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/QelElementUtils.h"

namespace
{
struct Cache {
    QList<TQelDataFieldHeader> lists;
    TQelObjectLines<TQelComboObject> types;
    TQelDataFieldEntries byId;
    std::vector<std::unique_ptr<TQelComboObject>> owned;
};

Cache &cache()
{
    static Cache c;
    return c;
}
} // namespace

const QList<TQelDataFieldHeader> &DataFieldLookupLists()
{
    return cache().lists;
}
const TQelObjectLines<TQelComboObject> &DataFieldTypes()
{
    return cache().types;
}
const TQelDataFieldEntries &DataFieldEntriesById()
{
    return cache().byId;
}

const TQelDataFieldEntries *GetDataFieldLookupList(const QString &TypeKey)
{
    for (const TQelDataFieldHeader &h : cache().lists)
        if (h.Key == TypeKey)
            return &h.Entries;
    return nullptr;
}

bool DataFieldTypeKeepsDescription(const QString &TypeKey)
{
    static const QStringList keys = {"261", "262", "263", "264", "265", "266",  "267", "268",
                                     "269", "270", "271", "272", "273", "274",  "275", "276",
                                     "277", "278", "280", "281", "284", "10014"};
    return !TypeKey.isEmpty() && keys.contains(TypeKey);
}

TQelDataFieldEntries FilterByClearance(const TQelDataFieldEntries &entries, qint32 ClearanceID)
{
    TQelDataFieldEntries copy = entries;
    // Going backwards keeps the indexes still to visit valid after a removal. With ClearanceID 4,
    // a flag of 6 stays (6 & 4 = 4), while flags 3 and 0 go.
    if (ClearanceID != 0)
        for (int i = copy.size() - 1; i >= 0; --i)
            if ((copy[i].second->ConfigFlag & ClearanceID) == 0)
                copy.removeAt(i);
    return copy;
}

void FreeLookupLists()
{
    Cache &c = cache();
    c.lists.clear();
    c.types.clear();
    c.byId.clear();
    c.owned.clear();
}

TQelDataFieldFillReport FillDataFieldLists(const TQelDataFieldRowSource &rows)
{
    FreeLookupLists();
    Cache &c = cache();
    TQelDataFieldFillReport report;
    TQelDataFieldEntries *current = nullptr;
    QString typeKey, typeName;
    bool perElement = false;
    bool keepDescription = false;
    int perElementPos = 0;

    TQelDataFieldRow row;
    while (rows(row)) {
        ++report.Rows;
        const QString level = row.LevelId.trimmed();
        if (level == u"1") {
            typeKey = row.TypeId;
            // Under type 344 each element is a list of its own: its element id becomes the key,
            // and its entries show ElementName instead of Description.
            perElement = typeKey == u"344";
            if (perElement)
                typeKey = row.ElementId;
            // These types also keep entries with an empty text; 283 does so here although
            // DataFieldTypeKeepsDescription denies it.
            keepDescription = DataFieldTypeKeepsDescription(typeKey) || typeKey == u"283";
            c.lists.append({typeKey, {}});
            // Taken again at each header, because appending to lists may move the earlier headers.
            current = &c.lists.last().Entries;
            typeName = row.ElementName;
            auto type = std::make_unique<TQelComboObject>(typeKey, typeName, QString());
            // Headers 261, 344 with element A, 270, 344 with element B give the type order A, B,
            // 261, 270, while lists keeps the row order.
            if (perElement)
                c.types.insert(perElementPos++, {typeName, type.get()});
            else
                c.types.append({typeName, type.get()});
            c.owned.push_back(std::move(type));
        } else if (level == u"2") {
            if (!current) {
                report.Skipped.append({report.Rows, QStringLiteral("entry before any type header")});
                continue;
            }
            if (IsReservedId(row.ElementId))
                continue;
            const QString display = perElement ? row.ElementName : row.Description;
            if (!keepDescription && display.isEmpty())
                continue;
            qint32 flag = 0;
            // An empty flag means 0, but a text of blanks only fails the conversion and the row is
            // skipped.
            if (!row.ConfigFlag.isEmpty()) {
                bool ok = false;
                flag = row.ConfigFlag.trimmed().toInt(&ok);
                if (!ok) {
                    report.Skipped.append(
                        {report.Rows,
                         QStringLiteral("'%1' is not a valid integer value").arg(row.ConfigFlag)});
                    continue;
                }
            }
            auto entry = std::make_unique<TQelDataFieldObject>(row.ElementId, display, row.ElementName,
                                                               typeKey, typeName);
            entry->ConfigFlag = flag;
            if (keepDescription)
                entry->Description = display;
            entry->BlobId = row.BlobId;
            current->append({display, entry.get()});
            c.byId.append({row.ElementId, entry.get()});
            c.owned.push_back(std::move(entry));
        }
        row = {};
    }
    // Ids that differ only in case count as equal and stay in row order.
    std::stable_sort(c.byId.begin(), c.byId.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    return report;
}
