// The keyed tool bar whose buttons sit at its right edge: a switch that enables all buttons but the
// reserved ones, a last panel or label that takes the free width, and mirroring by reversing the
// order of its controls.
#pragma once

#include "core/ColorUtils.h"
#include "platform/controls/ToolBar.h"
#include "platform/window/Translation.h"
#include "ui/controls/QelControlsUnit.h"

// Buttons with this Tag keep their enabled state when ToolButtonEnabled changes.
inline constexpr qintptr QelReservedButtonTag = 23176;

class TQelALGRToolbar : public TToolBar,
                        public TQelHelpProperties,
                        public TQelDisabledOnCheckIn,
                        public TQelDragOverAdapter,
                        public IMirrorableControl
{
    Q_OBJECT
public:
    explicit TQelALGRToolbar(QWidget *parent = nullptr);

    bool AlignTButtonRight() const { return m_alignRight; }
    void SetAlignTButtonRight(bool value);
    bool ToolButtonEnabled() const { return m_buttonsEnabled; }
    void SetToolButtonEnabled(bool enabled);
    bool UseParentColor = false;

    bool IsMirrored() const override { return m_alignRight; }
    void Mirror() override;

protected:
    void BeforeArrange() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int buttonsWidth() const;
    void fitLastPanel();

    bool m_alignRight = true;
    bool m_buttonsEnabled = false;
    bool m_fitting = false;
};
