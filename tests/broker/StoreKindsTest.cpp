/*
 * Pins the numeric values of the constants in StoreKinds.h against a hand-written table. Each row
 * pairs a constant with the number it must have, and one loop compares them all, so a constant
 * that moved is reported by its own name. The two counts are pinned as well, so a change in either
 * total shows up even when no listed constant moved.
 */
#include <gtest/gtest.h>

#include "broker/StoreKinds.h"

using namespace storekinds;

// The ordinals as they stand in the server's enumerations; they must never move.
TEST(StoreKinds, OrdinalsMatchTheServerEnumerations)
{
    // Both values are plain ints, so constants of different enumerations fit into one table.
    struct Case {
        const char *name;
        int actual;
        int expected;
    };
    // The expected numbers are literals, not derived from neighbours. The element type count is
    // one past pmeWORKITEM: 362 + 1 = 363.
    const Case cases[] = {
        {"pmeNONE", pmeNONE, 0},
        {"pmePROJECT", pmePROJECT, 1},
        {"pmeORGANIZATION", pmeORGANIZATION, 9},
        {"pmeRESOURCE", pmeRESOURCE, 13},
        {"pmeSETTING", pmeSETTING, 21},
        {"pmeGROUP", pmeGROUP, 48},
        {"pmeDEPARTMENT", pmeDEPARTMENT, 49},
        {"pmeOFFICE", pmeOFFICE, 50},
        {"pmeFOLDER", pmeFOLDER, 64},
        {"pmeCUSTOM", pmeCUSTOM, 145},
        {"pmeQUEUE", pmeQUEUE, 219},
        {"pmeSHAREDACCOUNT", pmeSHAREDACCOUNT, 361},
        {"pmeWORKITEM", pmeWORKITEM, 362},
        {"element type count", ElementTypeCount, 363},
        {"pebRESOURCE", pebRESOURCE, 13},
        {"pebSETTING", pebSETTING, 21},
        {"pebDATAFIELD", pebDATAFIELD, 90},
        {"pebLOGIN", pebLOGIN, 91},
        {"pebFINSYS_REPOSITORIES", pebFINSYS_REPOSITORIES, 203},
        {"pebFINSYS_XML_MESSAGING", pebFINSYS_XML_MESSAGING, 204},
        {"pebFINSYS_EMPLOYEE_FILTER", pebFINSYS_EMPLOYEE_FILTER, 206},
        {"pebPASSWORD_UPDATE", pebPASSWORD_UPDATE, 208},
        {"pebCUSTOM_FIELDS", pebCUSTOM_FIELDS, 423},
        {"pebASSIGN_CUSTOM_FIELDS_BROKER", pebASSIGN_CUSTOM_FIELDS_BROKER, 432},
        {"pebWORKFLOW_WIZARD_BROKER", pebWORKFLOW_WIZARD_BROKER, 443},
        {"pebASSIGN_DOC_CUSTOM_FIELDS_BROKER", pebASSIGN_DOC_CUSTOM_FIELDS_BROKER, 444},
        {"pebASSIGN_RES_CUSTOM_FIELDS_BROKER", pebASSIGN_RES_CUSTOM_FIELDS_BROKER, 445},
        {"pebASSIGN_AST_CUSTOM_FIELDS_BROKER", pebASSIGN_AST_CUSTOM_FIELDS_BROKER, 446},
        {"pebASSIGN_CLIENT_CUSTOM_FIELDS_BROKER", pebASSIGN_CLIENT_CUSTOM_FIELDS_BROKER, 447},
        {"pebFINSYS_COMPLEXWBS", pebFINSYS_COMPLEXWBS, 463},
        {"pebFINSYS_SHAREDFERROWACC", pebFINSYS_SHAREDFERROWACC, 464},
        {"broker kind count", BrokerKindCount, 467},
        {"pttNONE", pttNONE, 0},
        {"pttWBS", pttWBS, 1},
        {"pdfCURRENCY", pdfCURRENCY, 37},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists every wrong value.
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}
