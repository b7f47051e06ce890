/*
 * Answers which rights a set of security ids grants, with rights held as bits in numbered 32-bit
 * words. GetSecurity is the main path: it splits the id text, merges the cached rights of each id
 * into a new object, reloads the cache once if an id is missing, and finally adds the parent's
 * rights. The name tables tie a word number and a bit number to a readable name, and their lengths
 * also yield the full mask that GrantAll uses. The cache, the hooks and the unrestricted switch
 * are shared by the whole program, so a reload affects later lookups everywhere.
 */
#include "core/QelSecurity.h"

#include "core/QelMessageBoxHook.h"
#include "core/QelTranslateHook.h"

#include <QHash>

namespace
{

// clang-format off
const char *const kTSecureByte1OpNames[32] = {
    "soB1_PRJ_ASSIGNMENT_TYPE_VIEW_SEC", "soB1_PRJ_CALENDAR_VIEW_SEC", "soB1_PRJ_CURRENCY_VIEW_SEC",
    "soB1_CRI_SET_AS_CANCEL_DEF_SEC", "soB1_PRJ_CONFIGURATION_VIEW_SEC", "soB1_PRJ_VIEW_PURSUIT_SEC",
    "soB1_PRJ_VIEW_URL_SETTING_SEC", "soB1_CAN_VIEW_BUDGET_SETTINGS_SEC", "soB1_VIEW_USE_PRJ_ASSIGN_EST_SEC",
    "soB1_CAN_VIEW_STATE_NOTIFICATION_SEC", "soB1_CAN_VIEW_TIME_CODES_SEC", "soB1_CAN_VIEW_DEFAULT_SCORECARD_SEC",
    "soB1_CRI_CAN_VIEW_EXTERNAL_NUM_SEC", "soB1_CRI_CAN_VIEW_CLIENT_NAME_SEC", "soB1_CRI_CAN_VIEW_DUPLICATE_NUM_SEC",
    "soB1_CRI_CAN_VIEW_TARGET_DATE_SEC", "soB1_CRI_CAN_VIEW_PROPOSED_BY_SEC", "soB1_CRI_CAN_VIEW_CLOSED_BY_SEC",
    "soB1_CRI_CAN_VIEW_APPROVED_BY_SEC", "soB1_CRI_CAN_VIEW_APPROVED_COST_SEC", "soB1_CRI_CAN_VEIW_RISK_MATRIX_SEC",
    "soB1_PRJ_CREATE_CALENDAR_EXCEPTIONS_SEC", "soB1_CRI_CAN_VIEW_DUPLICATES_SEC", "soB1_CRI_VIEW_QUANT_IMPACT_SEC",
    "soB1_CAN_MOVE_PROJECTS_SEC", "soB1_CRI_CAN_VIEW_MITIGATION_FACTOR_SEC", "soB1_DOC_VIEW_VISIBLE_AT_PRJ_SEC",
    "soB1_DOC_VIEW_KEYWORD_SEC", "soB1_DOC_VIEW_DOC_SUMMARY_SEC", "soB1_NOTE_MIN_VIEW_DESCRIPTION_SEC",
    "soB1_CRI_CAN_VIEW_OCCURRED_DATE_SEC", "soB1_NONE",
};

// The position in a table is the ordinal that SecureByteName takes, so new names may not be put in
// the middle without renumbering. This table has 30 entries, the last being soB2_NONE, which
// leaves 29 rights at ordinals 0 to 28. The placeholder soB2_NOT_IN_USE_2 holds ordinal 14 so that
// the names after it keep their places.
const char *const kTSecureByte2OpNames[30] = {
    "soB2_CRI_CAN_VIEW_REASSIGNED_NUM", "soB2_VIEW_TIME_PHASING_SEC", "soB2_PORTFOLIO_CAN_VIEW_BUBBLE_SEC",
    "soB2_DISCOUNT_RATE_VIEW_SEC", "soB2_PRJ_VIEW_URLS_SEC", "soB2_PORTFOLIO_CAN_VIEW_SCORECARD_SEC",
    "soB2_CAN_MOVE_ITEM", "soB2_NonSecureData", "soB2_CAN_VIEW_WBS_SCHEDULE_INFO_SEC",
    "soB2_CAN_VIEW_DOC_PROPERTIES_SEC", "soB2_CAN_VIEW_CALC_LEVEL_RESULTS_SEC", "soB2_CAN_VIEW_FINANCIAL_SYSTEM_SEC",
    "soB2_PORTFOLIO_CAN_VIEW_REPORTS_SEC", "soB2_RANK_VIEW_SEC", "soB2_NOT_IN_USE_2",
    "soB2_PRJ_CAN_VIEW_DO_EV_CALC_SEC", "soB2_NOTE_MIN_VIEW_VISIBLE_AT_PRJ_SEC", "soB2_PRJ_CAN_VIEW_ROLLUP_SETTINGS",
    "soB2_PRJ_VIEW_TIMESHEET_APPROVAL_SEC", "soB2_CAN_LOCK_UNLOCK", "soB2_PRJ_CAN_VIEW_DESCRIPTION_SEC",
    "soB2_CAN_VIEW_ALL_DELETED_DOCS", "soB2_PRJ_CAN_COPY_CALC_RES_WITH_DATE_VIOLATION", "soB2_CAN_DELETE_PUBLIC_CRI_SEC",
    "soB2_CAN_MARK_ELEMENTS_SEC", "soB2_CAN_VIEW_ASSIGNED_ORGS", "soB2_CAN_VIEW_WORKFLOW_SCHEDULING",
    "soB2_CAN_VIEW_WORKFLOW_ELEMENT_ASSOCIATION", "soB2_CAN_VIEW_WORKFLOW_ROLE_MAPPING", "soB2_NONE",
};

// Some ordinals line up with the view names of word 1, but not all of them. Ordinal 15 is the
// target date in both tables, while ordinal 1 is the calendar view there and the rollup settings
// here, so an edit right can't be derived from a view right by changing the word alone.
const char *const kTSecureByte3OpNames[32] = {
    "soB3_PRJ_ASSIGNMENT_TYPE_EDIT_SEC", "soB3_PRJ_CAN_EDIT_ROLLUP_SETTINGS", "soB3_PRJ_CAN_DECOMMISSION",
    "soB3_CRI_CAN_PUBLISH_TO_TEMP_SEC", "soB3_PRJ_CONFIGURATION_EDIT_SEC", "soB3_PRJ_EDIT_PURSUIT_SEC",
    "soB3_PRJ_EDIT_URL_SETTING_SEC", "soB3_CAN_EDIT_BUDGET_SETTINGS_SEC", "soB3_EDIT_USE_PRJ_ASSIGN_EST_SEC",
    "soB3_CAN_EDIT_STATE_NOTIFICATION_SEC", "soB3_CAN_SET_TASK_AS_MANDATORY", "soB3_CAN_EDIT_STATE",
    "soB3_CRI_CAN_EDIT_EXTERNAL_NUM_SEC", "soB3_CRI_CAN_EDIT_CLIENT_NAME_SEC", "soB3_CRI_CAN_EDIT_DUPLICATE_NUM_SEC",
    "soB3_CRI_CAN_EDIT_TARGET_DATE_SEC", "soB3_CRI_CAN_EDIT_PROPOSED_BY_SEC", "soB3_CRI_CAN_EDIT_CLOSED_BY_SEC",
    "soB3_CRI_CAN_EDIT_APPROVED_BY_SEC", "soB3_CRI_CAN_EDIT_APPROVED_COST_SEC", "soB3_CRI_CAN_EDIT_RISK_MATRIX_SEC",
    "soB3_PRJ_EDIT_TIMESHEET_APPROVAL_SEC", "soB3_PUBLISH_FOLDER_SEC", "soB3_CRI_EDIT_QUANT_IMPACT_SEC",
    "soB3_NOTE_MIN_EDIT_VISIBLE_AT_PRJ_SEC", "soB3_CRI_CAN_EDIT_MITIGATION_FACTOR_SEC", "soB3_DOC_EDIT_VISIBLE_AT_PRJ_SEC",
    "soB3_DOC_EDIT_KEYWORD_SEC", "soB3_DOC_EDIT_DOC_SUMMARY_SEC", "soB3_NOTE_MIN_EDIT_DESCRIPTION_SEC",
    "soB3_CRI_CAN_EDIT_OCCURRED_DATE_SEC", "soB3_NONE",
};

// Ordinal 0 is soB4_NonSecureData, one of the two rights that the TSecurityObject constructor
// turns on. The placeholder at ordinal 29 counts as a right when the full mask is worked out.
const char *const kTSecureByte4OpNames[32] = {
    "soB4_NonSecureData", "soB4_CRI_CAN_EDIT_REASSIGNED_NUM", "soB4_EDIT_TIME_PHASING_SEC",
    "soB4_PORTFOLIO_CAN_PUBLISH_BUBBLE_SEC", "soB4_DISCOUNT_RATE_EDIT_SEC", "soB4_CAN_DELETE_WITH_ACTUALS_SEC",
    "soB4_CAN_SYNC_FINANCIAL_SEC", "soB4_CAN_SET_PRJ_AS_DEFAULT_SEC", "soB4_CAN_ARCHIVE_PRJ_SEC",
    "soB4_DOC_CAN_PUBLISH_TO_TEMP_SEC", "soB4_CAN_CHANGE_TASK_TYPE", "soB4_CAN_IMPORT_EXPORT_SEC",
    "soB4_CAN_MERGE_PRJ_SEC", "soB4_CAN_CREATE_LOCAL_ATTR_SEC", "soB4_CRI_CAN_TRANSFER_TO_WBS_SEC",
    "soB4_CRI_CAN_TRANSFER_TO_CRI_SEC", "soB4_CRI_CAN_TRANSFER_ACROSS_PRJ_SEC", "soB4_DOC_CAN_SAVE_AS_SEC",
    "soB4_DOC_CAN_CHECK_OUT_TO_SEC", "soB4_DOC_CAN_MOVE_ACROSS_PRJ_SEC", "soB4_SCORE_CAN_PUBLISH_SEC",
    "soB4_SCORE_CAN_ACTIVATE_DEACTIVATE_SEC", "soB4_CAN_EDIT_DEFAULT_TIMECODES_SEC", "soB4_BASELINE_EST_DATES_COST_BENEF_SEC",
    "soB4_BASELINE_SCHED_DATES_COST_BENEF_SEC", "soB4_PRJ_CAN_LEVEL_WITH_QEL", "soB4_PRJ_CAN_COPY_CALC_RESULTS",
    "soB4_POOLS_CAN_EDIT_SECURITY_ROLE_SEC", "soB4_PRJ_CAN_EDIT_DO_EV_CALC_SEC", "soB4_NOT_IN_USE_2",
    "soB4_EDIT_TASK_EFFORT_DUR_SEC", "soB4_NONE",
};

// Two placeholders at ordinals 12 and 13 keep the later names in place. They are ordinary entries
// to SecureByteName and SecureByteOrdinal, which treat them like any other name.
const char *const kTSecureByte5OpNames[32] = {
    "soB5_BASELINE_CROSS_CHARGES", "soB5_REF_NUM_VIEW_SEC", "soB5_CAN_VIEW_DEFAULT_TIMECODES_SEC",
    "soB5_EST_DATES_VIEW_SEC", "soB5_BALLPARK_COST_VIEW_SEC", "soB5_PRIORITY_VIEW_SEC",
    "soB5_ELEMENT_SECURITY_VIEW_SEC", "soB5_CAN_VIEW_COST_SEC", "soB5_CAN_VIEW_RATES_SEC",
    "soB5_CAN_VIEW_PERCENT_COMPLETE_SE", "soB5_CAN_VIEW_CONSTRAINTS_SEC", "soB5_CAN_MOVE_TEMP_SEC",
    "soB5_NOT_IN_USE_1", "soB5_NOT_IN_USE_2", "soB5_CAN_VIEW_BUDGET_VARIANCE",
    "soB5_CAN_VIEW_SCHED_EFFORT_VARIANCE", "soB5_CAN_VIEW_BASELINE_SEC", "soB5_CAN_VIEW_APPROVED_SEC",
    "soB5_ATTRIBUTES_VEIW_SEC", "soB5_CAN_VIEW_TOTAL_SEC", "soB5_SCORECARD_VIEW_SEC",
    "soB5_CAN_VIEW_PROFIT_SEC", "soB5_CAN_VIEW_BENEFIT_SEC", "soB5_CAN_VIEW_EARNED_VALUE_SEC",
    "soB5_CAN_VIEW_EXPENSE_CAPITAL_SEC", "soB5_CAN_VIEW_ASSIGNMENTS_SEC", "soB5_DEPENDENCY_VIEW_SEC",
    "soB5_VIEW_HISTORY_SEC", "soB5_CRI_GOD_LIKE_SECURITY_SEC", "soB5_DOC_GOD_LIKE_SECURITY_SEC",
    "soB5_CAN_VIEW_CLIENTCOSTCENTER_SEC", "soB5_NONE",
};

// Partly parallel to word 5: ordinal 8 is the rates right in both, to view there and to edit here.
// Ordinal 12 breaks the pattern, being a placeholder there and the planned edit right here.
const char *const kTSecureByte6OpNames[32] = {
    "soB6_RANK_EDIT_SEC", "soB6_REF_NUM_EDIT_SEC", "soB6_PUBLISHED_EDIT_SEC",
    "soB6_EST_DATES_EDIT_SEC", "soB6_BALLPARK_COST_EDIT_SEC", "soB6_PRIORITY_EDIT_SEC",
    "soB6_ELEMENT_SECURITY_EDIT_SEC", "soB6_CAN_EDIT_COST_SEC", "soB6_CAN_EDIT_RATES_SEC",
    "soB6_CAN_EDIT_PERCENT_COMPLETE_SEC", "soB6_CAN_EDIT_CONSTRAINTS_SEC", "soB6_CAN_CLEAR_BASELINE_SEC",
    "soB6_CAN_EDIT_PLANNED_SEC", "soB6_CAN_EDIT_SCHEDULE_SEC", "soB6_CAN_EDIT_ACTUAL_SEC",
    "soB6_NOT_IN_USE_1", "soB6_CAN_EDIT_BASELINE_SEC", "soB6_CAN_EDIT_APPROVED_SEC",
    "soB6_ATTRIBUTES_EDIT_SEC", "soB6_CAN_ASSIGN_PROFILE_SEC", "soB6_SCORECARD_EDIT_SEC",
    "soB6_CAN_ASSIGN_PARTICIPANT_SEC", "soB6_CAN_EDIT_BENEFIT_SEC", "soB6_CAN_COPY_TO_PLAN_SEC",
    "soB6_CAN_EDIT_EXPENSE_CAPITAL_SEC", "soB6_CAN_COMMIT_AFFECTED_SEC", "soB6_DEPENDENCY_EDIT_SEC",
    "soB6_CAN_BASELINE_UNLIMITED_SEC", "soB6_NOT_IN_USE_2", "soB6_CHECK_IN_ALL_SEC",
    "soB6_CAN_CLOSE_TASK_SEC", "soB6_NONE",
};

// Three of the four rights that GrantAll treats specially are in this word: all exceptions at
// ordinal 0, all documents at ordinal 10 and deletion of public documents at ordinal 13.
const char *const kTSecureByte7OpNames[32] = {
    "soB7_CAN_VIEW_ALL_EXCEPTIONS_SEC", "soB7_CAN_CREATE_REQ_SEC", "soB7_CAN_CREATE_CR_SEC",
    "soB7_CAN_CREATE_SR_SEC", "soB7_CAN_CREATE_RISK_SEC", "soB7_CAN_CREATE_DEFECT_SEC",
    "soB7_CAN_CREATE_ISSUE_SEC", "soB7_CAN_CREATE_ACTION_SEC", "soB7_CAN_CREATE_DOC_SEC",
    "soB7_CAN_CREATE_NOTE_MIN_SEC", "soB7_CAN_VIEW_ALL_DOCUMENTS_SEC", "soB7_CAN_CREATE_CRI_FOLDER_SEC",
    "soB7_CAN_CREATE_DOC_FOLDER_SEC", "soB7_CAN_DELETE_PUBLIC_DOC_SEC", "soB7_CAN_UNLOCK_ANY",
    "soB7_CAN_PERMANENTLY_DELETE_DOCS", "soB7_CAN_DELETE_ITEM_SEC", "soB7_CAN_RENAME_ITEM_SEC",
    "soB7_CAN_CHANGE_ITEM_TYPE", "soB7_CAN_BREAKDOWN_ITEMS_SEC", "soB7_CAN_ACCEPT_REJECT_FORECAST_DATES_SEC",
    "soB7_CAN_ASSIGN_PROFILE_TO_PRJ_SEC", "soB7_CAN_ASSIGN_RES_TO_PRJ_EFFORT_SEC", "soB7_CAN_EDIT_SECURITY_LEVEL_SEC",
    "soB7_CAN_REPLACE_PROFILE_SEC", "soB7_CAN_REMOVE_RESOURCE_SEC", "soB7_CAN_REMOVE_PROFILE_SEC",
    "soB7_CAN_MODIFY_SEARCH_OPTIONS_SEC", "soB7_CAN_ACCEPT_REJECT_EETC_BUDGET_SEC", "soB7_CAN_CHANGE_EETC_SEC",
    "soB7_CAN_ASSIGN_RESOURCE_SEC", "soB7_NONE",
};

// Ordinals 23 to 28 are placeholders whose numbers are not in sequence, so go by the position and
// not by the number in the name. This word also has a NonSecureData entry, at ordinal 10, but the
// constructor doesn't set it.
const char *const kTSecureByte8OpNames[32] = {
    "soB8_ATTRRIBUTES_ADD_REM_SEC", "soB8_CAN_ADD_REM_BENEFIT_SEC", "soB8_CAN_ADD_REM_EXPENSE_CAPITAL_SEC",
    "soB8_SCORECARD_ADD_REM_SEC", "soB8_DEPENDENCY_ADD_REM_SEC", "soB8_DISCOUNT_RATE_ADD_REM_SEC",
    "soB8_CAN_ADD_REM_DEFAULT_SCORECARD_SEC", "soB8_CRI_CAN_ADD_REM_DUPLICATES_SEC", "soB8_CAN_EDIT_PRJ_DOC_SETTINGS_SEC",
    "soB8_ADD_REM_TIME_CODES_SEC", "soB8_NonSecureData", "soB8_CAN_START_WORKFLOW",
    "soB8_CAN_STOP_WORKFLOW", "soB8_CAN_EDIT_CLIENTCOSTCENTER_SEC", "soB8_CAN_ADD_REM_CLIENTCOSTCENTER_SEC",
    "soB8_CAN_ROLLUP_EV_SEC", "soB8_CAN_EDIT_ASSIGNED_ORGS", "soB8_PT_TIMESHEETS_STEP",
    "soB8_CAN_ENFORCE_TC_TIMESHEETS", "soB8_CAN_EDIT_WORKFLOW_SCHEDULING", "soB8_CAN_STOP_SCHEDULED_WORKFLOW",
    "soB8_CAN_EDIT_WORKFLOW_ELEMENT_ASSOCIATION", "soB8_CAN_EDIT_WORKFLOW_ROLE_MAPPING", "soB8_NOT_IN_USE_5",
    "soB8_NOT_IN_USE_1", "soB8_NOT_IN_USE_2", "soB8_NOT_IN_USE_4",
    "soB8_NOT_IN_USE_6", "soB8_NOT_IN_USE_3", "soB8_CAN_EDIT_MVR_INT_FOLDER_SEC",
    "soB8_PT_TIMESHEETS_STEP_WITH_RATES", "soB8_NONE",
};

// Three groups of ten, PRJ, TASK and DEL, follow one another, so number n of a group is at ten
// times the group's index plus n - 1. TASK number 3 is thus at 10 + 2 = 12. The closing soB9_NONE
// is at ordinal 30.
const char *const kTSecureByte9OpNames[31] = {
    "soB9_PRJ_CAN_VIEW_RTF_1", "soB9_PRJ_CAN_VIEW_RTF_2", "soB9_PRJ_CAN_VIEW_RTF_3",
    "soB9_PRJ_CAN_VIEW_RTF_4", "soB9_PRJ_CAN_VIEW_RTF_5", "soB9_PRJ_CAN_VIEW_RTF_6",
    "soB9_PRJ_CAN_VIEW_RTF_7", "soB9_PRJ_CAN_VIEW_RTF_8", "soB9_PRJ_CAN_VIEW_RTF_9",
    "soB9_PRJ_CAN_VIEW_RTF_10", "soB9_TASK_CAN_VIEW_RTF_1", "soB9_TASK_CAN_VIEW_RTF_2",
    "soB9_TASK_CAN_VIEW_RTF_3", "soB9_TASK_CAN_VIEW_RTF_4", "soB9_TASK_CAN_VIEW_RTF_5",
    "soB9_TASK_CAN_VIEW_RTF_6", "soB9_TASK_CAN_VIEW_RTF_7", "soB9_TASK_CAN_VIEW_RTF_8",
    "soB9_TASK_CAN_VIEW_RTF_9", "soB9_TASK_CAN_VIEW_RTF_10", "soB9_DEL_CAN_VIEW_RTF_1",
    "soB9_DEL_CAN_VIEW_RTF_2", "soB9_DEL_CAN_VIEW_RTF_3", "soB9_DEL_CAN_VIEW_RTF_4",
    "soB9_DEL_CAN_VIEW_RTF_5", "soB9_DEL_CAN_VIEW_RTF_6", "soB9_DEL_CAN_VIEW_RTF_7",
    "soB9_DEL_CAN_VIEW_RTF_8", "soB9_DEL_CAN_VIEW_RTF_9", "soB9_DEL_CAN_VIEW_RTF_10",
    "soB9_NONE",
};

// Same layout as word 9, with the groups SUM, PHASE and MILE. MILE number 1 is at ordinal 20.
const char *const kTSecureByte10OpNames[31] = {
    "soB10_SUM_CAN_VIEW_RTF_1", "soB10_SUM_CAN_VIEW_RTF_2", "soB10_SUM_CAN_VIEW_RTF_3",
    "soB10_SUM_CAN_VIEW_RTF_4", "soB10_SUM_CAN_VIEW_RTF_5", "soB10_SUM_CAN_VIEW_RTF_6",
    "soB10_SUM_CAN_VIEW_RTF_7", "soB10_SUM_CAN_VIEW_RTF_8", "soB10_SUM_CAN_VIEW_RTF_9",
    "soB10_SUM_CAN_VIEW_RTF_10", "soB10_PHASE_CAN_VIEW_RTF_1", "soB10_PHASE_CAN_VIEW_RTF_2",
    "soB10_PHASE_CAN_VIEW_RTF_3", "soB10_PHASE_CAN_VIEW_RTF_4", "soB10_PHASE_CAN_VIEW_RTF_5",
    "soB10_PHASE_CAN_VIEW_RTF_6", "soB10_PHASE_CAN_VIEW_RTF_7", "soB10_PHASE_CAN_VIEW_RTF_8",
    "soB10_PHASE_CAN_VIEW_RTF_9", "soB10_PHASE_CAN_VIEW_RTF_10", "soB10_MILE_CAN_VIEW_RTF_1",
    "soB10_MILE_CAN_VIEW_RTF_2", "soB10_MILE_CAN_VIEW_RTF_3", "soB10_MILE_CAN_VIEW_RTF_4",
    "soB10_MILE_CAN_VIEW_RTF_5", "soB10_MILE_CAN_VIEW_RTF_6", "soB10_MILE_CAN_VIEW_RTF_7",
    "soB10_MILE_CAN_VIEW_RTF_8", "soB10_MILE_CAN_VIEW_RTF_9", "soB10_MILE_CAN_VIEW_RTF_10",
    "soB10_NONE",
};

// The groups here are CR, SR and REQ, again ten names each and in that order.
const char *const kTSecureByte11OpNames[31] = {
    "soB11_CR_CAN_VIEW_RTF_1", "soB11_CR_CAN_VIEW_RTF_2", "soB11_CR_CAN_VIEW_RTF_3",
    "soB11_CR_CAN_VIEW_RTF_4", "soB11_CR_CAN_VIEW_RTF_5", "soB11_CR_CAN_VIEW_RTF_6",
    "soB11_CR_CAN_VIEW_RTF_7", "soB11_CR_CAN_VIEW_RTF_8", "soB11_CR_CAN_VIEW_RTF_9",
    "soB11_CR_CAN_VIEW_RTF_10", "soB11_SR_CAN_VIEW_RTF_1", "soB11_SR_CAN_VIEW_RTF_2",
    "soB11_SR_CAN_VIEW_RTF_3", "soB11_SR_CAN_VIEW_RTF_4", "soB11_SR_CAN_VIEW_RTF_5",
    "soB11_SR_CAN_VIEW_RTF_6", "soB11_SR_CAN_VIEW_RTF_7", "soB11_SR_CAN_VIEW_RTF_8",
    "soB11_SR_CAN_VIEW_RTF_9", "soB11_SR_CAN_VIEW_RTF_10", "soB11_REQ_CAN_VIEW_RTF_1",
    "soB11_REQ_CAN_VIEW_RTF_2", "soB11_REQ_CAN_VIEW_RTF_3", "soB11_REQ_CAN_VIEW_RTF_4",
    "soB11_REQ_CAN_VIEW_RTF_5", "soB11_REQ_CAN_VIEW_RTF_6", "soB11_REQ_CAN_VIEW_RTF_7",
    "soB11_REQ_CAN_VIEW_RTF_8", "soB11_REQ_CAN_VIEW_RTF_9", "soB11_REQ_CAN_VIEW_RTF_10",
    "soB11_NONE",
};

// The groups here are DEF, ISS and RISK, so RISK number 10 is at ordinal 29, the last one before
// soB12_NONE.
const char *const kTSecureByte12OpNames[31] = {
    "soB12_DEF_CAN_VIEW_RTF_1", "soB12_DEF_CAN_VIEW_RTF_2", "soB12_DEF_CAN_VIEW_RTF_3",
    "soB12_DEF_CAN_VIEW_RTF_4", "soB12_DEF_CAN_VIEW_RTF_5", "soB12_DEF_CAN_VIEW_RTF_6",
    "soB12_DEF_CAN_VIEW_RTF_7", "soB12_DEF_CAN_VIEW_RTF_8", "soB12_DEF_CAN_VIEW_RTF_9",
    "soB12_DEF_CAN_VIEW_RTF_10", "soB12_ISS_CAN_VIEW_RTF_1", "soB12_ISS_CAN_VIEW_RTF_2",
    "soB12_ISS_CAN_VIEW_RTF_3", "soB12_ISS_CAN_VIEW_RTF_4", "soB12_ISS_CAN_VIEW_RTF_5",
    "soB12_ISS_CAN_VIEW_RTF_6", "soB12_ISS_CAN_VIEW_RTF_7", "soB12_ISS_CAN_VIEW_RTF_8",
    "soB12_ISS_CAN_VIEW_RTF_9", "soB12_ISS_CAN_VIEW_RTF_10", "soB12_RISK_CAN_VIEW_RTF_1",
    "soB12_RISK_CAN_VIEW_RTF_2", "soB12_RISK_CAN_VIEW_RTF_3", "soB12_RISK_CAN_VIEW_RTF_4",
    "soB12_RISK_CAN_VIEW_RTF_5", "soB12_RISK_CAN_VIEW_RTF_6", "soB12_RISK_CAN_VIEW_RTF_7",
    "soB12_RISK_CAN_VIEW_RTF_8", "soB12_RISK_CAN_VIEW_RTF_9", "soB12_RISK_CAN_VIEW_RTF_10",
    "soB12_NONE",
};

// Two groups only: ACT 1 to 10, then PRJ 11 to 20, which continues the PRJ group of word 9. PRJ
// number 11 is at ordinal 10. A lookup for PRJ therefore has to change the word once the number
// passes 10.
const char *const kTSecureByte13OpNames[21] = {
    "soB13_ACT_CAN_VIEW_RTF_1", "soB13_ACT_CAN_VIEW_RTF_2", "soB13_ACT_CAN_VIEW_RTF_3",
    "soB13_ACT_CAN_VIEW_RTF_4", "soB13_ACT_CAN_VIEW_RTF_5", "soB13_ACT_CAN_VIEW_RTF_6",
    "soB13_ACT_CAN_VIEW_RTF_7", "soB13_ACT_CAN_VIEW_RTF_8", "soB13_ACT_CAN_VIEW_RTF_9",
    "soB13_ACT_CAN_VIEW_RTF_10", "soB13_PRJ_CAN_VIEW_RTF_11", "soB13_PRJ_CAN_VIEW_RTF_12",
    "soB13_PRJ_CAN_VIEW_RTF_13", "soB13_PRJ_CAN_VIEW_RTF_14", "soB13_PRJ_CAN_VIEW_RTF_15",
    "soB13_PRJ_CAN_VIEW_RTF_16", "soB13_PRJ_CAN_VIEW_RTF_17", "soB13_PRJ_CAN_VIEW_RTF_18",
    "soB13_PRJ_CAN_VIEW_RTF_19", "soB13_PRJ_CAN_VIEW_RTF_20", "soB13_NONE",
};

// Words 14 to 18 repeat the layout of words 9 to 13 with EDIT in place of VIEW. The edit right is
// found five words further on at the same ordinal: TASK number 3 is ordinal 12 in word 9 and in
// word 14. A change to the order of one table has to be made in its partner too.
const char *const kTSecureByte14OpNames[31] = {
    "soB14_PRJ_CAN_EDIT_RTF_1", "soB14_PRJ_CAN_EDIT_RTF_2", "soB14_PRJ_CAN_EDIT_RTF_3",
    "soB14_PRJ_CAN_EDIT_RTF_4", "soB14_PRJ_CAN_EDIT_RTF_5", "soB14_PRJ_CAN_EDIT_RTF_6",
    "soB14_PRJ_CAN_EDIT_RTF_7", "soB14_PRJ_CAN_EDIT_RTF_8", "soB14_PRJ_CAN_EDIT_RTF_9",
    "soB14_PRJ_CAN_EDIT_RTF_10", "soB14_TASK_CAN_EDIT_RTF_1", "soB14_TASK_CAN_EDIT_RTF_2",
    "soB14_TASK_CAN_EDIT_RTF_3", "soB14_TASK_CAN_EDIT_RTF_4", "soB14_TASK_CAN_EDIT_RTF_5",
    "soB14_TASK_CAN_EDIT_RTF_6", "soB14_TASK_CAN_EDIT_RTF_7", "soB14_TASK_CAN_EDIT_RTF_8",
    "soB14_TASK_CAN_EDIT_RTF_9", "soB14_TASK_CAN_EDIT_RTF_10", "soB14_DEL_CAN_EDIT_RTF_1",
    "soB14_DEL_CAN_EDIT_RTF_2", "soB14_DEL_CAN_EDIT_RTF_3", "soB14_DEL_CAN_EDIT_RTF_4",
    "soB14_DEL_CAN_EDIT_RTF_5", "soB14_DEL_CAN_EDIT_RTF_6", "soB14_DEL_CAN_EDIT_RTF_7",
    "soB14_DEL_CAN_EDIT_RTF_8", "soB14_DEL_CAN_EDIT_RTF_9", "soB14_DEL_CAN_EDIT_RTF_10",
    "soB14_NONE",
};

// Edit partner of word 10, ordinal for ordinal.
const char *const kTSecureByte15OpNames[31] = {
    "soB15_SUM_CAN_EDIT_RTF_1", "soB15_SUM_CAN_EDIT_RTF_2", "soB15_SUM_CAN_EDIT_RTF_3",
    "soB15_SUM_CAN_EDIT_RTF_4", "soB15_SUM_CAN_EDIT_RTF_5", "soB15_SUM_CAN_EDIT_RTF_6",
    "soB15_SUM_CAN_EDIT_RTF_7", "soB15_SUM_CAN_EDIT_RTF_8", "soB15_SUM_CAN_EDIT_RTF_9",
    "soB15_SUM_CAN_EDIT_RTF_10", "soB15_PHASE_CAN_EDIT_RTF_1", "soB15_PHASE_CAN_EDIT_RTF_2",
    "soB15_PHASE_CAN_EDIT_RTF_3", "soB15_PHASE_CAN_EDIT_RTF_4", "soB15_PHASE_CAN_EDIT_RTF_5",
    "soB15_PHASE_CAN_EDIT_RTF_6", "soB15_PHASE_CAN_EDIT_RTF_7", "soB15_PHASE_CAN_EDIT_RTF_8",
    "soB15_PHASE_CAN_EDIT_RTF_9", "soB15_PHASE_CAN_EDIT_RTF_10", "soB15_MILE_CAN_EDIT_RTF_1",
    "soB15_MILE_CAN_EDIT_RTF_2", "soB15_MILE_CAN_EDIT_RTF_3", "soB15_MILE_CAN_EDIT_RTF_4",
    "soB15_MILE_CAN_EDIT_RTF_5", "soB15_MILE_CAN_EDIT_RTF_6", "soB15_MILE_CAN_EDIT_RTF_7",
    "soB15_MILE_CAN_EDIT_RTF_8", "soB15_MILE_CAN_EDIT_RTF_9", "soB15_MILE_CAN_EDIT_RTF_10",
    "soB15_NONE",
};

// Edit partner of word 11, ordinal for ordinal.
const char *const kTSecureByte16OpNames[31] = {
    "soB16_CR_CAN_EDIT_RTF_1", "soB16_CR_CAN_EDIT_RTF_2", "soB16_CR_CAN_EDIT_RTF_3",
    "soB16_CR_CAN_EDIT_RTF_4", "soB16_CR_CAN_EDIT_RTF_5", "soB16_CR_CAN_EDIT_RTF_6",
    "soB16_CR_CAN_EDIT_RTF_7", "soB16_CR_CAN_EDIT_RTF_8", "soB16_CR_CAN_EDIT_RTF_9",
    "soB16_CR_CAN_EDIT_RTF_10", "soB16_SR_CAN_EDIT_RTF_1", "soB16_SR_CAN_EDIT_RTF_2",
    "soB16_SR_CAN_EDIT_RTF_3", "soB16_SR_CAN_EDIT_RTF_4", "soB16_SR_CAN_EDIT_RTF_5",
    "soB16_SR_CAN_EDIT_RTF_6", "soB16_SR_CAN_EDIT_RTF_7", "soB16_SR_CAN_EDIT_RTF_8",
    "soB16_SR_CAN_EDIT_RTF_9", "soB16_SR_CAN_EDIT_RTF_10", "soB16_REQ_CAN_EDIT_RTF_1",
    "soB16_REQ_CAN_EDIT_RTF_2", "soB16_REQ_CAN_EDIT_RTF_3", "soB16_REQ_CAN_EDIT_RTF_4",
    "soB16_REQ_CAN_EDIT_RTF_5", "soB16_REQ_CAN_EDIT_RTF_6", "soB16_REQ_CAN_EDIT_RTF_7",
    "soB16_REQ_CAN_EDIT_RTF_8", "soB16_REQ_CAN_EDIT_RTF_9", "soB16_REQ_CAN_EDIT_RTF_10",
    "soB16_NONE",
};

// Edit partner of word 12, ordinal for ordinal.
const char *const kTSecureByte17OpNames[31] = {
    "soB17_DEF_CAN_EDIT_RTF_1", "soB17_DEF_CAN_EDIT_RTF_2", "soB17_DEF_CAN_EDIT_RTF_3",
    "soB17_DEF_CAN_EDIT_RTF_4", "soB17_DEF_CAN_EDIT_RTF_5", "soB17_DEF_CAN_EDIT_RTF_6",
    "soB17_DEF_CAN_EDIT_RTF_7", "soB17_DEF_CAN_EDIT_RTF_8", "soB17_DEF_CAN_EDIT_RTF_9",
    "soB17_DEF_CAN_EDIT_RTF_10", "soB17_ISS_CAN_EDIT_RTF_1", "soB17_ISS_CAN_EDIT_RTF_2",
    "soB17_ISS_CAN_EDIT_RTF_3", "soB17_ISS_CAN_EDIT_RTF_4", "soB17_ISS_CAN_EDIT_RTF_5",
    "soB17_ISS_CAN_EDIT_RTF_6", "soB17_ISS_CAN_EDIT_RTF_7", "soB17_ISS_CAN_EDIT_RTF_8",
    "soB17_ISS_CAN_EDIT_RTF_9", "soB17_ISS_CAN_EDIT_RTF_10", "soB17_RISK_CAN_EDIT_RTF_1",
    "soB17_RISK_CAN_EDIT_RTF_2", "soB17_RISK_CAN_EDIT_RTF_3", "soB17_RISK_CAN_EDIT_RTF_4",
    "soB17_RISK_CAN_EDIT_RTF_5", "soB17_RISK_CAN_EDIT_RTF_6", "soB17_RISK_CAN_EDIT_RTF_7",
    "soB17_RISK_CAN_EDIT_RTF_8", "soB17_RISK_CAN_EDIT_RTF_9", "soB17_RISK_CAN_EDIT_RTF_10",
    "soB17_NONE",
};

// Edit partner of word 13, with the same switch from ACT to PRJ 11 at ordinal 10.
const char *const kTSecureByte18OpNames[21] = {
    "soB18_ACT_CAN_EDIT_RTF_1", "soB18_ACT_CAN_EDIT_RTF_2", "soB18_ACT_CAN_EDIT_RTF_3",
    "soB18_ACT_CAN_EDIT_RTF_4", "soB18_ACT_CAN_EDIT_RTF_5", "soB18_ACT_CAN_EDIT_RTF_6",
    "soB18_ACT_CAN_EDIT_RTF_7", "soB18_ACT_CAN_EDIT_RTF_8", "soB18_ACT_CAN_EDIT_RTF_9",
    "soB18_ACT_CAN_EDIT_RTF_10", "soB18_PRJ_CAN_EDIT_RTF_11", "soB18_PRJ_CAN_EDIT_RTF_12",
    "soB18_PRJ_CAN_EDIT_RTF_13", "soB18_PRJ_CAN_EDIT_RTF_14", "soB18_PRJ_CAN_EDIT_RTF_15",
    "soB18_PRJ_CAN_EDIT_RTF_16", "soB18_PRJ_CAN_EDIT_RTF_17", "soB18_PRJ_CAN_EDIT_RTF_18",
    "soB18_PRJ_CAN_EDIT_RTF_19", "soB18_PRJ_CAN_EDIT_RTF_20", "soB18_NONE",
};

// Here all 31 ordinals below soB19_NONE carry a name of their own, with no placeholder among them.
const char *const kTSecureByte19OpNames[32] = {
    "soB19_PT_HEALTH", "soB19_PT_HEALTH_FINANCIAL", "soB19_PT_SCOPE",
    "soB19_PT_SCORE_FINANCIAL", "soB19_PT_FINANCIALASSESSMENT", "soB19_PT_PORTFOLIOPRIORITIZATION",
    "soB19_PT_BUDGETS", "soB19_PT_TIMEPHASEDBUDGETS", "soB19_PT_CUMULATEDCASHFLOW",
    "soB19_PT_NETCASHFLOW", "soB19_PT_COSTCENTERS", "soB19_PT_TIMEPHASEDCOSTCENTERS",
    "soB19_PT_CLIENTCHARGEBACKS", "soB19_PT_RESOURCESUPPLYANDDEMAND", "soB19_PT_RESOURCEUTILIZATION",
    "soB19_PT_WBSELEMENTSWITHATTRIBUTES", "soB19_PT_WBSELEMENTSWITHATTRIBUTESFINANCIALS", "soB19_PT_TASKANALYSES",
    "soB19_PT_TIMESHEETS", "soB19_PT_EARNEDVALUE", "soB19_PT_ASSET_HEALTH",
    "soB19_PT_ASSET_MIN", "soB19_PT_ASSET_CROSS", "soB19_PT_TIMESHEET_MONTH",
    "soB19_PT_RESOURCEUTILIZATION_MONTH", "soB19_PT_DEFECT_ATTRIBUTES", "soB19_PT_DELIVERABLEFINANCIALS",
    "soB19_PT_DELIVERABLE", "soB19_PT_PROJECT_DELIVERABLE_DETAIL", "soB19_PT_PROJECT_CROSSCHARGE",
    "soB19_PT_TIMESHEETS_WITH_RATES", "soB19_NONE",
};

// Holds reserved names only, yet its length still counts: SecurityFullMask gives 31 bits for this
// word and GrantAll sets them.
const char *const kTSecureByte20OpNames[32] = {
    "soB20_RESERVED_1", "soB20_RESERVED_2", "soB20_RESERVED_3",
    "soB20_RESERVED_4", "soB20_RESERVED_5", "soB20_RESERVED_6",
    "soB20_RESERVED_7", "soB20_RESERVED_8", "soB20_RESERVED_9",
    "soB20_RESERVED_10", "soB20_RESERVED_11", "soB20_RESERVED_12",
    "soB20_RESERVED_13", "soB20_RESERVED_14", "soB20_RESERVED_15",
    "soB20_RESERVED_16", "soB20_RESERVED_17", "soB20_RESERVED_18",
    "soB20_RESERVED_19", "soB20_RESERVED_20", "soB20_RESERVED_21",
    "soB20_RESERVED_22", "soB20_RESERVED_23", "soB20_RESERVED_24",
    "soB20_RESERVED_25", "soB20_RESERVED_26", "soB20_RESERVED_27",
    "soB20_RESERVED_28", "soB20_RESERVED_29", "soB20_RESERVED_30",
    "soB20_RESERVED_31", "soB20_NONE",
};

// Only ordinals 0 to 3 have names of their own; the reserved ones from ordinal 4 on are numbered
// one higher than their position, so soB21_RESERVED_5 is ordinal 4.
const char *const kTSecureByte21OpNames[32] = {
    "soB21_CAN_EDIT_EXPENSE_CAPITAL_ESTIMATE_ETC_SEC", "soB21_CAN_EDIT_EXPENSE_CAPITAL_ACTUAL_SEC", "soB21_CAN_EDIT_BENEFIT_ESTIMATE_ETC_SEC",
    "soB21_CAN_EDIT_BENEFIT_ACTUAL_SEC", "soB21_RESERVED_5", "soB21_RESERVED_6",
    "soB21_RESERVED_7", "soB21_RESERVED_8", "soB21_RESERVED_9",
    "soB21_RESERVED_10", "soB21_RESERVED_11", "soB21_RESERVED_12",
    "soB21_RESERVED_13", "soB21_RESERVED_14", "soB21_RESERVED_15",
    "soB21_RESERVED_16", "soB21_RESERVED_17", "soB21_RESERVED_18",
    "soB21_RESERVED_19", "soB21_RESERVED_20", "soB21_RESERVED_21",
    "soB21_RESERVED_22", "soB21_RESERVED_23", "soB21_RESERVED_24",
    "soB21_RESERVED_25", "soB21_RESERVED_26", "soB21_RESERVED_27",
    "soB21_RESERVED_28", "soB21_RESERVED_29", "soB21_RESERVED_30",
    "soB21_RESERVED_31", "soB21_NONE",
};
// clang-format on

struct NameTable {
    // Points at a static array, so nothing has to be freed.
    const char *const *names;
    // Number of names including the closing NONE, hence one more than the number of rights in the
    // word.
    int count;
};

// Indexed by word number minus 1. The counts are written by hand and must equal the array lengths:
// too large a count would let SecureByteName read past the array, and too small a one would hide
// names and shorten the mask from SecurityFullMask.
const NameTable kWordNames[21] = {
    {kTSecureByte1OpNames, 32},  {kTSecureByte2OpNames, 30},  {kTSecureByte3OpNames, 32},
    {kTSecureByte4OpNames, 32},  {kTSecureByte5OpNames, 32},  {kTSecureByte6OpNames, 32},
    {kTSecureByte7OpNames, 32},  {kTSecureByte8OpNames, 32},  {kTSecureByte9OpNames, 31},
    {kTSecureByte10OpNames, 31}, {kTSecureByte11OpNames, 31}, {kTSecureByte12OpNames, 31},
    {kTSecureByte13OpNames, 21}, {kTSecureByte14OpNames, 31}, {kTSecureByte15OpNames, 31},
    {kTSecureByte16OpNames, 31}, {kTSecureByte17OpNames, 31}, {kTSecureByte18OpNames, 21},
    {kTSecureByte19OpNames, 32}, {kTSecureByte20OpNames, 32}, {kTSecureByte21OpNames, 32},
};

} // namespace

