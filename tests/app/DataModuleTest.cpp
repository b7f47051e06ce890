/*
 * Checks what a freshly created data module offers the forms: its button catalogues, its two image
 * lists, its controller and its single-instance life. Each test obtains the module through
 * CreateDataModule, and the fixture's TearDown frees it again, so no test sees another's module.
 * The catalogue and picture tests tie indices to images, comparing actual pixels rather than just
 * checking that an index exists. The custom-field test also fills definitions that live outside
 * the module and has to release them itself.
 */
#include <QScopeGuard>
#include <gtest/gtest.h>

#include "columns/QelCustomFields.h"
#include "core/QelElementUtils.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "tests/app/AppFixture.h"
#include "ui/QelElementImages.h"

using DataModule = AppFormsTest;

namespace
{

// One expected button of a catalogue. Both the entries and their drops are compared by position,
// so their order in the table matters.
struct TEntry {
    const char *text;
    TQelElementType type;
    int image;
    bool deletable;
    bool rootCreation;
    QList<TQelElementType> drops;
    bool hidden;
};

} // namespace

TEST_F(DataModule, CataloguesDescribeThePagesElementTypes)
{
    TdmMain &dm = CreateDataModule();
    // The expected catalogues. The image list is part of the expectation: the first two use
    // GlobalImageList, the last two GlobalImgList, and an index is only meaningful within its own
    // list.
    const struct {
        TQelDDButtons *catalogue;
        const char *name;
        TImageList *images;
        QList<TEntry> entries;
    } catalogues[] = {
        {dm.Repository, "Repository", dm.GlobalImageList, {{"Queue", pmeQUEUE, 9, true, false, {}, false}}},
        {dm.EmployeeFilter,
         "EmployeeFilter",
         dm.GlobalImageList,
         {{"Organization", pmeORGANIZATION, 7, false, false, {}, false},
          {"Group", pmeGROUP, 3, false, false, {}, false},
          {"Department", pmeDEPARTMENT, 3, false, false, {}, false},
          {"Office", pmeOFFICE, 6, false, false, {}, false},
          {"Resource", pmeRESOURCE, 11, false, false, {}, false}}},
        {dm.ComplexWBS,
         "ComplexWBS",
         dm.GlobalImgList,
         {{"Category", pmeFOLDER, 10, true, true, {pmePROJECT, pmeFOLDER}, false},
          {"Complex WBS", pmePROJECT, 104, true, false, {}, false},
          {"ROOT", pmeCUSTOM, 17, false, false, {}, true}}},
        {dm.SharedFerrowAccounts,
         "SharedFerrowAccounts",
         dm.GlobalImgList,
         {{"Account", pmeSHAREDACCOUNT, 231, false, true, {pmePROJECT, pmeFOLDER}, false},
          {"Work Item", pmeWORKITEM, 334, true, false, {}, false}}},
    };
    for (const auto &c : catalogues) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.catalogue, nullptr);
        // The lookup goes through the object name, so the catalogue must be a descendant of the
        // module and carry exactly this name.
        EXPECT_EQ(dm.findChild<TQelDDButtons *>(QString::fromLatin1(c.name)), c.catalogue)
            << "forms reach the catalogue by its name";
        EXPECT_EQ(c.catalogue->ImageList.data(), c.images);
        const TQelDragDropButtons &buttons = c.catalogue->QelDragDropButtons();
        // Stops here on a different count, since the loop below indexes the expected entries by
        // the button's position.
        ASSERT_EQ(buttons.Count(), c.entries.size());
        // GlobalImgList is the list with the transparent drawing style, so its reference pictures
        // must be drawn with the same flag to match pixel for pixel.
        const bool transparent = c.images == dm.GlobalImgList;
        for (int i = 0; i < buttons.Count(); ++i) {
            const TEntry &e = c.entries[i];
            SCOPED_TRACE(e.text);
            const TQelDragDropButton *b = buttons.GetItem(i);
            EXPECT_EQ(b->Text(), QString::fromLatin1(e.text));
            EXPECT_EQ(b->DragDropRules().ElementType(), e.type);
            EXPECT_EQ(b->ImageIndex(), e.image);
            EXPECT_EQ(b->IsDeletable(), e.deletable);
            // Not a column of the table, because the same answer is expected from every button.
            EXPECT_FALSE(b->IsDeletableProject());
            EXPECT_EQ(b->DragDropRules().AllowRootCreation(), e.rootCreation);
            EXPECT_EQ(b->Hidden(), e.hidden);
            EXPECT_EQ(b->QelDragDropIconRules().Count(), 0);
            const TDropItems &drops = b->DragDropRules().DropItems();
            ASSERT_EQ(drops.Count(), e.drops.size());
            for (int d = 0; d < drops.Count(); ++d)
                EXPECT_EQ(drops.GetItem(d)->ElementType(), e.drops[d]);
            // The index must show the picture of the entry's own element type.
            ASSERT_TRUE(c.images->IsValidIndex(e.image));
            // Both sides are brought to ARGB32 because QImage treats images of different formats
            // as unequal, even when their pixels look the same.
            EXPECT_EQ(c.images->Image(e.image).convertToFormat(QImage::Format_ARGB32),
                      DrawElementImage(e.type, QSize(24, 18), transparent)
                          .toImage()
                          .convertToFormat(QImage::Format_ARGB32));
        }
    }
}

