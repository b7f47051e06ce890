// The frame look of the edit-control suite: how a control's border is drawn in its normal, flat
// and focused states, and a controller that hands one set of frame settings to every control
// registered with it and again whenever a setting changes.
#pragma once

#include <QColor>
#include <QFlags>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QWidget>

enum TFrameStyle { fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsRaised, fsStatus };

enum TSide { sdLeft = 0x1, sdTop = 0x2, sdRight = 0x4, sdBottom = 0x8 };
Q_DECLARE_FLAGS(TSides, TSide)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSides)
inline constexpr TSides sdAllSides = TSides(sdLeft | sdTop | sdRight | sdBottom);

// A frame colour: a fixed colour or a role of the application palette, read when it is drawn.
struct TFrameColor {
    bool IsRole = true;
    QPalette::ColorRole Role = QPalette::Dark;
    QColor Fixed;

    static TFrameColor FromRole(QPalette::ColorRole role) { return {true, role, {}}; }
    static TFrameColor FromColor(const QColor &c) { return {false, QPalette::Dark, c}; }
    QColor Resolve(const QPalette &palette) const { return IsRole ? palette.color(Role) : Fixed; }
    friend bool operator==(const TFrameColor &a, const TFrameColor &b)
    {
        return a.IsRole == b.IsRole && (a.IsRole ? a.Role == b.Role : a.Fixed == b.Fixed);
    }
};

// The button-shadow system colour.
inline const TFrameColor FrameColorBtnShadow = TFrameColor::FromRole(QPalette::Dark);

struct TFrameSettings {
    TFrameStyle FrameFlatStyle = fsFlat; // drawn while FrameFlat and the control is neither focused nor hot
    bool FrameFlat = false;
    TFrameStyle FrameStyle = fsFlat;      // drawn while not FrameFlat
    TFrameStyle FrameFocusStyle = fsFlat; // drawn while FrameFlat and the control is focused or hot
    bool FrameVisible = false;
    bool FlatButtons = false;
    TFrameColor FrameColor = FrameColorBtnShadow;
    TSides FrameSides = sdAllSides;

    friend bool operator==(const TFrameSettings &, const TFrameSettings &) = default;
};

// The style a control shows now.
TFrameStyle CurrentFrameStyle(const TFrameSettings &settings, bool focusedOrHot);
// Draws the frame of rectangle rect on the sides that the settings name; nothing when the frame is
// not visible or the style is fsNone.
void DrawFrame(QPainter &painter, const QRect &rect, const TFrameSettings &settings, bool focusedOrHot,
               const QPalette &palette);

// Implemented by controls that take their frame from a controller.
class IFrameControl
{
public:
    virtual ~IFrameControl() = default;
    virtual void SetFrameSettings(const TFrameSettings &settings) = 0;
};

class TFrameController
{
public:
    const TFrameSettings &Settings() const { return m_settings; }
    // Replaces every setting and passes them to the registered controls.
    void SetSettings(const TFrameSettings &settings);

    // A control that implements IFrameControl gets the settings at once and after each change;
    // others are ignored. A destroyed control drops out by itself.
    void AddControl(QWidget *control);
    void RemoveControl(QWidget *control);
    bool HasControl(const QWidget *control) const;
    int ControlCount() const;

private:
    TFrameSettings m_settings;
    // Keyed by address; a key whose pointer went null belongs to a destroyed control.
    QHash<const QWidget *, QPointer<QWidget>> m_controls;
};