// Gives code that knows the enum type the same array that kWordNames holds for the word number.
// Each of these 21 specialisations must return the table of its own word, otherwise names found by
// type and names found by word number would disagree.
const char *const *QelEnumTraits<TSecureByte1Op>::names()
{
    return kTSecureByte1OpNames;
}
const char *const *QelEnumTraits<TSecureByte2Op>::names()
{
    return kTSecureByte2OpNames;
}
const char *const *QelEnumTraits<TSecureByte3Op>::names()
{
    return kTSecureByte3OpNames;
}
const char *const *QelEnumTraits<TSecureByte4Op>::names()
{
    return kTSecureByte4OpNames;
}
const char *const *QelEnumTraits<TSecureByte5Op>::names()
{
    return kTSecureByte5OpNames;
}
const char *const *QelEnumTraits<TSecureByte6Op>::names()
{
    return kTSecureByte6OpNames;
}
const char *const *QelEnumTraits<TSecureByte7Op>::names()
{
    return kTSecureByte7OpNames;
}
const char *const *QelEnumTraits<TSecureByte8Op>::names()
{
    return kTSecureByte8OpNames;
}
const char *const *QelEnumTraits<TSecureByte9Op>::names()
{
    return kTSecureByte9OpNames;
}
const char *const *QelEnumTraits<TSecureByte10Op>::names()
{
    return kTSecureByte10OpNames;
}
const char *const *QelEnumTraits<TSecureByte11Op>::names()
{
    return kTSecureByte11OpNames;
}
const char *const *QelEnumTraits<TSecureByte12Op>::names()
{
    return kTSecureByte12OpNames;
}
const char *const *QelEnumTraits<TSecureByte13Op>::names()
{
    return kTSecureByte13OpNames;
}
const char *const *QelEnumTraits<TSecureByte14Op>::names()
{
    return kTSecureByte14OpNames;
}
const char *const *QelEnumTraits<TSecureByte15Op>::names()
{
    return kTSecureByte15OpNames;
}
const char *const *QelEnumTraits<TSecureByte16Op>::names()
{
    return kTSecureByte16OpNames;
}
const char *const *QelEnumTraits<TSecureByte17Op>::names()
{
    return kTSecureByte17OpNames;
}
const char *const *QelEnumTraits<TSecureByte18Op>::names()
{
    return kTSecureByte18OpNames;
}
const char *const *QelEnumTraits<TSecureByte19Op>::names()
{
    return kTSecureByte19OpNames;
}
const char *const *QelEnumTraits<TSecureByte20Op>::names()
{
    return kTSecureByte20OpNames;
}
// This is the last word with names. Words 22 and 23 have a full mask in SecurityFullMask but no
// table, so the name functions treat them as unknown.
const char *const *QelEnumTraits<TSecureByte21Op>::names()
{
    return kTSecureByte21OpNames;
}

