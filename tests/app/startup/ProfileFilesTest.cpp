// The per-user files of the log-on: the profile line, the connection rule, the legacy password form,
// the migration of old profile files, suspect files and the language file.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "app/startup/ProfileFiles.h"
#include "platform/base/SysUtils.h"
#include "tests/app/AppFixture.h"

TEST(ParseServerSettings, SplitsSixFieldsAndLeavesALineWithoutCommaAlone)
{
    // The first comma ends Server, the last field always goes to TalmoraServer, and what lies
    // between fills the other fields in order. So "a,b" gives Server "a" and TalmoraServer "b"
    // with four empty fields between, and "a,b,c" adds only ConnectionType "b". With more than six
    // parts the surplus stays in the last field: "s,http,A,r,AIX,t1,t2,t3" ends in "t1,t2,t3".
    // Blanks around a field are dropped.
    const struct {
        const char *line;
        TServerSettings expected;
    } cases[] = {
        {"server1,http,VARKONQVN71,,,", {"server1", "http", "VARKONQVN71", "", "", ""}},
        {"a,b", {"a", "", "", "", "", "b"}},
        {" a , https ,App, rep ,NT, tal ", {"a", "https", "App", "rep", "NT", "tal"}},
        {"s,http,A,r,AIX,t1,t2,t3", {"s", "http", "A", "r", "AIX", "t1,t2,t3"}},
        {"host/path,https,A,,,", {"host/path", "https", "A", "", "", ""}},
        {"a,b,c", {"a", "b", "", "", "", "c"}},
    };
    for (const auto &c : cases) {
        // Each field starts as "x", so one that the parser should empty but leaves untouched fails
        // the comparison.
        TServerSettings out{"x", "x", "x", "x", "x", "x"};
        ParseServerSettings(QString::fromLatin1(c.line), out);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(out.Server, c.expected.Server);
        EXPECT_EQ(out.ConnectionType, c.expected.ConnectionType);
        EXPECT_EQ(out.ApplicationName, c.expected.ApplicationName);
        EXPECT_EQ(out.ReportServer, c.expected.ReportServer);
        EXPECT_EQ(out.ReportServerType, c.expected.ReportServerType);
        EXPECT_EQ(out.TalmoraServer, c.expected.TalmoraServer);
    }
    // Without a comma the caller's values stay, so the struct passed in has to hold usable
    // defaults beforehand.
    TServerSettings kept{"old", "https", "App", "r", "NT", "t"};
    ParseServerSettings(QStringLiteral("no comma here"), kept);
    EXPECT_EQ(kept.Server, "old");
    EXPECT_EQ(kept.TalmoraServer, "t");

    // A talmora server with commas reads back as written; a server name with a comma does not.
    TServerSettings written{"srv", "http", "A", "", "", "t,1,2"};
    TServerSettings back;
    ParseServerSettings(JoinServerSettings(written), back);
    EXPECT_EQ(back.TalmoraServer, "t,1,2");
    // The comma in the server name is taken as the first separator: "s,v" comes back as "s" and
    // the remainder shifts into the following fields.
    written.Server = "s,v";
    ParseServerSettings(JoinServerSettings(written), back);
    EXPECT_EQ(back.Server, "s");
}

