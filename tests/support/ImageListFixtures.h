// Three 16x16 images in distinct colours, with dark-grey disabled twins.
#pragma once

#include "platform/controls/ImageList.h"

#include <QColor>
#include <QImage>

namespace testsupport
{

struct ImageLists {
    TImageList images{nullptr, 16, 16};
    TImageList disabled{nullptr, 16, 16};
    ImageLists()
    {
        for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            QImage img(16, 16, QImage::Format_RGB32);
            img.fill(c);
            images.Add(img);
            img.fill(Qt::darkGray);
            disabled.Add(img);
        }
    }
};

} // namespace testsupport
