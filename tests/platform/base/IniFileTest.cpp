/*
 * Drives TIniFile both on text held in memory, through SetText and Text, and on files in a scratch
 * folder. In the file tests a TIniFile reads the file at its path, is changed by calls such as
 * WriteString or DeleteKey, and puts the result on disk with UpdateFile. A fresh TIniFile or the
 * raw bytes then show what the file holds. Refusals arrive as EInOutError, from the write for a
 * text that cannot be stored and from UpdateFile for a file that cannot or may not be written.
 * UpdateLocked does the reading, changing and writing in one call under a lock file.
 */
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QLockFile>
#include <functional>
#include <gtest/gtest.h>

TEST(IniFile, ProfileRulesOnRead)
{
    TIniFile ini(QString{});
    // The text has one line for each rule: "stray" stands before any section, "Key A" has blanks
    // on both sides of its name and value, "key a" repeats it in another case, and "noequals" is
    // no key at all.
    ini.SetText(
        QStringLiteral("stray=1\r\n[Main]\r\n  Key A = some value  \r\nquoted=\"x y\"\r\nkey a=second\r\n"
                       "noequals\r\n[Sub\\Path]\r\nN=0x1F\r\nB=7\r\n"));
    EXPECT_EQ(ini.ReadString("MAIN", "key a", "d"), "some value"); // case, blanks, first occurrence
    // One pair of enclosing quotes is taken off the value.
    EXPECT_EQ(ini.ReadString("Main", "quoted", "d"), "x y");
    EXPECT_EQ(ini.ReadString("Main", "stray", "d"), "d");
    // The 0x prefix is read as hexadecimal: 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("sub\\path", "N", 0), 31);
    // The value is 7, so a number other than 1 counts as true as well.
    EXPECT_TRUE(ini.ReadBool("Sub\\Path", "B", false));
    // "x y" is no number, so the caller's default comes back. With -5 as the default, a failed
    // conversion that gave 0 would be noticed.
    EXPECT_EQ(ini.ReadInteger("Main", "quoted", -5), -5);
    EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Sub\\Path"}));
    // A repeated key is listed once, in the spelling of its first line, and "noequals" is left
    // out.
    EXPECT_EQ(ini.ReadSection("Main"), QStringList({"Key A", "quoted"}));
}

TEST(IniFile, RoundTripThroughFileAndErase)
{
    testsupport::ScratchDir dir;
    const QString file = dir.file("a.ini");
    {
        // The writer lives in its own block and is gone before the file is read back, so the
        // values below can only come from the disk.
        TIniFile ini(file);
        ini.WriteString("S", "Text", "a=b");
        ini.WriteBool("S", "Flag", true);
        ini.WriteInteger("T", "N", -3);
        ini.UpdateFile();
    }
    TIniFile back(file);
    EXPECT_EQ(back.ReadString("s", "text", ""), "a=b");
    // WriteBool stores true as the text "1", which a plain string read shows.
    EXPECT_EQ(back.ReadString("S", "Flag", ""), "1");
    EXPECT_EQ(back.ReadInteger("T", "N", 0), -3);
    // Both removals use another case than the names were written in; T itself is not checked, only
    // its key.
    back.EraseSection("s");
    back.DeleteKey("T", "n");
    EXPECT_FALSE(back.SectionExists("S"));
    EXPECT_FALSE(back.ValueExists("T", "N"));
}

TEST(IniFile, FailedWriteKeepsTheOldFile)
{
    testsupport::ScratchDir dir;
    dir.write("x.ini", "[A]\r\nK=1\r\n");
    // The folder "missing/folder" is not created, so the write has nowhere to go. The x.ini in the
    // scratch folder is another file with the same last name and has to keep K=1.
    TIniFile ini(dir.file("missing/folder/x.ini"));
    // The change itself is accepted in memory; the failure shows only when UpdateFile needs the
    // file.
    ini.WriteString("A", "K", "2");
    EXPECT_THROW(ini.UpdateFile(), EInOutError);
    EXPECT_EQ(TIniFile(dir.file("x.ini")).ReadString("A", "K", ""), "1");
}