// Words count from 1 and ordinals from 0. Anything out of range gives a null string, so word 2
// with ordinal 29 yields soB2_NONE while ordinal 30 yields nothing.
QString SecureByteName(int word, int ordinal)
{
    // The word is tested first, since the count can be read only for a valid table index.
    if (word < 1 || word > 21 || ordinal < 0 || ordinal >= kWordNames[word - 1].count)
        return {};
    return QString::fromLatin1(kWordNames[word - 1].names[ordinal]);
}

// The reverse of SecureByteName. The search is limited to one word, so the caller has to know the
// word already; an unknown word gives -1.
int SecureByteOrdinal(int word, const QString &name)
{
    if (word < 1 || word > 21)
        return -1;
    return QelEnumOrdinalOf(kWordNames[word - 1].names, kWordNames[word - 1].count, name);
}

// The count includes the NONE entry, and an unknown word gives 0, so a loop over the ordinals then
// simply does nothing.
int SecureByteCount(int word)
{
    return word >= 1 && word <= 21 ? kWordNames[word - 1].count : 0;
}

// Builds a mask with one bit for each right of the word, and 0 for a word it doesn't know.
quint32 SecurityFullMask(int word)
{
    // The closing NONE is left out by taking count - 1 bits. With 32 names that is 2^31 - 1 =
    // 0x7FFFFFFF, with 31 names 0x3FFFFFFF, with 30 names 0x1FFFFFFF and with 21 names 0x000FFFFF.
    // Adding a name to a table therefore widens what GrantAll gives.
    if (word >= 1 && word <= 21)
        return quint32((quint64(1) << (kWordNames[word - 1].count - 1)) - 1);
    // No table exists from which this mask or the next could be derived, so they are fixed: bits 0
    // to 19 for word 22 and bits 0 to 30 for word 23.
    if (word == 22)
        return 0x000FFFFF;
    if (word == 23)
        return 0x7FFFFFFF;
    return 0;
}