TEST_F(DataModule, ImageListsAndControllerSlot)
{
    TdmMain &dm = CreateDataModule();
    EXPECT_EQ(dm.GlobalImageList->Size(), QSize(24, 18));
    EXPECT_EQ(dm.GlobalImgList->Size(), QSize(24, 18));
    EXPECT_EQ(dm.GlobalImageList->DrawingStyle, dsNormal);
    EXPECT_EQ(dm.GlobalImgList->DrawingStyle, dsTransparent);
    for (int tabImage : {1, 2, 5, 8})
        EXPECT_FALSE(dm.GlobalImageList->Pixmap(tabImage).isNull()) << tabImage;
    EXPECT_EQ(int(TdmMain::NabSettings.BrokerType), 203);
    ASSERT_NE(dm.Nab, nullptr);
    EXPECT_EQ(dm.Nab->parent(), &dm);
    ASSERT_EQ(dm.Nab->QELBrokers()->Count(), 1);
    // The controller's main broker must have the type held in the module's static settings,
    // checked a few lines above.
    EXPECT_EQ(int(dm.Nab->GetMainBrokerType()), 203);
    EXPECT_EQ(dm.Nab->Bitflag, 0);
    EXPECT_FALSE(dm.Nab->DialogMode());
    EXPECT_FALSE(dm.Nab->FirstTimeLoad());
    EXPECT_FALSE(dm.Nab->SetOnActivate);
    // The rules of the keyed controls are registered with it.
    EXPECT_TRUE(CheckInHookClasses().contains("TQelDateTimePicker"));
}

TEST_F(DataModule, OneInstanceForTheSession)
{
    // Holds only if the test before it freed its module, which the fixture's TearDown does.
    EXPECT_TRUE(dmMain.isNull());
    TdmMain *first = &CreateDataModule();
    EXPECT_EQ(&CreateDataModule(), first) << "a later sign-in attempt reuses the module";
    EXPECT_EQ(dmMain.data(), first);
    EXPECT_EQ(first->parent(), QCoreApplication::instance());
    // From here on first points to a destroyed object, so only dmMain is examined.
    FreeDataModule();
    EXPECT_TRUE(dmMain.isNull());
}

namespace
{
// Counts the pixels that visibly carry a picture: alpha above 64 and a colour other than pure
// white. A red pixel with alpha 64 is left out, one with alpha 65 counts.
int opaquePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 64 && (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}
} // namespace

TEST_F(DataModule, EveryIndexThePagesUseHoldsAPictureOfItsOwn)
{
    TdmMain &dm = CreateDataModule();
    const struct {
        int index;
        const char *use;
    } used[] = {
        {0, "currency messages and XML group rows"},
        {4, "the employee page's Like"},
        {10, "Refresh on the employee, address-book and XML pages"},
        {12, "activity-code messages"},
        {13, "work-item messages"},
        {14, "financial messages"},
        {15, "XML Delete"},
    };
    // Starts with four pictures that the used ones must also differ from. Each checked picture is
    // then added, so the first is compared with 4 images and the seventh with 10.
    QList<QImage> seen;
    for (int plain : {2, 7, 8, 11})
        seen << dm.GlobalImageList->Image(plain);
    for (const auto &u : used) {
        SCOPED_TRACE(u.use);
        ASSERT_TRUE(dm.GlobalImageList->IsValidIndex(u.index));
        const QImage image = dm.GlobalImageList->Image(u.index).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(24, 18));
        // A 24 by 18 picture has 432 pixels; at least 31 of them must be drawn for it to pass as
        // not blank.
        EXPECT_GT(opaquePixels(image), 30) << "a blank picture at " << u.index;
        for (const QImage &other : std::as_const(seen))
            EXPECT_NE(image, other.convertToFormat(QImage::Format_ARGB32)) << "the same picture as another";
        seen << image;
    }
    // The last index a page uses stays the last one: 16 is the employee tree's placeholder root.
    EXPECT_TRUE(dm.GlobalImageList->IsValidIndex(15));
}

TEST_F(DataModule, TheControllerAsksForCustomFieldsOfTypesThatHaveThem)
{
    TdmMain &dm = CreateDataModule();
    // Asserted rather than expected, because the hook is called further down and must not be empty
    // then.
    ASSERT_TRUE(bool(dm.Nab->ElementTypeHasCustomFields)) << "installed by the program";
    auto field = std::make_unique<TQelCustomFieldData>();
    field->Key = "CF1";
    TQelCustomFieldHolder holder;
    holder.push_back(std::move(field));
    std::vector<std::pair<QString, TQelCustomFieldHolder>> folders;
    folders.emplace_back(GetCustomFieldFolderId(pmePROJECT), std::move(holder));
    // The definitions arrive after the module was created, so the hook has to look them up when it
    // is called, not when it is installed.
    SetCustomFieldDefinitions(std::move(folders));
    // The definitions are shared by the whole process and the fixture doesn't free them. The guard
    // releases them however the test ends, so later tests don't find the project field.
    const auto freeFields = qScopeGuard([] { FreeCustomFieldDefinitions(); });
    EXPECT_TRUE(dm.Nab->ElementTypeHasCustomFields(pmePROJECT));
    EXPECT_FALSE(dm.Nab->ElementTypeHasCustomFields(pmeRESOURCE)) << "a type whose folder has no fields";
}
