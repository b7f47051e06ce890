// Rights words of server elements, the names of their bits, the security-id cache and the
// clearance bits of the logged-on user. These rights decide what the client shows and enables;
// the server checks every request again on its own.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "broker/include/ClearanceNames.h"
#include "core/QelEnums.h"
#include "platform/base/HooksScope.h"

// Bit names of rights words 1 to 21: the value with ordinal k names bit k. The last value of each
// (soBn_NONE) is a bit this program never grants.
// clang-format off
enum TSecureByte1Op : quint8 {
    // Position alone sets the bit: with four names to a row, this row holds bits 0 to 3 and the
    // row n rows further down starts at bit 4n. Inserting, removing or reordering a name shifts
    // the bits of all names after it, so they would no longer match the stored words.
    soB1_PRJ_ASSIGNMENT_TYPE_VIEW_SEC, soB1_PRJ_CALENDAR_VIEW_SEC, soB1_PRJ_CURRENCY_VIEW_SEC, soB1_CRI_SET_AS_CANCEL_DEF_SEC,
    soB1_PRJ_CONFIGURATION_VIEW_SEC, soB1_PRJ_VIEW_PURSUIT_SEC, soB1_PRJ_VIEW_URL_SETTING_SEC, soB1_CAN_VIEW_BUDGET_SETTINGS_SEC,
    soB1_VIEW_USE_PRJ_ASSIGN_EST_SEC, soB1_CAN_VIEW_STATE_NOTIFICATION_SEC, soB1_CAN_VIEW_TIME_CODES_SEC, soB1_CAN_VIEW_DEFAULT_SCORECARD_SEC,
    // Fourth row, so bits 12 to 15: soB1_CRI_CAN_VIEW_EXTERNAL_NUM_SEC is 12 and its mask is 1 <<
    // 12 = 0x1000. Word 3 has the matching edit right at the same bit, but other pairs of words 1
    // and 3 do not line up, so never derive one name from the other by ordinal.
    soB1_CRI_CAN_VIEW_EXTERNAL_NUM_SEC, soB1_CRI_CAN_VIEW_CLIENT_NAME_SEC, soB1_CRI_CAN_VIEW_DUPLICATE_NUM_SEC, soB1_CRI_CAN_VIEW_TARGET_DATE_SEC,
    soB1_CRI_CAN_VIEW_PROPOSED_BY_SEC, soB1_CRI_CAN_VIEW_CLOSED_BY_SEC, soB1_CRI_CAN_VIEW_APPROVED_BY_SEC, soB1_CRI_CAN_VIEW_APPROVED_COST_SEC,
    soB1_CRI_CAN_VEIW_RISK_MATRIX_SEC, soB1_PRJ_CREATE_CALENDAR_EXCEPTIONS_SEC, soB1_CRI_CAN_VIEW_DUPLICATES_SEC, soB1_CRI_VIEW_QUANT_IMPACT_SEC,
    soB1_CAN_MOVE_PROJECTS_SEC, soB1_CRI_CAN_VIEW_MITIGATION_FACTOR_SEC, soB1_DOC_VIEW_VISIBLE_AT_PRJ_SEC, soB1_DOC_VIEW_KEYWORD_SEC,
    // Bits 28 to 30, then NONE at 31, the top bit of the word. This word has no room left: one
    // more name would push NONE to 32, outside a 32-bit word.
    soB1_DOC_VIEW_DOC_SUMMARY_SEC, soB1_NOTE_MIN_VIEW_DESCRIPTION_SEC, soB1_CRI_CAN_VIEW_OCCURRED_DATE_SEC, soB1_NONE,
};
enum TSecureByte2Op : quint8 {
    soB2_CRI_CAN_VIEW_REASSIGNED_NUM, soB2_VIEW_TIME_PHASING_SEC, soB2_PORTFOLIO_CAN_VIEW_BUBBLE_SEC, soB2_DISCOUNT_RATE_VIEW_SEC,
    // Bits 4 to 7. soB2_NonSecureData is ordinal 7, so as a mask it is 1 << 7 = 0x80 and not the
    // number 7. It is one of the two bits that a newly constructed rights object carries.
    soB2_PRJ_VIEW_URLS_SEC, soB2_PORTFOLIO_CAN_VIEW_SCORECARD_SEC, soB2_CAN_MOVE_ITEM, soB2_NonSecureData,
    soB2_CAN_VIEW_WBS_SCHEDULE_INFO_SEC, soB2_CAN_VIEW_DOC_PROPERTIES_SEC, soB2_CAN_VIEW_CALC_LEVEL_RESULTS_SEC, soB2_CAN_VIEW_FINANCIAL_SYSTEM_SEC,
    // soB2_NOT_IN_USE_2 only keeps bit 14 occupied. Deleting it would move
    // soB2_PRJ_CAN_VIEW_DO_EV_CALC_SEC from 15 to 14 and every later name with it.
    soB2_PORTFOLIO_CAN_VIEW_REPORTS_SEC, soB2_RANK_VIEW_SEC, soB2_NOT_IN_USE_2, soB2_PRJ_CAN_VIEW_DO_EV_CALC_SEC,
    soB2_NOTE_MIN_VIEW_VISIBLE_AT_PRJ_SEC, soB2_PRJ_CAN_VIEW_ROLLUP_SETTINGS, soB2_PRJ_VIEW_TIMESHEET_APPROVAL_SEC, soB2_CAN_LOCK_UNLOCK,
    // Bits 20 to 23. soB2_CAN_DELETE_PUBLIC_CRI_SEC is bit 23, the one bit of this word that
    // GrantAll leaves as it found it, so an object with all rights granted may still lack it.
    soB2_PRJ_CAN_VIEW_DESCRIPTION_SEC, soB2_CAN_VIEW_ALL_DELETED_DOCS, soB2_PRJ_CAN_COPY_CALC_RES_WITH_DATE_VIOLATION, soB2_CAN_DELETE_PUBLIC_CRI_SEC,
    soB2_CAN_MARK_ELEMENTS_SEC, soB2_CAN_VIEW_ASSIGNED_ORGS, soB2_CAN_VIEW_WORKFLOW_SCHEDULING, soB2_CAN_VIEW_WORKFLOW_ELEMENT_ASSOCIATION,
    // This word ends early: bit 28 is the last right and NONE is 29. A new right can go in just
    // before NONE, taking bit 29 and moving NONE to 30; the count in the traits and the table
    // behind names() have to grow with it.
    soB2_CAN_VIEW_WORKFLOW_ROLE_MAPPING, soB2_NONE,
};
enum TSecureByte3Op : quint8 {
    // The enumerations are unscoped, so their names share one namespace and convert to int
    // silently. HasBit takes the word number and the bit separately, and the compiler does not
    // notice a soB3 name passed with word 1; the digit in the prefix has to match the word
    // argument.
    soB3_PRJ_ASSIGNMENT_TYPE_EDIT_SEC, soB3_PRJ_CAN_EDIT_ROLLUP_SETTINGS, soB3_PRJ_CAN_DECOMMISSION, soB3_CRI_CAN_PUBLISH_TO_TEMP_SEC,
    soB3_PRJ_CONFIGURATION_EDIT_SEC, soB3_PRJ_EDIT_PURSUIT_SEC, soB3_PRJ_EDIT_URL_SETTING_SEC, soB3_CAN_EDIT_BUDGET_SETTINGS_SEC,
    soB3_EDIT_USE_PRJ_ASSIGN_EST_SEC, soB3_CAN_EDIT_STATE_NOTIFICATION_SEC, soB3_CAN_SET_TASK_AS_MANDATORY, soB3_CAN_EDIT_STATE,
    soB3_CRI_CAN_EDIT_EXTERNAL_NUM_SEC, soB3_CRI_CAN_EDIT_CLIENT_NAME_SEC, soB3_CRI_CAN_EDIT_DUPLICATE_NUM_SEC, soB3_CRI_CAN_EDIT_TARGET_DATE_SEC,
    soB3_CRI_CAN_EDIT_PROPOSED_BY_SEC, soB3_CRI_CAN_EDIT_CLOSED_BY_SEC, soB3_CRI_CAN_EDIT_APPROVED_BY_SEC, soB3_CRI_CAN_EDIT_APPROVED_COST_SEC,
    soB3_CRI_CAN_EDIT_RISK_MATRIX_SEC, soB3_PRJ_EDIT_TIMESHEET_APPROVAL_SEC, soB3_PUBLISH_FOLDER_SEC, soB3_CRI_EDIT_QUANT_IMPACT_SEC,
    soB3_NOTE_MIN_EDIT_VISIBLE_AT_PRJ_SEC, soB3_CRI_CAN_EDIT_MITIGATION_FACTOR_SEC, soB3_DOC_EDIT_VISIBLE_AT_PRJ_SEC, soB3_DOC_EDIT_KEYWORD_SEC,
    soB3_DOC_EDIT_DOC_SUMMARY_SEC, soB3_NOTE_MIN_EDIT_DESCRIPTION_SEC, soB3_CRI_CAN_EDIT_OCCURRED_DATE_SEC, soB3_NONE,
};
enum TSecureByte4Op : quint8 {
    // soB4_NonSecureData is ordinal 0, hence mask 1 << 0 = 1. Testing the ordinal itself as a mask
    // would always fail here, because 0 shares no bit with anything. It is the second of the two
    // bits a new rights object starts with.
    soB4_NonSecureData, soB4_CRI_CAN_EDIT_REASSIGNED_NUM, soB4_EDIT_TIME_PHASING_SEC, soB4_PORTFOLIO_CAN_PUBLISH_BUBBLE_SEC,
    soB4_DISCOUNT_RATE_EDIT_SEC, soB4_CAN_DELETE_WITH_ACTUALS_SEC, soB4_CAN_SYNC_FINANCIAL_SEC, soB4_CAN_SET_PRJ_AS_DEFAULT_SEC,
    soB4_CAN_ARCHIVE_PRJ_SEC, soB4_DOC_CAN_PUBLISH_TO_TEMP_SEC, soB4_CAN_CHANGE_TASK_TYPE, soB4_CAN_IMPORT_EXPORT_SEC,
    soB4_CAN_MERGE_PRJ_SEC, soB4_CAN_CREATE_LOCAL_ATTR_SEC, soB4_CRI_CAN_TRANSFER_TO_WBS_SEC, soB4_CRI_CAN_TRANSFER_TO_CRI_SEC,
    soB4_CRI_CAN_TRANSFER_ACROSS_PRJ_SEC, soB4_DOC_CAN_SAVE_AS_SEC, soB4_DOC_CAN_CHECK_OUT_TO_SEC, soB4_DOC_CAN_MOVE_ACROSS_PRJ_SEC,
    soB4_SCORE_CAN_PUBLISH_SEC, soB4_SCORE_CAN_ACTIVATE_DEACTIVATE_SEC, soB4_CAN_EDIT_DEFAULT_TIMECODES_SEC, soB4_BASELINE_EST_DATES_COST_BENEF_SEC,
    soB4_BASELINE_SCHED_DATES_COST_BENEF_SEC, soB4_PRJ_CAN_LEVEL_WITH_QEL, soB4_PRJ_CAN_COPY_CALC_RESULTS, soB4_POOLS_CAN_EDIT_SECURITY_ROLE_SEC,
    // soB4_NOT_IN_USE_2 holds bit 29 so that soB4_EDIT_TASK_EFFORT_DUR_SEC stays at bit 30.
    soB4_PRJ_CAN_EDIT_DO_EV_CALC_SEC, soB4_NOT_IN_USE_2, soB4_EDIT_TASK_EFFORT_DUR_SEC, soB4_NONE,
};
enum TSecureByte5Op : quint8 {
    soB5_BASELINE_CROSS_CHARGES, soB5_REF_NUM_VIEW_SEC, soB5_CAN_VIEW_DEFAULT_TIMECODES_SEC, soB5_EST_DATES_VIEW_SEC,
    soB5_BALLPARK_COST_VIEW_SEC, soB5_PRIORITY_VIEW_SEC, soB5_ELEMENT_SECURITY_VIEW_SEC, soB5_CAN_VIEW_COST_SEC,
    soB5_CAN_VIEW_RATES_SEC, soB5_CAN_VIEW_PERCENT_COMPLETE_SE, soB5_CAN_VIEW_CONSTRAINTS_SEC, soB5_CAN_MOVE_TEMP_SEC,
    // The two NOT_IN_USE names occupy bits 12 and 13 and keep the variance rights at 14 and 15.
    soB5_NOT_IN_USE_1, soB5_NOT_IN_USE_2, soB5_CAN_VIEW_BUDGET_VARIANCE, soB5_CAN_VIEW_SCHED_EFFORT_VARIANCE,
    soB5_CAN_VIEW_BASELINE_SEC, soB5_CAN_VIEW_APPROVED_SEC, soB5_ATTRIBUTES_VEIW_SEC, soB5_CAN_VIEW_TOTAL_SEC,
    soB5_SCORECARD_VIEW_SEC, soB5_CAN_VIEW_PROFIT_SEC, soB5_CAN_VIEW_BENEFIT_SEC, soB5_CAN_VIEW_EARNED_VALUE_SEC,
    soB5_CAN_VIEW_EXPENSE_CAPITAL_SEC, soB5_CAN_VIEW_ASSIGNMENTS_SEC, soB5_DEPENDENCY_VIEW_SEC, soB5_VIEW_HISTORY_SEC,
    soB5_CRI_GOD_LIKE_SECURITY_SEC, soB5_DOC_GOD_LIKE_SECURITY_SEC, soB5_CAN_VIEW_CLIENTCOSTCENTER_SEC, soB5_NONE,
};
enum TSecureByte6Op : quint8 {
    soB6_RANK_EDIT_SEC, soB6_REF_NUM_EDIT_SEC, soB6_PUBLISHED_EDIT_SEC, soB6_EST_DATES_EDIT_SEC,
    soB6_BALLPARK_COST_EDIT_SEC, soB6_PRIORITY_EDIT_SEC, soB6_ELEMENT_SECURITY_EDIT_SEC, soB6_CAN_EDIT_COST_SEC,
    soB6_CAN_EDIT_RATES_SEC, soB6_CAN_EDIT_PERCENT_COMPLETE_SEC, soB6_CAN_EDIT_CONSTRAINTS_SEC, soB6_CAN_CLEAR_BASELINE_SEC,
    // Bits 12 to 15, with the last one only a placeholder. The view rights in word 5 have other
    // names at 12 to 14, so the two words are not a bit-for-bit view and edit pair, though some
    // rights, such as the baseline pair at bit 16, do coincide.
    soB6_CAN_EDIT_PLANNED_SEC, soB6_CAN_EDIT_SCHEDULE_SEC, soB6_CAN_EDIT_ACTUAL_SEC, soB6_NOT_IN_USE_1,
    soB6_CAN_EDIT_BASELINE_SEC, soB6_CAN_EDIT_APPROVED_SEC, soB6_ATTRIBUTES_EDIT_SEC, soB6_CAN_ASSIGN_PROFILE_SEC,
    soB6_SCORECARD_EDIT_SEC, soB6_CAN_ASSIGN_PARTICIPANT_SEC, soB6_CAN_EDIT_BENEFIT_SEC, soB6_CAN_COPY_TO_PLAN_SEC,
    soB6_CAN_EDIT_EXPENSE_CAPITAL_SEC, soB6_CAN_COMMIT_AFFECTED_SEC, soB6_DEPENDENCY_EDIT_SEC, soB6_CAN_BASELINE_UNLIMITED_SEC,
    soB6_NOT_IN_USE_2, soB6_CHECK_IN_ALL_SEC, soB6_CAN_CLOSE_TASK_SEC, soB6_NONE,
};
enum TSecureByte7Op : quint8 {
    // Bit 0, soB7_CAN_VIEW_ALL_EXCEPTIONS_SEC, is one of three bits in this word that GrantAll
    // neither sets nor clears. The others are bits 10 and 13, in the next rows.
    soB7_CAN_VIEW_ALL_EXCEPTIONS_SEC, soB7_CAN_CREATE_REQ_SEC, soB7_CAN_CREATE_CR_SEC, soB7_CAN_CREATE_SR_SEC,
    soB7_CAN_CREATE_RISK_SEC, soB7_CAN_CREATE_DEFECT_SEC, soB7_CAN_CREATE_ISSUE_SEC, soB7_CAN_CREATE_ACTION_SEC,
    // Bits 8 to 11. soB7_CAN_VIEW_ALL_DOCUMENTS_SEC is bit 10, which keeps its earlier state
    // through GrantAll; code that needs it must get it from the element's own rights.
    soB7_CAN_CREATE_DOC_SEC, soB7_CAN_CREATE_NOTE_MIN_SEC, soB7_CAN_VIEW_ALL_DOCUMENTS_SEC, soB7_CAN_CREATE_CRI_FOLDER_SEC,
    // Bits 12 to 15. soB7_CAN_DELETE_PUBLIC_DOC_SEC is bit 13, also left alone by GrantAll, just
    // like its soB2 counterpart for public CRI items.
    soB7_CAN_CREATE_DOC_FOLDER_SEC, soB7_CAN_DELETE_PUBLIC_DOC_SEC, soB7_CAN_UNLOCK_ANY, soB7_CAN_PERMANENTLY_DELETE_DOCS,
    soB7_CAN_DELETE_ITEM_SEC, soB7_CAN_RENAME_ITEM_SEC, soB7_CAN_CHANGE_ITEM_TYPE, soB7_CAN_BREAKDOWN_ITEMS_SEC,
    soB7_CAN_ACCEPT_REJECT_FORECAST_DATES_SEC, soB7_CAN_ASSIGN_PROFILE_TO_PRJ_SEC, soB7_CAN_ASSIGN_RES_TO_PRJ_EFFORT_SEC, soB7_CAN_EDIT_SECURITY_LEVEL_SEC,
    soB7_CAN_REPLACE_PROFILE_SEC, soB7_CAN_REMOVE_RESOURCE_SEC, soB7_CAN_REMOVE_PROFILE_SEC, soB7_CAN_MODIFY_SEARCH_OPTIONS_SEC,
    soB7_CAN_ACCEPT_REJECT_EETC_BUDGET_SEC, soB7_CAN_CHANGE_EETC_SEC, soB7_CAN_ASSIGN_RESOURCE_SEC, soB7_NONE,
};
enum TSecureByte8Op : quint8 {
    soB8_ATTRRIBUTES_ADD_REM_SEC, soB8_CAN_ADD_REM_BENEFIT_SEC, soB8_CAN_ADD_REM_EXPENSE_CAPITAL_SEC, soB8_SCORECARD_ADD_REM_SEC,
    soB8_DEPENDENCY_ADD_REM_SEC, soB8_DISCOUNT_RATE_ADD_REM_SEC, soB8_CAN_ADD_REM_DEFAULT_SCORECARD_SEC, soB8_CRI_CAN_ADD_REM_DUPLICATES_SEC,
    // soB8_NonSecureData is bit 10. Unlike the names of that kind in words 2 and 4, it is not
    // among the defaults of a new rights object, so it is present only when a loaded or merged
    // word brings it.
    soB8_CAN_EDIT_PRJ_DOC_SETTINGS_SEC, soB8_ADD_REM_TIME_CODES_SEC, soB8_NonSecureData, soB8_CAN_START_WORKFLOW,
    soB8_CAN_STOP_WORKFLOW, soB8_CAN_EDIT_CLIENTCOSTCENTER_SEC, soB8_CAN_ADD_REM_CLIENTCOSTCENTER_SEC, soB8_CAN_ROLLUP_EV_SEC,
    soB8_CAN_EDIT_ASSIGNED_ORGS, soB8_PT_TIMESHEETS_STEP, soB8_CAN_ENFORCE_TC_TIMESHEETS, soB8_CAN_EDIT_WORKFLOW_SCHEDULING,
    soB8_CAN_STOP_SCHEDULED_WORKFLOW, soB8_CAN_EDIT_WORKFLOW_ELEMENT_ASSOCIATION, soB8_CAN_EDIT_WORKFLOW_ROLE_MAPPING, soB8_NOT_IN_USE_5,
    // The digits in the NOT_IN_USE names are labels and not bit numbers: this row is bits 24 to
    // 27, while the digits read 1, 2, 4, 6. Number 5 comes before them at bit 23 and number 3
    // after them at bit 28.
    soB8_NOT_IN_USE_1, soB8_NOT_IN_USE_2, soB8_NOT_IN_USE_4, soB8_NOT_IN_USE_6,
    soB8_NOT_IN_USE_3, soB8_CAN_EDIT_MVR_INT_FOLDER_SEC, soB8_PT_TIMESHEETS_STEP_WITH_RATES, soB8_NONE,
};
enum TSecureByte9Op : quint8 {
    // Words 9 to 13 hold the view rights of the numbered RTF fields in runs of ten. The bit is the
    // start of the run plus the field number minus one: in this word PRJ starts at 0, TASK at 10
    // and DEL at 20, so TASK field 3 is 10 + 3 - 1 = bit 12.
    soB9_PRJ_CAN_VIEW_RTF_1, soB9_PRJ_CAN_VIEW_RTF_2, soB9_PRJ_CAN_VIEW_RTF_3, soB9_PRJ_CAN_VIEW_RTF_4,
    soB9_PRJ_CAN_VIEW_RTF_5, soB9_PRJ_CAN_VIEW_RTF_6, soB9_PRJ_CAN_VIEW_RTF_7, soB9_PRJ_CAN_VIEW_RTF_8,
    soB9_PRJ_CAN_VIEW_RTF_9, soB9_PRJ_CAN_VIEW_RTF_10, soB9_TASK_CAN_VIEW_RTF_1, soB9_TASK_CAN_VIEW_RTF_2,
    soB9_TASK_CAN_VIEW_RTF_3, soB9_TASK_CAN_VIEW_RTF_4, soB9_TASK_CAN_VIEW_RTF_5, soB9_TASK_CAN_VIEW_RTF_6,
    soB9_TASK_CAN_VIEW_RTF_7, soB9_TASK_CAN_VIEW_RTF_8, soB9_TASK_CAN_VIEW_RTF_9, soB9_TASK_CAN_VIEW_RTF_10,
    soB9_DEL_CAN_VIEW_RTF_1, soB9_DEL_CAN_VIEW_RTF_2, soB9_DEL_CAN_VIEW_RTF_3, soB9_DEL_CAN_VIEW_RTF_4,
    soB9_DEL_CAN_VIEW_RTF_5, soB9_DEL_CAN_VIEW_RTF_6, soB9_DEL_CAN_VIEW_RTF_7, soB9_DEL_CAN_VIEW_RTF_8,
    // Three runs of ten fill bits 0 to 29, which puts NONE at 30 and makes the count 31, one less
    // than in the words with 31 rights.
    soB9_DEL_CAN_VIEW_RTF_9, soB9_DEL_CAN_VIEW_RTF_10, soB9_NONE,
};
enum TSecureByte10Op : quint8 {
    // Same layout as word 9 with the runs SUM, PHASE and MILE: PHASE field 10 is 10 + 10 - 1 = bit
    // 19.
    soB10_SUM_CAN_VIEW_RTF_1, soB10_SUM_CAN_VIEW_RTF_2, soB10_SUM_CAN_VIEW_RTF_3, soB10_SUM_CAN_VIEW_RTF_4,
    soB10_SUM_CAN_VIEW_RTF_5, soB10_SUM_CAN_VIEW_RTF_6, soB10_SUM_CAN_VIEW_RTF_7, soB10_SUM_CAN_VIEW_RTF_8,
    soB10_SUM_CAN_VIEW_RTF_9, soB10_SUM_CAN_VIEW_RTF_10, soB10_PHASE_CAN_VIEW_RTF_1, soB10_PHASE_CAN_VIEW_RTF_2,
    soB10_PHASE_CAN_VIEW_RTF_3, soB10_PHASE_CAN_VIEW_RTF_4, soB10_PHASE_CAN_VIEW_RTF_5, soB10_PHASE_CAN_VIEW_RTF_6,
    soB10_PHASE_CAN_VIEW_RTF_7, soB10_PHASE_CAN_VIEW_RTF_8, soB10_PHASE_CAN_VIEW_RTF_9, soB10_PHASE_CAN_VIEW_RTF_10,
    soB10_MILE_CAN_VIEW_RTF_1, soB10_MILE_CAN_VIEW_RTF_2, soB10_MILE_CAN_VIEW_RTF_3, soB10_MILE_CAN_VIEW_RTF_4,
    soB10_MILE_CAN_VIEW_RTF_5, soB10_MILE_CAN_VIEW_RTF_6, soB10_MILE_CAN_VIEW_RTF_7, soB10_MILE_CAN_VIEW_RTF_8,
    soB10_MILE_CAN_VIEW_RTF_9, soB10_MILE_CAN_VIEW_RTF_10, soB10_NONE,
};
enum TSecureByte11Op : quint8 {
    // Runs CR, SR and REQ, starting at bits 0, 10 and 20.
    soB11_CR_CAN_VIEW_RTF_1, soB11_CR_CAN_VIEW_RTF_2, soB11_CR_CAN_VIEW_RTF_3, soB11_CR_CAN_VIEW_RTF_4,
    soB11_CR_CAN_VIEW_RTF_5, soB11_CR_CAN_VIEW_RTF_6, soB11_CR_CAN_VIEW_RTF_7, soB11_CR_CAN_VIEW_RTF_8,
    soB11_CR_CAN_VIEW_RTF_9, soB11_CR_CAN_VIEW_RTF_10, soB11_SR_CAN_VIEW_RTF_1, soB11_SR_CAN_VIEW_RTF_2,
    soB11_SR_CAN_VIEW_RTF_3, soB11_SR_CAN_VIEW_RTF_4, soB11_SR_CAN_VIEW_RTF_5, soB11_SR_CAN_VIEW_RTF_6,
    soB11_SR_CAN_VIEW_RTF_7, soB11_SR_CAN_VIEW_RTF_8, soB11_SR_CAN_VIEW_RTF_9, soB11_SR_CAN_VIEW_RTF_10,
    soB11_REQ_CAN_VIEW_RTF_1, soB11_REQ_CAN_VIEW_RTF_2, soB11_REQ_CAN_VIEW_RTF_3, soB11_REQ_CAN_VIEW_RTF_4,
    soB11_REQ_CAN_VIEW_RTF_5, soB11_REQ_CAN_VIEW_RTF_6, soB11_REQ_CAN_VIEW_RTF_7, soB11_REQ_CAN_VIEW_RTF_8,
    soB11_REQ_CAN_VIEW_RTF_9, soB11_REQ_CAN_VIEW_RTF_10, soB11_NONE,
};
enum TSecureByte12Op : quint8 {
    // Runs DEF, ISS and RISK, starting at bits 0, 10 and 20.
    soB12_DEF_CAN_VIEW_RTF_1, soB12_DEF_CAN_VIEW_RTF_2, soB12_DEF_CAN_VIEW_RTF_3, soB12_DEF_CAN_VIEW_RTF_4,
    soB12_DEF_CAN_VIEW_RTF_5, soB12_DEF_CAN_VIEW_RTF_6, soB12_DEF_CAN_VIEW_RTF_7, soB12_DEF_CAN_VIEW_RTF_8,
    soB12_DEF_CAN_VIEW_RTF_9, soB12_DEF_CAN_VIEW_RTF_10, soB12_ISS_CAN_VIEW_RTF_1, soB12_ISS_CAN_VIEW_RTF_2,
    soB12_ISS_CAN_VIEW_RTF_3, soB12_ISS_CAN_VIEW_RTF_4, soB12_ISS_CAN_VIEW_RTF_5, soB12_ISS_CAN_VIEW_RTF_6,
    soB12_ISS_CAN_VIEW_RTF_7, soB12_ISS_CAN_VIEW_RTF_8, soB12_ISS_CAN_VIEW_RTF_9, soB12_ISS_CAN_VIEW_RTF_10,
    soB12_RISK_CAN_VIEW_RTF_1, soB12_RISK_CAN_VIEW_RTF_2, soB12_RISK_CAN_VIEW_RTF_3, soB12_RISK_CAN_VIEW_RTF_4,
    soB12_RISK_CAN_VIEW_RTF_5, soB12_RISK_CAN_VIEW_RTF_6, soB12_RISK_CAN_VIEW_RTF_7, soB12_RISK_CAN_VIEW_RTF_8,
    soB12_RISK_CAN_VIEW_RTF_9, soB12_RISK_CAN_VIEW_RTF_10, soB12_NONE,
};
enum TSecureByte13Op : quint8 {
    soB13_ACT_CAN_VIEW_RTF_1, soB13_ACT_CAN_VIEW_RTF_2, soB13_ACT_CAN_VIEW_RTF_3, soB13_ACT_CAN_VIEW_RTF_4,
    soB13_ACT_CAN_VIEW_RTF_5, soB13_ACT_CAN_VIEW_RTF_6, soB13_ACT_CAN_VIEW_RTF_7, soB13_ACT_CAN_VIEW_RTF_8,
    // The second run continues PRJ with fields 11 to 20, whose first ten are in word 9. Field 11
    // is bit 10 here, so for these fields the bit is the field number minus one; a lookup by field
    // number has to switch words after 10.
    soB13_ACT_CAN_VIEW_RTF_9, soB13_ACT_CAN_VIEW_RTF_10, soB13_PRJ_CAN_VIEW_RTF_11, soB13_PRJ_CAN_VIEW_RTF_12,
    soB13_PRJ_CAN_VIEW_RTF_13, soB13_PRJ_CAN_VIEW_RTF_14, soB13_PRJ_CAN_VIEW_RTF_15, soB13_PRJ_CAN_VIEW_RTF_16,
    soB13_PRJ_CAN_VIEW_RTF_17, soB13_PRJ_CAN_VIEW_RTF_18, soB13_PRJ_CAN_VIEW_RTF_19, soB13_PRJ_CAN_VIEW_RTF_20,
    // Only two runs, so NONE is ordinal 20 and the count is 21. Bits 20 and up carry no right in
    // this word.
    soB13_NONE,
};
enum TSecureByte14Op : quint8 {
    // Words 14 to 18 repeat the layout of words 9 to 13 for editing. The edit right of a field is
    // five words further on at the same bit: TASK field 3 is viewed by word 9 bit 12 and edited by
    // word 14 bit 12. A change to one side of the pair needs the same change on the other.
    soB14_PRJ_CAN_EDIT_RTF_1, soB14_PRJ_CAN_EDIT_RTF_2, soB14_PRJ_CAN_EDIT_RTF_3, soB14_PRJ_CAN_EDIT_RTF_4,
    soB14_PRJ_CAN_EDIT_RTF_5, soB14_PRJ_CAN_EDIT_RTF_6, soB14_PRJ_CAN_EDIT_RTF_7, soB14_PRJ_CAN_EDIT_RTF_8,
    soB14_PRJ_CAN_EDIT_RTF_9, soB14_PRJ_CAN_EDIT_RTF_10, soB14_TASK_CAN_EDIT_RTF_1, soB14_TASK_CAN_EDIT_RTF_2,
    soB14_TASK_CAN_EDIT_RTF_3, soB14_TASK_CAN_EDIT_RTF_4, soB14_TASK_CAN_EDIT_RTF_5, soB14_TASK_CAN_EDIT_RTF_6,
    soB14_TASK_CAN_EDIT_RTF_7, soB14_TASK_CAN_EDIT_RTF_8, soB14_TASK_CAN_EDIT_RTF_9, soB14_TASK_CAN_EDIT_RTF_10,
    soB14_DEL_CAN_EDIT_RTF_1, soB14_DEL_CAN_EDIT_RTF_2, soB14_DEL_CAN_EDIT_RTF_3, soB14_DEL_CAN_EDIT_RTF_4,
    soB14_DEL_CAN_EDIT_RTF_5, soB14_DEL_CAN_EDIT_RTF_6, soB14_DEL_CAN_EDIT_RTF_7, soB14_DEL_CAN_EDIT_RTF_8,
    soB14_DEL_CAN_EDIT_RTF_9, soB14_DEL_CAN_EDIT_RTF_10, soB14_NONE,
};
enum TSecureByte15Op : quint8 {
    // Edit side of word 10, bit for bit.
    soB15_SUM_CAN_EDIT_RTF_1, soB15_SUM_CAN_EDIT_RTF_2, soB15_SUM_CAN_EDIT_RTF_3, soB15_SUM_CAN_EDIT_RTF_4,
    soB15_SUM_CAN_EDIT_RTF_5, soB15_SUM_CAN_EDIT_RTF_6, soB15_SUM_CAN_EDIT_RTF_7, soB15_SUM_CAN_EDIT_RTF_8,
    soB15_SUM_CAN_EDIT_RTF_9, soB15_SUM_CAN_EDIT_RTF_10, soB15_PHASE_CAN_EDIT_RTF_1, soB15_PHASE_CAN_EDIT_RTF_2,
    soB15_PHASE_CAN_EDIT_RTF_3, soB15_PHASE_CAN_EDIT_RTF_4, soB15_PHASE_CAN_EDIT_RTF_5, soB15_PHASE_CAN_EDIT_RTF_6,
    soB15_PHASE_CAN_EDIT_RTF_7, soB15_PHASE_CAN_EDIT_RTF_8, soB15_PHASE_CAN_EDIT_RTF_9, soB15_PHASE_CAN_EDIT_RTF_10,
    soB15_MILE_CAN_EDIT_RTF_1, soB15_MILE_CAN_EDIT_RTF_2, soB15_MILE_CAN_EDIT_RTF_3, soB15_MILE_CAN_EDIT_RTF_4,
    soB15_MILE_CAN_EDIT_RTF_5, soB15_MILE_CAN_EDIT_RTF_6, soB15_MILE_CAN_EDIT_RTF_7, soB15_MILE_CAN_EDIT_RTF_8,
    soB15_MILE_CAN_EDIT_RTF_9, soB15_MILE_CAN_EDIT_RTF_10, soB15_NONE,
};
enum TSecureByte16Op : quint8 {
    // Edit side of word 11, bit for bit.
    soB16_CR_CAN_EDIT_RTF_1, soB16_CR_CAN_EDIT_RTF_2, soB16_CR_CAN_EDIT_RTF_3, soB16_CR_CAN_EDIT_RTF_4,
    soB16_CR_CAN_EDIT_RTF_5, soB16_CR_CAN_EDIT_RTF_6, soB16_CR_CAN_EDIT_RTF_7, soB16_CR_CAN_EDIT_RTF_8,
    soB16_CR_CAN_EDIT_RTF_9, soB16_CR_CAN_EDIT_RTF_10, soB16_SR_CAN_EDIT_RTF_1, soB16_SR_CAN_EDIT_RTF_2,
    soB16_SR_CAN_EDIT_RTF_3, soB16_SR_CAN_EDIT_RTF_4, soB16_SR_CAN_EDIT_RTF_5, soB16_SR_CAN_EDIT_RTF_6,
    soB16_SR_CAN_EDIT_RTF_7, soB16_SR_CAN_EDIT_RTF_8, soB16_SR_CAN_EDIT_RTF_9, soB16_SR_CAN_EDIT_RTF_10,
    soB16_REQ_CAN_EDIT_RTF_1, soB16_REQ_CAN_EDIT_RTF_2, soB16_REQ_CAN_EDIT_RTF_3, soB16_REQ_CAN_EDIT_RTF_4,
    soB16_REQ_CAN_EDIT_RTF_5, soB16_REQ_CAN_EDIT_RTF_6, soB16_REQ_CAN_EDIT_RTF_7, soB16_REQ_CAN_EDIT_RTF_8,
    soB16_REQ_CAN_EDIT_RTF_9, soB16_REQ_CAN_EDIT_RTF_10, soB16_NONE,
};
enum TSecureByte17Op : quint8 {
    // Edit side of word 12, bit for bit.
    soB17_DEF_CAN_EDIT_RTF_1, soB17_DEF_CAN_EDIT_RTF_2, soB17_DEF_CAN_EDIT_RTF_3, soB17_DEF_CAN_EDIT_RTF_4,
    soB17_DEF_CAN_EDIT_RTF_5, soB17_DEF_CAN_EDIT_RTF_6, soB17_DEF_CAN_EDIT_RTF_7, soB17_DEF_CAN_EDIT_RTF_8,
    soB17_DEF_CAN_EDIT_RTF_9, soB17_DEF_CAN_EDIT_RTF_10, soB17_ISS_CAN_EDIT_RTF_1, soB17_ISS_CAN_EDIT_RTF_2,
    soB17_ISS_CAN_EDIT_RTF_3, soB17_ISS_CAN_EDIT_RTF_4, soB17_ISS_CAN_EDIT_RTF_5, soB17_ISS_CAN_EDIT_RTF_6,
    soB17_ISS_CAN_EDIT_RTF_7, soB17_ISS_CAN_EDIT_RTF_8, soB17_ISS_CAN_EDIT_RTF_9, soB17_ISS_CAN_EDIT_RTF_10,
    soB17_RISK_CAN_EDIT_RTF_1, soB17_RISK_CAN_EDIT_RTF_2, soB17_RISK_CAN_EDIT_RTF_3, soB17_RISK_CAN_EDIT_RTF_4,
    soB17_RISK_CAN_EDIT_RTF_5, soB17_RISK_CAN_EDIT_RTF_6, soB17_RISK_CAN_EDIT_RTF_7, soB17_RISK_CAN_EDIT_RTF_8,
    soB17_RISK_CAN_EDIT_RTF_9, soB17_RISK_CAN_EDIT_RTF_10, soB17_NONE,
};
enum TSecureByte18Op : quint8 {
    soB18_ACT_CAN_EDIT_RTF_1, soB18_ACT_CAN_EDIT_RTF_2, soB18_ACT_CAN_EDIT_RTF_3, soB18_ACT_CAN_EDIT_RTF_4,
    soB18_ACT_CAN_EDIT_RTF_5, soB18_ACT_CAN_EDIT_RTF_6, soB18_ACT_CAN_EDIT_RTF_7, soB18_ACT_CAN_EDIT_RTF_8,
    // Edit side of PRJ fields 11 to 20 at bits 10 to 19, matching word 13; the edit rights of PRJ
    // fields 1 to 10 are in word 14.
    soB18_ACT_CAN_EDIT_RTF_9, soB18_ACT_CAN_EDIT_RTF_10, soB18_PRJ_CAN_EDIT_RTF_11, soB18_PRJ_CAN_EDIT_RTF_12,
    soB18_PRJ_CAN_EDIT_RTF_13, soB18_PRJ_CAN_EDIT_RTF_14, soB18_PRJ_CAN_EDIT_RTF_15, soB18_PRJ_CAN_EDIT_RTF_16,
    soB18_PRJ_CAN_EDIT_RTF_17, soB18_PRJ_CAN_EDIT_RTF_18, soB18_PRJ_CAN_EDIT_RTF_19, soB18_PRJ_CAN_EDIT_RTF_20,
    soB18_NONE,
};
enum TSecureByte19Op : quint8 {
    // One bit for each PT name, with no view and edit split as in the RTF words. Two related
    // rights, soB8_PT_TIMESHEETS_STEP and soB8_PT_TIMESHEETS_STEP_WITH_RATES, are outside this
    // word, at bits 17 and 30 of word 8.
    soB19_PT_HEALTH, soB19_PT_HEALTH_FINANCIAL, soB19_PT_SCOPE, soB19_PT_SCORE_FINANCIAL,
    soB19_PT_FINANCIALASSESSMENT, soB19_PT_PORTFOLIOPRIORITIZATION, soB19_PT_BUDGETS, soB19_PT_TIMEPHASEDBUDGETS,
    soB19_PT_CUMULATEDCASHFLOW, soB19_PT_NETCASHFLOW, soB19_PT_COSTCENTERS, soB19_PT_TIMEPHASEDCOSTCENTERS,
    soB19_PT_CLIENTCHARGEBACKS, soB19_PT_RESOURCESUPPLYANDDEMAND, soB19_PT_RESOURCEUTILIZATION, soB19_PT_WBSELEMENTSWITHATTRIBUTES,
    soB19_PT_WBSELEMENTSWITHATTRIBUTESFINANCIALS, soB19_PT_TASKANALYSES, soB19_PT_TIMESHEETS, soB19_PT_EARNEDVALUE,
    soB19_PT_ASSET_HEALTH, soB19_PT_ASSET_MIN, soB19_PT_ASSET_CROSS, soB19_PT_TIMESHEET_MONTH,
    soB19_PT_RESOURCEUTILIZATION_MONTH, soB19_PT_DEFECT_ATTRIBUTES, soB19_PT_DELIVERABLEFINANCIALS, soB19_PT_DELIVERABLE,
    soB19_PT_PROJECT_DELIVERABLE_DETAIL, soB19_PT_PROJECT_CROSSCHARGE, soB19_PT_TIMESHEETS_WITH_RATES, soB19_NONE,
};
enum TSecureByte20Op : quint8 {
    // Placeholders for a whole word: RESERVED_n is bit n - 1, so RESERVED_1 is bit 0 and
    // RESERVED_31 is bit 30. Giving one a real name should replace the placeholder in place and
    // leave the others where they are.
    soB20_RESERVED_1, soB20_RESERVED_2, soB20_RESERVED_3, soB20_RESERVED_4,
    soB20_RESERVED_5, soB20_RESERVED_6, soB20_RESERVED_7, soB20_RESERVED_8,
    soB20_RESERVED_9, soB20_RESERVED_10, soB20_RESERVED_11, soB20_RESERVED_12,
    soB20_RESERVED_13, soB20_RESERVED_14, soB20_RESERVED_15, soB20_RESERVED_16,
    soB20_RESERVED_17, soB20_RESERVED_18, soB20_RESERVED_19, soB20_RESERVED_20,
    soB20_RESERVED_21, soB20_RESERVED_22, soB20_RESERVED_23, soB20_RESERVED_24,
    soB20_RESERVED_25, soB20_RESERVED_26, soB20_RESERVED_27, soB20_RESERVED_28,
    soB20_RESERVED_29, soB20_RESERVED_30, soB20_RESERVED_31, soB20_NONE,
};
enum TSecureByte21Op : quint8 {
    // Only bits 0 to 3 have real names. The placeholders go on with the same numbering as word 20,
    // so RESERVED_5 is bit 4 and numbers 1 to 4 do not appear.
    soB21_CAN_EDIT_EXPENSE_CAPITAL_ESTIMATE_ETC_SEC, soB21_CAN_EDIT_EXPENSE_CAPITAL_ACTUAL_SEC, soB21_CAN_EDIT_BENEFIT_ESTIMATE_ETC_SEC, soB21_CAN_EDIT_BENEFIT_ACTUAL_SEC,
    soB21_RESERVED_5, soB21_RESERVED_6, soB21_RESERVED_7, soB21_RESERVED_8,
    soB21_RESERVED_9, soB21_RESERVED_10, soB21_RESERVED_11, soB21_RESERVED_12,
    soB21_RESERVED_13, soB21_RESERVED_14, soB21_RESERVED_15, soB21_RESERVED_16,
    soB21_RESERVED_17, soB21_RESERVED_18, soB21_RESERVED_19, soB21_RESERVED_20,
    soB21_RESERVED_21, soB21_RESERVED_22, soB21_RESERVED_23, soB21_RESERVED_24,
    soB21_RESERVED_25, soB21_RESERVED_26, soB21_RESERVED_27, soB21_RESERVED_28,
    soB21_RESERVED_29, soB21_RESERVED_30, soB21_RESERVED_31, soB21_NONE,
};