// Every text either reads back exactly from the file or is refused when written; a refused write
// changes nothing, and the keys around it keep their sections.
TEST(IniFile, HostileTextsReadBackOrAreRefused)
{
    // Says which of the three arguments of WriteString gets the case's text; the other two keep
    // the harmless defaults "S", "Key" and "v".
    enum Place { InValue, InKey, InSection };
    struct Case {
        const char *name;
        Place place;
        QString text;
        bool stored;
    };
    // A text is refused when the line it makes would read back as something else. A line break
    // would start a new line, so the value "x\nK=v" would come back as "x" plus a key K. In a key
    // the first '=' ends the name, a leading '[' or ';' makes the line a header or a comment, and
    // blanks at the end are trimmed. In a section the first ']' ends the name, so "Before]x" would
    // read as "Before". The same signs are harmless elsewhere, such as ']' in a key or '=' in a
    // section.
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
        // "Before" and "After" are written around the case's own write, so damage to either
        // neighbour shows in the checks below.
        ini.WriteString("Before", "K", "1");
        const QString section = c.place == InSection ? c.text : QStringLiteral("S");
        const QString key = c.place == InKey ? c.text : QStringLiteral("Key");
        const QString value = c.place == InValue ? c.text : QStringLiteral("v");
        if (c.stored)
            EXPECT_NO_THROW(ini.WriteString(section, key, value));
        else
            EXPECT_THROW(ini.WriteString(section, key, value), EInOutError);
        ini.WriteString("After", "K", "2");
        // "Before" is no longer the last section here, so K2 has to be put in the middle of the
        // text; appended at the end it would belong to "After".
        ini.WriteString("Before", "K2", "3");
        ini.UpdateFile();

        const TIniFile back(file);
        // A refused write must not even leave an empty section, so just the two neighbours are
        // expected. An accepted one was made second and therefore stands at index 1.
        QStringList sections = {"Before", "After"};
        if (c.stored) {
            sections.insert(1, section);
            // The default "missing" equals none of the values in the table, so a key that is
            // absent cannot pass for one that was read.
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
    // Names that reading accepts in odd forms: "[a[b]" ends at the first ']' and gives "a[b", "[
    // spaced ]x" loses its blanks and the text behind the bracket, ";c=2" is a comment, and
    // "q=a=b" splits at the first '='.
    old.SetText(QStringLiteral("[a[b]\r\nk]x = 1\r\n[ spaced ]x\r\n;c=2\r\nk;=\" v \"\r\nq=a=b\r\n"));
    TIniFile copy(QString{});
    for (const QString &section : old.ReadSections())
        for (const QString &key : old.ReadSection(section))
            EXPECT_NO_THROW(copy.WriteString(section, key, old.ReadString(section, key, "")));
    TIniFile back(QString{});
    // The copy is parsed again from its text instead of being asked directly, so each name and
    // value has to survive being written as a line.
    back.SetText(copy.Text());
    EXPECT_EQ(back.ReadSections(), QStringList({"a[b", "spaced"}));
    EXPECT_EQ(back.ReadString("a[b", "k]x", ""), "1");
    EXPECT_EQ(back.ReadSection("spaced"), QStringList({"k;", "q"}));
    // The blanks survive only if the copy writes the value in quotes, since bare blanks around a
    // value are trimmed on reading.
    EXPECT_EQ(back.ReadString("spaced", "k;", ""), " v ");
    EXPECT_EQ(back.ReadString("spaced", "q", ""), "a=b");
}

namespace
{

// Gives the bytes as they are on disk: without QIODevice::Text no line ends are translated, which
// the byte comparisons rely on. A file that cannot be opened gives an empty array, which then
// fails the comparison.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Files as users keep them, each written by every kind of write: the lines a write does not own come
// out byte for byte and in their order, and what it wrote reads back from the file.
TEST(IniFile, AWriteKeepsEveryLineItDoesNotOwnByteForByte)
{
    const struct {
        const char *name;
        QByteArray text;
    } files[] = {
        {"CRLF with comments",
         "; profiles of the EU office, kept by hand\r\n[Server_Settings]\r\nProd=prod,https,APP,,,\r\n"
         ";Old=old,http,APP,,,\r\n\r\n[bob]\r\nNAME=bob\r\n\r\n"},
        {"LF, unknown lines, no final line end",
         "[Server_Settings]\nProd = prod,https,APP,,,  \nnot a key line\n[bob]\nNAME=bob\nX=\"q\""},
        {"a section twice",
         "[bob]\r\nNAME=bob\r\n[Server_Settings]\r\nProd=prod,http,APP,,,\r\n[bob]\r\nK=1\r\n"},
        {"a key twice", "[Server_Settings]\r\nProd=prod,http,APP,,,\r\nProd=shadow,http,APP,,,\r\n"},
        {"a byte order mark", "\xEF\xBB\xBF[Server_Settings]\r\nB\xC3\xBCro=srv-\xC3\xA4,http,APP,,,\r\n"},
    };
    struct Edit {
        const char *name;
        // Runs on the object that is saved afterwards, while check gets a new one read from the
        // file.
        std::function<void(TIniFile &)> apply;
        QByteArray owned; // the lines it may change start with this (empty: none)
        std::function<void(const TIniFile &)> check;
    };
    // Each edit meets each file, so an entry must also hold where its key is absent or doubled.
    // With Prod given twice, deleting it has to remove both lines, or the second would show up as
    // the value; where Prod is absent, changing it adds it.
    const Edit edits[] = {
        {"an existing key changed",
         [](TIniFile &ini) { ini.WriteString("Server_Settings", "prod", "prod2,https,APP,,,"); }, "Prod",
         [](const TIniFile &ini) {
             EXPECT_EQ(ini.ReadString("Server_Settings", "Prod", ""), "prod2,https,APP,,,");
         }},
        {"a key added", [](TIniFile &ini) { ini.WriteString("Server_Settings", "New", "n,http,APP,,,"); }, "",
         [](const TIniFile &ini) {
             EXPECT_EQ(ini.ReadString("Server_Settings", "New", ""), "n,http,APP,,,");
         }},
        {"a section added", [](TIniFile &ini) { ini.WriteString("carol", "NAME", "carol"); }, "",
         [](const TIniFile &ini) { EXPECT_EQ(ini.ReadString("carol", "NAME", ""), "carol"); }},
        {"a key deleted", [](TIniFile &ini) { ini.DeleteKey("Server_Settings", "PROD"); }, "Prod",
         [](const TIniFile &ini) { EXPECT_FALSE(ini.ValueExists("Server_Settings", "Prod")); }},
        {"every value written as it was",
         [](TIniFile &ini) {
             // Writing back what was read must not count as a change, even where the line is
             // styled differently: X="q" reads as q, and writing q must leave the quotes alone.
             for (const QString &section : ini.ReadSections())
                 for (const QString &key : ini.ReadSection(section))
                     ini.WriteString(section, key, ini.ReadString(section, key, ""));
             EXPECT_FALSE(ini.Changed());
         },
         "", [](const TIniFile &) {}},
    };
    for (const auto &file : files)
        for (const Edit &edit : edits) {
            SCOPED_TRACE(std::string(file.name) + ", " + edit.name);
            testsupport::ScratchDir dir;
            const QString name = dir.file("user.qld");
            dir.write("user.qld", file.text);
            {
                TIniFile ini(name);
                ASSERT_TRUE(ini.IsText());
                edit.apply(ini);
                ini.UpdateFile();
            }
            const QByteArray after = readAll(name);
            // Splits off the lines the edit may touch. Owned lines are dropped from both the old
            // and the new text, so a changed or deleted one does not disturb the comparison of the
            // rest.
            const auto notOwned = [&](const QList<QByteArray> &lines, bool bom) {
                QList<QByteArray> out;
                for (QByteArray line : lines) {
                    // The mark is cut off so that the first line compares by its text alone;
                    // whether the mark itself survived is checked separately below.
                    if (bom && out.isEmpty() && line.startsWith("\xEF\xBB\xBF"))
                        line = line.mid(3);
                    // The test for empty comes first because every array starts with an empty one,
                    // which would drop all lines.
                    if (edit.owned.isEmpty() || !line.startsWith(edit.owned))
                        out << line;
                }
                return out;
            };
            QList<QByteArray> before = notOwned(testsupport::linesOf(file.text), true);
            QList<QByteArray> now = notOwned(testsupport::linesOf(after), true);
            EXPECT_EQ(file.text.startsWith("\xEF\xBB\xBF"), after.startsWith("\xEF\xBB\xBF"));
            // Every line not owned is there, in order; a line added sits between them.
            qsizetype at = 0;
            // Walks the new lines once and moves on in the old ones at each match. With old lines
            // A, B and new lines A, N, B, at goes 0, 1, 1, 2 and ends at the old count; a lost or
            // reordered line leaves it short.
            for (const QByteArray &line : now)
                if (at < before.size() &&
                    (line == before[at] ||
                     // the last line gets the line end a line after it needs
                     (at == before.size() - 1 && !before[at].endsWith('\n') && line.startsWith(before[at]) &&
                      line.size() <= before[at].size() + 2)))
                    ++at;
            EXPECT_EQ(at, before.size()) << after.constData();
            // The edit is recognised by its name, so its entry must keep the words "as it was" for
            // the comparison of the whole file to run.
            if (edit.owned.isEmpty() && QByteArray(edit.name).contains("as it was")) {
                EXPECT_EQ(after, file.text) << "nothing changed, nothing written";
            }
            edit.check(TIniFile(name));
        }
}

// A file that is not UTF-8 reads one character per byte; it is written only when asked, every line not
// changed byte for byte and a changed line in Latin-1, which refuses a character Latin-1 has not.
TEST(IniFile, AFileThatIsNotUtf8IsWrittenOnlyWhenAskedAndStaysLatin1)
{
    testsupport::ScratchDir dir;
    // \xfc and \xe4 are single bytes for ü and ä in Latin-1, and here they form no valid UTF-8,
    // which makes IsText false.
    const QByteArray text =
        "; B\xfcro\r\n[Server_Settings]\r\nB\xfcro=srv-\xe4,http,APP,,,\r\n[u]\r\nNAME=M\xfcller\r\n";
    dir.write("user.qld", text);
    const QString name = dir.file("user.qld");
    TIniFile ini(name);
    EXPECT_FALSE(ini.IsText());
    EXPECT_EQ(ini.ReadString("Server_Settings", QString::fromUtf8("B\xc3\xbcro"), ""),
              QString::fromUtf8("srv-\xc3\xa4,http,APP,,,"));
    // The ü fits into Latin-1, so the change is taken in memory although the file may not be
    // written yet.
    ini.WriteString("u", "MOSTRECENT", QString::fromUtf8("B\xc3\xbcro"));
    EXPECT_THROW(ini.UpdateFile(), EInOutError);
    EXPECT_EQ(readAll(name), text) << "not asked: left as it is";
    // Ł is U+0141, past the last Latin-1 character U+00FF, so the write itself refuses it and NAME
    // keeps its old value.
    EXPECT_THROW(ini.WriteString("u", "NAME", QString::fromUtf8("\xc5\x81ukasz")), EInOutError)
        << "Latin-1 has no \xc5\x81";
    // The change made before the refused UpdateFile is still pending and is written now.
    ini.AllowRewrite();
    ini.UpdateFile();
    // [u] is the last section, so the new key lands at the end of the file, with ü as one byte and
    // the file's own CRLF.
    EXPECT_EQ(readAll(name), text + "MOSTRECENT=B\xfcro\r\n");
}

// Two sessions on one file: each writes the file as it is now under its lock, so neither drops the
// other's key; a lock another session holds refuses the write, naming the file, and changes nothing.
TEST(IniFile, LockedUpdatesKeepWhatAnotherSessionWrote)
{
    testsupport::ScratchDir dir;
    const QString name = dir.file("user.qld");
    dir.write("user.qld", "[Server_Settings]\r\nA=a,http,APP,,,\r\n");
    TIniFile first(name), second(name); // both read the file before either writes
    EXPECT_TRUE(
        TIniFile::UpdateLocked(name, [](TIniFile &ini) { ini.WriteString("Server_Settings", "B", "b"); }));
    // B survives only because this call starts from the file as the call before left it.
    EXPECT_TRUE(TIniFile::UpdateLocked(name, [](TIniFile &ini) { ini.DeleteKey("Server_Settings", "A"); }));
    EXPECT_EQ(readAll(name), "[Server_Settings]\r\nB=b\r\n");
    // The result tells whether the file was written: B already holds "b", so it is false.
    EXPECT_FALSE(TIniFile::UpdateLocked(name, [](TIniFile &ini) {
        ini.WriteString("Server_Settings", "B", "b");
    })) << "nothing to change: not written";

    // The lock must have the name UpdateLocked uses, the file's name plus ".lock", or the two
    // would not meet. tryLock(0) does not wait.
    QLockFile other(name + ".lock");
    ASSERT_TRUE(other.tryLock(0));
    // Caught by hand because the message is examined too; reaching ADD_FAILURE means no exception
    // came.
    try {
        TIniFile::UpdateLocked(name, [](TIniFile &ini) { ini.WriteString("Server_Settings", "C", "c"); });
        ADD_FAILURE() << "written under another session's lock";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("another session")) << e.message().toStdString();
    }
    EXPECT_EQ(readAll(name), "[Server_Settings]\r\nB=b\r\n");
}

// A section erased and written again takes the place it had; the blank line and the comment after it
// stay, and the same keys written again give the same bytes.
TEST(IniFile, ASectionWrittenAgainAfterAnEraseKeepsItsPlace)
{
    TIniFile ini(QString{});
    const QString text = "[A]\r\nk=1\r\n\r\n[List]\r\nItem0=x\r\nCount=1\r\n\r\n; about B\r\n[B]\r\nk=2\r\n";
    ini.SetText(text);
    ini.EraseSection("list");
    EXPECT_FALSE(ini.SectionExists("List"));
    // The header and both items are gone, while the blank lines before and after the section stay
    // and now stand together.
    EXPECT_EQ(ini.Text(), "[A]\r\nk=1\r\n\r\n\r\n; about B\r\n[B]\r\nk=2\r\n");
    // The first write brings the header back between those two blank lines, and the second puts
    // Count after Item0, which restores the text exactly.
    ini.WriteString("List", "Item0", "x");
    ini.WriteString("List", "Count", "1");
    EXPECT_EQ(ini.Text(), text);
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "List", "B"}));
}
