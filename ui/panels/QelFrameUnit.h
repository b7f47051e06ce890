// The frame base of pages and page sections: five hooks, empty here, that the check-in controller
// calls while it loads an element into the frame's controls, and the two interfaces that tie
// frames, grids and tree lists to the web hint and to check-in controllers.
#pragma once

#include "ui/controls/QelCheckinLink.h"

#include <QString>

#include "platform/base/Variant.h"
#include "platform/controls/Frame.h"

class TQelNodeData;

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

class TQelFrame : public TFrame
{
    Q_OBJECT
public:
    explicit TQelFrame(QWidget *parent = nullptr);
    ~TQelFrame() override;

    // Broker: the controller's update broker, Null without uid; Row: the bound record; Editable:
    // the controller's edit state at the call; NodeData: the controller's node data or none.
    virtual void BeforeElementLoad(const QString &Uid, const Variant &Broker, const Variant &Row,
                                   bool Editable, TQelNodeData *NodeData);
    virtual void AfterElementLoaded(const QString &Uid, const Variant &Broker, const Variant &Row,
                                    bool Editable, TQelNodeData *NodeData);
    virtual void AfterControlsLoaded(const QString &Uid, const Variant &Broker, const Variant &Row,
                                     bool Editable);
    virtual void AfterElementNodeLoaded(const QString &Uid, const Variant &Broker, const Variant &Row,
                                        bool Editable, TQelNodeData *NodeData);
    virtual void ClearPage();

protected:
    // A frame without parent and without owner window is owned by the main form, when there is one.
    void CreateParams(TCreateParams &Params) override;
};
