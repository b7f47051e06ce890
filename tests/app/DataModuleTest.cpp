#include <gtest/gtest.h>

#include "AppFixture.h"
#include "QelCheckInControllerUnit.h"
#include "QelElementImages.h"

using DataModule = AppFormsTest;

namespace
{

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
        EXPECT_EQ(dm.findChild<TQelDDButtons *>(QString::fromLatin1(c.name)), c.catalogue)
            << "forms reach the catalogue by its name";
        EXPECT_EQ(c.catalogue->ImageList.data(), c.images);
        const TQelDragDropButtons &buttons = c.catalogue->QelDragDropButtons();
        ASSERT_EQ(buttons.Count(), c.entries.size());
        const bool transparent = c.images == dm.GlobalImgList;
        for (int i = 0; i < buttons.Count(); ++i) {
            const TEntry &e = c.entries[i];
            SCOPED_TRACE(e.text);
            const TQelDragDropButton *b = buttons.GetItem(i);
            EXPECT_EQ(b->Text(), QString::fromLatin1(e.text));
            EXPECT_EQ(b->DragDropRules().ElementType(), e.type);
            EXPECT_EQ(b->ImageIndex(), e.image);
            EXPECT_EQ(b->IsDeletable(), e.deletable);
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
    EXPECT_TRUE(dmMain.isNull());
    TdmMain *first = &CreateDataModule();
    EXPECT_EQ(&CreateDataModule(), first) << "a later sign-in attempt reuses the module";
    EXPECT_EQ(dmMain.data(), first);
    EXPECT_EQ(first->parent(), QCoreApplication::instance());
    FreeDataModule();
    EXPECT_TRUE(dmMain.isNull());
}
