// What controls ask of the check-in controller that loads them; the controller implements it.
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
