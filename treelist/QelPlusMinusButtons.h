// TdmPlusMinus: the expand and collapse glyphs of printed tree rows, one instance for the program.
#pragma once

#include "platform/controls/ImageList.h"

#include <QObject>

class TdmPlusMinus : public QObject
{
    Q_OBJECT
public:
    explicit TdmPlusMinus(QObject *owner);

    // 15 x 15, transparent; 16 x 16 for the outlook paint style. 0 collapsed, 1 expanded, 2 no children.
    TImageList *PlusMinusButtons;
    TImageList *OutPlusMinusButtons;
};

// The program's instance: created (owned by the application) by the first initialization, kept
// while any initialization is not undone.
extern TdmPlusMinus *dmPlusMinus;
void InitializePlusMinusButtons();
void FinalizePlusMinusButtons();
