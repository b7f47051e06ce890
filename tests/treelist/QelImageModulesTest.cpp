// The two image data modules: one instance however often initialized, lists of the fixed sizes.
#include "treelist/QelPlusMinusButtons.h"
#include "treelist/toolbar/QelDDButtonImages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace
{
TEST(QelImageModules, OneInstanceOwnedByTheApplication)
{
    InitializePlusMinusButtons();
    // Kept so that the later calls can be compared with it. Neither a repeated initialization nor
    // a finalization in between may put another instance into the global pointer.
    TdmPlusMinus *first = dmPlusMinus;
    InitializePlusMinusButtons();
    FinalizePlusMinusButtons();
    InitializePlusMinusButtons();
    EXPECT_EQ(dmPlusMinus, first);
    ASSERT_NE(first, nullptr);
    // The application object is the parent, so Qt's parent-child ownership deletes the module
    // together with the application.
    EXPECT_EQ(first->parent(), QCoreApplication::instance());

    InitializeDDButtonImages();
    TdmQelDDButtonImages *dd = dmQelDDButtonImages;
    InitializeDDButtonImages();
    EXPECT_EQ(dmQelDDButtonImages, dd);
    ASSERT_NE(dd, nullptr);
    EXPECT_EQ(dd->parent(), QCoreApplication::instance());
}

TEST(QelImageModules, SizesCountsAndDistinctGlyphs)
{
    // Both modules must exist before the table is built, because its rows read the list pointers
    // through the two globals.
    InitializePlusMinusButtons();
    InitializeDDButtonImages();
    const struct {
        const char *name;
        TImageList *list;
        int width, height, count;
    } cases[] = {
        {"PlusMinusButtons", dmPlusMinus->PlusMinusButtons, 15, 15, 3},
        {"OutPlusMinusButtons", dmPlusMinus->OutPlusMinusButtons, 16, 16, 3},
        {"DDButtonImg", dmQelDDButtonImages->DDButtonImg, 24, 18, 2},
        {"DDButtonDis", dmQelDDButtonImages->DDButtonDis, 24, 18, 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.list->Width(), c.width) << c.name;
        EXPECT_EQ(c.list->Height(), c.height) << c.name;
        // Fatal, unlike the size checks, because the loop below indexes images up to this count.
        ASSERT_EQ(c.list->Count(), c.count) << c.name;
        // Starts at 1 to compare neighbours: with three images the pairs are 0-1 and 1-2, with two
        // images just 0-1.
        for (int i = 1; i < c.count; ++i)
            EXPECT_NE(c.list->Image(i), c.list->Image(i - 1)) << c.name << " " << i;
    }
    EXPECT_NE(dmQelDDButtonImages->DDButtonImg->Image(0), dmQelDDButtonImages->DDButtonDis->Image(0));
}
} // namespace
