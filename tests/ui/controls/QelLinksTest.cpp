// The URL label opens its address when clicked; the launcher starts a program and reports a
// failed start.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "ui/controls/QelLinks.h"

namespace
{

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
    QDesktopServices::setUrlHandler("sorvathtest", &catcher, "open");
    TQelURLLabel label;
    EXPECT_TRUE(QelFrameController().HasControl(&label));
    label.setText("sorvathtest://caption");
    label.resize(200, 20);
    label.show();
    int clicks = 0;
    label.OnClick = [&](QObject *) { ++clicks; };
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    label.URL = "sorvathtest://address";
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(5, 5));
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
    launcher.Parameters = {"-c", "echo x > \"$0\"", marker};
    ASSERT_TRUE(launcher.Launch());
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(errors, 0);

    launcher.FileName = dir.filePath("missing");
    EXPECT_FALSE(launcher.Launch());
    launcher.FileName.clear();
    EXPECT_FALSE(launcher.Launch());
    EXPECT_EQ(errors, 2);
}

} // namespace

#include "QelLinksTest.moc"
