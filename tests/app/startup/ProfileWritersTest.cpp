// Every writer of the profile file over files as users keep them: the first show (which moves old
// passwords out of the file), a sign-in, the profile editor's OK and "sorvath-store add-profile". Each
// line a writer does not own comes out byte for byte; a file not read as text is written only when
// the user asks, in its own encoding. Two sessions on one file keep each other's profiles.
#include "tests/app/startup/LogOnFixture.h"

#include <QApplication>
#include <QTest>
#include <QTextStream>

#include "app/ProEdit2.h"
#include "broker/StoreTool.h"
#include "tests/support/CellKeys.h"
#include "tests/support/ProfileFileFixture.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelGrid.h"

namespace
{

// The keyring as the log-on sees it, kept in memory: the file side of the move is the real one.
class MemoryKeyring : public ISavedPasswordStore
{
public:
    bool Available() override { return true; }
    QString Read(const QString &profile, const QString &user) override
    {
        // Profile and user together form the key, for example "Test/admin"; a pair not stored
        // gives a null string.
        return kept.value(profile + '/' + user);
    }
    bool Write(const QString &profile, const QString &user, const QString &password) override
    {
        kept.insert(profile + '/' + user, password);
        return true;
    }
    void Remove(const QString &profile, const QString &user) override { kept.remove(profile + '/' + user); }
    // Public, so that a test can look at what was moved here without going through the log-on.
    QHash<QString, QString> kept;
};

// True when the line sets one of the keys. Blanks before "=" are allowed, so "Other = other"
// belongs to "Other", while ";Old=old" does not belong to "Old" and a longer key with the same
// beginning does not match either. The section is not looked at: a key counts as owned wherever it
// stands.
bool ownedBy(const QByteArray &line, const QList<QByteArray> &keys)
{
    const QByteArray trimmed = line.trimmed();
    for (const QByteArray &key : keys)
        if (trimmed.startsWith(key) && trimmed.mid(key.size()).trimmed().startsWith('='))
            return true;
    return false;
}

// Problems when a line the writer does not own is not there byte for byte, in its place.
QString keptProblems(const QByteArray &before, const QByteArray &after, const QList<QByteArray> &owned)
{
    // Owned lines are dropped from both sides, so changing, adding or removing them goes
    // unnoticed, while the remaining lines must agree in content, number and order. An unexpected
    // extra line is therefore reported too.
    QList<QByteArray> was, now;
    for (const QByteArray &line : testsupport::linesOf(before))
        if (!ownedBy(line, owned))
            was << line;
    for (const QByteArray &line : testsupport::linesOf(after))
        if (!ownedBy(line, owned))
            now << line;
    // A last line without a line end gets one when a line is written after it.
    if (!was.isEmpty() && !was.last().endsWith('\n') && now.size() == was.size() &&
        (now.last() == was.last() + "\n" || now.last() == was.last() + "\r\n"))
        now.last() = was.last();
    // An empty result means no problem, which is why the callers compare with "".
    if (was == now)
        return {};
    return QStringLiteral("lines not owned differ:\n--- before\n%1\n--- after\n%2")
        .arg(QString::fromLatin1(before), QString::fromLatin1(after));
}

// Must stay above profileFiles, whose text is built from it: globals in one source file are
// initialized in the order they are defined.
const QByteArray legacy = EncodeSavedPassword(QStringLiteral("Adm1nSecret")).toLatin1();

// One starting file, given anew to each of the four writers.
struct ProfileFileCase {
    const char *name;
    QByteArray text;
    // Marks the file that does not read as UTF-8. It selects the expected notices and, except for
    // the editor, the expectation that not a byte changes.
    bool latin1;
    QString editedProfile; // the row the editor changes
};

// The first file holds the password in the legacy form under two keys, the second in plain text
// under PASSWORD, in a [winuser] that appears twice. In the third, bytes such as \xfc are not
// valid UTF-8. Its editedProfile is spelled in UTF-8 because it becomes a QString, while the file
// text has the same name in Latin-1.
const ProfileFileCase profileFiles[] = {
    {"comments, a commented-out profile and unknown lines, CRLF",
     "; profiles of the EU office, kept by hand\r\n[Server_Settings]\r\nTest=test,http,VARKONQVN71,,,\r\n"
     ";Old=old,http,APP,,,\r\nOther = "
     "other,HTTPS,APP,,,\r\n\r\n[winuser]\r\nMOSTRECENT=Test\r\nNAME=admin\r\n"
     "SESSION_ID=" +
         legacy + "\r\nSERVER_Test_SID=" + legacy +
         "\r\nShowOptions=1\r\n\r\n[Elsewhere]\r\nnot a key line\r\nK = \"v\"\r\n",
     false, "Other"},
    {"a section twice, LF, no line end at the end",
     "[winuser]\nMOSTRECENT=Test\n[Server_Settings]\nTest=test,http,VARKONQVN71,,,\nOther=other,https,APP,,,"
     "\n"
     "[winuser]\nShowOptions=1\nPASSWORD=Adm1nSecret\nNAME=admin",
     false, "Other"},
    {"Latin-1 of an older program",
     "; B\xfcro\r\n[Server_Settings]\r\nB\xfcro=srv-\xe4,http,APP,,,\r\nOther=other,HTTPS,APP,,,\r\n"
     "Test=test,http,VARKONQVN71,,,\r\n[winuser]\r\nMOSTRECENT=Test\r\nNAME=M\xfcller\r\nShowOptions=1\r\n",
     true, QString::fromUtf8("B\xc3\xbcro")},
};

class ProfileWriters : public ProfileFileFixture<LogOnFixture>
{
protected:
    static void key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        // The focus widget is looked up at each press, because an editing cell can hand the focus
        // to another widget.
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }
    static int rowOf(const TProfileConfig &e, const QString &profile)
    {
        // Gives -1 for a profile that is not shown, which typeCell rejects before it touches the
        // grid.
        for (int r = 0; r < e.RowCount(); ++r)
            if (e.Cell(r, TProfileConfig::colProfileNameIndex) == profile)
                return r;
        return -1;
    }
    // In the open editor: the cell reached by keys and typed anew.
    static void typeCell(TProfileConfig &e, int row, TProfileConfig::TColumn column, const QString &text)
    {
        // The keys go to the application's focus widget, so the editor's window has to be active
        // first.
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        ASSERT_GE(row, 0);
        TQelGrid *grid = e.ProfileGrid;
        ASSERT_TRUE(testsupport::keyToCell(*grid, grid->Items(row), column, testsupport::keysToView(*grid)));
        key(Qt::Key_F2);
        ASSERT_TRUE(grid->Editing());
        // Selecting the old text makes the typing replace it instead of adding to it.
        key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        key(Qt::Key_Return);
        // Waits until the cell has closed, so that a following click on OK does not meet a cell
        // still being edited.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
    }
    static void typeApplicationName(TProfileConfig &e, const QString &profile, const QString &text)
    {
        // The row is looked up by name at the time of typing, since adding or removing profiles
        // shifts the row numbers.
        typeCell(e, rowOf(e, profile), TProfileConfig::colApplicationNameIndex, text);
    }
    int addProfile(const QString &name, QString *said = nullptr)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        // The tool runs inside the test with its output caught in strings. The callback returns no
        // value, so a request for input gets no answer.
        StoreToolIo io{&o, &e, [](const QString &) -> std::optional<QString> { return std::nullopt; }};
        const int rc = RunStoreTool({"add-profile", "test", name}, io);
        if (said)
            *said = err;
        return rc;
    }
};

} // namespace

