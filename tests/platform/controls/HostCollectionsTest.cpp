/*
 * Covers typed collections, image lists and popup menus, the last two also in their interplay. A
 * collection copies items only from its own type and leaves its content alone when it refuses. An
 * image list announces its changes, and a menu that was given the list brings its icons up to date
 * from it, without a further call by the test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

#include "platform/controls/ImageList.h"
#include "platform/controls/Persistent.h"
#include "platform/controls/PopupMenu.h"

namespace
{

class TNamed : public TCollectionItem
{
public:
    QString ClassName() const override { return QStringLiteral("TNamed"); }
    QString Name;
    void Assign(const TPersistent *source) override
    {
        const auto *named = dynamic_cast<const TNamed *>(source);
        // The line below uses named, so AssignError has to leave by an exception.
        if (!named)
            AssignError(source);
        Name = named->Name;
    }
};

class TNames : public TCollectionOf<TNamed>
{
public:
    using TCollectionOf::TCollectionOf;
    QString ClassName() const override { return QStringLiteral("TNames"); }
    QStringList All() const
    {
        QStringList names;
        for (int i = 0; i < Count(); ++i)
            names << GetItem(i)->Name;
        return names;
    }

protected:
    // The item is made without a collection; the test checks that an added one knows its
    // collection and index.
    std::unique_ptr<TCollectionItem> CreateItem() override { return std::make_unique<TNamed>(); }
};

// A type of its own that inherits the ClassName text. Assigning it is refused by type, which is
// why the expected message names TNames on both sides.
class TOtherNames : public TNames
{
public:
    using TNames::TNames;
};

TEST(HostCollection, CopiesItemsKnowsIndexesAndRefusesOtherCollections)
{
    TNames names(nullptr), copy(nullptr);
    for (const char *name : {"a", "b", "c"})
        names.Add()->Name = name;
    copy.Add()->Name = "old";
    copy.Assign(&names);
    EXPECT_EQ(copy.All(), QStringList({"a", "b", "c"}));
    // The copy holds items of its own, not the pointers of the source.
    EXPECT_NE(copy.GetItem(0), names.GetItem(0));
    EXPECT_EQ(copy.GetItem(2)->Index(), 2);
    EXPECT_EQ(copy.GetItem(2)->Collection(), &copy);

    copy.Delete(1);
    EXPECT_EQ(copy.All(), QStringList({"a", "c"}));
    // Indexes close up after a delete: "c" moves from 2 to 1, and 2 is now outside.
    EXPECT_EQ(copy.GetItem(1)->Index(), 1);
    EXPECT_THROW(copy.Delete(2), EListError);

    TOtherNames other(nullptr);
    other.Add()->Name = "x";
    try {
        copy.Assign(&other);
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), "Cannot assign a TNames to a TNames");
    }
    EXPECT_THROW(copy.Assign(nullptr), EConvertError);
    EXPECT_EQ(copy.All(), QStringList({"a", "c"}));
    // An item outside any collection has index -1 and no owner.
    TNamed loose;
    EXPECT_EQ(loose.Index(), -1);
    EXPECT_EQ(loose.GetOwner(), nullptr);
}

TEST(HostImageList, KeepsImagesAtTheListSize)
{
    TImageList list(nullptr, 24, 18);
    QSignalSpy changed(&list, &TImageList::Changed);
    QPixmap big(48, 36);
    big.fill(Qt::red);
    EXPECT_EQ(list.Add(big), 0);
    EXPECT_EQ(list.Pixmap(0).size(), QSize(24, 18));
    EXPECT_TRUE(list.Pixmap(1).isNull());
    EXPECT_TRUE(list.Icon(-1).isNull());
    EXPECT_THROW(list.Replace(1, big), EListError);
    // A new size empties the list, as the old images no longer match it.
    list.SetSize(16, 16);
    EXPECT_EQ(list.Count(), 0);
    // One signal came from Add and one from SetSize; the failed Replace sent none.
    EXPECT_EQ(changed.count(), 2);
}

TEST(HostPopupMenu, ItemsTakeTheirIconsFromTheMenuImages)
{
    TImageList images(nullptr, 16, 16);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    images.Add(red);
    TPopupMenu menu;
    TMenuItem *second = menu.AddItem("Second", 1);
    // Positions outside the menu are clamped: -5 puts the item first and 99 puts it last.
    TMenuItem *first = menu.InsertItem(-5, "First", 0);
    TMenuItem *last = menu.InsertItem(99, "Last");
    EXPECT_EQ(menu.Items(), QList<TMenuItem *>({first, second, last}));
    EXPECT_TRUE(first->icon().isNull());

    menu.SetImages(&images);
    EXPECT_EQ(first->icon().pixmap(16, 16).toImage().pixel(3, 3), QColor(Qt::red).rgb());
    EXPECT_TRUE(second->icon().isNull()) << "index 1 is not in the list yet";
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    images.Add(blue);
    // Adding the image is enough: index 1 now exists, and the item that waited for it gets its
    // icon.
    EXPECT_EQ(second->icon().pixmap(16, 16).toImage().pixel(3, 3), QColor(Qt::blue).rgb());
    // Index -1 means no image and takes the icon away, as does removing the list below.
    second->SetImageIndex(-1);
    EXPECT_TRUE(second->icon().isNull());
    menu.SetImages(nullptr);
    EXPECT_TRUE(first->icon().isNull());
}

} // namespace
