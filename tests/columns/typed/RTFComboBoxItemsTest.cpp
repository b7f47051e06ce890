// The rich-text combo box filled and followed by the real combo-items component.
#include <gtest/gtest.h>

#include "columns/typed/QelRTFComboItems.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelRichEdit.h"

namespace
{

// The pointer comes straight from the collection's Add, so the item is already part of the
// component while its properties are set, and a caller can go on changing it.
TRTFComboItem *addItem(TQelComboItems &component, const QString &caption, int image, const QString &key)
{
    TRTFComboItem *item = component.RTFComboItems()->Add();
    item->SetCaption(caption);
    item->SetImageIndex(image);
    item->SetQelKey(key);
    return item;
}

TEST(RTFComboBoxWithComboItems, FillsFromTheCollectionAndFollowsItsChanges)
{
    TQelComboItems component;
    // Images run from 10 to 13 while positions run from 0 to 3, so a combo that listed positions
    // instead of image indexes would fail.
    for (int i = 0; i < 4; ++i)
        addItem(component, QStringLiteral("Field %1").arg(i), i + 10, QStringLiteral("key%1").arg(i));
    TQelRTFComboBox combo;
    combo.SetQelComboItems(&component);
    EXPECT_EQ(combo.QelComboItems(), &component);
    ASSERT_EQ(combo.Count(), 4);
    EXPECT_EQ(combo.itemText(3), "Field 3");
    EXPECT_EQ(combo.ImageIndexes(), QStringList({"10", "11", "12", "13"}));
    EXPECT_EQ(combo.ItemIndex(), 0);

    // Position 3 is chosen because linking already selected 0; a refill that reset the selection
    // would show up after the rename below.
    combo.SetItemIndex(3);
    component.RTFComboItems()->Items(1)->SetCaption(QStringLiteral("Renamed"));
    EXPECT_EQ(combo.itemText(1), "Renamed");
    EXPECT_EQ(combo.ItemIndex(), 3) << "the selection stays while the item exists";
    addItem(component, QStringLiteral("Field 4"), 14, QStringLiteral("key4"));
    EXPECT_EQ(combo.Count(), 5);
    EXPECT_EQ(combo.ImageIndexes().last(), "14");
    // The highest position goes first. With five items, Delete(4) leaves 0 to 3 and Delete(3) then
    // removes the selected one; in the other order position 4 would no longer exist.
    component.RTFComboItems()->Delete(4);
    component.RTFComboItems()->Delete(3);
    EXPECT_EQ(combo.Count(), 3);
    EXPECT_EQ(combo.ItemIndex(), 0) << "item 3 is gone";

    // Unlinked, the combo no longer follows the collection.
    combo.SetQelComboItems(nullptr);
    EXPECT_EQ(combo.Count(), 0);
    addItem(component, QStringLiteral("late"), 0, QString());
    EXPECT_EQ(combo.Count(), 0);
}

TEST(RTFComboBoxWithComboItems, SelectedItemRetargetsTheRichEdit)
{
    TQelComboItems component;
    addItem(component, QStringLiteral("Notes"), 0, QStringLiteral("NOTES"));
    TRTFComboItem *second = addItem(component, QStringLiteral("Risks"), 1, QStringLiteral("RISK_TEXT"));
    second->SetQelBroker(pebFINSYS_REPOSITORIES);
    second->SetQelSecondKey(QStringLiteral("SECOND"));
    second->SetQelSecondKeyInt(7);
    second->SetSecurID(42);
    second->SecureReadByte2 = soB2_NONE;

    TQelRichEdit rtf;
    TQelRTFComboBox combo;
    combo.SetQelRTF(&rtf);
    combo.SetQelComboItems(&component);
    // Linking selects item 0, so the second item has to be chosen before its key, broker and
    // security values can reach the editor.
    combo.SetItemIndex(1);
    combo.ApplySelectedItem();
    EXPECT_EQ(rtf.QelKey, "RISK_TEXT");
    EXPECT_EQ(rtf.QelBroker, pebFINSYS_REPOSITORIES);
    EXPECT_EQ(rtf.QelSecondKey, "SECOND");
    EXPECT_EQ(rtf.QelSecondKeyInt, 7);
    EXPECT_EQ(rtf.SecurID, 42);
    EXPECT_EQ(rtf.SecureReadByte2, soB2_NONE);
}

TEST(RTFComboBoxWithComboItems, EitherSideMayGoFirst)
{
    auto component = std::make_unique<TQelComboItems>();
    addItem(*component, QStringLiteral("a"), 0, QString());
    {
        // The combo dies first here. The add that follows changes the collection, which must not
        // notify the destroyed combo.
        TQelRTFComboBox combo;
        combo.SetQelComboItems(component.get());
    }
    EXPECT_NO_FATAL_FAILURE(addItem(*component, QStringLiteral("b"), 0, QString()));

    TQelRTFComboBox combo;
    combo.SetQelComboItems(component.get());
    // Now the component dies while still linked. The combo has to drop its pointer, and applying a
    // selection must then do nothing.
    component.reset();
    EXPECT_EQ(combo.QelComboItems(), nullptr);
    combo.ApplySelectedItem();
}

} // namespace
