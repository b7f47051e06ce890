// TdmQelDDButtonImages: the scroll-button glyphs of the drag-and-drop toolbar, one instance for the program.
#pragma once

#include "platform/controls/ImageList.h"

#include <QObject>

class TdmQelDDButtonImages : public QObject
{
    Q_OBJECT
public:
    explicit TdmQelDDButtonImages(QObject *owner);

    // 24 x 18, transparent: 0 brings buttons in from the right, 1 from the left.
    TImageList *DDButtonImg; // enabled look
    TImageList *DDButtonDis; // disabled look
};

// The program's instance: created (owned by the application) by the first initialization, kept
// while any initialization is not undone.
extern TdmQelDDButtonImages *dmQelDDButtonImages;
void InitializeDDButtonImages();
void FinalizeDDButtonImages();
