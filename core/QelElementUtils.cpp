/*
 * Answers questions about element type numbers and serves the drags that carry elements. Captions
 * come from a table indexed by the type number, and the group tests list their types one by one.
 * The custom-field lookups are built on those groups, and so is the choice of cursor in Alt mode.
 * The field colours are process-wide variables that the getters convert or tint at each call. A
 * drag object registers the drag cursors when it is built and later combines the target's answer
 * with the keys held down. The tree-list call goes through whichever hooks are in force at that
 * moment.
 */
#include "core/QelElementUtils.h"

#include "core/QelDragCursors.h"

#include <array>

namespace
{

// The position in the list is the key; the numbers in the margin are only reading aids that the
// compiler does not check. A new caption must replace the blank at its own number, because
// inserting a row would shift every caption after it. More rows than TQelElementTypeCount do not
// compile, while fewer leave null pointers at the end. Captions are not unique: 97 and 98 are both
// "Resource Experience", and 241 and 298 are both "WBS Requirement Task", so a caption cannot be
// turned back into a type number.
constexpr std::array<const char *, TQelElementTypeCount> kElementCaptions = {
    /*   0 */ "None",
    /*   1 */ "Project",
    /*   2 */ "Deliverable",
    /*   3 */ "Task",
    /*   4 */ "Change Request",
    /*   5 */ "Risk",
    /*   6 */ "Issue",
    /*   7 */ "Time Code",
    /*   8 */ "Charge Code",
    /*   9 */ "Organization",
    /*  10 */ "Geography",
    /*  11 */ "Pools",
    /*  12 */ "Contact List",
    /*  13 */ "Resource",
    /*  14 */ "Document",
    /*  15 */ "System Attribute",
    /*  16 */ "",
    /*  17 */ "",
    /*  18 */ "Email",
    /*  19 */ "Topic",
    /*  20 */ "Message",
    /*  21 */ "Setting",
    /*  22 */ "Approval",
    /*  23 */ "Review",
    /*  24 */ "Inspection",
    /*  25 */ "FlowChart Shape",
    /*  26 */ "FlowChart Link",
    /*  27 */ "Calendar Result",
    /*  28 */ "Calendar Exception",
    /*  29 */ "Skill",
    /*  30 */ "Role",
    /*  31 */ "Budget",
    /*  32 */ "Hidden Doc Folder",
    /*  33 */ "Workflow Def",
    /*  34 */ "Domain",
    /*  35 */ "Response Deliverable",
    /*  36 */ "WBS Change Request",
    /*  37 */ "WBS Risk",
    /*  38 */ "Response Task",
    /*  39 */ "WBS Issue",
    /*  40 */ "",
    /*  41 */ "Profile",
    /*  42 */ "Country",
    /*  43 */ "Cplan",
    /*  44 */ "Currency",
    /*  45 */ "Dependency",
    /*  46 */ "Discussion Message",
    /*  47 */ "Timesheet",
    /*  48 */ "Group",
    /*  49 */ "Department",
    /*  50 */ "Office",
    /*  51 */ "Region",
    /*  52 */ "State",
    /*  53 */ "City",
    /*  54 */ "Location",
    /*  55 */ "Classification",
    /*  56 */ "Category One",
    /*  57 */ "Sub-Category",
    /*  58 */ "Work Product",
    /*  59 */ "Milestone",
    /*  60 */ "Summary Task",
    /*  61 */ "Work Instruction",
    /*  62 */ "Procedure",
    /*  63 */ "Software",
    /*  64 */ "Folder",
    /*  65 */ "Change Request Task",
    /*  66 */ "Risk Task",
    /*  67 */ "Issue Task",
    /*  68 */ "Factor",
    /*  69 */ "Trigger",
    /*  70 */ "Workflow Cycle",
    /*  71 */ "Role Category",
    /*  72 */ "Role Classification",
    /*  73 */ "Role Level",
    /*  74 */ "Skill Category",
    /*  75 */ "Skill Calssification",
    /*  76 */ "Skill Level",
    /*  77 */ "Change Request Attribute",
    /*  78 */ "Issue Attribute",
    /*  79 */ "Risk Attribute",
    /*  80 */ "Project attribute",
    /*  81 */ "Deliverable Attribute",
    /*  82 */ "Task Attribute",
    /*  83 */ "Domain Attribute",
    /*  84 */ "Document Attribute",
    /*  85 */ "Notification",
    /*  86 */ "Workflow Outcome",
    /*  87 */ "Workflow Reply",
    /*  88 */ "Workflow Status",
    /*  89 */ "Workflow Attachement",
    /*  90 */ "",
    /*  91 */ "Login",
    /*  92 */ "Pool Access",
    /*  93 */ "Pool Reference",
    /*  94 */ "Pool Company",
    /*  95 */ "Pool Background",
    /*  96 */ "WBS",
    /*  97 */ "Resource Experience",
    /*  98 */ "Resource Experience",
    /*  99 */ "Resource Employer",
    /* 100 */ "",
    /* 101 */ "Resource Background Project History",
    /* 102 */ "Resource Education",
    /* 103 */ "Resource Location",
    /* 104 */ "Resource Readiness",
    /* 105 */ "Pool Attribute",
    /* 106 */ "Sessoin Login",
    /* 107 */ "Invoice",
    /* 108 */ "Cost",
    /* 109 */ "View",
    /* 110 */ "CRI",
    /* 111 */ "Dependencies Predecessor",
    /* 112 */ "Dependencies Successor",
    /* 113 */ "Charge Code Attribute",
    /* 114 */ "Invoice Detail",
    /* 115 */ "Attribute",
    /* 116 */ "Available Charge Codes",
    /* 117 */ "Last TMT Type",
    /* 118 */ "Mail Box",
    /* 119 */ "Communication Mail Inbox",
    /* 120 */ "Communication Mail Outbox",
    /* 121 */ "Communication Mail-Box Sent",
    /* 122 */ "Communication Mail-Box Email",
    /* 123 */ "Communication Mail-Box Notify",
    /* 124 */ "Communication Mail-Box Meeting",
    /* 125 */ "Communication Workflow",
    /* 126 */ "Communication Workflow Pending",
    /* 127 */ "Communication Workflow Closed",
    /* 128 */ "Communication Delete",
    /* 129 */ "Communication Deleted Email",
    /* 130 */ "Deleted Workflow",
    /* 131 */ "Deleted Notify",
    /* 132 */ "Deleted Meeting",
    /* 133 */ "Communication Forum",
    /* 134 */ "Communication Staffing",
    /* 135 */ "Communication Archive",
    /* 136 */ "Communication Archive Email",
    /* 137 */ "Communication Archive Workflow",
    /* 138 */ "Communication Archive Notify",
    /* 139 */ "Communication Archive Meeting",
    /* 140 */ "URL",
    /* 141 */ "Shared Document",
    /* 142 */ "Demand",
    /* 143 */ "Supply",
    /* 144 */ "Single Attribute",
    /* 145 */ "Custom",
    /* 146 */ "Single Classification",
    /* 147 */ "Single Category",
    /* 148 */ "My Assignments",
    /* 149 */ "Task with Assignments",
    /* 150 */ "",
    /* 151 */ "",
    /* 152 */ "",
    /* 153 */ "Security",
    /* 154 */ "Proposal",
    /* 155 */ "Work Products",
    /* 156 */ "Personal Project",
    /* 157 */ "Chart",
    /* 158 */ "Contract",
    /* 159 */ "Time Code Group",
    /* 160 */ "Communication Inbox Workflow",
    /* 161 */ "Communication Sent Notify",
    /* 162 */ "Communication Send Meeting",
    /* 163 */ "Communication Folder",
    /* 164 */ "Communication Closed",
    /* 165 */ "Communication Closed Notify",
    /* 166 */ "Planned",
    /* 167 */ "Baseline",
    /* 168 */ "Baseline Two",
    /* 169 */ "Baseline Three",
    /* 170 */ "Scheduled",
    /* 171 */ "Actual",
    /* 172 */ "Forecast",
    /* 173 */ "Proposed",
    /* 174 */ "Pool History",
    /* 175 */ "Template Folder One",
    /* 176 */ "Template Folder Two",
    /* 177 */ "Project Office",
    /* 178 */ "Method Author",
    /* 179 */ "Resource Manager",
    /* 180 */ "Project Manager",
    /* 181 */ "Project Co-Manager",
    /* 182 */ "Finance",
    /* 183 */ "Co-Finance",
    /* 184 */ "Responsible",
    /* 185 */ "Participants",
    /* 186 */ "Security Level",
    /* 187 */ "Inbox",
    /* 188 */ "Inbox Workflow",
    /* 189 */ "Inbox Notification",
    /* 190 */ "Sent",
    /* 191 */ "Sent Workflow",
    /* 192 */ "Sent Notification",
    /* 193 */ "Closed",
    /* 194 */ "Closed Workflow",
    /* 195 */ "Archive",
    /* 196 */ "Archive Workflow",
    /* 197 */ "Archive Notification",
    /* 198 */ "Deleted",
    /* 199 */ "Deleted Workflow",
    /* 200 */ "Deleted Notification",
    /* 201 */ "Address book Contact",
    /* 202 */ "Address book Pool",
    /* 203 */ "General Workflow",
    /* 204 */ "Email Client",
    /* 205 */ "Address book",
    /* 206 */ "Reposrt",
    /* 207 */ "All Resources",
    /* 208 */ "All Profiles",
    /* 209 */ "All Participants",
    /* 210 */ "Local Templates",
    /* 211 */ "Methods",
    /* 212 */ "Activity",
    /* 213 */ "Requirement",
    /* 214 */ "",
    /* 215 */ "Transferred Work Product",
    /* 216 */ "Transferred Milestone",
    /* 217 */ "Transferred Summary Task",
    /* 218 */ "Repository",
    /* 219 */ "Queue",
    /* 220 */ "Queue Manager",
    /* 221 */ "Report Category",
    /* 222 */ "Scorecard",
    /* 223 */ "Published Scorecard",
    /* 224 */ "Task Milestone",
    /* 225 */ "WBS Requirement",
    /* 226 */ "Defect",
    /* 227 */ "Service Request",
    /* 228 */ "Asset",
    /* 229 */ "Client",
    /* 230 */ "WBS Defect",
    /* 231 */ "WBS Service request",
    /* 232 */ "Vendor",
    /* 233 */ "Defect Task",
    /* 234 */ "Service Request Task",
    /* 235 */ "Requirement Task",
    /* 236 */ "WBS Change Request Task",
    /* 237 */ "WBS Risk Task",
    /* 238 */ "WBS Issue Task",
    /* 239 */ "WBS Defect Task",
    /* 240 */ "WBS Service Request Task",
    /* 241 */ "WBS Requirement Task",
    /* 242 */ "Note Minute",
    /* 243 */ "Stage Notification",
    /* 244 */ "Response Summary Task",
    /* 245 */ "Estimated",
    /* 246 */ "Approved",
    /* 247 */ "Response Milestone",
    /* 248 */ "Sub Project",
    /* 249 */ "",
    /* 250 */ "",
    /* 251 */ "",
    /* 252 */ "",
    /* 253 */ "",
    /* 254 */ "",
    /* 255 */ "",
    /* 256 */ "",
    /* 257 */ "Action",
    /* 258 */ "Action Task",
    /* 259 */ "Wbs Action",
    /* 260 */ "Wbs Action Task",
    /* 261 */ "",
    /* 262 */ "",
    /* 263 */ "",
    /* 264 */ "",
    /* 265 */ "",
    /* 266 */ "",
    /* 267 */ "",
    /* 268 */ "",
    /* 269 */ "",
    /* 270 */ "",
    /* 271 */ "",
    /* 272 */ "",
    /* 273 */ "",
    /* 274 */ "",
    /* 275 */ "",
    /* 276 */ "",
    /* 277 */ "",
    /* 278 */ "",
    /* 279 */ "",
    /* 280 */ "",
    /* 281 */ "Personal Record",
    /* 282 */ "",
    /* 283 */ "Cost Center",
    /* 284 */ "",
    /* 285 */ "",
    /* 286 */ "",
    /* 287 */ "Fake Welcome Page",
    /* 288 */ "Organization",
    /* 289 */ "Project Type 2",
    /* 290 */ "Project Type 3",
    /* 291 */ "Life Cicle",
    /* 292 */ "Deliverable Type 1",
    /* 293 */ "Deliverable Type 2",
    /* 294 */ "Step",
    /* 295 */ "Task Type 1",
    /* 296 */ "Task Type 2",
    /* 297 */ "Staffing Request",
    /* 298 */ "WBS Requirement Task",
    /* 299 */ "WBS Change Request Task",
    /* 300 */ "Alert",
    /* 301 */ "WBS Service Request Task",
    /* 302 */ "WBS Issue Task",
    /* 303 */ "WBS Risk Task",
    /* 304 */ "WBS Defect Task",
    /* 305 */ "Wbs Action Task",
    /* 306 */ "",
    /* 307 */ "",
    /* 308 */ "",
    /* 309 */ "",
    /* 310 */ "",
    /* 311 */ "",
    /* 312 */ "",
    /* 313 */ "",
    /* 314 */ "",
    /* 315 */ "",
    /* 316 */ "",
    /* 317 */ "Fake Type For Chart Layouts",
    /* 318 */ "",
    /* 319 */ "Fake Type For MY_WORK Chart Layouts",
    /* 320 */ "Fake Type For MY_PLANS Chart Layouts",
    /* 321 */ "Fake Type For MY_TEAM_WORK Chart Layouts",
    /* 322 */ "Fake Type For CRI_MY Chart Layouts",
    /* 323 */ "Fake Type For CRI_ALL Chart Layouts",
    /* 324 */ "Fake Type For DOC_MY Chart Layouts",
    /* 325 */ "Fake Type For DOC_ALL Chart Layouts",
    /* 326 */ "",
    /* 327 */ "",
    /* 328 */ "",
    /* 329 */ "",
    /* 330 */ "",
    /* 331 */ "",
    /* 332 */ "",
    /* 333 */ "",
    /* 334 */ "",
    /* 335 */ "",
    /* 336 */ "",
    /* 337 */ "",
    /* 338 */ "",
    /* 339 */ "",
    /* 340 */ "",
    /* 341 */ "",
    /* 342 */ "",
    /* 343 */ "",
    /* 344 */ "",
    /* 345 */ "",
    /* 346 */ "",
    /* 347 */ "",
    /* 348 */ "",
    /* 349 */ "",
    /* 350 */ "",
    /* 351 */ "",
    /* 352 */ "",
    /* 353 */ "",
    /* 354 */ "",
    /* 355 */ "",
    /* 356 */ "Custom Report",
    /* 357 */ "Custom Pivot",
    /* 358 */ "Dataset",
    /* 359 */ "",
    /* 360 */ "",
    /* 361 */ "Ferrow Shared Account",
    /* 362 */ "Ferrow Work Item",
};

} // namespace