template <> struct QelEnumTraits<TSecureByte1Op> {
    // Must be the ordinal of the NONE value plus one, here 31 + 1. It is written by hand and
    // nothing in this header checks it against the enumeration, so the two have to be changed
    // together.
    static constexpr int count = 32;
    // Returns a bare pointer to the name table, which carries no length; count is the only bound a
    // caller has. The table therefore needs one entry for each ordinal, in the order of the
    // enumeration.
    static const char *const *names();
    static const char *typeName() { return "TSecureByte1Op"; }
};
template <> struct QelEnumTraits<TSecureByte2Op> {
    // 30 because NONE is ordinal 29 in this word; the rights are bits 0 to 28, which together make
    // the mask 0x1FFFFFFF.
    static constexpr int count = 30;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte2Op"; }
};
template <> struct QelEnumTraits<TSecureByte3Op> {
    // NONE is 31, so the rights are bits 0 to 30 and their full mask is 0x7FFFFFFF. The same holds
    // for each word with a count of 32.
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte3Op"; }
};
template <> struct QelEnumTraits<TSecureByte4Op> {
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte4Op"; }
};
template <> struct QelEnumTraits<TSecureByte5Op> {
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte5Op"; }
};
template <> struct QelEnumTraits<TSecureByte6Op> {
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte6Op"; }
};
template <> struct QelEnumTraits<TSecureByte7Op> {
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte7Op"; }
};
template <> struct QelEnumTraits<TSecureByte8Op> {
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte8Op"; }
};
template <> struct QelEnumTraits<TSecureByte9Op> {
    // 31 because NONE is ordinal 30. Bits 0 to 29 give the mask 0x3FFFFFFF, as in the other words
    // made of three runs of ten.
    static constexpr int count = 31;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte9Op"; }
};
template <> struct QelEnumTraits<TSecureByte10Op> {
    static constexpr int count = 31;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte10Op"; }
};
template <> struct QelEnumTraits<TSecureByte11Op> {
    static constexpr int count = 31;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte11Op"; }
};
template <> struct QelEnumTraits<TSecureByte12Op> {
    static constexpr int count = 31;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte12Op"; }
};
template <> struct QelEnumTraits<TSecureByte13Op> {
    // 21 for two runs of ten plus NONE; the rights are bits 0 to 19, mask 0xFFFFF.
    static constexpr int count = 21;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte13Op"; }
};
template <> struct QelEnumTraits<TSecureByte14Op> {
    static constexpr int count = 31;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte14Op"; }
};
template <> struct QelEnumTraits<TSecureByte15Op> {
    static constexpr int count = 31;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte15Op"; }
};
template <> struct QelEnumTraits<TSecureByte16Op> {
    static constexpr int count = 31;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte16Op"; }
};
template <> struct QelEnumTraits<TSecureByte17Op> {
    static constexpr int count = 31;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte17Op"; }
};
template <> struct QelEnumTraits<TSecureByte18Op> {
    // The same as for word 13, whose edit side this is; the two counts have to stay equal.
    static constexpr int count = 21;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte18Op"; }
};
template <> struct QelEnumTraits<TSecureByte19Op> {
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte19Op"; }
};
template <> struct QelEnumTraits<TSecureByte20Op> {
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte20Op"; }
};
template <> struct QelEnumTraits<TSecureByte21Op> {
    // Counts the reserved names too, since they occupy ordinals: four real names, 27 placeholders
    // and NONE make 32.
    static constexpr int count = 32;
    static const char *const *names();
    static const char *typeName() { return "TSecureByte21Op"; }
};
// clang-format on

