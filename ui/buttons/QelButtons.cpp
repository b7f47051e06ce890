/*
 * Gives buttons a glyph built from image lists and hooks the controls up to frame and hover
 * handling. The setters of the list glyph store their value and, where the button's rebuild rule
 * allows, call RebuildGlyph, which fills the glyph from the lists and reports it through
 * GlyphChanged; the menu and bit buttons answer by setting GlyphIcon as their icon.
 */
#include "ui/buttons/QelButtons.h"

#include <QBitmap>

void TQelListGlyph::SetImages(TImageList *images)
{
    m_images = images;
    if (m_rule != TQelGlyphRebuild::WhenListAssigned || images)
        RebuildGlyph();
}

void TQelListGlyph::SetDisabledImages(TImageList *images)
{
    m_disabledImages = images;
    const bool rebuild = m_rule == TQelGlyphRebuild::Always ||
                         (m_rule == TQelGlyphRebuild::WhenListAssigned && m_images) ||
                         (m_rule == TQelGlyphRebuild::BitBtn && NumGlyphs() > 1);
    if (rebuild)
        RebuildGlyph();
}

void TQelListGlyph::SetImageIndex(int index)
{
    m_imageIndex = index;
    if (m_rule != TQelGlyphRebuild::WhenListAssigned || m_images)
        RebuildGlyph();
}

bool TQelListGlyph::GlyphFromList() const
{
    return m_images && m_imageIndex >= 0 && m_imageIndex < m_images->Count();
}

int TQelListGlyph::NumGlyphs() const
{
    // The stored count is clamped on reading, because a list or an action can arrive later: a
    // stored 3 reads 2 once the glyph comes from a list, or 1 with an action.
    return GlyphFromList() ? qMin(m_numGlyphs, glyphLimit()) : m_numGlyphs;
}

void TQelListGlyph::SetNumGlyphs(int count)
{
    count = qMax(1, count);
    if (GlyphFromList())
        count = qMin(count, glyphLimit());
    if (count == m_numGlyphs)
        return;
    m_numGlyphs = count;
    RebuildGlyph();
}

void TQelListGlyph::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    GlyphChanged();
}

void TQelListGlyph::RebuildGlyph()
{
    // Without a usable list image the last glyph stays, so clearing Images does not blank the
    // button.
    if (!GlyphFromList())
        return;
    BuildGlyphFromImageList(m_images, m_disabledImages, m_glyph, m_imageIndex, NumGlyphs());
    GlyphChanged();
}

QIcon TQelListGlyph::GlyphIcon() const
{
    if (m_glyph.isNull())
        return {};
    // The glyphs lie side by side in equal widths: a 32 pixel wide image with 2 glyphs gives a 16
    // pixel wide icon.
    const int count = qMax(1, NumGlyphs());
    QPixmap first = QPixmap::fromImage(m_glyph.copy(0, 0, m_glyph.width() / count, m_glyph.height()));
    first.setMask(first.createMaskFromColor(QelGlyphTransparentColor));
    return QIcon(first);
}

TQelButton::TQelButton(QWidget *parent) : TRzButton(parent)
{
    RegisterWithFrameController(this);
}

TQelMenuButton::TQelMenuButton(QWidget *parent)
    : TRzMenuButton(parent), TQelListGlyph(TQelGlyphRebuild::WhenListAssigned)
{
    RegisterWithFrameController(this);
    // Without tracking, Qt sends moves only while a mouse button is held, and hover tracking is
    // started from mouseMoveEvent.
    setMouseTracking(true);
}

TQelMenuButton::~TQelMenuButton()
{
    StopHoverTracking(this);
}

void TQelMenuButton::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TRzMenuButton::mouseMoveEvent(event);
}

TQelBitBtn::TQelBitBtn(QWidget *parent) : TRzBitBtn(parent), TQelListGlyph(TQelGlyphRebuild::BitBtn)
{
    setMouseTracking(true);
}

TQelBitBtn::~TQelBitBtn()
{
    StopHoverTracking(this);
}

void TQelBitBtn::mouseMoveEvent(QMouseEvent *event)
{
    StartHoverTracking(this);
    TRzBitBtn::mouseMoveEvent(event);
}

TQelBmpButton::TQelBmpButton(QWidget *parent) : TRzBmpButton(parent)
{
    RegisterWithFrameController(this);
}

TQelListBox::TQelListBox(QWidget *parent) : TRzListBox(parent)
{
    RegisterWithFrameController(this);
}
