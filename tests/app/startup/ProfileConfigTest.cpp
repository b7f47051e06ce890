// The profile editor: rows from [Server_Settings], Add and Remove, the checks of OK in their order, the
// refused names, the file it writes, and Cancel and the close box changing nothing.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ProEdit2.h"
#include "app/startup/ProfileFiles.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DialogScript.h"
#include "tests/support/CellKeys.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ProfileFileFixture.h"
#include "tests/support/TestSupport.h"
#include "treelist/QelGrid.h"
#include "ui/buttons/QelButtons.h"

namespace
{

class ProfileEditor : public ProfileFileTest
{
protected:
    // A key to the focused widget, as a user's key goes where the focus is by then.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }
    // The editor active with its second band shown, and the first row's cell in column reached by
    // keys: F2 and Tab from the first cell on.
    static void toColumn(TProfileConfig &e, TProfileConfig::TColumn column)
    {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        TQelGrid *grid = e.ProfileGrid;
        grid->Bands(1)->SetVisible(true);
        grid->View()->setFocus();
        for (int i = 0; i < int(column); ++i) {
            key(Qt::Key_F2);
            key(Qt::Key_Tab);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
        }
        ASSERT_EQ(grid->FocusedColumn(), int(column));
    }
    // Opens the editor as the log-on dialog does, lets act work on it and returns the result.
    // Messages shown meanwhile are answered with OK (okPresses of them).
    int run(const std::function<void(TProfileConfig &)> &act, int okPresses = 0)
    {
        TProfileConfig editor;
        TDialogScript script;
        script.Interact([&](QDialog &) { act(editor); });
        for (int i = 0; i < okPresses; ++i)
            script.Press("OK");
        const int result = editor.ShowModal();
        shown = script.Shown();
        return result;
    }
    QList<TDialogRequest> shown;
};

QStringList titles(const QList<TDialogRequest> &requests)
{
    QStringList out;
    for (const TDialogRequest &r : requests)
        out << r.Title;
    return out;
}

} // namespace

TEST_F(ProfileEditor, ShowsTheProfilesSortedAndAnEmptyRowWithoutAny)
{
    write("[Server_Settings]\r\nZeta=z,ftp,AppZ,,,\r\nAlpha=a,https,AppA,rep,NT,tal\r\n");
    run([](TProfileConfig &e) {
        ASSERT_EQ(e.RowCount(), 2);
        EXPECT_EQ(e.Cell(0, TProfileConfig::colProfileNameIndex), "Alpha");
        EXPECT_EQ(e.Cell(0, TProfileConfig::colTalmoraServerIndex), "tal");
        EXPECT_EQ(e.Cell(1, TProfileConfig::colConnectionTypeIndex), "http") << "neither http nor https";
        EXPECT_TRUE(e.ProfileGrid->ShowGrid);
        EXPECT_FALSE(e.ProfileGrid->ShowRoot());
        EXPECT_TRUE(e.ProfileGrid->IgnoreUpdate);
        e.cmdCancel->click();
    });
    write("");
    run([](TProfileConfig &e) {
        EXPECT_EQ(e.RowCount(), 1);
        EXPECT_EQ(e.Cell(0, TProfileConfig::colProfileNameIndex), "");
        e.reject();
    });
}

TEST_F(ProfileEditor, AddFocusesAnEmptyNameInsteadOfAddingAnother)
{
    write("");
    run([](TProfileConfig &e) {
        e.cmdAdd->click();
        EXPECT_EQ(e.RowCount(), 1) << "the empty row is focused, no row added";
        e.SetCell(0, TProfileConfig::colProfileNameIndex, "One");
        e.cmdAdd->click();
        ASSERT_EQ(e.RowCount(), 2);
        EXPECT_EQ(e.Cell(1, TProfileConfig::colConnectionTypeIndex), "http");
        EXPECT_EQ(e.Cell(1, TProfileConfig::colApplicationNameIndex), "VARKONQVN71");
        EXPECT_EQ(e.ProfileGrid->FocusedNode(), e.ProfileGrid->Items(1));
        e.cmdRemove->click();
        EXPECT_EQ(e.RowCount(), 1);
        e.reject();
    });
}