// Bit names of word 1 to 21 by ordinal; empty for an unknown word or ordinal.
QString SecureByteName(int word, int ordinal);
// Ordinal of a bit name in word 1 to 21; -1 when the word has no such name.
int SecureByteOrdinal(int word, const QString &name);
// Number of values of the enumeration of word 1 to 21 (the NONE value included); 0 otherwise.
int SecureByteCount(int word);

// 23 rights words of 32 bits. Word 22 holds the custom-field levels (bits 0-9 read levels 1-10,
// bits 10-19 write levels 1-10); word 23 has no named bits.
class TSecurityObject
{
public:
    // Two more than there are enumerations: words 22 and 23 have no traits, so the name, ordinal
    // and count lookups stop at 21 while the word accessors go on to 23.
    static constexpr int WordCount = 23;

    // All words 0 except word 2 = soB2_NonSecureData and word 4 = soB4_NonSecureData.
    TSecurityObject();
    // An object is held through a unique_ptr and cannot be copied or moved, as declaring the copy
    // operations also suppresses the implicit moves. To duplicate rights use CreateFrom or Assign,
    // which take over the words and leave OwnedObject with its source.
    TSecurityObject(const TSecurityObject &) = delete;
    TSecurityObject &operator=(const TSecurityObject &) = delete;