TEST(ConnectionRule, HttpsInAnyCaseIsPort443AndAPathOnlyWithoutSlash)
{
    // The type is compared without regard to case or outer blanks, so "Https " counts as https.
    // Other types, the empty one and "ftp" included, fall back to http on port 80. The path is
    // built from the application name, but a server that already holds a slash, such as
    // "host/app/", gets an empty one.
    const struct {
        const char *type;
        const char *server;
        const char *protocol;
        int port;
        const char *path;
    } cases[] = {
        {"https", "host", "https", 443, "webapp/VARKONQVN71/"},
        {"HTTPS", "host", "https", 443, "webapp/VARKONQVN71/"},
        {"Https ", "host", "https", 443, "webapp/VARKONQVN71/"},
        {"http", "host", "http", 80, "webapp/VARKONQVN71/"},
        {"ftp", "host", "http", 80, "webapp/VARKONQVN71/"},
        {"", "host", "http", 80, "webapp/VARKONQVN71/"},
        {"https", "host/app/", "https", 443, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const TConnectionRule rule =
            ConnectionRuleFor(QString::fromLatin1(c.type), QString::fromLatin1(c.server), "VARKONQVN71");
        EXPECT_EQ(rule.ConnectionType, c.protocol);
        EXPECT_EQ(rule.Port, c.port);
        EXPECT_EQ(rule.Path, c.path);
    }
}

TEST(SavedPasswordLegacyForm, DecodesWhatEarlierVersionsWrote)
{
    // The old form spends three digits on each character, so "abc" becomes nine digits.
    EXPECT_EQ(EncodeSavedPassword("abc"), "096096096");
    EXPECT_EQ(DecodeSavedPassword("096096096"), "abc");
    // Eight digits hold two whole groups, which give "ab"; the two digits left over are dropped
    // rather than failing the decode.
    EXPECT_EQ(DecodeSavedPassword("09609609"), "ab") << "a shorter tail is ignored";
    EXPECT_EQ(DecodeSavedPassword(""), "");
    EXPECT_EQ(DecodeSavedPassword("abc"), "") << "not digits: nothing";
    for (const char *pw : {"Adm1nSecret", "x", "with blank;semi"})
        EXPECT_EQ(DecodeSavedPassword(EncodeSavedPassword(pw)), pw);
}

TEST(LogOnUserSection, DefaultUserForAnEmptyOrTildeName)
{
    // The typed name serves as the section name. A blank-only name counts as empty, and a long one
    // is cut: 300 characters come out as 255.
    EXPECT_EQ(LogOnUserSectionFor("alice"), "alice");
    EXPECT_EQ(LogOnUserSectionFor("  "), "DefaultUser");
    EXPECT_EQ(LogOnUserSectionFor(""), "DefaultUser");
    EXPECT_EQ(LogOnUserSectionFor("~"), "DefaultUser");
    EXPECT_EQ(LogOnUserSectionFor(QString(300, u'u')).size(), 255);
}

TEST(RefusedNames, ProfileAndUserNamesThatWouldRewriteOtherKeys)
{
    // A profile name is written as a key, so "=" would end it early, a bracket could make the line
    // look like a section header, and a line break would start a line of its own. The reason is
    // empty when the name is accepted.
    for (const char *bad : {"a=b", "[x", "y]", "line\nbreak", "cr\r"})
        EXPECT_FALSE(RefusedProfileNameReason(QString::fromLatin1(bad)).isEmpty()) << bad;
    for (const char *good : {"Test", "My profile", "demo-1"})
        EXPECT_TRUE(RefusedProfileNameReason(QString::fromLatin1(good)).isEmpty()) << good;
    for (const char *bad : {"[admin", "ad]min", "a\nb"})
        EXPECT_FALSE(RefusedUserNameReason(QString::fromLatin1(bad)).isEmpty()) << bad;
    // A user name stands inside a section header, where "=" has no special meaning, so it is
    // allowed here though a profile name may not hold it.
    EXPECT_TRUE(RefusedUserNameReason("admin=1").isEmpty());
}

TEST(MigrateServerSettings, MovesOnlyProfileLinesAndKeepsTheOtherKeys)
{
    // The text is set directly on an object without a file name, so this test needs no file on
    // disk.
    TIniFile ini{QString()};
    ini.SetText("[bob]\nNAME=bob\nProd=prod,http,VARKONQVN71,,,\nShowOptions=0\nSERVER_Prod_UID=bob2\n"
                "SERVER_Prod_SID=096\nMOSTRECENT=Prod\nTest=test,https,A,,,\n");
    // Prod and Test leave [bob] although other keys stand between them. The result is true when
    // something was moved, and false on the second call below.
    EXPECT_TRUE(MigrateServerSettings(ini, "bob"));
    EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList({"Prod", "Test"}));
    EXPECT_EQ(ini.ReadString("Server_Settings", "Test", ""), "test,https,A,,,");
    // SERVER_Prod_UID and SERVER_Prod_SID belong to the user and stay, in their old order, even
    // though their names contain that of a moved profile.
    EXPECT_EQ(ini.ReadSection("bob"),
              QStringList({"NAME", "ShowOptions", "SERVER_Prod_UID", "SERVER_Prod_SID", "MOSTRECENT"}));
    EXPECT_EQ(ini.ReadString("bob", "ShowOptions", ""), "0");
    // A second start finds [Server_Settings] and changes nothing.
    const QString after = ini.Text();
    EXPECT_FALSE(MigrateServerSettings(ini, "bob"));
    EXPECT_EQ(ini.Text(), after);
}

