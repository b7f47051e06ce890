#include "ImageList.h"

#include <QIcon>
#include <QPainter>

TImageList::TImageList(QObject *owner, int width, int height)
    : QObject(owner), m_width(width), m_height(height)
{
}

int TImageList::Add(const QPixmap &picture)
{
    m_images.push_back(
        picture.size() == QSize(m_width, m_height)
            ? picture
            : picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count() - 1;
}

QPixmap TImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? m_images[size_t(index)] : QPixmap();
}

void TImageList::Draw(QPainter &painter, int x, int y, int index, bool enabled) const
{
    const QPixmap picture = Image(index);
    if (picture.isNull())
        return;
    if (enabled)
        painter.drawPixmap(x, y, picture);
    else
        painter.drawPixmap(x, y, QIcon(picture).pixmap(picture.size(), QIcon::Disabled));
}
