// The holder interface through which a control gives and takes its check-in controller.
#pragma once

#include <QString>

#include "core/checkin/QelCheckinControllerIntf.h"

class QWidget;

// A control that holds a check-in controller; found on a control with dynamic_cast. The controller
// is not owned: it lives for the whole session.
class IQelCheckinControllerHolder
{
public:
    virtual ~IQelCheckinControllerHolder() = default;
    virtual void SetQelCheckinController(IQelCheckinController *controller) = 0;
    virtual IQelCheckinController *GetQelCheckinController() const = 0;
};
