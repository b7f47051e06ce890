/*
 * Chooses a border style from the settings, draws it as one or two rings of one-pixel lines, and
 * spreads the settings to registered controls. The controller keeps its own copy, so a control
 * added later starts with the same look as the others. Entries of destroyed controls count as
 * absent and are removed by the next SetSettings.
 */
#include "platform/controls/FrameController.h"

#include <algorithm>

TFrameStyle CurrentFrameStyle(const TFrameSettings &settings, bool focusedOrHot)
{
    if (!settings.FrameVisible)
        return fsNone;
    if (!settings.FrameFlat)
        return settings.FrameStyle;
    return focusedOrHot ? settings.FrameFocusStyle : settings.FrameFlatStyle;
}

namespace
{

// QRect's right and bottom are the last pixels inside, so the lines stay within r: for a rectangle
// 10 wide at x = 0 the right side is drawn at x = 9. Where two sides meet, the one drawn later
// owns the corner pixel.
void drawSides(QPainter &p, const QRect &r, TSides sides, const QColor &topLeft, const QColor &bottomRight)
{
    if (sides & sdLeft) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    }
    if (sides & sdTop) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
    }
    if (sides & sdRight) {
        p.setPen(bottomRight);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    }
    if (sides & sdBottom) {
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
}

} // namespace

void DrawFrame(QPainter &painter, const QRect &rect, const TFrameSettings &settings, bool focusedOrHot,
               const QPalette &palette)
{
    const TFrameStyle style = CurrentFrameStyle(settings, focusedOrHot);
    // A width or height below 2 leaves no room for opposite sides.
    if (style == fsNone || rect.width() < 2 || rect.height() < 2)
        return;
    const QColor frame = settings.FrameColor.Resolve(palette);
    const QColor light = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Dark);
    // The second ring, one pixel further in, is used by the two double-line styles.
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    painter.save();
    switch (style) {
    case fsFlat:
    case fsStatus:
        drawSides(painter, rect, settings.FrameSides, frame, frame);
        break;
    case fsGroove:
        // The inner ring swaps the two colours, so each edge is a dark and light pair that looks
        // cut in; fsBump uses the reverse order and looks raised.
        drawSides(painter, rect, settings.FrameSides, frame, light);
        drawSides(painter, inner, settings.FrameSides, light, frame);
        break;
    case fsBump:
        drawSides(painter, rect, settings.FrameSides, light, frame);
        drawSides(painter, inner, settings.FrameSides, frame, light);
        break;
    case fsLowered:
        // The lowered and raised styles take both colours from the palette and ignore FrameColor.
        drawSides(painter, rect, settings.FrameSides, shadow, light);
        break;
    case fsRaised:
        drawSides(painter, rect, settings.FrameSides, light, shadow);
        break;
    case fsNone:
        break;
    }
    painter.restore();
}

void TFrameController::SetSettings(const TFrameSettings &settings)
{
    m_settings = settings;
    for (auto it = m_controls.begin(); it != m_controls.end();) {
        if (it.value().isNull()) {
            // erase returns the next entry, so the loop must not advance the iterator again.
            it = m_controls.erase(it);
            continue;
        }
        if (auto *fc = dynamic_cast<IFrameControl *>(it.value().data()))
            fc->SetFrameSettings(m_settings);
        ++it;
    }
}

void TFrameController::AddControl(QWidget *control)
{
    auto *fc = dynamic_cast<IFrameControl *>(control);
    // A control already registered is not sent the settings a second time.
    if (!fc || HasControl(control))
        return;
    // If a destroyed control had the same address, HasControl reports false for its entry and this
    // insert replaces it.
    m_controls.insert(control, control);
    fc->SetFrameSettings(m_settings);
}

void TFrameController::RemoveControl(QWidget *control)
{
    m_controls.remove(control);
}

bool TFrameController::HasControl(const QWidget *control) const
{
    const auto it = m_controls.constFind(control);
    return it != m_controls.constEnd() && !it.value().isNull();
}

int TFrameController::ControlCount() const
{
    // The hash may still hold entries of destroyed controls, so its size could be too high.
    return int(std::count_if(m_controls.cbegin(), m_controls.cend(),
                             [](const QPointer<QWidget> &c) { return !c.isNull(); }));
}
