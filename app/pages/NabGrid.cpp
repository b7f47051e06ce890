/*
 * Builds the address book's grid: its broker kind, images, options and columns, each column tied
 * to a broker field by its QelKey. It hangs no handlers on the grid; the page that holds this
 * widget does so through the public members and finds cells by a column's Index().
 */
#include "app/pages/NabGrid.h"
#include "broker/include/ColumnNames.h"
#include "treelist/QelGrid.h"

#include <QVBoxLayout>

#include "app/dmMains.h"
#include "app/pages/ButtonCellColumn.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "platform/window/Translation.h"

namespace
{

// Builds a column of type T for the grid and ties it to the field named by key. The width stays
// the type's own unless the caller sets one afterwards.
template <class T> T *column(TQelGrid *grid, const char *name, const char *caption, const char *key)
{
    auto *c = new T(grid);
    c->setObjectName(QString::fromLatin1(name));
    c->Caption = TranslateText(QString::fromLatin1(caption));
    c->QelKey = QString::fromLatin1(key);
    return c;
}

} // namespace

TNabGrid::TNabGrid(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("NabGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    NabGrid = new TQelGrid(this);
    NabGrid->setObjectName(QStringLiteral("NabGrid"));
    TQelGrid *grid = NabGrid;
    grid->SetQelBroker(pebFINSYS_REPOSITORIES);
    // Without the data module the grid gets no images and no catalogue, but its columns are built
    // all the same.
    if (dmMain) {
        grid->QelDDButtonComponent = dmMain->Repository;
        for (int i = 0; i < dmMain->GlobalImageList->Count(); ++i)
            grid->Images << dmMain->GlobalImageList->Icon(i);
    }
    grid->AutoSubmit = true;
    grid->Editable = true;
    grid->CanDeleteNode = true;
    grid->SortNodeOnly = true;
    grid->ConsiderGlobalID = true;
    grid->ShowSaveToExcel = true;
    grid->SaveSetting = false;
    grid->ImmediateEdit = false;
    grid->UseSecurity = false;
    grid->DontAutoLoad = false;
    grid->HideQelCustomizeBox = true;
    grid->OriginalIDColName = QStringLiteral("ORIGINAL_ID");
    grid->QelNeedToResetOptions = false;
    // SetOptions replaces the whole set, so an option not named here is off; aoRowSelect and
    // aoAutoSort, which the employee tree uses, are among those.
    grid->SetOptions(aoColumnSizing | aoColumnMoving | aoEditing | aoTabThrough | aoCaseInsensitive);
    grid->DefaultRowHeight = 18;
    layout->addWidget(grid);

    colName = column<QelTreelistColumn>(grid, "colName", "Repository", columnnames::ElementName.data());
    colName->ReadOnly = true;
    colName->SetWidth(150);
    colName->SetQelIsDefaultCol(true);
    colHost = column<QelTreelistColumn>(grid, "colHost", "Queue Name", "HOST_NAME");
    auto *description = column<TButtonCellColumn>(grid, "colDescription", "Description", "DESCRIPTION");
    // The page's description dialog takes its length limit from here, so a text typed there ends
    // at 50 characters.
    description->MaxChar = 50;
    colDescription = description;
    colContact = column<QelTreelistColumn>(grid, "colContact", "Contact", "ADMIN_NAME");
    colContactPhone = column<QelTreelistColumn>(grid, "colContactPhone", "Contact Phone #", "ADMIN_PHONE");
    colContactEmail = column<QelTreelistColumn>(grid, "colContactEmail", "Contact Email", "ADMIN_E_MAIL");
    colFlag = column<QelTreeListPickColumn>(grid, "colFlag", "Type", "FLAG");
    colFlag->SetWidth(50);
    colFlag->Items = {TranslateText(QStringLiteral("Remote")), TranslateText(QStringLiteral("Local"))};
    colFlag->DropDownListStyle = true;
    colWebserverPath =
        column<QelTreelistColumn>(grid, "colWebserverPath", "Webserver Path", "WEB_SERVER_PATH");
    colUserNote = column<QelTreelistColumn>(grid, "colUserNote", "User Note", "USER_NOTES");
    colUserNote->MaxChar = 1024;
    colUserNote->SingleLine = false; // a note of several lines
}
