/*
 * Turns JPEG data into a QImage and reports a failure as an EInvalidGraphic exception. libjpeg is
 * C and cannot carry exceptions, so decode runs with callbacks that long-jump back to it, and it
 * returns false with a message. ReadJpegImage turns that message into the exception, and
 * LoadJpegFile adds the file name to it.
 */
#include "app/startup/JpegImage.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace
{

// libjpeg's default error handler ends the process; this one jumps back with the message.
struct TJpegError {
    // errorExit casts info->err back to TJpegError, which works only while base is the first
    // member.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr info)
{
    auto *error = reinterpret_cast<TJpegError *>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Corrupt-data warnings (a truncated scan is padded by libjpeg) count as errors: a half picture is no
// picture.
void emitMessage(j_common_ptr info, int level)
{
    if (level < 0)
        errorExit(info);
}

// Runs the decoder; only plain data lives in this frame, so the jump skips no destructor.
bool decode(const unsigned char *bytes, unsigned long size, QImage &image, char *message)
{
    jpeg_decompress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = errorExit;
    error.base.emit_message = emitMessage;
    error.message[0] = 0;
    // Must be armed before the first libjpeg call that can fail. It returns 0 here and 1 when
    // errorExit jumps back.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg reads straight from this buffer, so the bytes must stay alive until decoding ends.
    jpeg_mem_src(&info, bytes, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "unsupported colour layout");
        return false;
    }
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "picture too large");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // Each row's address is asked of QImage, which pads rows to four bytes: 5 pixels take 15
        // bytes but occupy 16.
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage ReadJpegImage(const QByteArray &data)
{
    if (data.isEmpty())
        throw EInvalidGraphic(QStringLiteral("JPEG error: no picture data"));
    QImage image;
    char message[JMSG_LENGTH_MAX];
    if (!decode(reinterpret_cast<const unsigned char *>(data.constData()),
                static_cast<unsigned long>(data.size()), image, message))
        throw EInvalidGraphic(QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(message)));
    return image;
}

QImage LoadJpegFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(
            QStringLiteral("Cannot open picture \"%1\": %2").arg(fileName, file.errorString()));
    try {
        return ReadJpegImage(file.readAll());
    } catch (const EInvalidGraphic &e) {
        // Rethrown so that the message ends with the file name in brackets.
        throw EInvalidGraphic(QStringLiteral("%1 (%2)").arg(e.message(), fileName));
    }
}