// The subtype matters for one folder kind only; with any other type or subtype the result depends
// on the type number alone. An empty result therefore means either a number beyond the table or a
// blank row in it, and isEmpty() does not tell the two apart.
QString GetElementTypeCaption(quint16 elementType, quint8 subType)
{
    // This has to come before the table lookup, since the table knows no subtypes and would give
    // this folder the caption of its plain type.
    if (elementType == pmeFOLDER && subType == pmstMVR_INTG_FOLDER)
        return QStringLiteral("Mvr Intg Folder");
    // A quint16 reaches 65535, far beyond the table, so the number is checked before it is used as
    // an index. A number equal to the table size is already outside.
    if (elementType >= kElementCaptions.size())
        return {};
    // The captions are read as Latin-1, one byte to a character. A caption with an accented letter
    // saved as UTF-8 would show two wrong characters in its place.
    return QString::fromLatin1(kElementCaptions[elementType]);
}

// The members are named singly, so a new project type stays outside the group until it gets its
// own case here. Two case names with the same value would not compile, which guards the list
// against duplicates.
bool IsProjectType(quint16 t)
{
    switch (t) {
    case pmePROJECT:
    case pmePROPOSAL:
    case pmePROJECT_PERSONAL:
    case pmePROJECT_TYPE1:
    case pmePROJECT_TYPE2:
    case pmePROJECT_TYPE3:
        return true;
    default:
        return false;
    }
}

