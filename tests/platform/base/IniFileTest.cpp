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
