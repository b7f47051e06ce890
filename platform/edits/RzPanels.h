// The container controls of the edit-control family: the panel with a caption alignment, the group
// box, the size panel that the user resizes by dragging the bar on its inner edge, the splitter with
// its two panes, and the progress bar and meter.
#pragma once

#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QSplitterHandle>

#include "platform/controls/Controls.h"
#include "platform/controls/CustomPanel.h"
#include "platform/controls/PopupMenu.h"

class TRzPanel : public TCustomPanel
{
    Q_OBJECT
public:
    explicit TRzPanel(QWidget *parent = nullptr) : TCustomPanel(parent) {}
    // Horizontal placement of the caption.
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    // Called by a form after it has set the panel up.
    virtual void Loaded() {}

protected:
    void Paint(QPainter &painter) override;

private:
    Qt::Alignment m_alignment = Qt::AlignHCenter;
};

class TRzGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRzGroupBox(QWidget *parent = nullptr) : QGroupBox(parent) {}
};

// A panel aligned to one side of its parent; dragging the size bar on its inner edge (the edge that
// faces the parent's centre) changes its width, or its height when aligned to the top or bottom.
class TRzSizePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TRzSizePanel(QWidget *parent = nullptr);

    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign align);
    int SizeBarWidth() const { return m_barWidth; }
    virtual void SetSizeBarWidth(int width);
    // A horizontal bar (the panel is aligned to the top or bottom).
    bool HorizontalBar() const;
    // Where the size bar lies in the panel.
    QRect SizeBarRect() const;

protected:
    // Paints the size bar; the platform's look is a raised line.
    virtual void PaintSizeBar(QPainter &painter, const QRect &bar);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateMargins();
    int m_barWidth = 4;
    bool m_dragging = false;
    QPoint m_dragStart;
    QSize m_sizeAtStart;
};

// One of the two panes of a splitter.
class TRzSplitterPane : public QWidget
{
    Q_OBJECT
public:
    explicit TRzSplitterPane(QWidget *parent = nullptr) : QWidget(parent) {}
};

class TRzSplitter;

class TRzSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    TRzSplitterHandle(Qt::Orientation orientation, TRzSplitter *splitter);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Two panes side by side (or one above the other with a vertical orientation) and the bar
// between them, which the user drags; Position is the first pane's extent.
class TRzSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit TRzSplitter(QWidget *parent = nullptr);

    TRzSplitterPane *UpperLeft() const { return m_panes[0]; }
    TRzSplitterPane *LowerRight() const { return m_panes[1]; }
    int SplitterWidth() const { return handleWidth(); }
    virtual void SetSplitterWidth(int width) { setHandleWidth(width); }
    int Position() const;
    void SetPosition(int position);
    // Opens on a right click or the menu key over the splitter; not owned.
    QPointer<TPopupMenu> PopupMenu;

    // Paints the bar between the panes; the platform's look is a raised bar with a grip while both
    // panes are visible.
    virtual void PaintHotSpot(QPainter &painter, const QRect &bar);

protected:
    QSplitterHandle *createHandle() override;

private:
    TRzSplitterPane *m_panes[2];
};

class TRzProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit TRzProgressBar(QWidget *parent = nullptr) : QProgressBar(parent) { setRange(0, 100); }
    int Percent() const { return value(); }
    void SetPercent(int percent) { setValue(percent); }
};

// A bar that shows a value between Min and Max, without text.
class TRzMeter : public QProgressBar
{
    Q_OBJECT
public:
    explicit TRzMeter(QWidget *parent = nullptr) : QProgressBar(parent) { setTextVisible(false); }
};
