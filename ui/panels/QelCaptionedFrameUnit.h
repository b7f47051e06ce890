// The frame of a portlet: a page section with a caption bar, a size menu and a printing controller,
// placed in a layout control. Its hooks let the check-in controller and the layout control steer
// it; it answers the web-help interface. The helpers below are the controller's steps around a
// frame's load.
#pragma once

#include <QPointer>

#include "platform/controls/ImageList.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/Shape.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelMenus.h"
#include "ui/panels/QelCaptionPanel.h"
#include "ui/panels/QelFrameUnit.h"
#include "ui/printing/QelPrintingController.h"

// The image lists new captioned frames take: the application sets them once at start.
struct TQelCaptionedFrameImages {
    QPointer<TImageList> CaptionLargeImages;
    QPointer<TImageList> CaptionSmallImages;
    QPointer<TImageList> CaptionMouseOverImages;
    QPointer<TImageList> CaptionShrinkExpandImages;
    QPointer<TImageList> GlobalImages; // the size menu's images
};
TQelCaptionedFrameImages &CaptionedFrameImages();

// Line colour of the frame's border shapes.
inline const QColor QelFrameBorderColor = QColor(0xD0, 0xD0, 0xD0);

class TQelCaptionedFrame : public TQelFrame, public IQelWebHelp
{
    Q_OBJECT
    Q_PROPERTY(QString QelWebPrefix READ GetQelWebPrefix WRITE SetQelWebPrefix)
public:
    explicit TQelCaptionedFrame(QWidget *parent = nullptr);
    ~TQelCaptionedFrame() override;

    // Components (owned by the frame).
    TShape *wShape1;
    TShape *wShape2;
    TShape *wShape3;
    TShape *wShape4;
    TQelCaptionPanel *QelCaptionPanel;
    TQELTreePopupMenu *PanelSizeMenu;
    TMenuItem *mMandatoryFields;
    TMenuItem *mShowHide;
    TMenuItem *mShowHideSeparator;
    TMenuItem *mIncreaseBy;
    TMenuItem *DecreaseBy1;
    TMenuItem *N1;
    TMenuItem *mRestore;
    TQelPrintingController *QelPrintingController;
    TTranslator *IvTranslator0;

    // State fields, not stored with the form.
    bool IsLoadedPortlet = false;     // the controller runs the hooks and loads the content
    bool PortletActive = false;       // False: inactive caption look, content loaded locked
    bool KeepEditState = false;       // False: content loaded with the edit state off
    TQelNodeData *NodeData = nullptr; // handed over by the controller; not owned
    QPointer<QWidget> FullScreenOwner;
    int RestoredHeight = 0;

    bool StateFlag() const { return m_stateFlag; }
    void SetStateFlag(bool Value) { m_stateFlag = Value; }

    // Hooks of the controller and the layout control, with their base defaults.
    virtual int GetPortletState() const { return pcsMaximized; }
    virtual bool IsContentLoadSkipped() const { return true; }
    virtual bool KeepsStateFlag() const { return false; }
    virtual void SetPortletExpanded(bool Expanded);
    virtual void SetFrameReadOnly(bool Locked);
    virtual void AfterLoadState(int State, bool Editable);
    virtual TQelCaptionPanel *GetCaptionPanel() const { return nullptr; }
    virtual QWidget *GetPrintControl() const { return nullptr; }
    virtual QString GetQelWebPrefix() const { return m_webPrefix; }
    virtual void SetQelWebPrefix(const QString &Value) { m_webPrefix = Value; }
    // The prefix; the frame's component name while the prefix is empty.
    virtual QString GetWebHelpKey() const override;

    QString GetWebPrefix() const override { return GetQelWebPrefix(); }
    void SetWebPrefix(const QString &Value) override { SetQelWebPrefix(Value); }

private:
    QString m_webPrefix;
    bool m_stateFlag = false;
};

// The check-in controller of the layout control that holds the frame: the nearest layout control
// among the frame (or, while its caption panel is full screen, its FullScreenOwner) and their
// parents; none without such a layout control or when it holds no controller.
IQelCheckinController *GetFrameCheckInController(const TQelCaptionedFrame *frame);
// The controller skips a frame for which this holds; it never does.
bool FrameLoadBlocked(const TQelCaptionedFrame *frame);
// Called after a frame's load; does nothing.
void UpdateFrameAfterLoad(TQelCaptionedFrame *frame, bool Loaded);
// Called before the content of a frame that does not keep its edit state loads; does nothing.
void BeforeFrameLoad(TQelCaptionedFrame *frame, bool Editable);