TEST_F(ProfileEditor, OkChecksDuplicatesThenEmptyCellsThenNamesAndWritesTheRows)
{
    write("[Server_Settings]\r\nOld=o,http,A,,,\r\n[winuser]\r\nNAME=bob\r\n");
    const int result = run(
        [&](TProfileConfig &e) {
            e.cmdAdd->click();
            e.SetCell(1, TProfileConfig::colProfileNameIndex, "old"); // same key in another case
            e.SetCell(1, TProfileConfig::colServerNameIndex, "");     // and an empty server
            e.cmdOK->click();
            EXPECT_TRUE(e.isVisible());
            e.SetCell(1, TProfileConfig::colProfileNameIndex, "New");
            e.cmdOK->click();
            EXPECT_EQ(e.ProfileGrid->FocusedNode(), e.ProfileGrid->Items(1));
            e.SetCell(1, TProfileConfig::colServerNameIndex, "srv");
            e.SetCell(1, TProfileConfig::colProfileNameIndex, "Ne=w");
            e.cmdOK->click();
            EXPECT_TRUE(e.isVisible());
            e.SetCell(1, TProfileConfig::colProfileNameIndex, " New ");
            e.SetCell(1, TProfileConfig::colTalmoraServerIndex, "t,1");
            e.cmdOK->click();
        },
        3);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(titles(shown).mid(1, 3), QStringList({"300034", "300058", "Error"}));
    TIniFile ini(ProfileFileName());
    EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList({"Old", "New"}));
    EXPECT_EQ(ini.ReadString("Server_Settings", "New", ""), "srv,http,VARKONQVN71,,,t,1");
    EXPECT_EQ(ini.ReadString("winuser", "NAME", ""), "bob") << "other sections stay";
}

