// Colour values as the program stores them (an RGB value or a system colour resolved when used)
// and the small colour arithmetic of read-only and inactive fields.
#pragma once

#include <QColor>
#include <QPalette>

// A colour: either a fixed RGB value or a system colour role of the application palette.
class TColor
{
public:
    constexpr TColor() = default;
    TColor(const QColor &c) : m_rgb(c.rgb() & 0xFFFFFFu) {} // NOLINT: implicit like the host's colour values
    static constexpr TColor Rgb(int r, int g, int b)
    {
        TColor c;
        c.m_rgb = (quint32(r & 0xFF) << 16) | (quint32(g & 0xFF) << 8) | quint32(b & 0xFF);
        return c;
    }
    static constexpr TColor System(QPalette::ColorRole role)
    {
        TColor c;
        c.m_system = true;
        c.m_role = role;
        return c;
    }

    bool IsSystem() const { return m_system; }
    QPalette::ColorRole Role() const { return m_role; }
    // The current RGB value; a system colour is read from the application palette now.
    QColor ToQColor() const;

    friend bool operator==(const TColor &, const TColor &) = default;

private:
    bool m_system = false;
    QPalette::ColorRole m_role = QPalette::Window;
    quint32 m_rgb = 0;
};

// Named colours used by the program.
inline constexpr TColor clWindow = TColor::System(QPalette::Base);
inline constexpr TColor clWindowText = TColor::System(QPalette::Text);
inline constexpr TColor clBtnFace = TColor::System(QPalette::Button);
inline constexpr TColor clBtnShadow = TColor::System(QPalette::Dark);
inline constexpr TColor clHighlight = TColor::System(QPalette::Highlight);
inline constexpr TColor clHighlightText = TColor::System(QPalette::HighlightedText);
inline constexpr TColor clAppWorkSpace = TColor::System(QPalette::Mid);
inline constexpr TColor clCaptionText = TColor::System(QPalette::BrightText);
inline constexpr TColor clActiveBorder = TColor::System(QPalette::Midlight);
inline constexpr TColor clGray = TColor::Rgb(128, 128, 128);
inline constexpr TColor clWhite = TColor::Rgb(255, 255, 255);
inline constexpr TColor clBlack = TColor::Rgb(0, 0, 0);

struct TRGBParts {
    quint8 Red = 0;
    quint8 Green = 0;
    quint8 Blue = 0;
    friend bool operator==(const TRGBParts &, const TRGBParts &) = default;
};

// Red, green and blue of a colour; a system colour is resolved to its current value first.
TRGBParts ColorToRGBParts(const TColor &color);

// Lightens dark channels and darkens light ones: a channel above 125 loses the amount, any other
// gains 0.009 x (255 - channel) x amount (rounded half to even); each result is kept in 0..255.
QColor TintColor(const TColor &color, int amount);
