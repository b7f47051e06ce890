// What controls ask of the check-in controller that loads them, and the holder interface through
// which a control gives and takes its controller. The controller implements IQelCheckinController.
#pragma once

#include <QString>

class QWidget;

class IQelCheckinController
{
public:
    virtual ~IQelCheckinController() = default;
    // The element uid and the load settings of the controller's last Open.
    virtual QString Uid() const = 0;
    virtual bool FirstTimeLoad() const = 0;
    virtual bool DialogMode() const = 0;
    // Loads the container (WalkContainer True) or only its children (False) for the element.
    virtual void Load(QWidget *container, const QString &uid, bool firstTimeLoad, bool dialogMode,
                      bool walkContainer) = 0;
};

// A control that holds a check-in controller; found on a control with dynamic_cast. The controller
// is not owned: it lives for the whole session.
class IQelCheckinControllerHolder
{
public:
    virtual ~IQelCheckinControllerHolder() = default;
    virtual void SetQelCheckinController(IQelCheckinController *controller) = 0;
    virtual IQelCheckinController *GetQelCheckinController() const = 0;
};
