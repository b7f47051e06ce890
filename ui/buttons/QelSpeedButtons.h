// The flat keyed buttons of the control library: the tool bar and its button, the tool-bar button
// with a drop-down menu, the speed button that names the tree lists it works on and holds a check-in
// controller, and the rapid-fire button (the spin
// buttons' own). The glyph buttons
// take their glyph from image lists.
#pragma once

#include <QPointer>

#include "core/ColorUtils.h"
#include "platform/edits/RzToolButtons.h"
#include "ui/buttons/QelButtons.h"
#include "ui/controls/QelCheckinLink.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/controls/QelSmallControls.h"

class TQelToolbar : public TRzToolbar,
                    public TQelHelpProperties,
                    public TQelDisabledOnCheckOut,
                    public TQelDragOverAdapter,
                    public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelToolbar(QWidget *parent = nullptr);
};

class TQelToolbarButton : public TRzToolbarButton,
                          public TQelListGlyph,
                          public TQelHelpProperties,
                          public TQelDisabledOnCheckOut
{
    Q_OBJECT
public:
    explicit TQelToolbarButton(QWidget *parent = nullptr);
    ~TQelToolbarButton() override;

protected:
    bool HasAction() const override { return Action() != nullptr; }
    void GlyphChanged() override { setIcon(GlyphIcon()); }
    void mouseMoveEvent(QMouseEvent *event) override;
};

class TQelMenuToolbarButton : public TRzMenuToolbarButton,
                              public TQelListGlyph,
                              public TQelHelpProperties,
                              public TQelDisabledOnCheckIn,
                              public TQelSecureBytes8,
                              public TQelDragOverAdapter,
                              public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelMenuToolbarButton(QWidget *parent = nullptr);
    ~TQelMenuToolbarButton() override;

protected:
    bool HasAction() const override { return Action() != nullptr; }
    void GlyphChanged() override { setIcon(GlyphIcon()); }
    void mouseMoveEvent(QMouseEvent *event) override;
};

class TQelSpeedButton : public TSpeedButton,
                        public TQelListGlyph,
                        public TQelHelpProperties,
                        public TQelDisabledOnCheckIn,
                        public TQelSecureBytes8,
                        public IQelDataControl,
                        public IQelCheckinControllerHolder
{
    Q_OBJECT
public:
    explicit TQelSpeedButton(QWidget *parent = nullptr);
    ~TQelSpeedButton() override;

    int SecurID = 0;
    int GetSecurID() const override { return SecurID; }

    // The tree lists the button works on, for the forms; the button does nothing with them.
    QPointer<QWidget> TopTree;
    QPointer<QWidget> BottomTree;
    bool SameTree = false;

    // True: the background is the parent's; Color is kept for when it is not.
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool value);
    TColor Color() const { return m_color; }
    void SetColor(const TColor &color);

    void SetQelCheckinController(IQelCheckinController *controller) override { m_controller = controller; }
    IQelCheckinController *GetQelCheckinController() const override { return m_controller; }

    // The glyph from the image lists (nothing unless it comes from them).
    void BuildGlyph() { RebuildGlyph(); }

    // Follows the action; an action whose list has images gives the glyph (see ActionChange).
    void SetAction(TBasicAction *action) override;

protected:
    bool HasAction() const override { return Action() != nullptr; }
    void GlyphChanged() override { setIcon(GlyphIcon()); }
    void mouseMoveEvent(QMouseEvent *event) override;

    // The action was assigned or changed: with an action list that has images, Images becomes
    // that list's images and ImageIndex the action's image, with one glyph and no disabled images.
    virtual void ActionChange(TBasicAction *action);

private:
    void applyColor();
    QMetaObject::Connection m_actionChanged;
    IQelCheckinController *m_controller = nullptr;
    bool m_parentColor = true;
    TColor m_color = clBtnFace;
};

class TQelRapidFireButton : public TRzRapidFireButton
{
    Q_OBJECT
public:
    explicit TQelRapidFireButton(QWidget *parent = nullptr);
    ~TQelRapidFireButton() override;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};

// The walk rows of the tool-bar menu button and the speed button.
void RegisterSpeedButtonCheckInRules();
