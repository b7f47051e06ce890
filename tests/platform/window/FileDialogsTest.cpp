// The open and save dialogs: answered by a dialog script, the overwrite question, and the real
// file dialog driven by a test.
#include "platform/window/FileDialogs.h"
#include "platform/base/FormatSettings.h"
#include "platform/window/DialogScript.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

// Each row queues its answers first and then runs one dialog, which finds the script without being
// handed it. Rows that choose nothing expect the preset start.csv, so a cancelled dialog or a
// declined replacement must leave FileName as it was.
TEST(FileDialogs, ScriptedAnswersChooseKeepOrCancel)
{
    testsupport::ScratchDir dir;
    dir.write("exists.csv", "x");
    struct Case {
        const char *name;
        bool save;
        TOpenOptions options;
        QStringList answers; // "=name" enters a name, anything else presses that button
        bool chosen;
        QString fileName;
        // Counts the overwrite question too: entering exists.csv with ofOverwritePrompt shows two
        // dialogs, the same entry without that option only one. An open of a missing file is
        // refused without a further dialog, so it stays at one.
        int shown;
    } cases[] = {
        {"entered", true, ofOverwritePrompt, {"=new.csv"}, true, "new.csv", 1},
        {"cancelled", true, ofOverwritePrompt, {"Cancel"}, false, "start.csv", 1},
        {"OK keeps the name", false, {}, {"OK"}, true, "start.csv", 1},
        {"replace confirmed", true, ofOverwritePrompt, {"=exists.csv", "Yes"}, true, "exists.csv", 2},
        {"replace declined", true, ofOverwritePrompt, {"=exists.csv", "No"}, false, "start.csv", 2},
        {"no prompt asked for", true, {}, {"=exists.csv"}, true, "exists.csv", 1},
        {"open of a missing file", false, ofFileMustExist, {"=missing.csv"}, false, "start.csv", 1},
        {"open of an existing file", false, ofFileMustExist, {"=exists.csv"}, true, "exists.csv", 1},
    };
    for (const Case &c : cases) {
        // A fresh script for each row keeps Shown() and Problems() to the dialogs of that row.
        TDialogScript script;
        for (const QString &a : c.answers) {
            // The mark is cut off and the rest is placed in the scratch folder, so "=new.csv"
            // enters the full path of new.csv there, while "Yes" or "Cancel" goes to Press
            // unchanged.
            if (a.startsWith('='))
                script.Enter(dir.file(a.mid(1)));
            else
                script.Press(a);
        }
        std::unique_ptr<TOpenDialog> dialog =
            c.save ? std::make_unique<TSaveDialog>() : std::make_unique<TOpenDialog>();
        dialog->Filter = "*.csv|*.csv";
        dialog->Options = c.options;
        // This is only a name: start.csv is not written to disk. The row that just presses OK can
        // keep it because it does not ask for ofFileMustExist.
        dialog->FileName = dir.file("start.csv");
        EXPECT_EQ(dialog->Execute(), c.chosen) << c.name;
        EXPECT_EQ(dialog->FileName, dir.file(c.fileName)) << c.name;
        EXPECT_EQ(script.Shown().size(), c.shown) << c.name;
        EXPECT_TRUE(script.Problems().isEmpty()) << c.name;
        EXPECT_EQ(script.Shown()[0].Title, c.save ? "Save As" : "Open") << c.name;
    }
    // Names and patterns alternate between the bars. "Text" takes "*.txt;*.log", whose semicolon
    // turns into a space inside the brackets, and the finished pairs are joined with ";;", the
    // form QFileDialog reads.
    EXPECT_EQ(TOpenDialog::QtFilter("Text|*.txt;*.log|All|*"), "Text (*.txt *.log);;All (*)");
}

