// The tree list base: header captions and hint texts, and the status-bar button's place.
#include "platform/treelistbase/TCustomdxTreeListControl.h"

#include "platform/treelistbase/TdxTreeListView.h"

// Builds the text shown for column headers and works out where the status-bar button sits.
// Captions pass through one filter that drops the 0x1D character, while hint texts are returned
// unfiltered. The control class adds the caption of a column's home band to both texts, except
// while designing. A column index out of range gives an empty string.
QString StripCaptionSeparator(const QString &text)
{
    QString out = text;
    out.remove(QChar(0x1D));
    return out;
}

QString TCustomdxTreeList::GetHeaderCaption(int column)
{
    if (column < 0 || column >= ColumnCount() || Columns(column)->DisableCaption)
        return {};
    return StripCaptionSeparator(Columns(column)->Caption);
}

QString TCustomdxTreeList::GetHeaderHintText(int column)
{
    if (column < 0 || column >= ColumnCount())
        return {};
    TdxTreeListColumn *c = Columns(column);
    // Asking for a hint can change the column: an empty Hint is filled from Caption and stays
    // stored.
    if (c->Hint.isEmpty())
        c->Hint = c->Caption;
    return c->Hint.isEmpty() ? c->Caption : c->Hint;
}

QRect TCustomdxTreeList::GetStatusButtonRect() const
{
    if (!m_statusBar || m_statusBar->isHidden())
        return {};
    const QRect bar = m_statusBar->geometry();
    // Centres the 11-pixel-high button vertically; a bar 21 high puts it 5 pixels below the bar's
    // top.
    return QRect(bar.left() + 3, bar.top() + (bar.height() - 11) / 2, 12, 11);
}

QString TCustomdxTreeListControl::GetHeaderCaption(int column)
{
    if (column < 0 || column >= ColumnCount())
        return {};
    const TdxTreeListColumn *c = Columns(column);
    if (c->DisableCaption)
        return {};
    QString caption = c->Caption;
    const int home = c->HomeBandIndex;
    // The band is named only once the column has left it: "Price" moved out of "Trade" reads
    // "Price (Trade)".
    if (!Designing && home >= 0 && home < BandCount() && c->BandIndex() != home &&
        !Bands(home)->Caption.isEmpty())
        caption += QStringLiteral(" (") + Bands(home)->Caption + u')';
    return StripCaptionSeparator(caption);
}

QString TCustomdxTreeListControl::GetHeaderHintText(int column)
{
    if (column < 0 || column >= ColumnCount())
        return {};
    TdxTreeListColumn *c = Columns(column);
    if (c->Hint.isEmpty())
        c->Hint = c->Caption;
    QString text = c->Hint;
    const int home = c->HomeBandIndex;
    // Unlike the caption, the hint names the home band even while the column is still in it.
    if (!Designing && home >= 0 && home < BandCount() && !Bands(home)->Caption.isEmpty())
        text = Bands(home)->Caption + QStringLiteral(" - ") + text;
    return text.isEmpty() ? c->Caption : text;
}
