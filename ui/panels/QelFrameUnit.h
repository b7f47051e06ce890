// The frame base of pages and page sections: five hooks, empty here, that the check-in controller
// calls while it loads an element into the frame's controls.
#pragma once

#include "ui/controls/QelCheckinLink.h"
#include "ui/panels/QelWebHelp.h"

#include <QString>

#include "platform/base/Variant.h"
#include "platform/controls/Frame.h"

class TQelNodeData;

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