// DefaultExt works with or without its dot: "new" becomes new.qvl for both ".qvl" and "qvl". A
// name that has an extension, such as new.txt, is left alone, and an empty DefaultExt adds
// nothing. The name must be completed before the disk is looked at, because only exists.qvl is
// there and a check for plain "exists" would find nothing to ask about.
TEST(FileDialogs, TheDefaultExtensionCompletesANameWithoutOneBeforeTheOverwriteQuestion)
{
    testsupport::ScratchDir dir;
    dir.write("exists.qvl", "x");
    struct Case {
        const char *entered;
        const char *defaultExt;
        QStringList more; // answers after the name
        QString fileName;
    } cases[] = {
        {"new", ".qvl", {}, "new.qvl"},
        {"new", "qvl", {}, "new.qvl"},
        {"new.txt", ".qvl", {}, "new.txt"},
        {"new", "", {}, "new"},
        {"exists", ".qvl", {"Yes"}, "exists.qvl"}, // the completed name is the one asked about
    };
    for (const Case &c : cases) {
        TDialogScript script;
        script.Enter(dir.file(c.entered));
        for (const QString &a : c.more)
            script.Press(a);
        TSaveDialog dialog;
        dialog.DefaultExt = c.defaultExt;
        dialog.Options = ofOverwritePrompt;
        EXPECT_TRUE(dialog.Execute()) << c.entered;
        EXPECT_EQ(dialog.FileName, dir.file(c.fileName)) << c.entered;
        // Shows that the question came up in the last row: without it the queued "Yes" would be
        // left over.
        EXPECT_EQ(script.PendingAnswers(), 0) << c.entered;
    }
}

TEST(FileDialogs, TheRealDialogHandsBackTheFileATestChose)
{
    testsupport::ScratchDir dir;
    TDialogScript script;
    // The callback runs while Execute() has the dialog open and stands in for the user, so it also
    // closes the dialog.
    script.Interact([&](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        // A failed ASSERT_NE returns from the lambda only, not from the test.
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        files->selectFile(dir.file("typed.csv"));
        // QFileDialog declares accept() protected, but it is a public slot of QDialog. The call
        // through the base is virtual and still runs the file dialog's own version.
        static_cast<QDialog *>(files)->accept(); // the dialog takes the selected name
    });
    TSaveDialog dialog;
    dialog.Filter = "*.csv|*.csv";
    dialog.InitialDir = dir.path();
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, dir.file("typed.csv"));
    EXPECT_TRUE(script.Problems().isEmpty());
}