TEST_F(ProfileWriters, EveryWriterKeepsTheLinesItDoesNotOwnByteForByte)
{
    // What the first show may touch: the places where old passwords stand, and ShowOptions. NAME
    // and MOSTRECENT are missing on purpose, as only a sign-in may change those.
    const QList<QByteArray> memoryKeys = {"SESSION_ID", "PASSWORD", "SERVER_Test_SID", "ShowOptions"};
    for (const ProfileFileCase &file : profileFiles) {
        SCOPED_TRACE(file.name);
        {
            SCOPED_TRACE("the first show, which moves old passwords to the keyring");
            auto keyring = std::make_unique<MemoryKeyring>();
            // Taken before the keyring is moved into the scope, and used further down to read the
            // passwords; the scope has to live at least that long.
            MemoryKeyring &kept = *keyring;
            TSavedPasswordStoreScope scope(std::move(keyring));
            writeProfileFile(file.text);
            openDialog();
            // The form is destroyed before the file is read, so anything it writes while closing
            // counts as well.
            form.reset();
            const QByteArray after = profileFileText();
            if (file.latin1) {
                EXPECT_EQ(after, file.text);
            } else {
                EXPECT_EQ(keptProblems(file.text, after, memoryKeys), "");
                EXPECT_FALSE(after.contains("Adm1nSecret")) << after.constData();
                EXPECT_FALSE(after.contains(legacy)) << after.constData();
                // The profile comes from MOSTRECENT and the user from NAME. Both text files end in
                // the same clear password, whether it was stored in the legacy form or as plain
                // text.
                EXPECT_EQ(kept.kept.value("Test/admin"), "Adm1nSecret");
            }
        }
        {
            SCOPED_TRACE("a sign-in");
            // The file is laid down afresh for each writer, so that no block sees what the one
            // before it wrote.
            writeProfileFile(file.text);
            openDialog();
            TDialogScript script;
            if (file.latin1)
                script.Press("OK"); // said once: the file is left as it is
            EXPECT_TRUE(signIn("admin", AdminPassword));
            EXPECT_EQ(script.Shown().size(), file.latin1 ? 1 : 0);
            const QByteArray after = profileFileText();
            if (file.latin1) {
                EXPECT_EQ(after, file.text);
            } else {
                // A sign-in also owns the user name and the most recent profile, so these two join
                // the keys that may differ.
                EXPECT_EQ(
                    keptProblems(file.text, after, memoryKeys + QList<QByteArray>{"NAME", "MOSTRECENT"}), "");
                const TIniFile ini(dataFile("user.qld"));
                EXPECT_EQ(ini.ReadString("winuser", "NAME", ""), "admin");
                EXPECT_EQ(ini.ReadString("winuser", "MOSTRECENT", ""), "Test");
            }
            form.reset();
        }
        {
            SCOPED_TRACE("the profile editor's OK");
            writeProfileFile(file.text);
            TProfileConfig editor;
            TDialogScript script;
            if (file.latin1)
                script.Press("OK"); // the notice before the editor opens
            // The script follows the order of the dialogs: the notice if the file is Latin-1, then
            // the editor itself, then the question raised by its OK.
            script.Interact([&](QDialog &) {
                typeApplicationName(editor, file.editedProfile, "APP2");
                editor.cmdOK->click();
            });
            if (file.latin1)
                script.Press("Yes"); // write into a file not read as text
            EXPECT_EQ(editor.ShowModal(), QVNDialogs::mrOk);
            const QByteArray after = profileFileText();
            // The comparison works on raw bytes, so the name has to be in the file's own encoding;
            // for the plain ASCII name "Other" it makes no difference.
            const QByteArray owned = file.editedProfile.toLatin1();
            EXPECT_EQ(keptProblems(file.text, after, {owned}), "");
            const TIniFile ini(dataFile("user.qld"));
            EXPECT_TRUE(ini.ReadString("Server_Settings", file.editedProfile, "").contains(",APP2,"));
            if (file.latin1) {
                // The line ends on both sides make this a check of the whole line: only the
                // application name has changed, and the umlauts are still single bytes.
                EXPECT_TRUE(after.contains("\r\nB\xfcro=srv-\xe4,http,APP2,,,\r\n")) << "the line in Latin-1";
            } else {
                // The edited line is written anew: "HTTPS" becomes "https" and the blanks around
                // "=" go. Either line end is accepted, because the first file uses CRLF and the
                // second LF.
                EXPECT_TRUE(after.contains("=other,https,APP2,,,\n") ||
                            after.contains("=other,https,APP2,,,\r\n"))
                    << after.constData();
            }
        }
        {
            SCOPED_TRACE("sorvath-store add-profile");
            writeProfileFile(file.text);
            QString said;
            const int rc = addProfile("Demo", &said);
            const QByteArray after = profileFileText();
            if (file.latin1) {
                // The tool has no dialog in which to ask, so it fails with 1, names the reason and
                // the file, and writes nothing.
                EXPECT_EQ(rc, 1);
                EXPECT_TRUE(said.contains("could not be read as text")) << said.toStdString();
                EXPECT_TRUE(said.contains(dataFile("user.qld"))) << said.toStdString();
                EXPECT_EQ(after, file.text);
            } else {
                EXPECT_EQ(rc, 0) << said.toStdString();
                // The new profile's line is the sole difference allowed, so even the old passwords
                // stay where they were.
                EXPECT_EQ(keptProblems(file.text, after, {"Demo"}), "");
                EXPECT_EQ(TIniFile(dataFile("user.qld")).ReadString("Server_Settings", "Demo", ""),
                          "test,http,VARKONQVN71,,,");
            }
        }
    }
}

