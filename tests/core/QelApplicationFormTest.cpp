/*
 * Checks how the program's global record AppFormX gets its folders and main form, and how focus is
 * set with its help. Start-up has two steps that must run in order: InitApplicationDirectories
 * fills the record and prepares the vendor folder, then InitApplicationForm registers the main
 * form, applies a developer's folder override and creates the data folder. The fixture redirects
 * the shell folders and both registry hives to scratch versions and clears the record afterwards,
 * because that state is global and would leak into the next test. The focus tests use a small
 * scene of two shown windows instead.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "core/QelApplicationForm.h"
#include "platform/base/Registry.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FakeWindowSystem.h"
#include "tests/support/TestSupport.h"

namespace
{

// A scratch application-data folder and program folder, empty registry hives, a cleared record.
class ApplicationFormTest : public ::testing::Test
{
protected:
    // The initialisers use dir and then the two paths, so they rely on the declaration order of
    // the members. The application-data folder is created here because the tests expect it to
    // exist before start-up.
    ApplicationFormTest()
        : appData(dir.file("Roaming")), program(dir.file("Programs/Sorvath/sorvath")),
          folders(appData, program)
    {
        QDir().mkpath(appData);
        installRegistry();
    }
    ~ApplicationFormTest() override
    {
        // The record may still point to a main form that was local to the test, so it is reset,
        // and both hives lose their in-memory stores.
        AppFormX = TApplicationFormX();
        SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, nullptr);
        SetRegistryStore(RegistryHive::HKEY_CURRENT_USER, nullptr);
    }
    // Installs two empty hives. The raw pointers are taken before ownership moves into the
    // registry layer, so machine and user are valid only until the hives are replaced; calling
    // this again refreshes them.
    void installRegistry()
    {
        auto m = std::make_unique<MemoryRegistryStore>();
        auto u = std::make_unique<MemoryRegistryStore>();
        machine = m.get();
        user = u.get();
        SetRegistryStore(RegistryHive::HKEY_LOCAL_MACHINE, std::move(m));
        SetRegistryStore(RegistryHive::HKEY_CURRENT_USER, std::move(u));
    }

    // This must stay the first member, since the paths below are built from it during
    // construction.
    testsupport::ScratchDir dir;
    QString appData;
    QString program;
    testsupport::ScopedFakeShellFolders folders;
    MemoryRegistryStore *machine = nullptr;
    MemoryRegistryStore *user = nullptr;
};

TEST_F(ApplicationFormTest, DataFolderLiesInTheApplicationDataFolder)
{
    InitApplicationDirectories();
    // Folder values in the record end with a slash, so file names can be appended directly.
    const QString data = appData + "/Varkon/Quorvane/";
    EXPECT_EQ(AppFormX.DataDir, data);
    EXPECT_EQ(AppFormX.SettingsDir, data);
    EXPECT_EQ(AppFormX.ModuleName, program);
    EXPECT_EQ(AppFormX.ExeDir, dir.file("Programs/Sorvath/"));
    EXPECT_FALSE(AppFormX.PlugIn);
    EXPECT_EQ(AppFormX.MainForm, nullptr);
    EXPECT_TRUE(QDir(appData + "/Varkon").exists());
    EXPECT_FALSE(QDir(data).exists()) << "the data folder itself is made with the main form";

    QWidget mainForm;
    InitApplicationForm(&mainForm);
    EXPECT_EQ(AppFormX.MainForm, &mainForm);
    // Without a developer key the second step leaves the data folder where the first one put it
    // and just creates it.
    EXPECT_EQ(AppFormX.DataDir, data);
    EXPECT_TRUE(QDir(data).exists());
}

TEST_F(ApplicationFormTest, StartZeroesTheRecord)
{
    QWidget mainForm;
    // Every field is given a non-default value first, so the checks prove that start-up cleared
    // them and did not merely find them empty.
    AppFormX.PlugIn = true;
    AppFormX.PlugInFocusMainForm = true;
    AppFormX.MainForm = &mainForm;
    InitApplicationDirectories();
    EXPECT_FALSE(AppFormX.PlugIn);
    EXPECT_FALSE(AppFormX.PlugInFocusMainForm);
    EXPECT_EQ(AppFormX.MainForm, nullptr);
}

TEST(ApplicationFolders, WithoutApplicationDataTheDataFolderLiesBelowTheProgram)
{
    testsupport::ScratchDir dir;
    // The detour through ".." checks that the program folder is normalised: the result is "bin/",
    // not "bin/../bin/".
    const QString program = dir.file("bin/../bin/sorvath");
    testsupport::ScopedFakeShellFolders folders("", program);
    EXPECT_EQ(GetSpecialFolderPath("Varkon"), "");
    InitApplicationDirectories();
    EXPECT_EQ(AppFormX.ExeDir, dir.file("bin/"));
    EXPECT_EQ(AppFormX.DataDir, dir.file("bin/Application Data/Varkon/Quorvane/"));
    EXPECT_TRUE(QDir(dir.file("bin/Application Data/Varkon")).exists());
    // This test runs without the fixture, so it has to clear the global record itself.
    AppFormX = TApplicationFormX();
}

TEST_F(ApplicationFormTest, SpecialFolderPathJoinsTheSubPath)
{
    EXPECT_EQ(GetSpecialFolderPath("Varkon"), appData + "/Varkon");
    EXPECT_EQ(GetSpecialFolderPath("Qelvane Enterprise"), appData + "/Qelvane Enterprise");
}

TEST_F(ApplicationFormTest, EarlierProductsFolderMovesIntoPlaceOnce)
{
    // The earlier folder is moved as a whole, subfolder included, but its QelSpell.cfg does not
    // arrive at the new place. The old folder is gone afterwards, so a second start finds nothing
    // to move.
    dir.write("Roaming/Qelvane Enterprise/QelSpell.cfg", "spell");
    dir.write("Roaming/Qelvane Enterprise/user.qld", "profiles");
    dir.write("Roaming/Qelvane Enterprise/Settings/Gantt.ini", "[x]");
    InitApplicationDirectories();
    EXPECT_FALSE(QDir(appData + "/Qelvane Enterprise").exists());
    EXPECT_FALSE(QFile::exists(AppFormX.DataDir + "QelSpell.cfg"));
    EXPECT_EQ(dir.read("Roaming/Varkon/Quorvane/user.qld"), "profiles");
    EXPECT_EQ(dir.read("Roaming/Varkon/Quorvane/Settings/Gantt.ini"), "[x]");
}

TEST_F(ApplicationFormTest, ExistingDataFolderIsNotReplacedByTheEarlierOne)
{
    // The same file name with different contents in both folders shows that neither side was
    // overwritten or merged.
    dir.write("Roaming/Qelvane Enterprise/QelSpell.cfg", "spell");
    dir.write("Roaming/Varkon/Quorvane/QelSpell.cfg", "current");
    InitApplicationDirectories();
    EXPECT_EQ(dir.read("Roaming/Qelvane Enterprise/QelSpell.cfg"), "spell");
    EXPECT_EQ(dir.read("Roaming/Varkon/Quorvane/QelSpell.cfg"), "current");
}

TEST_F(ApplicationFormTest, FailedMoveLeavesBothFolders)
{
    dir.write("Roaming/Qelvane Enterprise/QelSpell.cfg", "spell");
    // The vendor folder is made beforehand, so the step that fails is the move itself and not the
    // creation of its parent.
    QDir().mkpath(appData + "/Varkon");
    // A dangling link does not count as an existing data folder, but nothing can be moved onto it.
    ASSERT_TRUE(QFile::link(dir.file("nowhere"), appData + "/Varkon/Quorvane"));
    InitApplicationDirectories();
    EXPECT_EQ(dir.read("Roaming/Qelvane Enterprise/QelSpell.cfg"), "spell");
    EXPECT_TRUE(QFileInfo(appData + "/Varkon/Quorvane").isSymLink());
}

TEST_F(ApplicationFormTest, VendorFolderThatCannotBeMadeRaises)
{
    // A plain file occupies the path of the vendor folder, so the folder cannot be created and
    // start-up has to raise.
    dir.write("Roaming/Varkon", "a file in the way");
    EXPECT_THROW(InitApplicationDirectories(), EInOutError);
}

TEST_F(ApplicationFormTest, DeveloperRegistryValuesMoveTheDataFolder)
{
    const QString directories = "\\Software\\Varkon\\Quorvane\\Directories";
    struct Case {
        const char *name;
        bool developer;
        const char *machineDir; // nullptr: no value
        const char *userDir;
        QString expected; // relative to the scratch folder; empty: the default data folder
    };
    // The values count only when the developer key exists in the machine hive. Then the user's
    // value goes before the machine's, a blank value is treated as absent, and the folder gets
    // exactly one trailing slash: "u" and "u/" both end as "u/".
    const Case cases[] = {
        {"no developer key", false, "m", "u", {}},
        {"developer without values", true, nullptr, nullptr, {}},
        {"machine value", true, "m", nullptr, "m/"},
        {"user value wins", true, "m", "u", "u/"},
        {"user value alone", true, nullptr, "u", "u/"},
        {"trailing delimiter kept", true, nullptr, "u/", "u/"},
        {"blank user value", true, "m", "  ", "m/"},
    };
    for (const Case &c : cases) {
        // Fresh hives for every case, otherwise the developer key and values of an earlier case
        // would still apply.
        installRegistry();
        if (c.developer)
            machine->addKey("\\software\\varkon\\quorvane\\developer");
        // A blank value is stored as it is; joined to the scratch folder it would no longer be
        // blank. The key and value names differ in case between the hives, so the lookup has to
        // ignore case.
        if (c.machineDir)
            machine->setValue(directories, "QelvaneDir",
                              c.machineDir[0] == ' ' ? c.machineDir : dir.file(c.machineDir));
        if (c.userDir)
            user->setValue(directories, "qelvanedir", c.userDir[0] == ' ' ? c.userDir : dir.file(c.userDir));
        InitApplicationDirectories();
        // Kept between the two start-up steps, because the second may move DataDir while
        // SettingsDir must stay at this place.
        const QString start = AppFormX.DataDir;
        QWidget mainForm;
        InitApplicationForm(&mainForm);
        const QString expected = c.expected.isEmpty() ? start : dir.file(c.expected);
        EXPECT_EQ(AppFormX.DataDir, expected) << c.name;
        EXPECT_EQ(AppFormX.SettingsDir, start) << c.name;
        EXPECT_TRUE(QDir(expected).exists()) << c.name;
    }
}

TEST_F(ApplicationFormTest, DataFolderThatCannotBeMadeRaises)
{
    InitApplicationDirectories();
    machine->addKey("\\Software\\Varkon\\Quorvane\\Developer");
    // A file called "blocked" stands where a parent folder would be needed, so the override below
    // it cannot be created.
    dir.write("blocked", "x");
    user->setValue("\\Software\\Varkon\\Quorvane\\Directories", "QelvaneDir", dir.file("blocked/data"));
    QWidget mainForm;
    EXPECT_THROW(InitApplicationForm(&mainForm), EInOutError);
}

TEST_F(ApplicationFormTest, SettingsFolderNames)
{
    EXPECT_EQ(GetSettingsFolderName(), "Settings");
    EXPECT_EQ(GetLocalSettingsFolderName(), "Settings_Local");
    // The plug-in suffix comes before the local one, giving Settings_PlugIn_Local.
    AppFormX.PlugIn = true;
    EXPECT_EQ(GetSettingsFolderName(), "Settings_PlugIn");
    EXPECT_EQ(GetLocalSettingsFolderName(), "Settings_PlugIn_Local");
}

TEST_F(ApplicationFormTest, SettingsFoldersAreMadeOnlyBesideAMovedDataFolder)
{
    InitApplicationDirectories();
    // After the first step both folder fields hold the same path, which means nothing was moved,
    // so no settings folder is made even though the data folder exists.
    QDir().mkpath(AppFormX.DataDir);
    EnsureSettingsFolders();
    EXPECT_FALSE(QDir(AppFormX.SettingsDir + "Settings").exists());

    // The two paths now differ. The folders appear below SettingsDir and not below the moved data
    // folder, which is not created here either.
    AppFormX.DataDir = dir.file("dev/");
    AppFormX.PlugIn = true;
    EnsureSettingsFolders();
    EXPECT_TRUE(QDir(AppFormX.SettingsDir + "Settings_PlugIn").exists());
    EXPECT_TRUE(QDir(AppFormX.SettingsDir + "Settings_PlugIn_Local").exists());
    EXPECT_FALSE(QDir(dir.file("dev")).exists());

    const QString before = QDir::currentPath();
    // A blank settings path must not turn into folders relative to the current directory.
    AppFormX.SettingsDir = "   ";
    EnsureSettingsFolders();
    EXPECT_FALSE(QDir("   ").exists());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(ApplicationFormTest, TextInfoOptionIsOfferedByTheMachineKey)
{
    EXPECT_FALSE(IsTextInfoOptionEnabled());
    user->addKey("\\Software\\Varkon\\Quorvane\\TextInfoOption");
    EXPECT_FALSE(IsTextInfoOptionEnabled()) << "the user's hive does not count";
    // A key whose name merely begins with the wanted one does not count. The next key differs only
    // in case and does.
    machine->addKey("\\Software\\Varkon\\Quorvane\\TextInfoOptions");
    EXPECT_FALSE(IsTextInfoOptionEnabled());
    machine->addKey("\\SOFTWARE\\Varkon\\Quorvane\\TextInfoOption");
    EXPECT_TRUE(IsTextInfoOptionEnabled());
}

// A shown main form registered in the record, and a second shown form with an edit on it.
struct FocusScene {
    // A plain QWidget takes no focus by default, so the main form gets a focus policy; without it
    // the tests that expect focus there could not pass. The record is reset before the form is
    // registered, which drops switches left by an earlier scene.
    FocusScene()
    {
        mainForm.setFocusPolicy(Qt::StrongFocus);
        AppFormX = TApplicationFormX();
        AppFormX.MainForm = &mainForm;
        mainForm.show();
        form.show();
    }
    ~FocusScene() { AppFormX = TApplicationFormX(); }

    QWidget mainForm;
    QWidget form;
    // The edit is a child of the form, and Qt deletes it together with the form.
    QLineEdit *edit = new QLineEdit(&form);
};

TEST(SafeSetFocus, FocusesAFocusableControl)
{
    FocusScene s;
    SafeSetFocus(s.edit);
    // focusWidget() answers for each window separately and does not need the window to be active,
    // so the checks hold without a real desktop focus.
    EXPECT_EQ(s.form.focusWidget(), s.edit);
    EXPECT_EQ(s.mainForm.focusWidget(), nullptr);
}

TEST(SafeSetFocus, DoesNothingWithoutAnEnabledMainForm)
{
    FocusScene s;
    s.mainForm.setEnabled(false);
    SafeSetFocus(s.edit);
    EXPECT_EQ(s.form.focusWidget(), nullptr);
    EXPECT_EQ(s.mainForm.focusWidget(), nullptr);
    // With no main form registered the call has to return before it touches one.
    AppFormX.MainForm = nullptr;
    SafeSetFocus(s.edit);
    EXPECT_EQ(s.form.focusWidget(), nullptr);
}

TEST(SafeSetFocus, DoesNothingOnAHiddenOrDisabledForm)
{
    for (const bool hidden : {true, false}) {
        FocusScene s;
        if (hidden)
            s.form.hide();
        else
            s.form.setEnabled(false);
        SafeSetFocus(s.edit);
        EXPECT_EQ(s.form.focusWidget(), nullptr) << hidden;
        // Unlike an unusable control, an unusable form does not send the focus to the main form.
        EXPECT_EQ(s.mainForm.focusWidget(), nullptr) << hidden;
    }
}

TEST(SafeSetFocus, FocusesTheMainFormInstead)
{
    struct Case {
        const char *name;
        std::function<void(FocusScene &)> arrange;
    };
    // In these cases the form itself is usable and only the control is not, or the plug-in
    // switches ask for the main form. Focus then goes to the main form.
    const Case cases[] = {
        {"disabled control", [](FocusScene &s) { s.edit->setEnabled(false); }},
        {"hidden control", [](FocusScene &s) { s.edit->hide(); }},
        {"control without focus", [](FocusScene &s) { s.edit->setFocusPolicy(Qt::NoFocus); }},
        {"plug-in that focuses its main form",
         [](FocusScene &) {
             AppFormX.PlugIn = true;
             AppFormX.PlugInFocusMainForm = true;
         }},
    };
    for (const Case &c : cases) {
        FocusScene s;
        // Runs after the scene is built, because the scene's constructor resets the record and
        // would erase the plug-in switches.
        c.arrange(s);
        SafeSetFocus(s.edit);
        EXPECT_EQ(s.mainForm.focusWidget(), &s.mainForm) << c.name;
        EXPECT_NE(s.form.focusWidget(), s.edit) << c.name;
    }
    for (const bool plugIn : {true, false}) { // either switch alone is not enough
        FocusScene s;
        AppFormX.PlugIn = plugIn;
        // The first pass sets PlugIn alone and the second sets PlugInFocusMainForm alone.
        AppFormX.PlugInFocusMainForm = !plugIn;
        SafeSetFocus(s.edit);
        EXPECT_EQ(s.form.focusWidget(), s.edit) << plugIn;
    }
}

} // namespace
