// The URL label opens its address when clicked; the launcher starts a program and reports a
// failed start.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "tests/support/FakeOpener.h"
#include "ui/controls/QelLinks.h"

namespace
{

// QDesktopServices calls the slot by name, so it must stay called open with one QUrl argument, and
// the class needs Q_OBJECT.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST(QelURLLabel, ClickOpensTheAddress)
{
    UrlCatcher catcher;
    // The registration is global to the process and points at the local catcher, so it has to be
    // taken back before the catcher goes out of scope.
    QDesktopServices::setUrlHandler("sorvathtest", &catcher, "open");
    TQelURLLabel label;
    EXPECT_TRUE(QelFrameController().HasControl(&label));
    // URL is still empty here, so the first click has to fall back on the caption.
    label.setText("sorvathtest://caption");
    label.resize(200, 20);
    label.show();
    int clicks = 0;
    label.OnClick = [&](QObject *) { ++clicks; };
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    label.URL = "sorvathtest://address";
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(5, 5));
    // Done before the ASSERT below, whose early return would otherwise leave the handler
    // registered.
    QDesktopServices::unsetUrlHandler("sorvathtest");
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0], QUrl("sorvathtest://caption"));
    EXPECT_EQ(catcher.opened[1], QUrl("sorvathtest://address"));
}

TEST(QelLauncher, StartsAProgramAndReportsAFailedStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath("ran");
    TQelLauncher launcher;
    int errors = 0;
    launcher.OnError = [&](QObject *) { ++errors; };
    launcher.FileName = "/bin/sh";
    // sh -c takes the first argument after the script as $0, so the marker's path is not pasted
    // into the script, and the quotes keep a path with spaces whole.
    launcher.Parameters = {"-c", "echo x > \"$0\"", marker};
    ASSERT_TRUE(launcher.Launch());
    // The program runs on its own after Launch returns, so its file is awaited for up to 100 times
    // 50 ms, five seconds.
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(errors, 0);

    launcher.FileName = dir.filePath("missing");
    EXPECT_FALSE(launcher.Launch());
    launcher.FileName.clear();
    EXPECT_FALSE(launcher.Launch());
    // Checked without a wait: the missing file and the empty name each raise OnError before Launch
    // returns.
    EXPECT_EQ(errors, 2);
}

// A document opens with the desktop's opener whatever its mode; a script naming its interpreter runs.
// An opener that ends with a failure raises OnError once it has ended, and a released launcher lives
// until then.
TEST(QelLauncher, OpensDocumentsWithTheOpenerAndTellsAnOpenerThatFailed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&](const char *name, const QByteArray &text, bool executable) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            mode |= QFile::ExeOwner;
        f.setPermissions(mode);
        return f.fileName();
    };
    const QString marker = dir.filePath("ran");
    const struct {
        const char *name;
        QString fileName;
        // The exit code of the fake opener. The script row sets 3, so a script handed to the
        // opener by mistake would also show up as an error.
        int openerExit;
        bool opened; // by the opener, else run
        int errors;
    } cases[] = {
        {"document", file("a.csv", "x,y\r\n", false), 0, true, 0},
        {"executable document", file("b.csv", "x,y\r\n", true), 0, true, 0},
        {"executable without a header", file("c.txt", "echo no", true), 0, true, 0},
        {"opener fails", file("d.csv", "x", false), 3, true, 1},
        {"script", file("e.sh", "#!/bin/sh\necho x > \"" + marker.toUtf8() + "\"\n", true), 3, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedFakeOpener opener(c.openerExit);
        QFile::remove(marker);
        // The test does not delete the launcher. QPointer turns null when the object is destroyed,
        // which is how the waits below notice that it freed itself.
        QPointer<TQelLauncher> launcher = new TQelLauncher;
        int errors = 0;
        // The handler writes to a local of this turn and may run long after Launch, so the turn
        // waits for the launcher's end before it reads the count.
        launcher->OnError = [&](QObject *) { ++errors; };
        launcher->FileName = c.fileName;
        ASSERT_TRUE(launcher->Launch());
        launcher->Release();
        if (c.opened) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.isNull(); })) << "freed once the opener ended";
            EXPECT_EQ(opener.opened(), QStringList{c.fileName});
            EXPECT_FALSE(QFile::exists(marker));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); })) << "the script ran";
            EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.isNull(); }));
            EXPECT_TRUE(opener.opened().isEmpty());
        }
        EXPECT_EQ(errors, c.errors);
    }
}

} // namespace

#include "QelLinksTest.moc"
