#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(IniFile, ProfileRulesOnRead)
{
    TIniFile ini(QString{});
    ini.SetText(
        QStringLiteral("stray=1\r\n[Main]\r\n  Key A = some value  \r\nquoted=\"x y\"\r\nkey a=second\r\n"
                       "noequals\r\n[Sub\\Path]\r\nN=0x1F\r\nB=7\r\n"));
    EXPECT_EQ(ini.ReadString("MAIN", "key a", "d"), "some value"); // case, blanks, first occurrence
    EXPECT_EQ(ini.ReadString("Main", "quoted", "d"), "x y");
    EXPECT_EQ(ini.ReadString("Main", "stray", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("sub\\path", "N", 0), 31);
    EXPECT_TRUE(ini.ReadBool("Sub\\Path", "B", false));
    EXPECT_EQ(ini.ReadInteger("Main", "quoted", -5), -5);
    EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Sub\\Path"}));
    EXPECT_EQ(ini.ReadSection("Main"), QStringList({"Key A", "quoted"}));
}

TEST(IniFile, RoundTripThroughFileAndErase)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("a.ini");
    {
        TIniFile ini(file);
        ini.WriteString("S", "Text", "a=b");
        ini.WriteBool("S", "Flag", true);
        ini.WriteInteger("T", "N", -3);
        ini.UpdateFile();
    }
    TIniFile back(file);
    EXPECT_EQ(back.ReadString("s", "text", ""), "a=b");
    EXPECT_EQ(back.ReadString("S", "Flag", ""), "1");
    EXPECT_EQ(back.ReadInteger("T", "N", 0), -3);
    back.EraseSection("s");
    back.DeleteKey("T", "n");
    EXPECT_FALSE(back.SectionExists("S"));
    EXPECT_FALSE(back.ValueExists("T", "N"));
}

TEST(IniFile, FailedWriteKeepsTheOldFile)
{
    testsupport::ScratchDir dir;
    dir.write("x.ini", "[A]\r\nK=1\r\n");
    TIniFile ini(dir.file("missing/folder/x.ini"));
    ini.WriteString("A", "K", "2");
    EXPECT_THROW(ini.UpdateFile(), EInOutError);
    EXPECT_EQ(TIniFile(dir.file("x.ini")).ReadString("A", "K", ""), "1");
}

// Every text either reads back exactly from the file or is refused when written; a refused write
// changes nothing, and the keys around it keep their sections.
TEST(IniFile, HostileTextsReadBackOrAreRefused)
{
    enum Place { InValue, InKey, InSection };
    struct Case {
        const char *name;
        Place place;
        QString text;
        bool stored;
    };
    const QList<Case> cases = {
        {"CR in value", InValue, "a\rb", false},
        {"LF in value", InValue, "a\nb", false},
        {"CRLF in value", InValue, "a\r\nb", false},
        {"section in value", InValue, "x\n[Injected]\nk=v", false},
        {"key in value", InValue, "x\nK=v", false},
        {"CR ending a value", InValue, "x\r", false},
        {"equals in value", InValue, "a=b", true},
        {"bracket in value", InValue, "a]b[c", true},
        {"blanks and quotes in value", InValue, " \"a\" ", true},
        {"CR in key", InKey, "a\rb", false},
        {"LF in key", InKey, "a\nb", false},
        {"CRLF in key", InKey, "a\r\nb", false},
        {"section in key", InKey, "a\n[Injected]", false},
        {"key in key", InKey, "a\nK", false},
        {"equals in key", InKey, "a=b", false},
        {"closing bracket in key", InKey, "a]b", true},
        {"key opening with a bracket", InKey, "[a", false},
        {"comment key", InKey, ";a", false},
        {"blank-ended key", InKey, "a ", false},
        {"empty key", InKey, "", false},
        {"semicolon inside key", InKey, "a;b", true},
        {"CR in section", InSection, "a\rb", false},
        {"LF in section", InSection, "a\nb", false},
        {"CRLF in section", InSection, "a\r\nb", false},
        {"section in section", InSection, "a\n[Injected", false},
        {"key in section", InSection, "a\nK=v", false},
        {"bracket in section", InSection, "Before]x", false},
        {"blank-ended section", InSection, " a", false},
        {"equals in section", InSection, "a=b", true},
        {"opening bracket in section", InSection, "a[b", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        const QString file = dir.file("t.ini");
        TIniFile ini(file);
        ini.WriteString("Before", "K", "1");
        const QString section = c.place == InSection ? c.text : QStringLiteral("S");
        const QString key = c.place == InKey ? c.text : QStringLiteral("Key");
        const QString value = c.place == InValue ? c.text : QStringLiteral("v");
        if (c.stored)
            EXPECT_NO_THROW(ini.WriteString(section, key, value));
        else
            EXPECT_THROW(ini.WriteString(section, key, value), EInOutError);
        ini.WriteString("After", "K", "2");
        ini.WriteString("Before", "K2", "3");
        ini.UpdateFile();

        const TIniFile back(file);
        QStringList sections = {"Before", "After"};
        if (c.stored) {
            sections.insert(1, section);
            EXPECT_EQ(back.ReadString(section, key, "missing"), value);
            EXPECT_EQ(back.ReadSection(section), QStringList{key});
        }
        EXPECT_EQ(back.ReadSections(), sections);
        EXPECT_EQ(back.ReadSection("Before"), QStringList({"K", "K2"}));
        EXPECT_EQ(back.ReadSection("After"), QStringList{"K"});
        EXPECT_EQ(back.ReadString("Before", "K", ""), "1");
        EXPECT_EQ(back.ReadString("After", "K", ""), "2");
        EXPECT_EQ(back.ReadString("Before", "K2", ""), "3");
    }
}

// What a file older versions wrote holds can always be written again (a migration copies keys).
TEST(IniFile, EveryNameAndValueReadCanBeWrittenBack)
{
    TIniFile old(QString{});
    old.SetText(QStringLiteral("[a[b]\r\nk]x = 1\r\n[ spaced ]x\r\n;c=2\r\nk;=\" v \"\r\nq=a=b\r\n"));
    TIniFile copy(QString{});
    for (const QString &section : old.ReadSections())
        for (const QString &key : old.ReadSection(section))
            EXPECT_NO_THROW(copy.WriteString(section, key, old.ReadString(section, key, "")));
    TIniFile back(QString{});
    back.SetText(copy.Text());
    EXPECT_EQ(back.ReadSections(), QStringList({"a[b", "spaced"}));
    EXPECT_EQ(back.ReadString("a[b", "k]x", ""), "1");
    EXPECT_EQ(back.ReadSection("spaced"), QStringList({"k;", "q"}));
    EXPECT_EQ(back.ReadString("spaced", "k;", ""), " v ");
    EXPECT_EQ(back.ReadString("spaced", "q", ""), "a=b");
}