// Holds the plain and the WBS forms of risks, issues, defects and the like, but not their tasks,
// which IsTaskType lists. pmeSUMMARY_TASK and pmeRESPONSE_SUMMARY_TASK belong here despite their
// names, whereas the milestones count as tasks.
bool IsDeliverableType(quint16 t)
{
    switch (t) {
    case pmeDELIVERABLE:
    case pmeCHANGE_REQUEST:
    case pmeRISK:
    case pmeISSUE:
    case pmeRESPONSE_DELIVERABLE:
    case pmeWBS_CHANGE_REQUEST:
    case pmeWBS_RISK:
    case pmeWBS_ISSUE:
    case pmeWORK_PRODUCT:
    case pmeSUMMARY_TASK:
    case pmeREQUIREMENT:
    case pmeWBS_REQUIREMENT:
    case pmeDEFECT:
    case pmeSERVICE_REQUEST:
    case pmeWBS_DEFECT:
    case pmeWBS_SERVICE_REQUEST:
    case pmeRESPONSE_SUMMARY_TASK:
    case pmeACTION_ITEM:
    case pmeWBS_ACTION:
        return true;
    default:
        return false;
    }
}

// Besides the plain tasks this takes in the milestones, the assignments, the tasks of scope items
// in plain and WBS form, and the effort types. No name in this list also stands in the deliverable
// list, so the two groups can be tested in either order.
bool IsTaskType(quint16 t)
{
    switch (t) {
    case pmeTASK:
    case pmeRESPONSE_TASK:
    case pmeMILESTONE:
    case pmeCHANGE_REQUEST_TASK:
    case pmeRISK_TASK:
    case pmeISSUE_TASK:
    case pmeTASK_ASSIGNMENT:
    case pmeDEFECT_TASK:
    case pmeSERVICE_REQUEST_TASK:
    case pmeREQUIREMENT_TASK:
    case pmeWBS_CHANGE_REQUEST_TASK:
    case pmeWBS_RISK_TASK:
    case pmeWBS_ISSUE_TASK:
    case pmeWBS_DEFECT_TASK:
    case pmeWBS_SERVICE_REQUEST_TASK:
    case pmeWBS_REQUIREMENT_TASK:
    case pmeRESPONSE_MILESTONE:
    case pmeACTION_TASK:
    case pmeWBS_ACTION_TASK:
    case pmeREQ_TASK_EFFORT:
    case pmeCR_TASK_EFFORT:
    case pmeSR_TASK_EFFORT:
    case pmeISSUE_TASK_EFFORT:
    case pmeRISK_TASK_EFFORT:
    case pmeDEFECT_TASK_EFFORT:
    case pmeACTION_TASK_EFFORT:
        return true;
    default:
        return false;
    }
}