// A new object isn't empty: the NonSecureData rights of words 2 and 4 are on from the start. The
// array index is the word number minus 1, hence 1 and 3.
TSecurityObject::TSecurityObject()
{
    m_words[1] = quint32(1) << soB2_NonSecureData;
    m_words[3] = quint32(1) << soB4_NonSecureData;
}

std::unique_ptr<TSecurityObject> TSecurityObject::Create()
{
    return std::make_unique<TSecurityObject>();
}

// The result belongs to the caller and is independent of the source. With a null source it keeps
// the rights set by the constructor.
std::unique_ptr<TSecurityObject> TSecurityObject::CreateFrom(const TSecurityObject *source)
{
    auto rights = Create();
    rights->Assign(source);
    return rights;
}

// Replaces all words, including the two set by the constructor, and does nothing when the source
// is null. Use Merge to add to existing rights instead.
void TSecurityObject::Assign(const TSecurityObject *source)
{
    if (source)
        m_words = source->m_words;
}

// Combines by OR, so it can add rights but not take one away, and the order of several merges
// makes no difference. A null argument leaves the object unchanged, which lets GetSecurity pass a
// missing parent straight on.
void TSecurityObject::Merge(const TSecurityObject *other)
{
    if (!other)
        return;
    for (int i = 0; i < WordCount; ++i)
        m_words[i] |= other->m_words[i];
}

