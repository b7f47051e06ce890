/*
 * Guards the enums whose numbers and names are exchanged with the server. One test turns every
 * ordinal into its name and back, one compares chosen enumerators and the enum sizes with literal
 * numbers, and one covers the lookup of differently spelled and unknown names. Together they make
 * an enumerator that was inserted, removed or renamed by mistake show up here.
 */
#include <gtest/gtest.h>

#include "core/QelConstant.h"

namespace
{

// Goes from ordinal to name to value for the whole enum. Two ordinals with the same name would
// both turn back into one of them, so the comparison fails for the other. The ASSERT leaves only
// this helper, so the enums after a failing one are still checked.
template <class E> void expectRoundTrip()
{
    for (int i = 0; i < QelEnumTraits<E>::count; ++i) {
        const QString name = QelEnumNameOfOrdinal<E>(i);
        const auto back = QelEnumValue<E>(name);
        ASSERT_TRUE(back.has_value()) << QelEnumTraits<E>::typeName() << " " << name.toStdString();
        EXPECT_EQ(int(*back), i) << name.toStdString();
    }
}

TEST(QelEnums, EveryNameTurnsBackIntoItsOrdinal)
{
    expectRoundTrip<TQelElementType>();
    expectRoundTrip<TQelEnumBroker>();
    expectRoundTrip<TQelDataFieldType>();
    expectRoundTrip<TQelTableTypes>();
    expectRoundTrip<TQelConditions>();
    expectRoundTrip<TQelElementSubType>();
    expectRoundTrip<TQelViewID>();
    expectRoundTrip<TShowSlot>();
    expectRoundTrip<TUnit2States>();
}

// ordinal is the number written out by hand and actual is what the compiler gave the enumerator;
// name serves the failure message only.
struct OrdinalCase {
    QString name;
    int ordinal;
    int actual;
};

// An enumerator added in the middle of an enum moves all that follow it without an explicit value,
// which the rows near the end of each enum reveal.
TEST(QelEnums, OrdinalsAreTheServerNumbers)
{
    const OrdinalCase cases[] = {
        {"pmeWORKITEM", 362, pmeWORKITEM},
        {"pmeSHAREDACCOUNT", 361, pmeSHAREDACCOUNT},
        {"pmeRESOURCE", 13, pmeRESOURCE},
        {"pmeNONE40", 40, pmeNONE40},
        {"pmeFOLDER", 64, pmeFOLDER},
        {"pmeUNASSIGNED8", 100, pmeUNASSIGNED8},
        {"pme150", 150, pme150},
        {"pme152", 152, pme152},
        {"pmeNONE_214", 214, pmeNONE_214},
        {"pmeQUEUE", 219, pmeQUEUE},
        {"pmePERSONAL_RECORD", 281, pmePERSONAL_RECORD},
        {"pebCPlan", 16, pebCPlan},
        {"pebCPLAN__", 43, pebCPLAN__},
        {"pebLOGIN", 91, pebLOGIN},
        {"pebASSIGN_CUSTOM_FIELDS_BROKER", 432, pebASSIGN_CUSTOM_FIELDS_BROKER},
        {"pebWORKFLOW_WIZARD_BROKER", 443, pebWORKFLOW_WIZARD_BROKER},
        {"pebASSIGN_CLIENT_CUSTOM_FIELDS_BROKER", 447, pebASSIGN_CLIENT_CUSTOM_FIELDS_BROKER},
        {"pebFINSYS_COMPLEXWBS", 463, pebFINSYS_COMPLEXWBS},
        {"pebOFFLINE_BROKER", 466, pebOFFLINE_BROKER},
        {"PDFANNUAL_UTIL_TARGET", 30, PDFANNUAL_UTIL_TARGET},
        {"pdfCURRENCY", 37, pdfCURRENCY},
        {"pdFRESOURCE_REVISION", 102, pdFRESOURCE_REVISION},
        {"pdfNONE150", 150, pdfNONE150},
        {"pdfTIMECODE_CAT_6", 151, pdfTIMECODE_CAT_6},
        {"pdfRECONCILIATION_REASON", 158, pdfRECONCILIATION_REASON},
        {"pttLayouts", 23, pttLayouts},
        {"pcLEVEL", 6, pcLEVEL},
        {"pmstMVR_INTG_FOLDER", 1, pmstMVR_INTG_FOLDER},
        {"pmstBELONGS_TO_MVR", 10, pmstBELONGS_TO_MVR},
        {"RESOURCE_UTILIZATION_MONTH_PROJECT_PIVOT_VIEW", 197, RESOURCE_UTILIZATION_MONTH_PROJECT_PIVOT_VIEW},
        {"u2sCustom", 9, u2sCustom},
        {"ssSlotD", 3, ssSlotD},
    };
    for (const OrdinalCase &c : cases)
        EXPECT_EQ(c.actual, c.ordinal) << c.name.toStdString();
    // Each count is one more than the highest ordinal in the table above, e.g. pmeWORKITEM 362
    // gives 363 and pebOFFLINE_BROKER 466 gives 467, so appending an enumerator means changing the
    // count here as well.
    EXPECT_EQ(TQelElementTypeCount, 363);
    EXPECT_EQ(TQelEnumBrokerCount, 467);
    EXPECT_EQ(TQelDataFieldTypeCount, 159);
    EXPECT_EQ(TQelViewIDCount, 198);
}

TEST(QelEnums, NameLookupPrefersExactSpellingAndRejectsUnknown)
{
    EXPECT_EQ(QelEnumName(pebCPlan), "pebCPlan");
    EXPECT_EQ(QelEnumName(pebCPLAN__), "pebCPLAN__");
    EXPECT_EQ(QelEnumValue<TQelEnumBroker>("pebCPlan"), pebCPlan);
    // Letter case may differ when no exact spelling is found; an unknown or empty name gives no
    // value instead of a default ordinal.
    EXPECT_EQ(QelEnumValue<TQelEnumBroker>("PEBLOGIN"), pebLOGIN);
    EXPECT_FALSE(QelEnumValue<TQelEnumBroker>("pebNOPE").has_value());
    EXPECT_FALSE(QelEnumValue<TQelElementType>("").has_value());
    // An ordinal without a name comes back as its digits, so the result is never empty here.
    EXPECT_EQ(QelEnumNameOfOrdinal<TQelTableTypes>(99), "99");
}

} // namespace