// This group cuts across two others: each item type here is also in IsDeliverableType and each
// item task also in IsTaskType, so a caller that tells the groups apart must test this one first.
// The WBS forms are left out: pmeRISK is a scope item, pmeWBS_RISK is only a deliverable.
// Membership also decides whether an Alt drag shows the move cursor.
bool IsScopeItemType(quint16 t)
{
    switch (t) {
    case pmeCHANGE_REQUEST:
    case pmeRISK:
    case pmeISSUE:
    case pmeCHANGE_REQUEST_TASK:
    case pmeRISK_TASK:
    case pmeISSUE_TASK:
    case pmeREQUIREMENT:
    case pmeDEFECT:
    case pmeSERVICE_REQUEST:
    case pmeDEFECT_TASK:
    case pmeSERVICE_REQUEST_TASK:
    case pmeREQUIREMENT_TASK:
    case pmeACTION_ITEM:
    case pmeACTION_TASK:
        return true;
    default:
        return false;
    }
}

// Links and note minutes count as documents too. A type added here changes three results at once:
// the custom-field folder, the custom-field broker and the cursor of an Alt drag.
bool IsDocumentType(quint16 t)
{
    switch (t) {
    case pmeDOCUMENT:
    case pmeWORK_INSTRUCTION:
    case pmePROCEDURE:
    case pmeSOFTWARE:
    case pmeURL:
    case pmeNOTE_MINUTE:
        return true;
    default:
        return false;
    }
}

