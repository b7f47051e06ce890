/*
 * Runs one table of time formats through TimeFormatWithoutZone and compares the text left over. An
 * unquoted run of t goes together with the blanks before it and with brackets that hold nothing
 * else; quoted text has to come through unchanged.
 */
#include <gtest/gtest.h>

#include "platform/base/TimeFormatZone.h"

namespace
{

TEST(TimeFormatWithoutZone, DropsEveryUnquotedZoneFieldWithTheBlanksBeforeIt)
{
    // Blanks after a zone stay, so "HH:mm t ss" keeps one blank between its fields, while a zone
    // at the very start takes the following blank along. In "H:mm (t ss)" the brackets hold more
    // than the zone, so only the t goes.
    const struct {
        const char *name;
        QString format;
        QString stripped;
    } cases[] = {
        {"zone at the end", "h:mm:ss AP t", "h:mm:ss AP"},
        {"two letters", "HH:mm:ss tt", "HH:mm:ss"},
        {"three letters", "HH:mm:ss ttt", "HH:mm:ss"},
        {"long zone name", "HH:mm:ss tttt", "HH:mm:ss"},
        {"zone first", "t HH:mm:ss", "HH:mm:ss"},
        {"long zone first", "tttt HH:mm", "HH:mm"},
        {"two zones", "t HH:mm t", "HH:mm"},
        {"zone between fields", "HHtmm", "HHmm"},
        {"blank after the zone stays", "HH:mm t ss", "HH:mm ss"},
        {"every kind of blank before the zone", "HH:mm \t t", "HH:mm"},
        {"narrow no-break space before the zone", "h:mm\u202ft AP", "h:mm AP"},
        {"zone in brackets", "H:mm:ss (t)", "H:mm:ss"},
        {"long zone in square brackets", "HH:mm [tttt] ss", "HH:mm ss"},
        {"brackets around more than the zone stay", "H:mm (t ss)", "H:mm ( ss)"},
        {"zone alone", "t", ""},
        {"empty", "", ""},
        {"no zone", "HH:mm:ss", "HH:mm:ss"},
        {"capital T is no zone", "HH:mm T", "HH:mm T"},
        {"quoted t stays", "HH:mm:ss 'at'", "HH:mm:ss 'at'"},
        {"quoted zone letters stay", "HH:mm 'tt' t", "HH:mm 'tt'"},
        {"quoted text first", "'t' HH:mm", "'t' HH:mm"},
        {"doubled quote inside quoted text", "h 'o''clock' t", "h 'o''clock'"},
        {"unclosed quote keeps the rest", "HH:mm 'at t", "HH:mm 'at t"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimeFormatWithoutZone(c.format), c.stripped) << c.name;
}

} // namespace
