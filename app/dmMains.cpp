/*
 * Creates the one data module that the application's pages share: two image lists, the check-in
 * controller and four catalogues of drag-and-drop buttons. The image lists are filled first,
 * because each catalogue keeps a pointer to one of them and names its pictures by index.
 * CreateDataModule makes the module on first use and FreeDataModule removes it; in between it is
 * reached through dmMain.
 */
#include "app/dmMains.h"

#include "columns/QelCustomFields.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "treelist/toolbar/QelDDMenuToolbar.h"
#include "treelist/toolbar/QelQuickEditView.h"

#include <QCoreApplication>

#include "app/ComplexWbsImages.h"
#include "ui/QelElementImages.h"

// A QPointer turns null by itself when the module is destroyed, also when its owner, the
// application object, deletes it. Users can therefore test it before use.
QPointer<TdmMain> dmMain;

namespace
{

constexpr int ImageWidth = 24;
constexpr int ImageHeight = 18;

// What each index of the lists shows. Besides the catalogues' pictures GlobalImageList carries the page
// tabs' pictures: 1 employee filtering, 2 XML messages (a plain sheet), 5 address book, 8 complex WBS;
// the XML message types' pictures: 0 currency, 7 organization, 8 project, 11 resource, 12 activity
// code, 13 work item, 14 financial; and the commands' pictures 4, 10 and 15 (AddGlobalCommandImages).
const QMap<int, TQelElementType> &globalImages()
{
    // The keys must cover the ImageIndex values of the Repository and EmployeeFilter catalogues:
    // 9, 7, 3, 6 and 11. An element type may appear twice, as pmeQUEUE does at 5 and 9. Indexes 4,
    // 10 and 15 are left out for the command pictures.
    static const QMap<int, TQelElementType> images{
        {0, pmeCURRENCY},  {1, pmeRESOURCE},     {2, pmeNONE},     {3, pmeGROUP}, {5, pmeQUEUE},
        {6, pmeOFFICE},    {7, pmeORGANIZATION}, {8, pmePROJECT},  {9, pmeQUEUE}, {11, pmeRESOURCE},
        {12, pmeACTIVITY}, {13, pmeWORKITEM},    {14, pmeFINANCE},
    };
    return images;
}

const QMap<int, TQelElementType> &wbsImages()
{
    // The numbering is sparse, and its keys are exactly the ImageIndex values used by the
    // ComplexWBS and SharedFerrowAccounts catalogues. Change a number here and there together.
    static const QMap<int, TQelElementType> images{
        {10, pmeFOLDER}, {17, pmeCUSTOM}, {104, pmePROJECT}, {231, pmeSHAREDACCOUNT}, {334, pmeWORKITEM},
    };
    return images;
}

// The module becomes the parent of the catalogue and deletes it. The image list is only pointed
// to, so it has to live as long as the catalogue; both belong to the same module.
TQelDDButtons *makeCatalogue(TdmMain *module, const char *name, TImageList *images,
                             const QList<TQelDragDropButtonData> &entries)
{
    auto *catalogue = new TQelDDButtons(module);
    catalogue->setObjectName(QString::fromLatin1(name));
    catalogue->ImageList = images;
    catalogue->LoadButtons(entries);
    return catalogue;
}

} // namespace

