// The keyed page control: each tab change asks the check-in controller to load the newly shown
// sheet, the last active sheet's name is remembered process-wide and restored on the next load,
// sheets of an outer page control are shaded, and tabs may be owner-drawn.
#pragma once

#include <memory>

#include "core/ColorUtils.h"
#include "platform/controls/PageControl.h"
#include "ui/controls/QelCheckinLink.h"
#include "ui/controls/QelControlsUnit.h"

// The Name of the sheet made active last in any keyed page control; empty at start.
QString QelLastTabName();
void SetQelLastTabName(const QString &name);

class TQelPageControl : public TPageControl,
                        public IQelCheckinControllerHolder,
                        public TQelDisabledOnCheckOut,
                        public TQelSecureBytes8,
                        public TQelDragOverAdapter
{
    Q_OBJECT
public:
    explicit TQelPageControl(QWidget *parent = nullptr);
    ~TQelPageControl() override;

    IQelCheckinController *QelCheckinController() const { return m_controller; }
    void SetQelCheckinController(IQelCheckinController *controller) override { m_controller = controller; }
    IQelCheckinController *GetQelCheckinController() const override { return m_controller; }

    // The check-in controller treats the control as a container of tabs only while True.
    bool UseInCheckinController = true;
    // Stored with the form; no behaviour.
    bool UseGlobalTabIndex = false;
    TImageList *DisabledImages = nullptr;

    TColor TabSheetColor() const { return m_tabSheetColor; }
    void SetTabSheetColor(const TColor &color);
    // An outer page control: shaded sheets with a 4-pixel border and flat buttons for top tabs.
    bool IsQelParentPageControl() const { return m_isParent; }
    void SetIsQelParentPageControl(bool value);

    TNotifyEvent OnQelBeforeChangeTab;
    TNotifyEvent OnQelAfterChangeTab;

    // Resets the Tag of every sheet here and in nested page controls, then re-selects the sheet named
    // by the last-tab name when its tab is visible, else runs the active-page update.
    void RestoreGlobalTab();

    // The mirrored copy that replaced Images when the form was loaded right to left.
    TImageList *MirroredImages() const { return m_mirroredImages.get(); }

protected:
    void Change() override;
    void UpdateActivePage() override;
    void Loaded() override;
    int GetImageIndex(int tabIndex) const override;
    void DrawTab(QPainter &painter, int tabIndex, const QRect &rect, bool active) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySheetLook(TTabSheet *sheet, int parentBorder);
    void realignActiveSheet(int rightMargin);

    IQelCheckinController *m_controller = nullptr;
    TColor m_tabSheetColor = clBtnFace;
    bool m_isParent = false;
    std::unique_ptr<TImageList> m_mirroredImages;
};