    // The caller owns the result. It starts with the two non-secure bits and not entirely empty,
    // and because Merge only ORs, those bits survive any later merge.
    static std::unique_ptr<TSecurityObject> Create();
    // The defaults, then Assign(source).
    static std::unique_ptr<TSecurityObject> CreateFrom(const TSecurityObject *source);

    // Copies the words of source (not the owned object); nothing for none.
    void Assign(const TSecurityObject *source);
    // ORs the words of other into this one; nothing for none.
    void Merge(const TSecurityObject *other);
    // Every named bit of every word, except four bits that keep their state: word 7 bits 0, 10
    // and 13 and word 2 bit 23.
    void GrantAll();

    // Word 1 to 23; 0 for any other number.
    quint32 Word(int word) const;
    // The value is the whole word and not a bit number. To add one right, combine it with the
    // present word: for soB3_CRI_CAN_EDIT_EXTERNAL_NUM_SEC, ordinal 12, that is SetWord(3, Word(3)
    // | (1u << 12)).
    void SetWord(int word, quint32 value);
    // Whether the bit is set in the word; a bit of 32 or more is never granted.
    bool HasBit(int word, int bit) const;

    // An object the user of the rights object hands over; freed with it.
    std::unique_ptr<QObject> OwnedObject;

private:
    // The braces zero every word before the constructor body runs, so only the two default bits
    // need setting there. Indexes run from 0 to 22 while word numbers run from 1 to 23, so a word
    // number cannot be used as an index unshifted.
    std::array<quint32, WordCount> m_words{};
};

