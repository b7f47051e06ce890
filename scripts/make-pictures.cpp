// Draws the splash picture (JPEG, written with libjpeg) and the log-on banner (PNG) into assets/.
// Build and run: bash scripts/make-pictures.sh
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <jpeglib.h>

// The caller gets false when the file can't be opened or the closing flush fails. A fatal error
// inside libjpeg doesn't come back here, because its standard handler prints the message and exits
// the program.
static bool writeJpeg(const QImage &source, const char *fileName)
{
    // RGB888 keeps three bytes per pixel in the order R, G, B, which is the layout that three
    // components and JCS_RGB announce to libjpeg below.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    FILE *file = std::fopen(fileName, "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so that must be set first. The quality comes
    // afterwards because this call resets it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 88, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg leaves the stream open, and a failed write of buffered bytes may only show up here.
    return std::fclose(file) == 0;
}

// The gradient runs from the top left corner to the bottom right. It has to cover the whole image,
// as a QImage made from a size starts with undefined pixels.
static void fill(QImage &image, QColor from, QColor to)
{
    QPainter p(&image);
    QLinearGradient g(0, 0, image.width(), image.height());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
}

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // before it; the program then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");

    QImage splash(516, 390, QImage::Format_RGB32);
    fill(splash, QColor(0x1d, 0x3f, 0x6e), QColor(0x7f, 0xa7, 0xd6));
    {
        QPainter p(&splash);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QPointF(420, 90), 80, 80);
        p.setBrush(QColor(255, 255, 255, 25));
        p.drawEllipse(QPointF(470, 140), 50, 50);
        p.setBrush(QColor(0xf5, 0xf5, 0xf5));
        p.drawRoundedRect(QRectF(40, 150, 260, 10), 4, 4);
        p.setBrush(QColor(0xd9, 0xe4, 0xf2));
        p.drawRoundedRect(QRectF(40, 172, 180, 6), 3, 3);
        for (int i = 0; i < 6; ++i) {
            p.setBrush(QColor(255, 255, 255, 60 + 25 * i));
            // The bars share a bottom edge at y = 130: the first spans 100 to 130, the last (i =
            // 5) 60 to 130.
            p.drawRect(QRectF(40 + 30 * i, 100 - 8 * i, 20, 30 + 8 * i));
        }
    }
    QImage banner(272, 56, QImage::Format_ARGB32);
    fill(banner, QColor(0xf5, 0xf5, 0xf5), QColor(0xc9, 0xd8, 0xec));
    {
        QPainter p(&banner);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x3f, 0x6e));
        p.drawRect(QRectF(12, 18, 150, 9));
        p.setBrush(QColor(0x7f, 0xa7, 0xd6));
        p.drawRect(QRectF(12, 33, 100, 5));
    }
    const bool ok = writeJpeg(splash, (dir + "/Splash.jpg").toLocal8Bit().constData()) &&
                    banner.save(dir + "/LogOnBanner.png", "PNG");
    return ok ? 0 : 1;
}