// A group of one. The custom-field lookups below compare with pmeASSET themselves, so a second
// asset type would have to be added there as well as here.
bool IsAssetType(quint16 t)
{
    return t == pmeASSET;
}

// The first matching group wins. Each id is filled up with underscores to exactly 32 characters,
// and these belong to the id: "SC_CLIENT_CUSTOM_FIELD_FOLDER" has 29 and takes three more.
// Trimming them would give a different id.
QString GetCustomFieldFolderId(quint16 t)
{
    // Projects, scope items, deliverables and tasks share one folder, so the overlap between the
    // scope items and the other groups has no effect on the result.
    if (IsProjectType(t) || IsScopeItemType(t) || IsDeliverableType(t) || IsTaskType(t))
        return QStringLiteral("SC_WBS_CRI_CUSTOM_FIELD_FOLDER__");
    if (IsDocumentType(t))
        return QStringLiteral("SC_DOCUMENT_CUSTOM_FIELD_FOLDER_");
    // Cities and personal records share the folder of the resources. The same three types are
    // tested in GetCustomFieldsBrokerType, and the two lists must stay equal for folder and broker
    // to match.
    if (t == pmeRESOURCE || t == pmeCITY || t == pmePERSONAL_RECORD)
        return QStringLiteral("SC_RESOURCE_CUSTOM_FIELD_FOLDER_");
    if (t == pmeCLIENT)
        return QStringLiteral("SC_CLIENT_CUSTOM_FIELD_FOLDER___");
    if (t == pmeASSET)
        return QStringLiteral("SC_ASSET_CUSTOM_FIELD_FOLDER____");
    // Any other type has no custom-field folder, and the caller gets a null string that it has to
    // expect.
    return {};
}

