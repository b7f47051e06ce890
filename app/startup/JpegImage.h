// JPEG pictures read with libjpeg: the splash picture is stored as JPEG data.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/base/SysUtils.h"

// Picture data that cannot be decoded.
class EInvalidGraphic : public Exception
{
public:
    using Exception::Exception;
};

// Decodes JPEG data (grey or colour) into an RGB image; data that is not a complete JPEG picture raises
// EInvalidGraphic with libjpeg's reason.
QImage ReadJpegImage(const QByteArray &data);
// Reads a JPEG file (also a Qt resource path); a missing or unreadable file raises EInvalidGraphic.
QImage LoadJpegFile(const QString &fileName);