// Turns on every right that has a place in the full masks, except that four rights stay as they
// were. An object that lacked one of these four still lacks it afterwards, so the result depends
// on the state before the call.
void TSecurityObject::GrantAll()
{
    struct Kept {
        int word;
        int bit;
        bool set;
    };
    // The first number is the word, counted from 1 as HasBit expects. Another right can be
    // exempted by adding a row, as both loops run over the whole array.
    Kept kept[] = {{7, soB7_CAN_VIEW_ALL_EXCEPTIONS_SEC, false},
                   {7, soB7_CAN_VIEW_ALL_DOCUMENTS_SEC, false},
                   {2, soB2_CAN_DELETE_PUBLIC_CRI_SEC, false},
                   {7, soB7_CAN_DELETE_PUBLIC_DOC_SEC, false}};
    // The old state has to be read before the next loop overwrites the words.
    for (Kept &k : kept)
        k.set = HasBit(k.word, k.bit);
    // The words are assigned and not merged, so bits outside the mask are cleared, such as bit 31
    // in word 1.
    for (int w = 1; w <= WordCount; ++w)
        m_words[w - 1] = SecurityFullMask(w);
    // Only the rights that were off need work, because the masks have just turned all four on.
    for (const Kept &k : kept)
        if (!k.set)
            m_words[k.word - 1] &= ~(quint32(1) << k.bit);
}