// Follows the split of GetCustomFieldFolderId, but the work types have no test of their own and
// reach the general broker through the last line.
quint16 GetCustomFieldsBrokerType(quint16 t)
{
    if (IsDocumentType(t))
        return pebASSIGN_DOC_CUSTOM_FIELDS_BROKER;
    if (t == pmeRESOURCE || t == pmeCITY || t == pmePERSONAL_RECORD)
        return pebASSIGN_RES_CUSTOM_FIELDS_BROKER;
    if (t == pmeCLIENT)
        return pebASSIGN_CLIENT_CUSTOM_FIELDS_BROKER;
    if (t == pmeASSET)
        return pebASSIGN_AST_CUSTOM_FIELDS_BROKER;
    // Also the answer for types without a custom-field folder. The result thus never says that a
    // type has no custom fields; only the empty folder id does.
    return pebASSIGN_CUSTOM_FIELDS_BROKER;
}

// The ids are compared as text, not as numbers, so "02147483647" or an id with a blank around it
// is not reserved. The range starts at 2147483641; 2147483640 is an ordinary id, and so is the
// empty text.
bool IsReservedId(const QString &id)
{
    // Built once at the first call and kept, so later calls only compare strings.
    static const QString kReserved[] = {
        QStringLiteral("2147483641"), QStringLiteral("2147483642"), QStringLiteral("2147483643"),
        QStringLiteral("2147483644"), QStringLiteral("2147483645"), QStringLiteral("2147483646"),
        QStringLiteral("2147483647"),
    };
    for (const QString &r : kReserved)
        if (id == r)
            return true;
    return false;
}

