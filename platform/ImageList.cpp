/*
 * Stores images at the list's one size and paints them by index, in grey when disabled.
 */
#include "ImageList.h"

int TImageList::Add(const QImage &image)
{
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    // The aspect ratio is not kept: an image of another size is stretched to fill the list's size.
    if (img.width() != m_width || img.height() != m_height)
        img = img.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.push_back(std::move(img));
    return Count() - 1;
}

QImage TImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? m_images[size_t(index)] : QImage();
}

void TImageList::Draw(QPainter &painter, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return;
    const QImage &img = m_images[size_t(index)];
    if (enabled) {
        painter.drawImage(x, y, img);
        return;
    }
    // The loop needs 32-bit pixels with unpremultiplied alpha, whatever format scaling left.
    // Writing through scanLine detaches the copy, so the stored image keeps its colours.
    QImage grey = img.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < grey.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(row));
        for (int col = 0; col < grey.width(); ++col) {
            const int g = qGray(line[col]);
            line[col] = qRgba(g, g, g, qAlpha(line[col]));
        }
    }
    painter.drawImage(x, y, grey);
}
