/*
 * Checks the program's own JPEG decoder against the splash picture and against damaged copies of
 * it. A good picture must have the right size and lie close to what Qt's reader gives; bad data or
 * a missing file must end in EInvalidGraphic with a usable message. The damaged cases are cut from
 * the same file, so they begin like a real picture.
 */
#include "TestPaths.h"
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

#include "app/startup/JpegImage.h"

namespace
{

QByteArray splashData()
{
    QFile file(QStringLiteral(SORVATH_ASSETS_DIR "/Splash.jpg"));
    // An ASSERT cannot be used in a function that returns a value. If the file does not open, the
    // failure is recorded and the caller gets empty data.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(JpegImage, DecodesTheSplashPictureLikeQtsOwnReader)
{
    const QByteArray data = splashData();
    const QImage image = ReadJpegImage(data);
    ASSERT_EQ(image.size(), QSize(516, 390));
    // The picture is a dark-to-light gradient: the corners must differ clearly.
    EXPECT_LT(qGray(image.pixel(0, 0)) + 60, qGray(image.pixel(515, 389)));

    // The size and gradient checks have already run, so without Qt's reader just the comparison is
    // left out.
    if (!QImageReader::supportedImageFormats().contains("jpeg"))
        GTEST_SKIP() << "no JPEG reader in Qt to compare with";
    QImage reference;
    ASSERT_TRUE(reference.loadFromData(data, "JPEG"));
    reference = reference.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(reference.size(), image.size());
    qint64 difference = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    // Decoders may round differently, so small differences are allowed. For 516 by 390 the limit
    // is 5 * 73 * 55 = 20075 over 74 * 56 = 4144 sampled pixels, a little under 5 per pixel for
    // the three colours together.
    EXPECT_LT(difference, 5 * (image.width() / 7) * (image.height() / 7));
}

TEST(JpegImage, RejectsDataThatIsNoCompletePicture)
{
    const QByteArray data = splashData();
    // The last case keeps the first 700 bytes and the full length, so its fault lies in the
    // content and not in the size.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArrayLiteral("this is not a picture at all")},
        {"header only", data.left(200)},
        {"truncated scan", data.left(data.size() / 2)},
        {"scan overwritten", data.left(700) + QByteArray(data.size() - 700, '\xFF')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadJpegImage(c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const EInvalidGraphic &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("JPEG error: "))) << e.what();
            // The prefix is 12 characters long, so a longer message has a reason after it.
            EXPECT_GT(e.message().size(), 12) << "no reason given";
        }
    }
}

TEST(JpegImage, MissingFileNamesTheFile)
{
    try {
        LoadJpegFile(QStringLiteral("/nonexistent/Splash.jpg"));
        ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/Splash.jpg"))) << e.what();
    }
}