// The order matters: lists before catalogues, since makeCatalogue takes the finished pointers.
TdmMain::TdmMain(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmMain"));
    GlobalImageList = new TImageList(this, ImageWidth, ImageHeight);
    GlobalImageList->setObjectName(QStringLiteral("GlobalImageList"));
    GlobalImageList->DrawingStyle = dsNormal;
    FillElementImageList(*GlobalImageList, globalImages());
    AddGlobalCommandImages(*GlobalImageList);
    GlobalImgList = new TImageList(this, ImageWidth, ImageHeight);
    GlobalImgList->setObjectName(QStringLiteral("GlobalImgList"));
    GlobalImgList->DrawingStyle = dsTransparent;
    FillElementImageList(*GlobalImgList, wbsImages());
    AddComplexWbsCommandImages(*GlobalImgList);

    RegisterTreeListCheckInRules();
    Nab = new TQelCheckInController(this);
    Nab->setObjectName(QStringLiteral("Nab"));
    Nab->QELBrokers()->AddKind(NabSettings.BrokerType);
    Nab->Bitflag = NabSettings.BitFlag;
    Nab->SetDialogMode(NabSettings.DialogMode);
    Nab->SetFirstTimeLoad(NabSettings.FirstTimeLoad);
    Nab->SetOnActivate = NabSettings.SetOnActivate;
    // Looks the fields up at each call, so custom fields registered after the module was built are
    // found too.
    Nab->ElementTypeHasCustomFields = [](quint16 elementType) {
        return GetElementTypeCustomFields(elementType) != nullptr;
    };

    Repository = makeCatalogue(
        this, "Repository", GlobalImageList,
        {{.Text = QStringLiteral("Queue"), .ElementType = pmeQUEUE, .ImageIndex = 9, .IsDeletable = true}});
    // Group and Department share picture 3, as the image map has no entry for pmeDEPARTMENT.
    EmployeeFilter = makeCatalogue(
        this, "EmployeeFilter", GlobalImageList,
        {{.Text = QStringLiteral("Organization"), .ElementType = pmeORGANIZATION, .ImageIndex = 7},
         {.Text = QStringLiteral("Group"), .ElementType = pmeGROUP, .ImageIndex = 3},
         {.Text = QStringLiteral("Department"), .ElementType = pmeDEPARTMENT, .ImageIndex = 3},
         {.Text = QStringLiteral("Office"), .ElementType = pmeOFFICE, .ImageIndex = 6},
         {.Text = QStringLiteral("Resource"), .ElementType = pmeRESOURCE, .ImageIndex = 11}});
    // These indexes count in GlobalImgList, not in GlobalImageList: 10 is the folder here but a
    // command picture there.
    ComplexWBS = makeCatalogue(
        this, "ComplexWBS", GlobalImgList,
        {{.Text = QStringLiteral("Category"),
          .ElementType = pmeFOLDER,
          .ImageIndex = 10,
          .IsDeletable = true,
          .AllowRootCreation = true,
          .DropItems = {pmePROJECT, pmeFOLDER}},
         {.Text = QStringLiteral("Complex WBS"),
          .ElementType = pmePROJECT,
          .ImageIndex = 104,
          .IsDeletable = true},
         {.Text = QStringLiteral("ROOT"), .ElementType = pmeCUSTOM, .ImageIndex = 17, .Hidden = true}});
    SharedFerrowAccounts = makeCatalogue(this, "SharedFerrowAccounts", GlobalImgList,
                                         {{.Text = QStringLiteral("Account"),
                                           .ElementType = pmeSHAREDACCOUNT,
                                           .ImageIndex = 231,
                                           .AllowRootCreation = true,
                                           .DropItems = {pmePROJECT, pmeFOLDER}},
                                          {.Text = QStringLiteral("Work Item"),
                                           .ElementType = pmeWORKITEM,
                                           .ImageIndex = 334,
                                           .IsDeletable = true}});
}

// Nothing is deleted by hand, because the members were created with the module as their owner.
TdmMain::~TdmMain() = default;

// Repeated calls return the same module, and a call after FreeDataModule builds a new one. The
// application object should exist first, since it becomes the owner; without it only
// FreeDataModule would delete the module. The reference is valid until the module is destroyed.
TdmMain &CreateDataModule()
{
    if (!dmMain)
        dmMain = new TdmMain(QCoreApplication::instance());
    return *dmMain;
}

// May be called when there is no module, or twice in a row, because deleting a null pointer does
// nothing.
void FreeDataModule()
{
    delete dmMain.data();
    dmMain = nullptr;
}
