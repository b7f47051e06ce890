// The keyed URL label and launcher of the control library.
#pragma once

#include "platform/edits/RzLinks.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/controls/QelSmallControls.h"

class TQelURLLabel : public TRzURLLabel,
                     public TQelHelpProperties,
                     public TQelDisabledOnCheckOut,
                     public TQelDragOverAdapter,
                     public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelURLLabel(QWidget *parent = nullptr);
};

// Non-visual: it takes no frame and no drag.
class TQelLauncher : public TRzLauncher, public TQelHelpProperties, public TQelDisabledOnCheckOut
{
    Q_OBJECT
public:
    explicit TQelLauncher(QObject *parent = nullptr) : TRzLauncher(parent) {}
};
