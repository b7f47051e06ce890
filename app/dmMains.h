// TdmMain: the application's data module with the two image lists the pages draw from, the
// element-type catalogues of the pages' tree lists and the check-in controller slot Nab of the
// new-repository dialog. One instance, dmMain, lives from the first sign-in attempt to the end.
#pragma once

#include <QObject>
#include <QPointer>

#include "core/QelEnums.h"
#include "platform/controls/ImageList.h"
#include "ui/buttons/QelDragDropButtons.h"

class TQelCheckInController;

// How a check-in controller of the module is set up: its one broker slot and its switches.
struct TCheckInControllerSettings {
    TQelEnumBroker BrokerType = pebNONE;
    int BitFlag = 0;
    bool DialogMode = false;
    bool FirstTimeLoad = false;
    bool SetOnActivate = false;
};

class TdmMain : public QObject
{
    Q_OBJECT
public:
    explicit TdmMain(QObject *owner = nullptr);
    ~TdmMain() override;

    // 24 x 18 images. GlobalImageList draws normally and serves the page tabs, the employee-filtering,
    // address-book and XML-message pages; GlobalImgList draws transparently and serves the complex-WBS
    // page and its dialogs.
    TImageList *GlobalImageList;
    TImageList *GlobalImgList;

    // Catalogues of the pages' tree lists; the first two point into GlobalImageList, the others into
    // GlobalImgList.
    TQelDDButtons *Repository;
    TQelDDButtons *EmployeeFilter;
    TQelDDButtons *ComplexWBS;
    TQelDDButtons *SharedFerrowAccounts;

    // The check-in controller that binds the new-repository dialog to the element being created:
    // one broker slot of the repositories kind, set up from NabSettings; owned by the module.
    TQelCheckInController *Nab = nullptr;
    static constexpr TCheckInControllerSettings NabSettings{pebFINSYS_REPOSITORIES, 0, false, false, false};
};

// The one instance, or none before the first sign-in attempt.
extern QPointer<TdmMain> dmMain;
// Creates the module on the first call (owned by the application object) and returns the instance.
TdmMain &CreateDataModule();
// Frees the module (at program end, or between tests).
void FreeDataModule();
