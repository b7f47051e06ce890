/*
 * Holds the setters of a band's layout properties. Each stores a value only when it differs and
 * then calls Changed, which has the owning control refresh its layout.
 */
#include "platform/treelistbase/TdxTreeListBand.h"

#include "platform/treelistbase/TCustomdxTreeListControl.h"

int TdxTreeListBand::Index() const
{
    return m_owner->BandIndexOf(this);
}

void TdxTreeListBand::Changed()
{
    m_owner->RefreshLayout();
}

void TdxTreeListBand::SetName(const QString &name)
{
    if (m_name != name) {
        m_name = name;
        Changed();
    }
}

void TdxTreeListBand::SetWidth(int width)
{
    // Raised before the comparison: with MinWidth 20, asking for 5 stores 20, and asking again
    // refreshes nothing.
    width = std::max(width, MinWidth);
    if (m_width != width) {
        m_width = width;
        Changed();
    }
}

void TdxTreeListBand::SetVisible(bool visible)
{
    if (m_visible != visible) {
        m_visible = visible;
        Changed();
    }
}

void TdxTreeListBand::SetFixed(TdxTreeListBandFixed fixed)
{
    if (m_fixed != fixed) {
        m_fixed = fixed;
        Changed();
    }
}

void TdxTreeListBand::Assign(const TdxTreeListBand &source)
{
    // Fields are written directly instead of through the setters, so the layout is refreshed once,
    // at the end. The owner and ID stay this band's own.
    Caption = source.Caption;
    MinWidth = source.MinWidth;
    m_width = source.m_width;
    m_visible = source.m_visible;
    m_fixed = source.m_fixed;
    m_name = source.m_name;
    QelBandIndex = source.QelBandIndex;
    QVNCanCustomizeCaption = source.QVNCanCustomizeCaption;
    DisableCustomizing = source.DisableCustomizing;
    DisableDragging = source.DisableDragging;
    SaveToIni = source.SaveToIni;
    Highlighted = source.Highlighted;
    Changed();
}