// A connection type the log-on reads as https ("HTTPS") is shown as https, and an OK that changes
// nothing writes nothing, so the profile's next sign-in goes where it went.
TEST_F(ProfileWriters, TheEditorReadsTheConnectionTypeAsTheLogOnAndOkChangesNothingUntouched)
{
    // Covers a type with capitals and blanks, one that is unknown, and one that is already in its
    // normal form.
    const QByteArray text = "[Server_Settings]\r\nSecure=secure, HTTPS ,APP,,,\r\nOdd=odd,ftp,APP,,,\r\n"
                            "Plain=plain,http,APP,,,\r\n";
    writeProfileFile(text);
    TProfileConfig editor;
    TDialogScript script;
    QStringList types;
    script.Interact([&](QDialog &) {
        for (int r = 0; r < editor.RowCount(); ++r)
            types << editor.Cell(r, TProfileConfig::colProfileNameIndex) + '=' +
                         editor.Cell(r, TProfileConfig::colConnectionTypeIndex);
        editor.cmdOK->click();
    });
    EXPECT_EQ(editor.ShowModal(), QVNDialogs::mrOk);
    // The rows come in order of name, not in the order of the file, where Secure stands first.
    EXPECT_EQ(types, QStringList({"Odd=http", "Plain=http", "Secure=https"}));
    for (const char *profile : {"Secure", "Odd", "Plain"}) {
        TServerSettings s;
        ParseServerSettings(TIniFile(dataFile("user.qld")).ReadString("Server_Settings", profile, ""), s);
        // Compares what the log-on would use with what the editor showed. For Odd the stored "ftp"
        // gives http by the rule, and the entry "Odd=http" gives the same after its "=".
        EXPECT_EQ(ConnectionRuleFor(s.ConnectionType, s.Server, "X").ConnectionType,
                  types.filter(QString(profile) + '=').value(0).section('=', 1))
            << profile;
    }
    // Even " HTTPS " keeps its blanks and capitals: showing a type in normal form does not count
    // as a change to the profile.
    EXPECT_EQ(profileFileText(), text);
}

