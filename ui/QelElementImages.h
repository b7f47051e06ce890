// Small pictures of the element types, drawn in code, for the image lists the catalogues point into.
#pragma once

#include <QMap>
#include <QPixmap>
#include <QSize>

#include "core/QelEnums.h"
#include "platform/controls/ImageList.h"

// The picture of an element type; a type without a picture of its own gets a plain element sheet.
// A transparent picture leaves its background clear, a normal one fills it white.
QPixmap DrawElementImage(TQelElementType type, QSize size, bool transparent);

// Fills the list so that each index of the map shows the picture of its element type; the indexes in
// between hold empty pictures. The list's earlier images are dropped.
void FillElementImageList(TImageList &list, const QMap<int, TQelElementType> &images);
