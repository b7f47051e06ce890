// A list of equally sized images that buttons, menus and trees draw from by index.
#pragma once

#include <QImage>
#include <QPainter>
#include <vector>

class TImageList
{
public:
    TImageList(int width = 16, int height = 16) : m_width(width), m_height(height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }

    // Adds an image, scaled to the list's size when it differs; returns its index.
    int Add(const QImage &image);
    void Clear() { m_images.clear(); }
    // The image at index, a null image outside 0 to Count - 1.
    QImage Image(int index) const;
    // Draws image index with its top-left corner at (x, y); a disabled image is drawn greyed.
    // Nothing happens for an index outside the list.
    void Draw(QPainter &painter, int x, int y, int index, bool enabled = true) const;

private:
    int m_width;
    int m_height;
    std::vector<QImage> m_images;
};