// Plain variables without a lock, so they should be changed on the thread that reads them. A new
// value shows at the next getter call, while a QColor fetched earlier keeps the old colour.
TColor FieldColor = clWindow;
TColor ValueFontColor = clWindowText;
TColor NoAccessFontColor = clGray;

QColor GetFieldColor()
{
    return FieldColor.ToQColor();
}
QColor GetValueFontColor()
{
    return ValueFontColor.ToQColor();
}
QColor GetNoAccessFontColor()
{
    return NoAccessFontColor.ToQColor();
}
// Derived from FieldColor at each call, so a changed field colour carries over without a second
// setting. The tint amount is 20, against 28 for the two back colours below.
QColor GetReadOnlyFieldColor()
{
    return TintColor(FieldColor, 20);
}
QColor GetReadOnlyBackColor()
{
    return TintColor(FieldColor, 28);
}
// Gives the same colour as GetReadOnlyBackColor, but through its own amount; changing one leaves
// the other as it is.
QColor GetInactiveBackColor()
{
    return TintColor(FieldColor, 28);
}

// Takes over the element event, which may be null for a drag that carries no element.
TQelDragObject::TQelDragObject(QWidget *control, std::unique_ptr<TBaseElementEventObject> elementEvent)
    : TDragControlObject(control), m_elementEvent(std::move(elementEvent))
{
    // GetDragCursor answers with cursor numbers that the screen must know by then, so they are
    // registered before the object can be asked. Each new drag object repeats the call.
    RegisterQelDragCursors();
}

// Reads the key at the moment of the call, so pressing or releasing Alt during a drag counts from
// the next request. With ForceAltMode set the key plays no part.
bool TQelDragObject::IsAltMode() const
{
    return ForceAltMode || TDragManager::AltDown();
}

// The target has to set DropAccepted and DropAsChild before this is called, as the answer rests on
// the values they hold now. The order of the tests sets the precedence: refusal first, then Alt,
// then Ctrl.
TCursor TQelDragObject::GetDragCursor(bool, int, int)
{
    const bool ctrl = TDragManager::CtrlDown();
    // A refusal returns before InAltMode is written, so that field keeps the value of the last
    // accepted request.
    if (!DropAccepted)
        return ctrl ? crCopyNone : crNoDrop;
    InAltMode = IsAltMode();
    if (InAltMode) {
        // Scope items and documents are moved, anything else is linked: a dragged pmeRISK shows
        // crMove, a pmeTASK crDependency. Without an element event the answer is crDependency too.
        const bool moves = m_elementEvent && (IsScopeItemType(m_elementEvent->ElementType) ||
                                              IsDocumentType(m_elementEvent->ElementType));
        return moves ? crMove : crDependency;
    }
    // Ctrl turns accepting into copying, and DropAsChild picks the child or the level form: with
    // both set the answer is crCopyChild (261), with neither crAcceptLevel (257).
    if (ctrl)
        return DropAsChild ? crCopyChild : crCopyLevel;
    return DropAsChild ? crAcceptChild : crAcceptLevel;
}

// Empty braces leave the std::function without a target, which CallTreeListHook takes as no hook.
TElementUtilsHooks TElementUtilsHooks::Defaults()
{
    return {};
}

// A result of 0 can mean that no hook is set or that the hook itself returned 0.
int CallTreeListHook(QWidget *treeList, int a, int b)
{
    // A reference into the hooks in force, not a copy, so those hooks must stay in place until the
    // call returns.
    const TTreeListHook &hook = ElementUtilsHooks().TreeListHook;
    return hook ? hook(treeList, a, b) : 0;
}