// Takes a word number from 1; any other number reads as 0, which means no rights.
quint32 TSecurityObject::Word(int word) const
{
    return word >= 1 && word <= WordCount ? m_words[word - 1] : 0;
}

// Stores the value as given, without cutting it to the full mask. A word number out of range is
// ignored.
void TSecurityObject::SetWord(int word, quint32 value)
{
    if (word >= 1 && word <= WordCount)
        m_words[word - 1] = value;
}

// The range test comes before the shift, because shifting a 32-bit value by 32 or more is
// undefined. An unknown word or bit counts as a right that isn't granted.
bool TSecurityObject::HasBit(int word, int bit) const
{
    return bit >= 0 && bit < 32 && (Word(word) & (quint32(1) << bit)) != 0;
}

// One shared bit is enough: 6 and 12 share bit 2 and give true. It doesn't test that all bits of b
// are present, and b = 0 always gives false.
bool HasFlag(quint32 a, quint32 b)
{
    return (a & b) != 0;
}

// Levels 1 to 10 map to bits 0 to 9. Any other level gives 20, the first bit after the read and
// write ranges.
int CustomFieldReadBit(int level)
{
    return level >= 1 && level <= 10 ? level - 1 : 20;
}

// Levels 1 to 10 map to bits 10 to 19, ten above the read bit of the same level: level 3 reads
// with bit 2 and writes with bit 12. Other levels share the fallback 20 with CustomFieldReadBit.
int CustomFieldWriteBit(int level)
{
    return level >= 1 && level <= 10 ? level + 9 : 20;
}

