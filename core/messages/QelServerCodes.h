// The server message codes the program raises or tests by name; their texts are in the message table.
#pragma once

#include <QtGlobal>

namespace servercodes
{
constexpr qint32 InternalException = 100010;      // "Internal exception"
constexpr qint32 TextTooLong = 100011;            // "Text entry too long for input field"
constexpr qint32 ConnectionFailed = 100012;       // "You are unable to connect to the database, ..."
constexpr qint32 PasswordExpired = 200011;        // "Your password has expired"
constexpr qint32 InvalidEntry = 200012;           // "Invalid entry"
constexpr qint32 IncompatibleVersion = 200026;    // "Incompatible client version"
constexpr qint32 NoConfiguration = 300005;        // "You have not set up your configuration settings"
constexpr qint32 InvalidDefaultProfile = 300006;  // "Default is an invalid Profile"
constexpr qint32 NoItemSelected = 300008;         // "Invalid request. No item selected"
constexpr qint32 ItemAlreadyAssigned = 300015;    // "Item is already assigned"
constexpr qint32 DuplicateProfileName = 300034;   // "Duplicate profile names not allowed"
constexpr qint32 FileCannotBeSaved = 300035;      // "File cannot be saved"
constexpr qint32 ItemsCannotBeDeleted = 300054;   // "These items cannot be deleted"
constexpr qint32 ItemCannotBeDeletedNow = 300055; // "Item cannot be deleted at this time"
constexpr qint32 ItemUnavailable = 300056;        // "This item is unavailable at this time and/or ..."
constexpr qint32 EmptyProfileValue = 300058;      // "Empty values not allowed for Profile"
constexpr qint32 DeleteOneAtATime = 300071;       // "You can only delete one item at a time"
constexpr qint32 ConnectionLost = 300074;         // "Connection Lost"
constexpr qint32 PasswordEntriesDiffer = 300092;  // "Your password entries do not match"
constexpr qint32 PasswordMaskMismatch = 300094;   // "Your entry does not match the password mask"
constexpr qint32 PasswordEmpty = 300097;          // "Your password cannot be empty"
constexpr qint32 PasswordIsUserName = 300098;     // "Your password cannot be the same as your username"
constexpr qint32 MoveSelectedObjects = 300160;    // "Do you want to move all selected objects?"
constexpr qint32 SearchTooManyWords = 300161;     // "Search phrase cannot contain more than 10 words"
constexpr qint32 QueueManagerRequired = 400000;   // "A queue manager is required for the creation of ..."
constexpr qint32 QueueNameRequired = 400001;      // "A queue name is required ..."
constexpr qint32 QueueTypeRequired = 400003;      // "A queue type is required ..."
constexpr qint32 ContactNameRequired = 400004;    // "A contact name is required ..."
constexpr qint32 ContactPhoneRequired = 400005;   // "A contact phone number is required ..."
constexpr qint32 ContactEmailRequired = 400006;   // "A contact e-mail address is required ..."
constexpr qint32 NoAdministrationRights = 400008; // "You do not have Sorvath security rights"
constexpr qint32 WebServerPathRequired = 400009;  // "A web server path is required ..."
constexpr qint32 UserNoteRequired = 400010;       // "A user note is required ..."
} // namespace servercodes
