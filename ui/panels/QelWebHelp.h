// The interface that ties frames, grids and tree lists to the web hint.
#pragma once

#include <QString>

// Web-help key of a control: the prefix it is given and the key its help address is built from.
// Reference counting is the component's own: releasing the interface never frees the object.
class IQelWebHelp
{
public:
    virtual ~IQelWebHelp() = default;
    virtual QString GetWebPrefix() const = 0;
    virtual void SetWebPrefix(const QString &Value) = 0;
    virtual QString GetWebHelpKey() const = 0;
};