// Takes over the rights object and ignores a null one. Ids differing only in case count as the
// same id.
void TSecurityCache::Add(const QString &id, std::unique_ptr<TSecurityObject> rights)
{
    if (!rights)
        return;
    const QString key = id.toCaseFolded();
    // The first entry for an id wins. A later duplicate is still stored in m_entries, but Find
    // doesn't reach it. The index has to be taken before the push_back, while the size is still
    // the position of the new entry.
    if (!m_index.contains(key))
        m_index.insert(key, qsizetype(m_entries.size()));
    m_entries.push_back({id, std::move(rights)});
}

// The cache keeps ownership, so the pointer may be used only until the next Clear, which
// GetSecurity can trigger through its reload. An unknown id gives null.
const TSecurityObject *TSecurityCache::Find(const QString &id) const
{
    const auto it = m_index.constFind(id.toCaseFolded());
    return it == m_index.cend() ? nullptr : m_entries[size_t(it.value())].Rights.get();
}

// Both containers must be emptied together, since the index holds positions in m_entries.
void TSecurityCache::Clear()
{
    m_index.clear();
    m_entries.clear();
}

// The cache is created on the first call, so it can be used during the start of the program
// regardless of the order in which other globals are set up.
TSecurityCache &SecurityCache()
{
    static TSecurityCache cache;
    return cache;
}

