/*
 * Holds pixmaps that are scaled to one common size when they are stored, so drawing needs no
 * scaling. Adding, replacing, clearing and resizing raise Changed. Reading or drawing with a bad
 * index yields nothing, while Replace throws.
 */
#include "platform/controls/ImageList.h"

#include "platform/base/SysUtils.h"

TImageList::TImageList(QObject *parent, int width, int height) : QObject(parent), m_size(width, height) {}

void TImageList::SetSize(int width, int height)
{
    if (QSize(width, height) == m_size)
        return;
    m_size = QSize(width, height);
    // The stored images were fitted to the old size, so they are dropped; the caller must add them
    // again.
    m_images.clear();
    emit Changed();
}

QPixmap TImageList::fitted(const QPixmap &image) const
{
    // A null image is stored as it is and still takes up an index.
    if (image.isNull() || image.size() == m_size)
        return image;
    // Proportions are not kept: a 32 by 16 image in a 16 by 16 list is squeezed to half its width.
    return image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int TImageList::Add(const QPixmap &image)
{
    m_images.push_back(fitted(image));
    emit Changed();
    return Count() - 1;
}

void TImageList::Replace(int index, const QPixmap &image)
{
    if (!IsValidIndex(index))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_images[size_t(index)] = fitted(image);
    emit Changed();
}

void TImageList::Clear()
{
    if (m_images.empty())
        return;
    m_images.clear();
    emit Changed();
}

QPixmap TImageList::Pixmap(int index) const
{
    return IsValidIndex(index) ? m_images[size_t(index)] : QPixmap();
}

QIcon TImageList::Icon(int index) const
{
    const QPixmap image = Pixmap(index);
    return image.isNull() ? QIcon() : QIcon(image);
}

void TImageList::Draw(QPainter &painter, int x, int y, int index, bool enabled) const
{
    if (!IsValidIndex(index))
        return;
    const QPixmap &img = m_images[size_t(index)];
    if (enabled) {
        painter.drawPixmap(x, y, img);
        return;
    }
    // ARGB32 stores each pixel as one QRgb with colours not multiplied by alpha, so the loop can
    // rewrite pixels directly. A null image has height 0 and skips the loop.
    QImage grey = img.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < grey.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(row));
        for (int col = 0; col < grey.width(); ++col) {
            // qGray weighs the channels as (11 r + 16 g + 5 b) / 32, so pure red becomes 87. Alpha
            // is kept, which leaves transparent edges intact.
            const int g = qGray(line[col]);
            line[col] = qRgba(g, g, g, qAlpha(line[col]));
        }
    }
    painter.drawImage(x, y, grey);
}
