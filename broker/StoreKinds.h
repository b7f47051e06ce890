// Ordinals of the element types, broker kinds, table types and data-field types the broker handles.
// They are the server's numbers and never move.
#pragma once

#include "broker/include/ClearanceNames.h"

namespace storekinds
{

// Element types
constexpr int pmeNONE = 0;
constexpr int pmePROJECT = 1;
constexpr int pmeORGANIZATION = 9;
constexpr int pmeRESOURCE = 13;
constexpr int pmeSETTING = 21;
constexpr int pmeGROUP = 48;
constexpr int pmeDEPARTMENT = 49;
constexpr int pmeOFFICE = 50;
constexpr int pmeFOLDER = 64;
constexpr int pmeCUSTOM = 145;
constexpr int pmeQUEUE = 219;
constexpr int pmeSHAREDACCOUNT = 361;
constexpr int pmeWORKITEM = 362;
constexpr int ElementTypeCount = 363;

// Broker kinds
constexpr int pebNONE = 0;
constexpr int pebRESOURCE = 13;
constexpr int pebSETTING = 21;
constexpr int pebDATAFIELD = 90;
constexpr int pebLOGIN = 91;
constexpr int pebFINSYS_REPOSITORIES = 203;
constexpr int pebFINSYS_XML_MESSAGING = 204;
constexpr int pebFINSYS_EMPLOYEE_FILTER = 206;
constexpr int pebPASSWORD_UPDATE = 208;
constexpr int pebCUSTOM_FIELDS = 423;
constexpr int pebASSIGN_CUSTOM_FIELDS_BROKER = 432;
constexpr int pebWORKFLOW_WIZARD_BROKER = 443;
constexpr int pebASSIGN_DOC_CUSTOM_FIELDS_BROKER = 444;
constexpr int pebASSIGN_RES_CUSTOM_FIELDS_BROKER = 445;
constexpr int pebASSIGN_AST_CUSTOM_FIELDS_BROKER = 446;
constexpr int pebASSIGN_CLIENT_CUSTOM_FIELDS_BROKER = 447;
constexpr int pebFINSYS_COMPLEXWBS = 463;
constexpr int pebFINSYS_SHAREDFERROWACC = 464;
constexpr int BrokerKindCount = 467;

// Table types
constexpr int pttNONE = 0;
constexpr int pttWBS = 1;

// Data-field types
constexpr int pdfCURRENCY = 37;

// Rights bits of the clearance words
using clearance::AdministrationRight;
using clearance::ExtendedRight;

// The brokers of custom-field values.
constexpr bool IsCustomFieldValuesKind(int kind)
{
    return kind == pebASSIGN_CUSTOM_FIELDS_BROKER ||
           (kind >= pebASSIGN_DOC_CUSTOM_FIELDS_BROKER && kind <= pebASSIGN_CLIENT_CUSTOM_FIELDS_BROKER);
}

// The element types of complex work-breakdown structures.
constexpr bool IsComplexWbsType(int type)
{
    return type == pmeFOLDER || type == pmePROJECT || type == pmeSHAREDACCOUNT || type == pmeWORKITEM;
}

constexpr bool IsOrganisationType(int type)
{
    return type == pmeORGANIZATION || type == pmeGROUP || type == pmeDEPARTMENT || type == pmeOFFICE ||
           type == pmeRESOURCE;
}

} // namespace storekinds

// Server message codes the store answers with.
namespace storecodes
{
constexpr int UserNotLoggedIn = 100001;        // "User not logged in"
constexpr int InvalidAction = 100003;          // "Invalid action"
constexpr int InvalidParameter = 100005;       // "Invalid parameter"
constexpr int InternalException = 100010;      // "Internal exception"
constexpr int TextTooLong = 100011;            // "Text entry too long for input field"
constexpr int ConnectionLost = 100012;         // cannot reach the store
constexpr int StoreReadOnly = 100014;          // "IO exception": the store file is read-only
constexpr int DiskFull = 100014;               // "IO exception": the disk holding the store is full
constexpr int StoreBusy = 100019;              // "Server temporarily unavailable": another process writes
constexpr int CannotCreateUnder = 200003;      // "Cannot create under selected item"
constexpr int RecordNotFound = 200004;         // "Record not found"
constexpr int ItemAlreadyDeleted = 200006;     // "Item already deleted"
constexpr int LogonNameTaken = 200010;         // "Resource Logon Name must be unique ..."
constexpr int BadCredentials = 200005;         // "A Resource that matches the username and password ..."
constexpr int PasswordExpired = 200011;        // "Your password has expired"
constexpr int InvalidEntry = 200012;           // "Invalid entry": control characters in a name
constexpr int SettingNotFound = 200017;        // "Settings cannot be found"
constexpr int ItemAlreadyAssigned = 200015;    // "Item has already been assigned"
constexpr int IncompatibleVersion = 200026;    // "Incompatible client version"
constexpr int DeleteInUse = 200030;            // "Cannot delete selected item, item is in use"
constexpr int AssignmentMissing = 200045;      // "Assignment does not exist"
constexpr int ResourceNotFound = 200032;       // "Resource not found"
constexpr int TargetIsSource = 200066;         // "Target is the same as source"
constexpr int CopyParentUnderChild = 200071;   // "Cannot copy parent under child"
constexpr int NoElementRights = 200347;        // "You do not have security rights to access this element"
constexpr int PasswordReused = 200091;         // "Password cannot be re-used"
constexpr int OldPasswordWrong = 200092;       // "Your old password is incorrect"
constexpr int PasswordIsUserName = 200131;     // "The password cannot be the same as the user name"
constexpr int PasswordMaskMismatch = 300094;   // "Your entry does not match the password mask"
constexpr int PasswordEmpty = 300097;          // "Your password cannot be empty"
constexpr int NoResourceRights = 300021;       // "You do not have Create/Modify Resource security rights"
constexpr int NoAdministrationRights = 400008; // "You do not have Sorvath security rights"
} // namespace storecodes
