/*
 * Lays out controls in one row, in the order of m_controls. The list holds QPointers, so an entry
 * turns null when its control is deleted, and the loops that use a control test for that. Adding
 * or reordering controls and changing the indent, border or auto size end in Arrange, which sizes
 * the buttons and places the visible controls.
 */
#include "platform/controls/ToolBar.h"

#include <QChildEvent>
#include <algorithm>

TToolButton::TToolButton(TToolBar *bar) : QToolButton(bar)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button enters the list by itself, which is why AddButton doesn't call AddControl.
    if (bar)
        bar->AddControl(this);
}

TToolBar::TToolBar(QWidget *parent) : QWidget(parent)
{
    m_color = palette().color(QPalette::Button);
    setAutoFillBackground(true);
}

TToolBar::~TToolBar()
{
    UndockAll();
}

void TToolBar::AddControl(QWidget *control)
{
    if (!control)
        return;
    for (const auto &c : m_controls)
        if (c == control)
            return;
    // Leaving another TToolBar sends that bar a child-removed event, which takes the control off
    // its list. A change of parent hides a widget, hence the show below.
    control->setParent(this);
    m_controls.emplace_back(control);
    control->show();
    Arrange();
}

TToolButton *TToolBar::AddButton(const QString &caption)
{
    auto *button = new TToolButton(this);
    button->setText(caption);
    return button;
}

QList<QWidget *> TToolBar::Controls() const
{
    QList<QWidget *> result;
    for (const auto &c : m_controls)
        if (c)
            result.append(c);
    return result;
}

int TToolBar::ButtonCount() const
{
    int n = 0;
    for (const auto &c : m_controls)
        if (qobject_cast<TToolButton *>(c))
            ++n;
    return n;
}

TToolButton *TToolBar::Buttons(int index) const
{
    // The index counts down only at buttons: for button, edit, button and index 1, the first
    // button lowers it to 0, the edit is skipped and the second button is returned.
    for (const auto &c : m_controls)
        if (auto *b = qobject_cast<TToolButton *>(c); b && index-- == 0)
            return b;
    return nullptr;
}

// Only forgets the controls: they remain children of the bar but are no longer counted or placed.
void TToolBar::UndockAll()
{
    m_controls.clear();
}

void TToolBar::SetIndent(int indent)
{
    if (indent == m_indent)
        return;
    m_indent = indent;
    Arrange();
}

// Listed controls come first, those not on the bar are skipped and the rest follow in their old
// order: A, B, C with the order C, X gives C, A, B.
void TToolBar::SetControlOrder(const QList<QWidget *> &order)
{
    std::vector<QPointer<QWidget>> next;
    for (QWidget *w : order)
        if (std::find(m_controls.begin(), m_controls.end(), w) != m_controls.end())
            next.emplace_back(w);
    for (const auto &c : m_controls)
        if (c && !order.contains(c.data()))
            next.push_back(c);
    m_controls = std::move(next);
    Arrange();
}

void TToolBar::SetBorderWidth(int width)
{
    m_borderWidth = qMax(0, width);
    Arrange();
}

void TToolBar::SetColor(const QColor &color)
{
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void TToolBar::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    setAutoFillBackground(!transparent);
}

void TToolBar::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    Arrange();
}

QSize TToolBar::sizeHint() const
{
    // With indent 4, border 2 and controls 20 and 30 wide the width is 4 + 4 + 50 = 58.
    int w = m_indent + 2 * m_borderWidth, h = 0;
    for (const auto &c : m_controls)
        if (c && !c->isHidden()) {
            w += c->width();
            h = qMax(h, c->sizeHint().height());
        }
    return {w, h + 2 * m_borderWidth};
}

void TToolBar::Arrange()
{
    // The resize at the end comes back through resizeEvent; the flag stops that nested call.
    if (m_arranging)
        return;
    m_arranging = true;
    int h = 0;
    // isHidden, unlike a test for visibility, stays false for controls of a bar not yet shown, so
    // they are laid out beforehand.
    for (const auto &c : m_controls)
        if (c && !c->isHidden())
            h = qMax(h, c->sizeHint().height());
    // Buttons share the tallest hinted height; other controls keep their own size.
    for (const auto &c : m_controls)
        if (c && !c->isHidden() && qobject_cast<TToolButton *>(c))
            c->resize(c->sizeHint().width(), h);
    // Runs before the positions are computed, so widths changed there still count.
    BeforeArrange();
    int x = m_borderWidth + m_indent;
    for (const auto &c : m_controls) {
        if (!c || c->isHidden())
            continue;
        c->move(x, m_borderWidth);
        x += c->width();
    }
    // Only the height adapts, and a bar with no visible controls keeps the one it has.
    if (m_autoSize && h > 0 && height() != h + 2 * m_borderWidth)
        resize(width(), h + 2 * m_borderWidth);
    m_arranging = false;
}

void TToolBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

void TToolBar::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // The child may be partly destroyed by now, so only its address is compared; entries already
    // null are dropped as well.
    if (event->removed())
        std::erase_if(m_controls, [gone = event->child()](const QPointer<QWidget> &c) {
            return c.isNull() || static_cast<QObject *>(c.data()) == gone;
        });
}