// Two names are one profile exactly when the file takes them for the same key: OK then refuses
// them and keeps what was typed; names the file keeps apart are both written and read back.
TEST_F(ProfileEditor, ProfileNamesAreDuplicatesExactlyWhenTheFileMatchesThemAsOneKey)
{
    struct Case {
        const char *what;
        QString first, second;
        bool duplicate;
    };
    const Case cases[] = {
        {"letter case", "Old", "old", true},
        {"long s folds to s", "sa", QString::fromUtf16(u"\u017Fa"), true},
        {"final sigma folds to sigma", QString::fromUtf16(u"\u03B1\u03C2"),
         QString::fromUtf16(u"\u03B1\u03C3"), true},
        {"Kelvin sign folds to k", "ka", QString::fromUtf16(u"\u212Aa"), true},
        {"blanks around the name", "Old", " OLD ", true},
        {"sharp s is not ss", QString::fromUtf16(u"Stra\u00DFe"), "STRASSE", false},
        {"dotted capital I is not i with a dot", QString::fromUtf16(u"\u0130a"),
         QString::fromUtf16(u"i\u0307a"), false},
        {"another letter", "sa", "sb", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write("[Server_Settings]\r\n" + c.first.toUtf8() + "=one,http,A,,,\r\n");
        const QByteArray before = text();
        const int result = run(
            [&](TProfileConfig &e) {
                e.cmdAdd->click();
                e.SetCell(1, TProfileConfig::colProfileNameIndex, c.second);
                e.SetCell(1, TProfileConfig::colServerNameIndex, "two");
                e.cmdOK->click();
                if (c.duplicate) {
                    EXPECT_TRUE(e.isVisible());
                    EXPECT_EQ(e.Cell(1, TProfileConfig::colProfileNameIndex), c.second);
                    EXPECT_EQ(e.Cell(1, TProfileConfig::colServerNameIndex), "two");
                    e.reject();
                }
            },
            c.duplicate ? 1 : 0);
        if (c.duplicate) {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(titles(shown).mid(1), QStringList{"300034"});
            EXPECT_EQ(text(), before);
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(titles(shown).size(), 1) << "no message";
            const TIniFile ini(ProfileFileName());
            EXPECT_EQ(ini.ReadSection("Server_Settings").size(), 2);
            EXPECT_EQ(ini.ReadString("Server_Settings", c.first, ""), "one,http,A,,,");
            EXPECT_EQ(ini.ReadString("Server_Settings", c.second, ""), "two,http,VARKONQVN71,,,");
        }
    }
}

TEST_F(ProfileEditor, CancelAndTheCloseBoxReportCancelAndChangeNothing)
{
    write("[Server_Settings]\r\nOld=o,http,A,,,\r\n");
    const QByteArray before = text();
    EXPECT_EQ(run([](TProfileConfig &e) {
                  e.cmdRemove->click();
                  e.cmdCancel->click();
              }),
              QDialog::Rejected);
    EXPECT_EQ(run([](TProfileConfig &e) {
                  e.cmdRemove->click();
                  e.close();
              }),
              QDialog::Rejected);
    EXPECT_EQ(text(), before);
}

TEST_F(ProfileEditor, OkWithEveryRowRemovedLeavesNoProfile)
{
    write("[Server_Settings]\r\nOld=o,http,A,,,\r\n");
    EXPECT_EQ(run([](TProfileConfig &e) {
                  e.cmdRemove->click();
                  e.cmdOK->click();
              }),
              QDialog::Accepted);
    EXPECT_TRUE(TProfileFile(ProfileFileName()).ProfileNames().isEmpty());
}

TEST_F(ProfileEditor, AMovedHeaderIsSavedToTheLayoutFileOnOk)
{
    write("[Server_Settings]\r\nOld=o,http,A,,,\r\n");
    const QString layout = QDir(AppFormX.DataDir).filePath("logconfig.qld");
    run([](TProfileConfig &e) { e.cmdOK->click(); });
    EXPECT_FALSE(QFile::exists(layout)) << "nothing moved, nothing written";
    run([](TProfileConfig &e) {
        e.ProfileGridDragEndHeader();
        e.cmdOK->click();
    });
    EXPECT_TRUE(QFile::exists(layout));
}

TEST_F(ProfileEditor, TabPostsTheCellAndMovesOnWhileEscapeClosesTheEditorFirst)
{
    write("[Server_Settings]\r\ndemo=old,http,VARKONQVN71,,,\r\n");
    bool openAfterEscape = false, editingAfterEscape = true;
    QString nameAfterEscape;
    const int result = run(
        [&](TProfileConfig &e) {
            e.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
            TQelGrid *grid = e.ProfileGrid;
            ASSERT_TRUE(testsupport::keyToCell(*grid, grid->Items(0), TProfileConfig::colProfileNameIndex,
                                               testsupport::keysToView(*grid)));
            // Each key goes where the focus is by then, as a user's keys do.
            const auto keys = [](const QString &text) {
                for (QChar c : text)
                    QTest::keyClicks(QApplication::focusWidget(), QString(c));
            };
            // Tab posts the cell's editor and the next typing goes to the next cell.
            key(Qt::Key_F2);
            key(Qt::Key_A, Qt::ControlModifier);
            keys("Test");
            ASSERT_TRUE(grid->Editing());
            key(Qt::Key_Tab);
            // The step runs once the key is done, as the next key of a user comes after it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
            EXPECT_EQ(e.Cell(0, TProfileConfig::colProfileNameIndex), "Test");
            EXPECT_EQ(grid->FocusedColumn(), int(TProfileConfig::colServerNameIndex));
            EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()) ||
                        QApplication::focusWidget() == grid);
            key(Qt::Key_F2);
            key(Qt::Key_A, Qt::ControlModifier);
            keys("srv");
            // Shift+Tab goes back the same way.
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
            EXPECT_EQ(grid->FocusedColumn(), int(TProfileConfig::colProfileNameIndex));
            EXPECT_EQ(e.Cell(0, TProfileConfig::colServerNameIndex), "srv");
            // Escape in an editor drops only the edit; the dialog stays.
            key(Qt::Key_F2);
            keys("X");
            ASSERT_TRUE(grid->Editing());
            key(Qt::Key_Escape);
            editingAfterEscape = grid->Editing();
            openAfterEscape = e.isVisible();
            nameAfterEscape = e.Cell(0, TProfileConfig::colProfileNameIndex);
            if (openAfterEscape)
                e.cmdOK->click();
        },
        0);
    EXPECT_FALSE(editingAfterEscape);
    EXPECT_TRUE(openAfterEscape) << "the first Escape closes only the editor";
    EXPECT_EQ(nameAfterEscape, "Test");
    EXPECT_EQ(result, QDialog::Accepted);
    const QByteArray file = text();
    EXPECT_TRUE(file.contains("Test=")) << file.constData();
    EXPECT_FALSE(file.contains("demo=")) << file.constData();
}