// Two sessions on one profile file: a profile another editor, the store tool or a sign-in saved while
// this editor was open survives its OK, and only what this editor changed is written.
TEST_F(ProfileWriters, AnotherSessionsWriteWhileTheEditorIsOpenSurvivesItsOk)
{
    enum Other { SecondEditor, StoreTool, SignIn };
    for (const Other other : {SecondEditor, StoreTool, SignIn}) {
        SCOPED_TRACE(other == SecondEditor ? "a second editor"
                     : other == StoreTool  ? "the store tool"
                                           : "a sign-in");
        writeTestProfile("NAME=someone\r\nShowOptions=1\r\n");
        // Gone is put directly before [winuser] and so becomes the last profile of
        // [Server_Settings]. It is the one this session removes later.
        const QByteArray withGone = profileFileText().replace("[winuser]", "Gone=g,http,APP,,,\r\n[winuser]");
        writeProfileFile(withGone);
        // The log-on has to be open before the editor, because the sign-in below works through
        // this form while the editor is showing.
        if (other == SignIn)
            openDialog();
        TProfileConfig editor;
        TDialogScript script;
        script.Interact([&](QDialog &) {
            // Meanwhile, in the other session:
            if (other == SecondEditor) {
                TProfileConfig second;
                TDialogScript inner;
                inner.Interact([&](QDialog &) {
                    // The new row is the last one. Only name and server are typed; the connection
                    // type and application name in the line expected below come from what Add
                    // fills in.
                    second.cmdAdd->click();
                    typeCell(second, second.RowCount() - 1, TProfileConfig::colProfileNameIndex, "Demo");
                    typeCell(second, second.RowCount() - 1, TProfileConfig::colServerNameIndex, "test");
                    second.cmdOK->click();
                });
                EXPECT_EQ(second.ShowModal(), QVNDialogs::mrOk);
            } else if (other == StoreTool) {
                EXPECT_EQ(addProfile("Demo"), 0);
            } else {
                TDialogScript inner;
                EXPECT_TRUE(signIn("admin", AdminPassword));
            }
            // This session removes one profile and changes another by keys.
            editor.activateWindow();
            // The other session may have taken the active window, and the keys below need the
            // focus back in this editor.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
            TQelGrid *grid = editor.ProfileGrid;
            // The Remove button acts on the current row, so the cursor is first moved to Gone by
            // keys.
            ASSERT_TRUE(testsupport::keyToCell(*grid, grid->Items(rowOf(editor, "Gone")),
                                               TProfileConfig::colProfileNameIndex,
                                               testsupport::keysToView(*grid)));
            editor.cmdRemove->click();
            typeApplicationName(editor, "Test", "APP3");
            editor.cmdOK->click();
        });
        EXPECT_EQ(editor.ShowModal(), QVNDialogs::mrOk);
        const TIniFile ini(dataFile("user.qld"));
        // Gone was in the file when the other session wrote, and is still removed; Demo, which
        // this editor did not load, stays. A sign-in adds no profile, so there only Test remains.
        EXPECT_EQ(ini.ReadSection("Server_Settings"),
                  other == SignIn ? QStringList({"Test"}) : QStringList({"Test", "Demo"}));
        if (other != SignIn) {
            EXPECT_EQ(ini.ReadString("Server_Settings", "Demo", ""), "test,http,VARKONQVN71,,,");
        }
        EXPECT_EQ(ini.ReadString("Server_Settings", "Test", ""), "test,http,APP3,,,");
        // The editor's OK must not bring back the user name from when it opened: after a sign-in
        // the file holds "admin", otherwise the "someone" from the start.
        EXPECT_EQ(ini.ReadString("winuser", "NAME", ""), other == SignIn ? "admin" : "someone");
        // Closes the log-on form so that the next round starts without one.
        form.reset();
    }
}
