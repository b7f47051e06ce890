// A list of equally sized pictures that controls draw by index.
#pragma once

#include <QObject>
#include <QPixmap>
#include <vector>

class QPainter;

class TImageList : public QObject
{
    Q_OBJECT
public:
    explicit TImageList(QObject *owner = nullptr, int width = 16, int height = 16);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }
    // Adds a picture scaled to the list's size; returns its index.
    int Add(const QPixmap &picture);
    void Clear() { m_images.clear(); }
    // The picture at the index; a null pixmap outside the list.
    QPixmap Image(int index) const;
    // Draws the picture with its top-left corner at (x, y), greyed when not enabled; nothing
    // for an index outside the list.
    void Draw(QPainter &painter, int x, int y, int index, bool enabled = true) const;

private:
    int m_width;
    int m_height;
    std::vector<QPixmap> m_images;
};