// A profile name typed or pasted with a line break, "=" or a bracket is refused by the cell or by OK,
// or read back exactly; the other profiles and sections stay.
TEST_F(ProfileEditor, HostileProfileNamesTypedOrPastedReadBackOrAreRefused)
{
    struct Case {
        const char *name;
        QString text;
        bool lineBreak;
    };
    const QList<Case> cases = {
        {"CR", "\r[draft]", true},         {"LF", "\n[draft]", true}, {"CRLF", "\r\n[draft]", true},
        {"section", "\n[Injected]", true}, {"key", "\nK=v", true},    {"equals", "=x", false},
        {"bracket", "]x", false},
    };
    for (const Case &c : cases)
        for (const bool paste : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (paste ? " pasted" : " typed"));
            write("[Server_Settings]\r\nKeep=k,http,A,,,\r\n[winuser]\r\nNAME=bob\r\n");
            // Typed line breaks are no characters; the name cell refuses a paste holding one.
            QString expected = "Budget" + c.text;
            if (c.lineBreak)
                expected = paste ? QStringLiteral("Budget") : expected.remove(u'\r').remove(u'\n');
            const bool refused = expected.contains(u'=') || expected.contains(u'[') ||
                                 expected.contains(u']') || expected.contains(u'\n') ||
                                 expected.contains(u'\r');
            const int result = run(
                [&](TProfileConfig &e) {
                    e.cmdAdd->click();
                    ASSERT_EQ(e.RowCount(), 2);
                    e.SetCell(1, TProfileConfig::colServerNameIndex, "srv");
                    ASSERT_TRUE(testsupport::keyToCell(*e.ProfileGrid, e.ProfileGrid->Items(1),
                                                       TProfileConfig::colProfileNameIndex,
                                                       testsupport::keysToView(*e.ProfileGrid)));
                    QTest::keyClick(e.ProfileGrid->View(), Qt::Key_F2);
                    ASSERT_TRUE(e.ProfileGrid->Editing());
                    QWidget *edit = e.ProfileGrid->InplaceEditor()->Widget();
                    e.ProfileGrid->InplaceEditor()->SelectAll();
                    QTest::keyClicks(edit, "Budget");
                    if (paste) {
                        QApplication::clipboard()->setText(c.text);
                        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                    } else {
                        testsupport::typeText(edit, c.text); // each character as a key press
                    }
                    EXPECT_EQ(e.ProfileGrid->InplaceEditor()->Text(), expected);
                    ASSERT_TRUE(e.ProfileGrid->PostEditor());
                    e.cmdOK->click();
                    EXPECT_EQ(e.isVisible(), refused);
                    if (e.isVisible())
                        e.cmdCancel->click(); // refused: the dialog stayed open with the name
                },
                refused ? 1 : 0);
            TIniFile ini(ProfileFileName());
            EXPECT_EQ(ini.ReadString("winuser", "NAME", ""), "bob");
            EXPECT_EQ(ini.ReadString("Server_Settings", "Keep", ""), "k,http,A,,,");
            if (!refused) {
                EXPECT_EQ(result, QDialog::Accepted);
                EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList({"Keep", expected}));
                EXPECT_EQ(ini.ReadString("Server_Settings", expected, ""), "srv,http,VARKONQVN71,,,");
            } else {
                EXPECT_EQ(titles(shown).mid(1), QStringList{"Error"}) << "refused by OK";
                EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList{"Keep"});
            }
            // Every section stays and none is added (OK writes its own section anew).
            QStringList sections = ini.ReadSections();
            sections.sort();
            EXPECT_EQ(sections, QStringList({"Server_Settings", "winuser"}));
        }
}