// All named bits of word 1 to 23, the NONE bit excluded.
quint32 SecurityFullMask(int word);

// True when a and b share a bit.
bool HasFlag(quint32 a, quint32 b);
// Bit of word 22 for reading / writing custom fields of level 1 to 10; 20 (never granted) otherwise.
int CustomFieldReadBit(int level);
// Follows from the layout of word 22, where the write bits lie ten above the read bits: level 3 is
// read by bit 2 and written by bit 12. The fallback 20 is the first bit above both ranges, so an
// invalid level cannot match the right of a valid one.
int CustomFieldWriteBit(int level);

// Security id to rights object; lookup ignores letter case, the first entry of an id wins.
class TSecurityCache
{
public:
    // Ownership of the rights passes to the cache. Because the first entry of an id wins, adding
    // the id again does not replace what Find returns, not even in another letter case; a refill
    // that should bring new rights has to start from a cleared cache.
    void Add(const QString &id, std::unique_ptr<TSecurityObject> rights);
    // The pointer is borrowed from the cache and must not be kept past Clear. It is const because
    // the entry is shared by all elements with that id: to combine rights, merge them into an
    // object of your own.
    const TSecurityObject *Find(const QString &id) const;
    // The entries and the index have to be emptied together, since the index holds positions in
    // the vector. Destroying the entries frees the rights, so every pointer obtained from Find
    // dangles afterwards.
    void Clear();
    qsizetype Count() const { return qsizetype(m_entries.size()); }

private:
    // The unique_ptr makes an entry movable but not copyable, and the cache cannot be copied
    // either. The rights sit on the heap, so their address stays the same when the vector grows
    // and moves its entries.
    struct Entry {
        QString Id;
        std::unique_ptr<TSecurityObject> Rights;
    };
    // Positions in this vector are what m_index stores, so entries may be appended but not removed
    // singly or sorted without rebuilding the index.
    std::vector<Entry> m_entries;
    // Both adding and finding have to fold the id in the same way, otherwise an entry exists but
    // is never found. With folding, AB12 and ab12 lead to the same position.
    QHash<QString, qsizetype> m_index; // case-folded id to entry
};

