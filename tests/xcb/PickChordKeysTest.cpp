// Key chords in the profile editor's pick cells on a real X server: Ctrl+A or Alt+A, with the cell
// closed, its editor open or its list open (F4), leaves the cell's item as it was; OK writes the
// profile unchanged.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ProEdit2.h"
#include "app/startup/ProfileFiles.h"
#include "platform/base/IniFile.h"
#include "platform/window/DialogScript.h"
#include "tests/support/ProfileFileFixture.h"
#include "tests/xcb/RealKeys.h"
#include "treelist/QelGrid.h"
#include "ui/buttons/QelButtons.h"

namespace
{
using realkeys::press;

using PickChordKeys = ProfileFileTest;

// Sends each key chord to a cell of the profile grid in one of three states: no editor, an open
// editor, or an open list. Each case writes the profile file anew, makes its own editor and dialog
// script, sends the key, posts the cell, presses OK and compares the saved line. The two
// plain-letter cases must change the line, which shows that keys do reach the open editor and
// list.
enum class TCellState { Closed, EditorOpen, ListOpen };
} // namespace

TEST_F(PickChordKeys, ACtrlOrAltChordInAPickCellLeavesItsItemOnScreen)
{
    // Whole lines are compared, so a change in another field or a lost last comma fails as well. A
    // plain A turns the fifth field from NT to AIX.
    const QString line = "srv,https,APP,rep,NT,";
    struct Case {
        TProfileConfig::TColumn column;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TCellState state;
        QString stored;
    };
    const auto R = TProfileConfig::colReportServerTypeIndex;
    const auto C = TProfileConfig::colConnectionTypeIndex;
    const Case cases[] = {
        {R, Qt::Key_A, Qt::ControlModifier, TCellState::Closed, line},
        {R, Qt::Key_A, Qt::ControlModifier, TCellState::EditorOpen, line},
        {R, Qt::Key_A, Qt::ControlModifier, TCellState::ListOpen, line},
        {R, Qt::Key_A, Qt::AltModifier, TCellState::Closed, line},
        {R, Qt::Key_A, Qt::AltModifier, TCellState::EditorOpen, line},
        {R, Qt::Key_A, Qt::AltModifier, TCellState::ListOpen, line},
        {C, Qt::Key_H, Qt::AltModifier, TCellState::EditorOpen, line},
        {C, Qt::Key_H, Qt::AltModifier, TCellState::ListOpen, line},
        // The nearest cases: a plain letter picks by it.
        {R, Qt::Key_A, Qt::NoModifier, TCellState::EditorOpen, "srv,https,APP,rep,AIX,"},
        {R, Qt::Key_A, Qt::NoModifier, TCellState::ListOpen, "srv,https,APP,rep,AIX,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("column %1 key %2 modifiers %3 state %4")
                         .arg(int(c.column))
                         .arg(QKeySequence(c.key).toString())
                         .arg(int(c.modifiers))
                         .arg(int(c.state))
                         .toStdString());
        write(("[Server_Settings]\r\nProd=" + line + "\r\n[winuser]\r\nNAME=bob\r\n").toUtf8());
        TProfileConfig editor;
        TDialogScript script;
        // Runs inside ShowModal below, which returns once this handler has pressed OK, so it must
        // be queued first.
        script.Interact([&](QDialog &) {
            ASSERT_TRUE(realkeys::waitActive(&editor));
            TQelGrid *grid = editor.ProfileGrid;
            grid->Bands(1)->SetVisible(true);
            grid->View()->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid->View(); }));
            // F2 opens the cell's editor and Tab leaves it for the next column, so column n takes
            // n rounds from the first. Waiting for the editor to close keeps the next F2 from
            // going into the old one.
            for (int i = 0; i < int(c.column); ++i) {
                press(Qt::Key_F2);
                press(Qt::Key_Tab);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
            }
            ASSERT_EQ(grid->FocusedColumn(), int(c.column));
            // Stays null for a closed cell, so it is tested before the list is asked for after the
            // chord.
            QComboBox *combo = nullptr;
            if (c.state != TCellState::Closed) {
                press(Qt::Key_F2);
                ASSERT_TRUE(grid->Editing());
                combo = qobject_cast<QComboBox *>(grid->InplaceEditor()->Widget());
                ASSERT_NE(combo, nullptr);
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == combo; }));
            }
            if (c.state == TCellState::ListOpen) {
                press(Qt::Key_F4);
                ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }))
                    << "F4 opens the list";
            }
            press(c.key, c.modifiers);
            // A chord that leaves the item alone gives nothing to wait for, so a short fixed pause
            // lets a wrong effect show.
            QTest::qWait(50);
            // With neither list nor editor open there is nothing to post, and Return is left out.
            if (combo && combo->view()->isVisible()) {
                // Return in the open list picks the highlighted item and posts the cell.
                press(Qt::Key_Return);
            } else if (grid->Editing()) {
                press(Qt::Key_Return);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->Editing(); }));
            editor.cmdOK->click();
        });
        EXPECT_EQ(editor.ShowModal(), QDialog::Accepted);
        EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join("; ").toStdString();
        // The one dialog counted is the editor itself; a message box would make two.
        EXPECT_EQ(script.Shown().size(), 1) << "no message";
        const TIniFile ini(ProfileFileName());
        EXPECT_EQ(ini.ReadString("Server_Settings", "Prod", ""), c.stored);
    }
}
