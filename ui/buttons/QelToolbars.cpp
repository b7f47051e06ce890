/*
 * Lays out a tool bar whose buttons are pushed to the right by an indent. Before each arrangement
 * the last visible panel, or else the last label, is resized to the free width, and then the
 * indent is computed from the button widths. Switching the alignment off resets the indent, and
 * mirroring reverses the controls and switches it off.
 */
#include "ui/buttons/QelToolbars.h"

#include <QLabel>
#include <QResizeEvent>

TQelALGRToolbar::TQelALGRToolbar(QWidget *parent) : TToolBar(parent)
{
    SetAutoSize(true);
}

int TQelALGRToolbar::buttonsWidth() const
{
    int sum = 0;
    for (int i = 0; i < ButtonCount(); ++i)
        if (!Buttons(i)->isHidden())
            sum += Buttons(i)->width();
    return sum;
}

void TQelALGRToolbar::BeforeArrange()
{
    // The buttons have their widths now: the last panel takes what they leave.
    if (!m_fitting && testAttribute(Qt::WA_WState_Created)) {
        m_fitting = true;
        fitLastPanel();
        m_fitting = false;
    }
    if (m_alignRight)
        SetIndent(qMax(0, width() - 2 * BorderWidth() - buttonsWidth()));
}

void TQelALGRToolbar::SetAlignTButtonRight(bool value)
{
    m_alignRight = value;
    if (!value)
        SetIndent(0);
    else
        Arrange();
    update();
}

void TQelALGRToolbar::SetToolButtonEnabled(bool enabled)
{
    m_buttonsEnabled = enabled;
    QColor color;
    if (UseParentColor) {
        color = Color();
    } else {
        color = clWindow.ToQColor();
        SetTransparent(false);
    }
    for (int i = 0; i < ButtonCount(); ++i)
        if (Buttons(i)->Tag != QelReservedButtonTag)
            Buttons(i)->setEnabled(enabled);
    SetColor(color);
    QWidget *owner = window();
    for (const char *name : {"FontNameCb", "FontSize", "FontColor"}) {
        // The named children are looked up in the whole window, and one that is absent is skipped.
        if (auto *w = owner->findChild<QWidget *>(QString::fromLatin1(name))) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, color);
            pal.setColor(QPalette::Base, color);
            w->setPalette(pal);
        }
    }
}

void TQelALGRToolbar::fitLastPanel()
{
    QWidget *panel = nullptr;
    QWidget *label = nullptr;
    QList<QWidget *> visible;
    for (QWidget *c : Controls())
        if (!c->isHidden())
            visible.append(c);
    for (QWidget *c : visible) {
        // QLabel derives from QFrame, so it must be tested first or every label would count as a
        // panel. Later matches overwrite earlier ones, so the last of each kind wins.
        if (qobject_cast<QLabel *>(c))
            label = c;
        else if (qobject_cast<QFrame *>(c))
            panel = c;
    }
    QWidget *target = panel ? panel : label;
    int others = 0;
    for (QWidget *c : visible)
        if (c != panel && c != label)
            others += c->width();
    const int border = BorderWidth() + (EdgeInner != esNone ? 2 : 0) + (EdgeOuter != esNone ? 2 : 0);
    // With width 400, other controls taking 250 and a border of 4, the panel becomes 146 wide; it
    // never goes below 0.
    if (target)
        target->resize(qMax(0, width() - others - border), target->height());
    setMinimumWidth(border);
}

void TQelALGRToolbar::resizeEvent(QResizeEvent *event)
{
    TToolBar::resizeEvent(event);
    if (m_alignRight && width() > buttonsWidth())
        update();
}

void TQelALGRToolbar::Mirror()
{
    // Each step places the control with the greatest left edge (the first on a tie) next.
    QList<QWidget *> pending = Controls();
    QList<QWidget *> order;
    while (!pending.isEmpty()) {
        QWidget *rightmost = pending.first();
        for (QWidget *c : pending)
            if (c->x() > rightmost->x())
                rightmost = c;
        pending.removeOne(rightmost);
        order.append(rightmost);
    }
    SetControlOrder(order);
    // Clears the indent, so the reversed controls start at the left and IsMirrored answers false
    // from here on.
    SetAlignTButtonRight(false);
}