// A required extension is added to every name that does not end with it in any letter case, and the
// overwrite question asks about the completed name, typed in the real dialog or entered.
TEST(FileDialogs, TheRequiredExtensionCompletesTheNameTheOverwriteQuestionAsksAbout)
{
    testsupport::ScratchDir dir;
    dir.write("report.csv", "x");
    // Shows how RequiredExt differs from DefaultExt: list.txt already has an extension and still
    // becomes list.txt.csv, which exists and so raises the question. In the same way fresh.csv.bak
    // becomes fresh.csv.bak.csv, since only the end of the name counts.
    dir.write("list.txt.csv", "x");
    struct Case {
        const char *typed;
        bool realDialog;  // typed into the real dialog's name field, else entered by the script
        QString asked;    // the file the question names; empty: no question
        QString answer;   // to the question
        QString fileName; // chosen; empty: nothing chosen
    } cases[] = {
        {"report", false, "report.csv", "No", ""},
        {"report", false, "report.csv", "Yes", "report.csv"},
        {"report", true, "report.csv", "No", ""},
        {"report", true, "report.csv", "Yes", "report.csv"},
        {"report.csv", false, "report.csv", "No", ""},
        {"report.CSV", false, "", "", "report.CSV"}, // another file on this file system
        {"REPORT.csv", true, "", "", "REPORT.csv"},
        {"list.txt", false, "list.txt.csv", "Yes", "list.txt.csv"},
        {"fresh", true, "", "", "fresh.csv"},
        {"fresh.csv.bak", false, "", "", "fresh.csv.bak.csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.realDialog ? " in the dialog" : " entered"));
        TDialogScript script;
        if (c.realDialog) {
            script.Interact([&](QDialog &dialog) {
                auto *files = qobject_cast<QFileDialog *>(&dialog);
                ASSERT_NE(files, nullptr);
                // This is the object name Qt gives the name field of its own widget-based file
                // dialog; a native system dialog would have no such child to find.
                auto *name = files->findChild<QLineEdit *>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                // Only the bare name is typed, so InitialDir below is what puts the file into the
                // scratch folder. The scripted branch passes a full path instead.
                name->setText(c.typed);
                QTest::keyClick(name, Qt::Key_Return);
            });
        } else {
            script.Enter(dir.file(c.typed));
        }
        // Answers are used in the order they were queued, so this one has to follow the file name.
        // Rows without a question queue nothing more, and a question that came up after all would
        // raise the number of dialogs shown.
        if (!c.asked.isEmpty())
            script.Press(c.answer);
        TSaveDialog dialog;
        dialog.Filter = "*.csv|*.csv";
        dialog.InitialDir = dir.path();
        dialog.Options = ofOverwritePrompt;
        dialog.RequiredExt = ".csv";
        // After "No" the file dialog does not come back: Execute() returns false with two dialogs
        // shown in all.
        EXPECT_EQ(dialog.Execute(), !c.fileName.isEmpty());
        if (!c.fileName.isEmpty()) {
            EXPECT_EQ(dialog.FileName, dir.file(c.fileName));
        }
        EXPECT_EQ(script.PendingAnswers(), 0);
        EXPECT_TRUE(script.Problems().isEmpty()) << script.Problems().join("; ").toStdString();
        // ASSERT rather than EXPECT, because Shown()[1] is read next and must exist.
        ASSERT_EQ(script.Shown().size(), c.asked.isEmpty() ? 1 : 2);
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(script.Shown()[1].Message,
                      dir.file(c.asked) + " already exists.\nDo you want to replace it?");
        }
    }
}

// A save dialog without a start folder opens in the user's documents folder, and after a save in the
// folder of the file saved last, while that folder stands.
TEST(FileDialogs, ASaveStartsInTheDocumentsFolderOrWhereTheLastSaveWent)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The fallback can only be seen if the documents folder stands, so it is made where a test
    // account has none.
    ASSERT_TRUE(QDir().mkpath(documents));
    // Opens a save dialog without InitialDir, notes the folder it shows and rejects it. The
    // rejection matters: a chosen file would change the remembered folder that is being read.
    const auto startFolder = [] {
        QString folder;
        TDialogScript script;
        script.Interact([&](QDialog &dialog) {
            folder = qobject_cast<QFileDialog *>(&dialog)->directory().absolutePath();
            dialog.reject();
        });
        TSaveDialog dialog;
        dialog.Execute();
        return folder;
    };
    {
        // Choosing a file first makes the result independent of what earlier tests left behind, as
        // the remembered folder outlives the dialog objects. The folder is read once inside this
        // block and once after it, when the scratch folder has been removed.
        testsupport::ScratchDir gone;
        TDialogScript script;
        script.Enter(gone.file("a.csv"));
        TSaveDialog first;
        ASSERT_TRUE(first.Execute());
        EXPECT_EQ(startFolder(), QFileInfo(gone.path()).absoluteFilePath());
    }
    EXPECT_EQ(startFolder(), QDir(documents).absolutePath()) << "the last folder is gone";
    testsupport::ScratchDir dir;
    QDir(dir.path()).mkpath("sub");
    TDialogScript script;
    // Only the folder has to exist; b.csv itself is not written, and its parent "sub" is still
    // where the next save starts.
    script.Enter(dir.file("sub/b.csv"));
    TSaveDialog second;
    ASSERT_TRUE(second.Execute());
    EXPECT_EQ(startFolder(), QFileInfo(dir.file("sub")).absoluteFilePath());
    // InitialDir wins although "sub" is remembered and still stands.
    TSaveDialog given;
    given.InitialDir = dir.path();
    EXPECT_EQ(given.StartFolder(), dir.path()) << "a folder given is kept";
}

