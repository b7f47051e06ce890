/*
 * Checks that TRegistry reads keys and values from whichever store is installed for its hive, be
 * it an INI file or memory. SetRegistryStore installs a store for the whole process, so each test
 * sets its own before making a TRegistry, and the fixture puts the defaults back. Reading then
 * goes in two steps: OpenKeyReadOnly chooses a key, and ValueExists and ReadString work on the key
 * that is open, while KeyExists needs none.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "platform/base/Registry.h"
#include "tests/support/TestSupport.h"

namespace
{

// Points both hives at stores of the test and restores the default files afterwards.
class RegistryTest : public ::testing::Test
{
protected:
    // A null store brings the default file back. The body runs before dir is destroyed, so no
    // store of the test outlives its folder, and it runs after a failed ASSERT too.
    ~RegistryTest() override
    {
        SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, nullptr);
        SetRegistryStore(RegistryHive::HKEY_CURRENT_USER, nullptr);
    }
    // The file name is fixed for each hive, so a test can rewrite the file later through dir while
    // the same store stays installed.
    void useFile(RegistryHive hive, const QByteArray &text)
    {
        const QString name = hive == RegistryHive::HKEY_LOCAL_MACHINE ? "hklm.ini" : "hkcu.ini";
        dir.write(name, text);
        SetRegistryStore(hive, std::make_unique<IniRegistryStore>(dir.file(name)));
    }
    testsupport::ScratchDir dir;
};

// Covers the spellings a header and a value may have: blanks around a value are dropped unless
// quoted, '@' names the default value, and a header may start and end with a backslash or use
// forward slashes.
const QByteArray sampleHive = "; machine values\n"
                              "[Software\\Varkon\\Quorvane\\Directories]\n"
                              "QelvaneDir = /srv/data \n"
                              "Quoted=\"  padded  \"\n"
                              "@=default text\n"
                              "\n"
                              "[\\SOFTWARE\\Varkon\\Quorvane\\Developer\\]\n"
                              "[Software/Other/Deep/Leaf]\n"
                              "Empty=\n";

TEST_F(RegistryTest, KeysAndValuesMatchWithoutRegardToCaseOrSlashes)
{
    useFile(RegistryHive::HKEY_LOCAL_MACHINE, sampleHive);
    TRegistry reg(RegistryHive::HKEY_LOCAL_MACHINE);
    // ASSERT, because the reads below would mean nothing without an open key.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\software\\varkon\\quorvane\\directories"));
    EXPECT_TRUE(reg.ValueExists("qelvanedir"));
    EXPECT_EQ(reg.ReadString("QELVANEDIR"), "/srv/data");
    EXPECT_EQ(reg.ReadString("Quoted"), "  padded  ");
    // The empty name reads the value written as '@'.
    EXPECT_EQ(reg.ReadString(""), "default text");
    EXPECT_FALSE(reg.ValueExists("Missing"));
    // A missing value reads as "", just like the value "Empty" below, so only ValueExists tells
    // the two apart.
    EXPECT_EQ(reg.ReadString("Missing"), "");

    EXPECT_TRUE(reg.KeyExists("\\Software\\Varkon\\Quorvane\\Developer"));
    // Opened without a leading backslash while another key is open, and still found from the root
    // of the hive.
    EXPECT_TRUE(reg.OpenKeyReadOnly("Software\\Other\\Deep\\Leaf"));
    EXPECT_TRUE(reg.ValueExists("Empty"));
    EXPECT_EQ(reg.ReadString("Empty"), "");
}

TEST_F(RegistryTest, ParentsOfAKeyExistButSiblingsAndPrefixesDoNot)
{
    useFile(RegistryHive::HKEY_LOCAL_MACHINE, sampleHive);
    TRegistry reg(RegistryHive::HKEY_LOCAL_MACHINE);
    // The file names only the Leaf key; its parents exist because they are part of that path.
    EXPECT_TRUE(reg.KeyExists("\\Software\\Other"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Other\\Deep"));
    EXPECT_TRUE(reg.KeyExists("\\Software"));
    // "Oth" is the start of a name but not a whole part of the path, so comparing by characters
    // alone would wrongly find it.
    EXPECT_FALSE(reg.KeyExists("\\Software\\Oth"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Varkon\\Quorvane\\TextInfoOption"));
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Varkon\\Missing"));
    EXPECT_FALSE(reg.ValueExists("QelvaneDir")) << "a failed open leaves no key open";
}

TEST_F(RegistryTest, HivesAreSeparate)
{
    useFile(RegistryHive::HKEY_LOCAL_MACHINE, sampleHive);
    useFile(RegistryHive::HKEY_CURRENT_USER,
            "[Software\\Varkon\\Quorvane\\Directories]\nQelvaneDir=/home/u\n");
    TRegistry user(RegistryHive::HKEY_CURRENT_USER);
    ASSERT_TRUE(user.OpenKeyReadOnly("\\Software\\Varkon\\Quorvane\\Directories"));
    EXPECT_EQ(user.ReadString("QelvaneDir"), "/home/u");
    // Developer stands only in the machine hive's file, so a lookup must not fall through to the
    // other hive.
    EXPECT_FALSE(user.KeyExists("\\Software\\Varkon\\Quorvane\\Developer"));
}

TEST_F(RegistryTest, ChangesToTheFileShowOnTheNextOpen)
{
    useFile(RegistryHive::HKEY_LOCAL_MACHINE, "");
    TRegistry reg(RegistryHive::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.KeyExists("\\Software\\Varkon"));
    // The same TRegistry and store are asked again, so the earlier answer must not be kept.
    dir.write("hklm.ini", "[Software\\Varkon]\n");
    EXPECT_TRUE(reg.KeyExists("\\Software\\Varkon"));
}

TEST_F(RegistryTest, MissingOrMalformedFileIsAnEmptyHive)
{
    struct Case {
        const char *name;
        QByteArray text;
    };
    // One bad line empties the whole hive. All but the unclosed case hold a well-formed header for
    // the key, so a reader that merely skipped the bad line would find it and fail the test.
    const Case cases[] = {
        {"value before any key", "QelvaneDir=/x\n[Software\\Varkon]\n"},
        {"unclosed key", "[Software\\Varkon\nQelvaneDir=/x\n"},
        {"line without '='", "[Software\\Varkon]\nQelvaneDir\n"},
        {"not UTF-8", "[Software\\Varkon]\nQelvaneDir=\xff\xfe\n"},
    };
    for (const Case &c : cases) {
        useFile(RegistryHive::HKEY_LOCAL_MACHINE, c.text);
        TRegistry reg(RegistryHive::HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(reg.KeyExists("\\Software\\Varkon")) << c.name;
    }
    // This file was never written: a missing file gives an empty hive and no error.
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE,
                     std::make_unique<IniRegistryStore>(dir.file("none.ini")));
    EXPECT_FALSE(TRegistry(RegistryHive::HKEY_LOCAL_MACHINE).KeyExists("\\Software"));
}

TEST_F(RegistryTest, MemoryStoreAndParseReportTheFaultyLine)
{
    auto store = std::make_unique<MemoryRegistryStore>();
    // A key added without values can still be opened, and setValue creates the key it needs by
    // itself.
    store->addKey("\\Software\\Varkon\\Quorvane\\TextInfoOption");
    store->setValue("\\Software\\Varkon\\Quorvane\\Directories", "QelvaneDir", "/dev/data");
    // Ownership passes to the registry here, so the store has to be filled before this line.
    SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(store));
    TRegistry reg(RegistryHive::HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\software\\Varkon\\Quorvane\\TextInfoOption"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Varkon\\Quorvane\\Directories"));
    EXPECT_EQ(reg.ReadString("qelvanedir"), "/dev/data");

    MemoryRegistryStore parsed;
    parsed.addKey("\\Kept");
    QString error;
    EXPECT_FALSE(parsed.parse("[A]\nx=1\ngarbage\n", &error));
    EXPECT_EQ(error, "line 3: a value outside a key or without '='");
    EXPECT_TRUE(parsed.readKey("\\Kept").has_value()) << "a failed parse changes nothing";
    EXPECT_FALSE(parsed.readKey("\\A").has_value());
}

TEST_F(RegistryTest, DefaultFilesLieInTheUserConfigurationFolder)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(DefaultRegistryFile(RegistryHive::HKEY_LOCAL_MACHINE),
              config + "/Varkon/Quorvane/registry-HKEY_LOCAL_MACHINE.ini");
    EXPECT_EQ(DefaultRegistryFile(RegistryHive::HKEY_CURRENT_USER),
              config + "/Varkon/Quorvane/registry-HKEY_CURRENT_USER.ini");

    QDir().mkpath(config + "/Varkon/Quorvane");
    QFile f(DefaultRegistryFile(RegistryHive::HKEY_CURRENT_USER));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Software\\Varkon\\Quorvane\\Directories]\nQelvaneDir=/u\n");
    // Closed before reading, so that the buffered text is in the file when the registry opens it.
    f.close();
    // No store is installed in this test, so the read goes through the default file just written.
    TRegistry reg(RegistryHive::HKEY_CURRENT_USER);
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\Software\\Varkon\\Quorvane\\Directories"));
    EXPECT_EQ(reg.ReadString("QelvaneDir"), "/u");
    // The file lies outside the scratch folder, so the test has to remove it itself or later tests
    // on the default hive would see it.
    f.remove();
}

} // namespace