// While this is true, GetSecurity skips the id lookup and returns the rights of GrantAll.
bool SecurityUnrestricted = false;

// Supplies the message box and the translation. No loader is set here, and until one is installed
// a missing id can't be fetched.
TSecurityHooks TSecurityHooks::Defaults()
{
    TSecurityHooks hooks;
    hooks.SecurityErrorHook = [](const QString &caption, const QString &text) {
        // The hook receives the caption first, whereas the message box takes the text first, so
        // the two are swapped here.
        CallAppMessageBox(text, caption, MB_OK | MB_ICONERROR);
    };
    hooks.SecurityTranslateHook = [](const QString &key) { return QelTranslate(key); };
    return hooks;
}

void ClearSecurityCache()
{
    SecurityCache().Clear();
}

// Splits at commas and also at blanks outside quotes, where a blank is any character up to the
// space. For example, a b,"c,d" gives the three items a, b and c,d. Two commas in a row give an
// empty item between them, and a text of blanks alone gives an empty list.
QStringList SplitCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    auto isBlank = [](QChar c) { return c.unicode() <= u' '; };
    qsizetype p = 0;
    while (p < n && isBlank(text[p]))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    // A doubled quote inside a quoted item stands for one quote character and
                    // doesn't end the item.
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    // This leaves only the inner loop. If the closing quote is missing, the item
                    // runs to the end of the text.
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && !isBlank(text[p]) && text[p] != u',')
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        // Blanks before a comma belong to the separator. If no comma follows them, the blanks
        // alone have ended the item.
        while (p < n && isBlank(text[p]))
            ++p;
        if (p < n && text[p] == u',') {
            // A comma as the very last character adds an empty item, so "a," gives two items. The
            // main loop would otherwise stop before seeing it.
            if (p == n - 1)
                items.append(QString());
            // The body runs first because p still points at the comma, which has to be passed
            // before blanks are skipped.
            do
                ++p;
            while (p < n && isBlank(text[p]));
        }
    }
    return items;
}

namespace
{

// Adds the rights of one id and returns false, with the rights untouched, if the cache doesn't
// know it. The id is trimmed here, so padding in either id format does no harm.
bool mergeCached(TSecurityObject &rights, const QString &id)
{
    const TSecurityObject *cached = SecurityCache().Find(id.trimmed());
    if (!cached)
        return false;
    rights.Merge(cached);
    return true;
}

// Without a translation hook the key itself is shown, so the keys are readable English texts.
QString translate(const QString &key)
{
    const TSecurityTranslateHook &hook = SecurityHooks().SecurityTranslateHook;
    return hook ? hook(key) : key;
}

// A comma decides between the two formats. A single id without one goes to the fixed-width reader.
std::unique_ptr<TSecurityObject> lookUp(const QString &ids)
{
    return ids.contains(u',') ? GetSecurityFromIdList(ids) : GetSecurityFromIdString(ids);
}

} // namespace

// Reads ids packed one after another in 32 characters each. A text of 64 characters is two ids, at
// 0 and 32; a shorter rest at the end is looked up as it is. One unknown id makes the whole result
// null, so partial rights aren't returned.
std::unique_ptr<TSecurityObject> GetSecurityFromIdString(const QString &ids)
{
    auto rights = TSecurityObject::Create();
    for (qsizetype at = 0; at < ids.size(); at += 32)
        if (!mergeCached(*rights, ids.mid(at, 32)))
            return nullptr;
    return rights;
}

// Follows the same all-or-nothing rule for ids separated by commas. An empty item is looked up
// like any other id, so it too has to be in the cache.
std::unique_ptr<TSecurityObject> GetSecurityFromIdList(const QString &ids)
{
    auto rights = TSecurityObject::Create();
    for (const QString &id : SplitCommaText(ids))
        if (!mergeCached(*rights, id))
            return nullptr;
    return rights;
}

// Returns a new object owned by the caller, or null when an id is still unknown after a reload, so
// the result has to be tested before use.
std::unique_ptr<TSecurityObject> GetSecurity(const QString &ids, const TSecurityObject *parent)
{
    if (SecurityUnrestricted) {
        // Ids and parent are ignored here. As the object is new, the four rights that GrantAll
        // leaves alone stay off.
        auto all = TSecurityObject::Create();
        all->GrantAll();
        return all;
    }
    auto rights = lookUp(ids);
    if (!rights) {
        // Clearing before the load matters because Add keeps the first entry of an id, so old
        // rights would hide the reloaded ones.
        ClearSecurityCache();
        if (const TSecurityLoader &load = SecurityHooks().SecurityLoader)
            load(SecurityCache());
        // This second try is the last, so an id that doesn't exist costs one reload per call and
        // can't cause an endless loop.
        rights = lookUp(ids);
    }
    if (!rights) {
        // The error is reported only if a hook is set. The ids are added after translation, so the
        // translated text doesn't depend on them.
        if (const TSecurityErrorHook &show = SecurityHooks().SecurityErrorHook)
            show(translate(QStringLiteral("Error")),
                 translate(
                     QStringLiteral("Security ID not found, please contact your system administrator:")) +
                     QStringLiteral("\r\n") + ids);
        return nullptr;
    }
    // The parent's rights come last and only widen the result; they can't make up for an unknown
    // id, which has already returned null.
    rights->Merge(parent);
    return rights;
}