// The one shared cache the lookups work on. Bind the result to a reference; a plain auto asks for
// a copy, which does not compile because the entries hold unique_ptr members.
TSecurityCache &SecurityCache();
// Refills the cache with an entry per id known to the server.
using TSecurityLoader = std::function<void(TSecurityCache &cache)>;
// While true every rights request is answered with full rights. A switch of the program's own
// code only: nothing read from a file, a setting, the command line or the server sets it.
extern bool SecurityUnrestricted;

// Shows an error (caption, text).
using TSecurityErrorHook = std::function<void(const QString &caption, const QString &text)>;
// Dictionary lookup for the texts this unit shows.
using TSecurityTranslateHook = std::function<QString(const QString &key)>;

// What the rights lookup asks of the host, in one object; the program's answers are in force until a
// scope installs others. An empty one is skipped (an empty translation keeps the key).
struct TSecurityHooks {
    // Called by GetSecurity when an id is not cached, at most once for a request, so an id the
    // server does not know cannot cause endless reloading. With no loader the cache stays as it is
    // and the request ends with the error and no rights object.
    TSecurityLoader SecurityLoader;
    // Reports the id that is still missing after the reload. It only informs: the caller still
    // gets no object from GetSecurity and has to handle that, whether or not a hook is installed.
    TSecurityErrorHook SecurityErrorHook;
    // Receives the key and returns the text to show. If the hook is empty or returns an empty
    // string, the key itself is shown, so keys should be readable on their own.
    TSecurityTranslateHook SecurityTranslateHook;