using PerUserFiles = AppFormsTest;

TEST_F(PerUserFiles, ASuspectProfileFileOpensWithWhatCanBeReadAndIsWrittenOnlyWhenAsked)
{
    // Only bytes that are not valid UTF-8 make a file suspect. A repeated section or a header cut
    // off at the end is still text and is written without asking.
    const struct {
        const char *name;
        QByteArray text;
        bool suspect;
    } cases[] = {
        {"not UTF-8", "[Server_Settings]\nTest=test,http,A,,,\n[u]\nNAME=b\xff\xfe\n", true},
        {"repeated section", "[Server_Settings]\nTest=test,http,A,,,\n[Server_Settings]\nMore=m,http,A,,,\n",
         false},
        {"truncated", "[Server_Settings]\nTest=test,http,A,,,\n[u", false},
    };
    // The one change applied to each file. It goes into [u], which the first case has, the second
    // lacks and the third holds only as a broken header.
    const auto remember = [](TIniFile &ini) { ini.WriteString("u", "MOSTRECENT", "Test"); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = ProfileFileName();
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        const TProfileFile file(name);
        EXPECT_TRUE(file.ProfileNames().contains("Test"));
        EXPECT_EQ(file.Suspect(), c.suspect);
        const auto now = [&] {
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray data = f.readAll();
            f.close();
            return data;
        };
        if (c.suspect) {
            // Without the third argument an update of a suspect file throws before the file is
            // changed; passing true carries the user's consent.
            EXPECT_THROW(TProfileFile::Update(name, remember), EInOutError);
            EXPECT_EQ(now(), c.text) << "a suspect file is left alone";
            EXPECT_TRUE(TProfileFile::Update(name, remember, true)) << "the user's asking writes";
        } else {
            EXPECT_TRUE(TProfileFile::Update(name, remember));
        }
        const QByteArray after = now();
        // Everything up to the last line end must still open the file, so the new key may only
        // follow it. For the truncated case this leaves the unfinished "[u" out of the comparison.
        EXPECT_TRUE(after.startsWith(c.text.left(c.text.lastIndexOf('\n') + 1))) << after.constData();
        EXPECT_EQ(TProfileFile(name).Ini().ReadString("u", "MOSTRECENT", ""), "Test");
    }
}

TEST_F(PerUserFiles, LanguagePerTypedUserNameRoundTrips)
{
    EXPECT_EQ(ReadUserLanguage("alice"), "") << "no Settings folder yet";
    // The second value for alice replaces the first: 7, then 12, reads back as "12", and bob's 9
    // is untouched.
    SaveUserLanguage("alice", 7);
    SaveUserLanguage("bob", 9);
    SaveUserLanguage("alice", 12);
    EXPECT_EQ(ReadUserLanguage("alice"), "12");
    EXPECT_EQ(ReadUserLanguage("bob"), "9");
    EXPECT_EQ(ReadUserLanguage("carol"), "");
    SaveUserLanguage("[evil]", 3); // refused: it would open a section of its own
    TIniFile ini(LanguageFileName());
    EXPECT_EQ(ini.ReadSections(), QStringList({"alice", "bob"})) << "a section written again keeps its place";
}

TEST_F(PerUserFiles, OldProfileFileIsRenamedOnlyWhenThereIsNoNewOne)
{
    // The old file is laid down while no new one exists, the condition under which the rename
    // happens.
    QFile old(QDir(AppFormX.DataDir).filePath("user.ini"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Server_Settings]\nOld=o,http,A,,,\n");
    old.close();
    RenameOldProfileFile();
    EXPECT_FALSE(QFile::exists(QDir(AppFormX.DataDir).filePath("user.ini")));
    // Reading through the new name shows that the content moved along with it.
    EXPECT_EQ(TProfileFile(ProfileFileName()).ProfileNames(), QStringList({"Old"}));
}
