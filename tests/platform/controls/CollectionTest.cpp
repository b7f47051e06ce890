/*
 * Drives TCollection through a small derived collection that logs its Update calls. Changes to the
 * list report the whole collection, a change of one item reports that item, and both wait while an
 * update is open. The tests compare this log with the order, indexes and ids of the items, so they
 * clear it before the steps they count.
 */
#include <gtest/gtest.h>

#include "platform/base/SysUtils.h"
#include "platform/controls/Persistent.h"

namespace
{

class NamedItem : public TCollectionItem
{
public:
    using TCollectionItem::TCollectionItem;
    QString Name;
    bool FailAssign = false;
    void Assign(const TPersistent *source) override
    {
        // A null source or one of another type fails the cast and is refused. FailAssign is read
        // from the source, so a test can make a copy break off midway.
        const auto *named = dynamic_cast<const NamedItem *>(source);
        if (!named || named->FailAssign)
            throw EConvertError("refused");
        Name = named->Name;
    }
    void Touch() { Changed(false); }
};

// Records every Update with the item's name ("*" for the whole collection).
class RecordingCollection : public TCollection
{
public:
    // The factory makes NamedItem objects only, which is what the static casts below rely on.
    RecordingCollection()
        : TCollection(nullptr, [](TCollection *c) { return std::make_unique<NamedItem>(c); })
    {
    }
    NamedItem *AddNamed(const QString &name)
    {
        // The open update holds the report back until the name is set, so adding an item logs one
        // "*".
        BeginUpdate();
        auto *item = static_cast<NamedItem *>(Add());
        item->Name = name;
        EndUpdate();
        return item;
    }
    NamedItem *At(int i) const { return static_cast<NamedItem *>(Item(i)); }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < Count(); ++i)
            names << At(i)->Name;
        return names;
    }
    void Update(TCollectionItem *item) override
    {
        updates << (item ? static_cast<NamedItem *>(item)->Name : QStringLiteral("*"));
    }
    QStringList updates;
};

} // namespace

TEST(Collection, KeepsOrderIdsAndIndexesThroughAddDeleteAndMove)
{
    RecordingCollection c;
    for (const char *name : {"a", "b", "c", "d"})
        c.AddNamed(name);
    EXPECT_EQ(c.updates, QStringList({"*", "*", "*", "*"}));
    const int idOfB = c.At(1)->ID();

    c.updates.clear();
    c.At(0)->SetIndex(2);
    EXPECT_EQ(c.Names(), QStringList({"b", "c", "a", "d"}));
    c.Move(3, 99); // clamped to the end: no move
    c.Delete(0);
    EXPECT_THROW(c.Delete(7), EListError); // outside: raises and changes nothing
    EXPECT_EQ(c.Names(), QStringList({"c", "a", "d"}));
    // Moving "a" and deleting "b" log one "*" each; the clamped move and the failed delete log
    // nothing.
    EXPECT_EQ(c.updates, QStringList({"*", "*"}));
    EXPECT_EQ(c.At(1)->Index(), 1);
    EXPECT_EQ(c.Item(3), nullptr);

    NamedItem *e = c.AddNamed("e");
    EXPECT_NE(e->ID(), idOfB); // ids are never reused
    EXPECT_GT(e->ID(), c.At(2)->ID());

    c.updates.clear();
    // Outside an update the touch logs "e" at once. Inside, it is held back, and the inner
    // EndUpdate releases nothing because the outer update is still open; the outer one then logs
    // "*", and Clear adds the last.
    e->Touch();
    c.BeginUpdate();
    e->Touch();
    c.BeginUpdate();
    c.EndUpdate();
    EXPECT_EQ(c.updates, QStringList({"e"}));
    c.EndUpdate();
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.updates, QStringList({"e", "*", "*"}));
}

TEST(Collection, AssignCopiesItemsAndEndsItsUpdateWhenAnItemRefuses)
{
    RecordingCollection source;
    source.AddNamed("x");
    source.AddNamed("y");
    RecordingCollection dest;
    dest.AddNamed("old");
    dest.updates.clear();

    dest.Assign(&source);
    EXPECT_EQ(dest.Names(), QStringList({"x", "y"}));
    // Dropping "old" and adding two items counts as one change.
    EXPECT_EQ(dest.updates, QStringList({"*"}));
    dest.Assign(&dest);
    EXPECT_EQ(dest.Names(), QStringList({"x", "y"}));

    // The second item refuses after the first was copied. The update must still be closed, or
    // later changes would never be reported.
    source.At(1)->FailAssign = true;
    EXPECT_THROW(dest.Assign(&source), EConvertError);
    EXPECT_EQ(dest.UpdateCount(), 0);
    EXPECT_THROW(dest.Assign(nullptr), EConvertError);

    // The base item takes nothing.
    TCollection plain(nullptr, [](TCollection *c) { return std::make_unique<TCollectionItem>(c); });
    EXPECT_THROW(plain.Add()->Assign(source.At(0)), EConvertError);
    EXPECT_EQ(plain.Item(0)->GetDisplayName(), "TCollectionItem");
}