// An open dialog without a start folder follows the same rule as a save: the folder of the file the
// last open or save dialog chose, while that folder stands, else the documents folder, never the
// working folder. Each row chooses a file with one dialog and reads where the next ones start.
TEST(FileDialogs, AnOpenStartsInTheDocumentsFolderOrWhereTheLastDialogChose)
{
    const QString documents =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath();
    ASSERT_TRUE(QDir().mkpath(documents));
    // The working folder is moved to a place that is neither the documents folder nor a chosen
    // one, so a dialog that fell back to it would fail the comparisons below.
    testsupport::ScratchDir work;
    const QString oldWorking = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // Declared after work and therefore run before work is destroyed: the process leaves the
    // scratch folder before it is removed. The guard also runs when an ASSERT ends the test early.
    const auto restoreWorking = qScopeGuard([&] { QDir::setCurrent(oldWorking); });
    const auto startFolder = [](bool save) {
        QString folder;
        TDialogScript script;
        script.Interact([&](QDialog &dialog) {
            folder = qobject_cast<QFileDialog *>(&dialog)->directory().absolutePath();
            dialog.reject();
        });
        if (save) {
            TSaveDialog dialog;
            dialog.Execute();
        } else {
            TOpenDialog dialog;
            dialog.Execute();
        }
        return folder;
    };
    // Enters a full path into a dialog without options, so the file need not exist, and hands back
    // the result of Execute(). Only a chosen file moves the remembered folder.
    const auto choose = [](bool save, const QString &file) {
        TDialogScript script;
        script.Enter(file);
        if (save) {
            TSaveDialog dialog;
            return dialog.Execute();
        }
        TOpenDialog dialog;
        return dialog.Execute();
    };
    {
        testsupport::ScratchDir gone;
        ASSERT_TRUE(choose(false, gone.file("a.qvl")));
        EXPECT_EQ(startFolder(false), QFileInfo(gone.path()).absoluteFilePath()) << "after an open";
    }
    EXPECT_EQ(startFolder(false), documents) << "the last folder is gone";
    EXPECT_EQ(startFolder(true), documents) << "the last folder is gone";
    testsupport::ScratchDir dir;
    QDir(dir.path()).mkpath("opened");
    QDir(dir.path()).mkpath("saved");
    const QString opened = QFileInfo(dir.file("opened")).absoluteFilePath();
    const QString saved = QFileInfo(dir.file("saved")).absoluteFilePath();
    // The rows go from opened to saved and back to opened, so each expects a different folder from
    // the row before it and a value left over from that row would show. Both kinds of dialog are
    // read after each choice because they share one remembered folder.
    const struct {
        bool save;
        const char *file;
        QString next;
    } rows[] = {
        {false, "opened/b.qvl", opened},
        {true, "saved/c.csv", saved},
        {false, "opened/d.qvl", opened},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        ASSERT_TRUE(choose(row.save, dir.file(row.file)));
        EXPECT_EQ(startFolder(false), row.next) << "the next open";
        EXPECT_EQ(startFolder(true), row.next) << "the next save";
    }
    // This script is still alive when startFolder builds its own below; the newer one answers the
    // dialog opened there.
    TDialogScript cancelled;
    cancelled.Press("Cancel");
    TOpenDialog cancel;
    EXPECT_FALSE(cancel.Execute());
    EXPECT_EQ(startFolder(false), opened) << "a cancelled dialog keeps the folder";
    TOpenDialog given;
    given.InitialDir = dir.path();
    EXPECT_EQ(given.StartFolder(), dir.path()) << "a folder given is kept";
}

// German writes the decimal separator as a comma, so a list such as 1,5 would be ambiguous and the
// list separator becomes a semicolon. With the decimal point of the United States, and in settings
// built without a locale, it is a comma.
TEST(FormatSettings, ListSeparatorFollowsTheDecimalSeparator)
{
    EXPECT_EQ(TFormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates)).ListSeparator,
              u',');
    EXPECT_EQ(TFormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany)).ListSeparator, u';');
    EXPECT_EQ(TFormatSettings().ListSeparator, u',');
}