// The name cell takes no line break by any key: a paste holding one before its end is refused with a
// beep while the editor stays open with the typed text (a line end after it is dropped), and Enter with any
// modifier ends the edit instead of adding a line. What OK then writes is the name as typed.
TEST_F(ProfileEditor, TheNameCellRefusesLineBreaksFromKeysAndPastesAndWritesTheTypedName)
{
    struct Case {
        const char *name;
        QString pasted;   // put on the clipboard and pasted with Ctrl+V, when not empty
        Qt::Key enterKey; // pressed after the paste, when not Key_unknown
        Qt::KeyboardModifiers modifiers;
        QString stored;
        int beeps;
    };
    const QList<Case> cases = {
        {"pasted LF", "x\ny", Qt::Key_unknown, {}, "Budget!", 1},
        {"pasted CR", "x\ry", Qt::Key_unknown, {}, "Budget!", 1},
        {"pasted CR LF only", "\r\n", Qt::Key_unknown, {}, "Budget!", 0}, // a line end after nothing
        {"pasted with a line end after it", "x\r\n", Qt::Key_unknown, {}, "Budgetx!", 0},
        {"pasted line separator", QStringLiteral("x\u2028y"), Qt::Key_unknown, {}, "Budget!", 1},
        {"pasted one line", "x y", Qt::Key_unknown, {}, "Budgetx y!", 0},
        {"Ctrl+Return", {}, Qt::Key_Return, Qt::ControlModifier, "Budget", 0},
        {"Ctrl+Enter", {}, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "Budget", 0},
        {"Shift+Return", {}, Qt::Key_Return, Qt::ShiftModifier, "Budget", 0},
        {"Alt+Return", {}, Qt::Key_Return, Qt::AltModifier, "Budget", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("[Server_Settings]\r\nKeep=k,http,A,,,\r\n");
        testsupport::BeepCounter beeps;
        bool openAfterPaste = false;
        const int result = run([&](TProfileConfig &e) {
            e.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
            e.cmdAdd->click();
            ASSERT_EQ(e.RowCount(), 2);
            e.SetCell(1, TProfileConfig::colServerNameIndex, "srv");
            TQelGrid *grid = e.ProfileGrid;
            ASSERT_TRUE(testsupport::keyToCell(*grid, grid->Items(1), TProfileConfig::colProfileNameIndex,
                                               testsupport::keysToView(*grid)));
            key(Qt::Key_F2);
            ASSERT_TRUE(grid->Editing());
            key(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), "Budget");
            if (!c.pasted.isEmpty()) {
                QApplication::clipboard()->setText(c.pasted);
                key(Qt::Key_V, Qt::ControlModifier);
                openAfterPaste = grid->Editing();
                QTest::keyClicks(QApplication::focusWidget(), "!");
            }
            if (c.enterKey != Qt::Key_unknown)
                key(c.enterKey, c.modifiers);
            if (grid->Editing()) {
                EXPECT_FALSE(grid->InplaceEditor()->Text().contains(u'\n'));
                key(Qt::Key_Return);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
            EXPECT_EQ(e.Cell(1, TProfileConfig::colProfileNameIndex), c.stored);
            e.cmdOK->click();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        if (!c.pasted.isEmpty()) {
            EXPECT_TRUE(openAfterPaste) << "the editor stays open after a refused paste";
        }
        EXPECT_EQ(beeps.count, c.beeps);
        TIniFile ini(ProfileFileName());
        EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList({"Keep", c.stored}));
        EXPECT_EQ(ini.ReadString("Server_Settings", c.stored, ""), "srv,http,VARKONQVN71,,,");
    }
}

// A "," in a field of the profile line would move the fields after it: OK refuses it in every field
// but the last, which takes the rest of the line, naming the cell, and keeps the dialog and the file.
// Each cell is reached by Tab from the name and typed by keys (the reporting band shown, as a layout
// that shows it does).
TEST_F(ProfileEditor, ACommaInAProfilesFieldIsRefusedByOkNamingTheCell)
{
    struct Case {
        TProfileConfig::TColumn column;
        const char *caption;
        QString typed;
        QString stored; // the line read back; empty: refused
    };
    const Case cases[] = {
        {TProfileConfig::colServerNameIndex, "Server Name", "srv1,backup", ""},
        {TProfileConfig::colApplicationNameIndex, "Application Name", "APP,X", ""},
        {TProfileConfig::colApplicationNameIndex, "Application Name", ",", ""},
        {TProfileConfig::colReportServerIndex, "Report Server", "rep,2", ""},
        {TProfileConfig::colTalmoraServerIndex, "Talmora Server", "t1,t2", "srv,https,APP,,,t1,t2"},
        {TProfileConfig::colProfileNameIndex, "Profile Name", "Prod,EU", "srv,https,APP,,,"},
        {TProfileConfig::colServerNameIndex, "Server Name", "srv1;backup", "srv1;backup,https,APP,,,"},
        // The pick cells take only their items: a typed "," never reaches them.
        {TProfileConfig::colConnectionTypeIndex, "Connection Type", ",", "srv,https,APP,,,"},
        {TProfileConfig::colReportServerTypeIndex, "Report Server Type", ",", "srv,https,APP,,,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption + (" " + c.typed).toStdString());
        write("[Server_Settings]\r\nProd=srv,https,APP,,,\r\n[winuser]\r\nNAME=bob\r\n");
        const QByteArray before = text();
        const bool refused = c.stored.isEmpty();
        bool stayed = false;
        QString cellAfter;
        const int result = run(
            [&](TProfileConfig &e) {
                ASSERT_NO_FATAL_FAILURE(toColumn(e, c.column));
                TQelGrid *grid = e.ProfileGrid;
                key(Qt::Key_F2);
                ASSERT_TRUE(grid->Editing());
                const bool pick = c.column == TProfileConfig::colConnectionTypeIndex ||
                                  c.column == TProfileConfig::colReportServerTypeIndex;
                if (!pick)
                    key(Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), c.typed);
                key(Qt::Key_Return);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
                e.cmdOK->click();
                stayed = e.isVisible();
                if (stayed) {
                    EXPECT_EQ(grid->FocusedColumn(), int(c.column)) << "the refused cell is focused";
                    cellAfter = e.Cell(0, c.column);
                    e.cmdCancel->click();
                }
            },
            refused ? 1 : 0);
        EXPECT_EQ(stayed, refused);
        if (refused) {
            EXPECT_EQ(result, QDialog::Rejected);
            ASSERT_EQ(shown.size(), 2);
            EXPECT_EQ(shown[1].Message, QStringLiteral("The \"%1\" of a profile cannot contain \",\": \"%2\"")
                                            .arg(c.caption, c.typed));
            EXPECT_EQ(cellAfter, c.typed) << "the typed text stays";
            EXPECT_EQ(text(), before);
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(shown.size(), 1) << "no message";
            const TIniFile ini(ProfileFileName());
            const QString name = c.column == TProfileConfig::colProfileNameIndex ? c.typed : "Prod";
            EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList{name});
            EXPECT_EQ(ini.ReadString("Server_Settings", name, ""), c.stored);
            TServerSettings read;
            ParseServerSettings(c.stored, read);
            EXPECT_EQ(read.ConnectionType, "https") << "the connection type keeps its place";
        }
    }
}

// A key chord (Ctrl, Alt or Meta held) in a pick cell, with its list open by F2 or not, never picks
// the item its letter starts: OK writes the profile as it was. A plain letter (the nearest case) still
// picks by it.
TEST_F(ProfileEditor, AKeyChordInAPickCellLeavesItsItem)
{
    const QString line = "srv,https,APP,rep,NT,";
    struct Case {
        TProfileConfig::TColumn column;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString stored;
    };
    const Case cases[] = {
        {TProfileConfig::colReportServerTypeIndex, Qt::Key_A, Qt::ControlModifier, line},
        {TProfileConfig::colReportServerTypeIndex, Qt::Key_A, Qt::AltModifier, line},
        {TProfileConfig::colReportServerTypeIndex, Qt::Key_A, Qt::MetaModifier, line},
        {TProfileConfig::colReportServerTypeIndex, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, line},
        {TProfileConfig::colConnectionTypeIndex, Qt::Key_H, Qt::ControlModifier, line},
        {TProfileConfig::colConnectionTypeIndex, Qt::Key_H, Qt::AltModifier, line},
        {TProfileConfig::colConnectionTypeIndex, Qt::Key_A, Qt::ControlModifier, line},
        {TProfileConfig::colReportServerTypeIndex, Qt::Key_A, Qt::NoModifier, "srv,https,APP,rep,AIX,"},
        {TProfileConfig::colConnectionTypeIndex, Qt::Key_H, Qt::NoModifier, "srv,http,APP,rep,NT,"},
    };
    for (const Case &c : cases) {
        for (const bool open : {true, false}) {
            SCOPED_TRACE(QStringLiteral("column %1 key %2 modifiers %3 %4")
                             .arg(int(c.column))
                             .arg(QKeySequence(c.key).toString())
                             .arg(int(c.modifiers))
                             .arg(open ? "list open" : "list closed")
                             .toStdString());
            write(("[Server_Settings]\r\nProd=" + line + "\r\n[winuser]\r\nNAME=bob\r\n").toUtf8());
            const int result = run([&](TProfileConfig &e) {
                ASSERT_NO_FATAL_FAILURE(toColumn(e, c.column));
                TQelGrid *grid = e.ProfileGrid;
                if (open) {
                    key(Qt::Key_F2);
                    ASSERT_TRUE(grid->Editing());
                }
                key(c.key, c.modifiers);
                if (grid->Editing())
                    key(Qt::Key_Return);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
                e.cmdOK->click();
            });
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(shown.size(), 1) << "no message";
            const TIniFile ini(ProfileFileName());
            EXPECT_EQ(ini.ReadString("Server_Settings", "Prod", ""), c.stored);
        }
    }
}

// The profile file cannot hold a name starting with ";" (a comment line) or half of a surrogate
// pair (written as "?"): OK names the character and writes nothing; a whole pair is written.
TEST_F(ProfileEditor, ANameTheProfileFileCannotHoldIsRefusedNamingTheCharacter)
{
    struct Case {
        const char *what;
        QString name;
        QString message; // empty: stored
    };
    const QString high(QChar(0xD83D)), low(QChar(0xDE00));
    const Case cases[] = {
        {"leading semicolon", ";x", "A profile name cannot start with \";\": \";x\""},
        {"semicolon after blanks", " ;x", "A profile name cannot start with \";\": \";x\""},
        {"inner semicolon", "x;y", ""},
        {"lone high half", "a" + high + "b",
         "A profile name cannot hold the character U+D83D (half of a character): \"a?b\""},
        {"lone low half", "a" + low,
         "A profile name cannot hold the character U+DE00 (half of a character): \"a?\""},
        {"halves swapped", low + high,
         "A profile name cannot hold the character U+DE00 (half of a character): \"?" + high + "\""},
        {"whole pair", "a" + high + low, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write("[Server_Settings]\r\nKeep=k,http,A,,,\r\n");
        const QByteArray before = text();
        const bool refused = !c.message.isEmpty();
        const int result = run(
            [&](TProfileConfig &e) {
                e.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
                e.cmdAdd->click();
                ASSERT_EQ(e.RowCount(), 2);
                e.SetCell(1, TProfileConfig::colServerNameIndex, "srv");
                e.ProfileGrid->View()->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); // the new row's name
                ASSERT_TRUE(e.ProfileGrid->Editing());
                QApplication::clipboard()->setText(c.name);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !e.ProfileGrid->Editing(); }));
                ASSERT_EQ(e.Cell(1, TProfileConfig::colProfileNameIndex), c.name);
                e.cmdOK->click();
                if (e.isVisible())
                    e.cmdCancel->click();
            },
            refused ? 1 : 0);
        if (refused) {
            EXPECT_EQ(result, QDialog::Rejected);
            ASSERT_EQ(shown.size(), 2);
            EXPECT_EQ(shown[1].Message, c.message);
            EXPECT_EQ(text(), before);
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            const TIniFile ini(ProfileFileName());
            EXPECT_EQ(ini.ReadSection("Server_Settings"), QStringList({"Keep", c.name}));
            EXPECT_EQ(ini.ReadString("Server_Settings", c.name, ""), "srv,http,VARKONQVN71,,,");
        }
    }
}
