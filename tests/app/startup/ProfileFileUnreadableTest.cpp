// A profile file the editor cannot read, or not as text: the editor says so with where the file is,
// opens no empty editor over a file it cannot read, and writes into one it could not read as text only
// when asked; answered No, the file stays byte for byte and the editor stays open.
#include <QDir>
#include <gtest/gtest.h>

#include "app/ProEdit2.h"
#include "app/startup/ProfileFiles.h"
#include "platform/window/DialogScript.h"
#include "tests/support/ProfileFileFixture.h"
#include "ui/buttons/QelButtons.h"
#include "ui/dialogs/QVNDialogs.h"

namespace
{

using UnreadableProfiles = ProfileFileTest;

} // namespace

TEST_F(UnreadableProfiles, AFileNotReadAsTextIsSaidAndWrittenOnlyWhenAsked)
{
    struct Case {
        const char *what;
        QByteArray file;
        const char *said;
        int rows;
        const char *firstLine; // the line of the first profile shown
    };
    const Case cases[] = {
        {"Latin-1", "[Server_Settings]\r\nCaf\xe9=srv,https,APP,,,\r\nOther=o,http,APP,,,\r\n",
         "could not be read as text", 2, "Caf\xe9=srv,https,APP,,,\r\n"},
        {"invalid UTF-8 in another section",
         "[Server_Settings]\r\nOne=srv,https,APP,,,\r\n[u]\r\nNAME=b\xff\xfe\r\n",
         "could not be read as text", 1, "One=srv,https,APP,,,\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write(c.file);
        for (const bool replace : {false, true}) {
            TProfileConfig editor;
            TDialogScript script;
            int rows = -1;
            bool openAfterNo = false;
            script.Press("OK"); // the notice before the editor opens
            script.Interact([&](QDialog &) {
                rows = editor.RowCount();
                editor.cmdRemove->click(); // the first row
                editor.cmdOK->click();
                openAfterNo = editor.isVisible();
                if (editor.isVisible())
                    editor.cmdCancel->click();
            });
            script.Press(replace ? "Yes" : "No");
            const int result = editor.ShowModal();
            ASSERT_EQ(script.Shown().size(), 3);
            for (const int shown : {0, 2}) {
                const QString message = script.Shown()[shown].Message;
                EXPECT_TRUE(message.contains(c.said)) << message.toStdString();
                EXPECT_TRUE(message.contains(ProfileFileName())) << message.toStdString();
            }
            EXPECT_EQ(rows, c.rows) << "the editor shows what could be read";
            if (!replace) {
                EXPECT_TRUE(openAfterNo);
                EXPECT_EQ(result, QDialog::Rejected);
                EXPECT_EQ(text(), c.file);
                continue;
            }
            EXPECT_EQ(result, QVNDialogs::mrOk);
            // Written in its own encoding: the removed profile's line is gone, every other byte stays.
            EXPECT_EQ(TProfileFile(ProfileFileName()).ProfileNames().size(), c.rows - 1);
            EXPECT_EQ(text(), QByteArray(c.file).replace(c.firstLine, ""));
        }
    }
}

TEST_F(UnreadableProfiles, AFileThatCannotBeReadOpensNoEditorAndStaysAsItIs)
{
    // A folder where the file belongs: it is there and cannot be read.
    ASSERT_TRUE(QDir().mkpath(ProfileFileName()));
    ASSERT_TRUE(QDir().mkpath(ProfileFileName() + "/inside"));
    TProfileConfig editor;
    TDialogScript script;
    script.Press("OK");
    EXPECT_EQ(editor.ShowModal(), QDialog::Rejected);
    ASSERT_EQ(script.Shown().size(), 1);
    EXPECT_TRUE(script.Shown()[0].Message.contains("cannot be read"))
        << script.Shown()[0].Message.toStdString();
    EXPECT_TRUE(script.Shown()[0].Message.contains(ProfileFileName()))
        << script.Shown()[0].Message.toStdString();
    EXPECT_EQ(script.PendingAnswers(), 0);
    EXPECT_TRUE(QDir(ProfileFileName() + "/inside").exists());

    // A readable file opens the editor without a word.
    QDir(ProfileFileName()).removeRecursively();
    write("[Server_Settings]\r\nOne=a,http,APP,,,\r\n");
    TProfileConfig next;
    TDialogScript plain;
    plain.Interact([&](QDialog &) { next.cmdCancel->click(); });
    EXPECT_EQ(next.ShowModal(), QDialog::Rejected);
    EXPECT_EQ(plain.Shown().size(), 1);
}
