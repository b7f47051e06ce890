// A list of equally sized images addressed by index, shared by the controls and menus that draw from it.
#pragma once

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <vector>

enum TDrawingStyle : quint8 { dsFocus, dsSelected, dsNormal, dsTransparent };

class TImageList : public QObject
{
    Q_OBJECT
public:
    explicit TImageList(QObject *parent = nullptr, int width = 16, int height = 16);

    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    QSize Size() const { return m_size; }
    // Changing the size drops every image.
    void SetSize(int width, int height);
    TDrawingStyle DrawingStyle = dsNormal;

    int Count() const { return int(m_images.size()); }
    // Adds an image, scaled to the list's size when it differs; returns its index.
    int Add(const QPixmap &image);
    int Add(const QImage &image) { return Add(QPixmap::fromImage(image)); }
    // Replaces the image at index; an index outside the list raises EListError.
    void Replace(int index, const QPixmap &image);
    void Clear();

    bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
    // The image at index; a null pixmap or icon for an index outside the list.
    QPixmap Pixmap(int index) const;
    QIcon Icon(int index) const;
    QImage Image(int index) const { return Pixmap(index).toImage(); }
    // Draws image index with its top-left corner at (x, y); a disabled image is drawn greyed.
    // Nothing happens for an index outside the list.
    void Draw(QPainter &painter, int x, int y, int index, bool enabled = true) const;

signals:
    void Changed();

private:
    QPixmap fitted(const QPixmap &image) const;

    QSize m_size;
    std::vector<QPixmap> m_images;
};