    // The program's own answers: no loader, the error in the application's message box, the text
    // through the dictionary.
    static TSecurityHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TSecurityHooksScope = THooksScope<TSecurityHooks>;

// The hooks in force.
inline const TSecurityHooks &SecurityHooks()
{
    // Ask again for each use and do not store the reference, because a scope may put other hooks
    // in force or restore the earlier ones in between.
    return TSecurityHooksScope::InForce();
}

// Frees every cached rights object and empties the cache.
void ClearSecurityCache();
// Ids written one after another, 32 characters each; none when an id is not cached.
std::unique_ptr<TSecurityObject> GetSecurityFromIdString(const QString &ids);
// Ids as a comma text; none when an id is not cached.
std::unique_ptr<TSecurityObject> GetSecurityFromIdList(const QString &ids);
// The rights of an element with these ids, merged with the parent's. An id not cached reloads
// the cache once; still missing, the user is told and the result is none.
std::unique_ptr<TSecurityObject> GetSecurity(const QString &ids, const TSecurityObject *parent);

// Items of a comma text: an item ends at a comma, a blank or a control character; an item in
// double quotes may hold those, a doubled quote inside stands for one quote.
QStringList SplitCommaText(const QString &text);

// Clearance bits of the logged-on user.
class TResScurity
{
public:
    // Takes its value from the shared clearance names, so that the check here and other users of
    // that header cannot drift apart.
    static constexpr quint32 AdministrationClearance = clearance::AdministrationRight;
    static constexpr quint32 ExtendedClearance = clearance::ExtendedRight;

    // Bypasses the clearance tests of this object only. It is a separate flag from
    // SecurityUnrestricted, which governs the element rights, and nothing in this class links the
    // two.
    bool Unrestricted = false;
    // Starts at 0, so until the bits of the user are filled in, every test answers false unless
    // Unrestricted is set.
    quint32 Clearance = 0;

    // One shared bit is enough, not all bits of the mask: mask 6 with value 4 gives 4 and passes,
    // mask 6 with value 1 gives 0 and fails. A mask of 0 passes only when unrestricted. The value
    // comes from the argument, so the Clearance member counts only when the caller passes it.
    bool HasClearance(quint32 mask, quint32 value) const { return Unrestricted || (mask & value) != 0; }
    // Tests the object's own Clearance. The two rights are checked independently: holding the
    // administration bit does not by itself make HasExtendedRight true, unless the two masks share
    // a bit.
    bool HasAdministrationRight() const { return HasClearance(AdministrationClearance, Clearance); }
    bool HasExtendedRight() const { return HasClearance(ExtendedClearance, Clearance); }
};
