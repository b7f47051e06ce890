// The container controls of the control library: the keyed panel, group box, size panel and
// splitter (the last two with the XP-style bar), the progress bar and meter, and the gradient
// painter of the XP-style bars.
#pragma once

#include <QImage>

#include "core/ColorUtils.h"
#include "platform/edits/RzPanels.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/controls/QelSmallControls.h"

// Fills a rectangle with a colour run: StartColor to MidColor over the first SplitPercent percent,
// MidColor to EndColor over the rest (with SplitPercent 100 the whole run goes to MidColor), in
// bands of one colour each; columns when Horizontal, else rows.
class TQelGradient
{
public:
    TColor StartColor = TColor::Rgb(0x59, 0x87, 0xD6);
    TColor MidColor = TColor::Rgb(0x0E, 0x42, 0x9C);
    TColor EndColor;
    int SplitPercent = 100;
    bool Horizontal = false;

    void Draw(QPainter &painter, const QRect &rect) const;
};

// The XP-style bar of the splitter and the size panel: shadow border, a light gradient across the
// bar's thickness, highlight on the left and top, and a grip of ten dots along the bar's length.
// HorizontalBar: the bar runs from left to right.
void PaintXPStyleBar(QImage &bitmap, const QRect &bar, bool horizontalBar);

class TQelPanel : public TRzPanel,
                  public TQelHelpProperties,
                  public TQelDisabledOnCheckOut,
                  public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelPanel(QWidget *parent = nullptr);
    // The check-in walk switches its enabling off for the controls walked after this panel.
    bool NotOnEnabler = false;
    // The check-in walk leaves its enabling switch as it is.
    bool IgnoreInitialing = false;
    // Right-to-left application: right-to-left reading and right-aligned caption.
    void Loaded() override;
};

class TQelGroupBox : public TRzGroupBox,
                     public TQelHelpProperties,
                     public TQelDisabledOnCheckOut,
                     public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelGroupBox(QWidget *parent = nullptr);
};

class TQelSizePanel : public TRzSizePanel,
                      public TQelHelpProperties,
                      public TQelDisabledOnCheckOut,
                      public TQelDragOverAdapter,
                      public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelSizePanel(QWidget *parent = nullptr);
    // XP-style bar; a bar that is not 0 wide is then 7 wide.
    bool XPStyle() const { return m_xpStyle; }
    void SetXPStyle(bool value);
    void SetSizeBarWidth(int width) override;
    // The background the check-in walk gives the panel.
    TColor QelColorUpdateOneControl = TColor::Rgb(255, 255, 255);
    const QImage &PaintBitmap() const { return m_bitmap; }

protected:
    void PaintSizeBar(QPainter &painter, const QRect &bar) override;

private:
    bool m_xpStyle = true;
    QImage m_bitmap;
};

class TQelSplitter : public TRzSplitter,
                     public TQelHelpProperties,
                     public TQelDisabledOnCheckOut,
                     public TQelDragOverAdapter,
                     public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelSplitter(QWidget *parent = nullptr);
    // An unanswered context-menu request does not reach the parent.
    bool DisableParentContextMenu = true;
    // XP-style bar; a bar that is not 0 wide is then 7 wide.
    bool XPStyle() const { return m_xpStyle; }
    void SetXPStyle(bool value);
    void SetSplitterWidth(int width) override;
    void PaintHotSpot(QPainter &painter, const QRect &bar) override;
    const QImage &PaintBitmap() const { return m_bitmap; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_xpStyle = true;
    QImage m_bitmap;
};

class TQelProgressBar : public TRzProgressBar,
                        public TQelHelpProperties,
                        public TQelDisabledOnCheckOut,
                        public TQelDragOverAdapter,
                        public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelProgressBar(QWidget *parent = nullptr);
};

class TQelMeter : public TRzMeter,
                  public TQelHelpProperties,
                  public TQelDisabledOnCheckOut,
                  public TQelDragOverAdapter,
                  public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelMeter(QWidget *parent = nullptr);
};

// The check-in rules of these controls (walk rows of the panel, size panel and splitter).
void RegisterPanelCheckInRules();
