/*
 * Adds bands, meaning groups of columns under a shared header, to the base tree list. Bands are
 * owned by an ordered vector and columns refer to them by position, so adding, deleting or moving
 * a band has to keep those positions in step before the layout is refreshed. Display order and
 * header rectangles are worked out on demand from band and column state. Layout storage writes the
 * same state to ini sections and reads it back as grid, then bands, then columns. Highlighting
 * instead identifies a band by its QelBandIndex, which is separate from its position.
 */
#include "TCustomdxTreeListControl.h"

#include "../IniFile.h"
#include "TdxTreeListCustomizeForm.h"
#include "TdxTreeListModel.h"
#include "TdxTreeListView.h"

#include <QListWidget>
#include <QPainter>

TCustomdxTreeListControl::TCustomdxTreeListControl(QWidget *parent) : TCustomdxTreeList(parent) {}

TCustomdxTreeListControl::~TCustomdxTreeListControl() = default;

// Returns a pointer owned by m_bands. It survives growth and reordering of the vector, because
// only the unique_ptr moves, and ends when DeleteBand or ResetToDefaultLayout removes the band.
TdxTreeListBand *TCustomdxTreeListControl::AddBand()
{
    m_bands.push_back(std::make_unique<TdxTreeListBand>(this));
    // IDs come from a running counter that deletion does not wind back, so an ID is not a
    // position: after adding three bands and deleting the first, positions 0 and 1 hold the second
    // and third IDs.
    m_bands.back()->ID = m_nextBandId++;
    RefreshLayout();
    return m_bands.back().get();
}

// Destroys the band at a position and detaches its columns rather than deleting them. An index
// outside the list is ignored.
void TCustomdxTreeListControl::DeleteBand(int index)
{
    if (index < 0 || index >= BandCount())
        return;
    m_bands.erase(m_bands.begin() + index);
    // Within an update batch both highlight colours keep their current values; otherwise they go
    // back to the palette's highlight colour.
    if (!IsUpdating()) {
        HlightBandColor = palette().color(QPalette::Highlight);
        HlightColColor = HlightBandColor;
    }
    // Columns of the freed band lose it; those of later bands follow their band down.
    auto shift = [index](int b) { return b == index ? -1 : b > index ? b - 1 : b; };
    // With index 1 deleted out of three bands, 0 stays 0, 1 becomes -1 and 2 becomes 1. A column
    // already at -1 stays there. The home band index needs the same mapping, or it would point at
    // a different band.
    for (int i = 0; i < ColumnCount(); ++i) {
        TdxTreeListColumn *c = Columns(i);
        c->HomeBandIndex = shift(c->HomeBandIndex);
        c->m_bandIndex = shift(c->BandIndex());
    }
    RefreshLayout();
}

int TCustomdxTreeListControl::BandIndexOf(const TdxTreeListBand *band) const
{
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].get() == band)
            return int(i);
    return -1;
}

// Compares names without regard to case and returns the first match. An empty name finds nothing,
// so a missing saved name cannot pick up an unnamed band.
TdxTreeListBand *TCustomdxTreeListControl::FindBandByName(const QString &name) const
{
    for (const auto &b : m_bands)
        if (!name.isEmpty() && b->Name().compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

// Moves a band so that it ends up exactly at position to; invalid or equal positions change
// nothing.
void TCustomdxTreeListControl::MoveBand(int from, int to)
{
    if (from < 0 || from >= BandCount() || to < 0 || to >= BandCount() || from == to)
        return;
    auto band = std::move(m_bands[size_t(from)]);
    m_bands.erase(m_bands.begin() + from);
    // The insertion happens after the erase, so to needs no correction. Moving 0 to 2 in A B C D
    // gives B C D, then B C A D; follow accordingly maps 0 to 2, 1 to 0, 2 to 1 and leaves 3
    // alone.
    m_bands.insert(m_bands.begin() + to, std::move(band));
    // Columns keep their band object: renumber their band and home band indexes.
    auto follow = [from, to](int b) {
        if (b == from)
            return to;
        if (from < to && b > from && b <= to)
            return b - 1;
        if (from > to && b >= to && b < from)
            return b + 1;
        return b;
    };
    for (int i = 0; i < ColumnCount(); ++i) {
        TdxTreeListColumn *c = Columns(i);
        c->HomeBandIndex = follow(c->HomeBandIndex);
        c->m_bandIndex = follow(c->BandIndex());
    }
    RefreshLayout();
}

void TCustomdxTreeListControl::SetShowBands(bool value)
{
    if (m_showBands != value) {
        m_showBands = value;
        RefreshLayout();
    }
}

// Limits the count to 1 through HeaderPanelMaxRowCount, treating a maximum below 1 as 1, and then
// refits the columns to the rows available.
void TCustomdxTreeListControl::SetHeaderPanelRowCount(int value)
{
    value = std::clamp(value, 1, std::max(1, HeaderPanelMaxRowCount));
    m_headerPanelRowCount = value;
    if (value > 1)
        m_defaultLayout = false;
    // RowIndex is derived afresh from StoredRowIndex, which is left untouched, so shrinking the
    // panel loses nothing. A stored row of 2 shows as 1 with two header rows and returns to 2 with
    // three.
    for (int i = 0; i < ColumnCount(); ++i)
        Columns(i)->RowIndex = std::min(Columns(i)->StoredRowIndex, value - 1);
    RefreshLayout();
}

// Turning the flag on rebuilds the layout at once; turning it off only records the choice and
// leaves bands and columns as they are.
void TCustomdxTreeListControl::SetDefaultLayout(bool value)
{
    if (m_defaultLayout == value)
        return;
    m_defaultLayout = value;
    if (value)
        ResetToDefaultLayout();
}

// Reduces the control to one visible band and one header row, with the band headers hidden. The
// work sits between BeginUpdate and EndUpdate, which must stay paired.
void TCustomdxTreeListControl::ResetToDefaultLayout()
{
    BeginUpdate();
    m_showBands = false;
    m_headerPanelRowCount = 1;
    // Popping from the back keeps the first band and its settings. No renumbering is needed here,
    // because the loop below puts every column into band 0.
    while (m_bands.size() > 1)
        m_bands.pop_back();
    if (m_bands.empty())
        AddBand();
    m_bands.front()->SetVisible(true);
    for (int i = 0; i < ColumnCount(); ++i) {
        Columns(i)->SetBandIndex(0);
        Columns(i)->RowIndex = 0;
    }
    RefreshLayout();
    EndUpdate();
}

// Used after a user's change to the bands: it marks the layout as modified besides refreshing it,
// which plain RefreshLayout calls elsewhere in this class do not do.
void TCustomdxTreeListControl::LayoutChanged()
{
    SetLayoutModified(true);
    RefreshLayout();
    if (BandHeaderWidget())
        BandHeaderWidget()->update(BandHeaderRect(0));
}

// A column without a band has index -1, so an index outside the list is answered with bfNone
// instead of being looked up.
TdxTreeListBandFixed TCustomdxTreeListControl::BandFixedOf(int band) const
{
    return band >= 0 && band < BandCount() ? Bands(band)->Fixed() : bfNone;
}

bool TCustomdxTreeListControl::BandMayDrag(int band) const
{
    return band >= 0 && band < BandCount() && !Bands(band)->DisableDragging;
}

bool TCustomdxTreeListControl::BandMayHide(int band) const
{
    return band >= 0 && band < BandCount() && !Bands(band)->DisableCustomizing;
}

// Settles a finished column resize in one of two ways: the band grows to fit its row, or the band
// stays fixed and a neighbour absorbs the change. The column must be in VisibleColumnOrder, since
// its neighbours are found from its place in that order.
void TCustomdxTreeListControl::ColumnResizedByUser(int column, int oldWidth)
{
    TdxTreeListColumn *c = Columns(column);
    const int band = c->BandIndex();
    if (band < 0 || band >= BandCount())
        return;
    std::vector<TdxTreeListColumn *> row; // the column's header row within its band, in display order
    for (int i : VisibleColumnOrder())
        if (Columns(i)->BandIndex() == band && Columns(i)->RowIndex == c->RowIndex)
            row.push_back(Columns(i));
    if (BandHeaderWidthSizing()) {
        // The band takes the total width of this one header row; columns on its other rows do not
        // count.
        int sum = 0;
        for (const TdxTreeListColumn *r : row)
            sum += r->Width();
        Bands(band)->SetWidth(sum);
        return;
    }
    // The band keeps its width: the next column of the row (else the previous one) makes up for it.
    const auto at = std::find(row.begin(), row.end(), c);
    TdxTreeListColumn *neighbour = at + 1 != row.end() ? *(at + 1) : at != row.begin() ? *(at - 1) : nullptr;
    // A column alone in its row has nothing to trade width with, so the resize is undone.
    if (!neighbour) {
        c->m_width = oldWidth;
    } else {
        const int delta = c->Width() - oldWidth;
        const int available = neighbour->Width() - neighbour->MinWidth;
        // Growth is capped by what the neighbour can give up. Going from 100 to 130 beside a
        // neighbour of 50 with minimum 40 takes only 10, giving 110 and 40. Shrinking from 100 to
        // 80 makes delta -20, so the neighbour widens to 70.
        const int taken = std::min(delta, available);
        neighbour->m_width -= taken;
        c->m_width = oldWidth + taken;
    }
    RefreshLayout();
}

// Yields 0 when no band header should appear; otherwise at least one row, even if BandRowCount is
// zero or negative.
int TCustomdxTreeListControl::BandRowCountShown() const
{
    return m_showBands && !m_bands.empty() ? std::max(1, BandRowCount) : 0;
}

std::vector<int> TCustomdxTreeListControl::BandDisplayOrder() const
{
    std::vector<int> order;
    // One pass per fixing kind puts left-fixed bands first and right-fixed bands last, keeping
    // list order within each kind. Bands 0 unfixed, 1 right and 2 left come out as 2, 0, 1.
    for (TdxTreeListBandFixed fixed : {bfLeft, bfNone, bfRight})
        for (size_t i = 0; i < m_bands.size(); ++i)
            if (m_bands[i]->Visible() && m_bands[i]->Fixed() == fixed)
                order.push_back(int(i));
    return order;
}

// Lists visible columns band by band, and within a band by row and then ColIndex. Columns with no
// band, or in a hidden band, drop out; with no bands at all the base class order applies.
std::vector<int> TCustomdxTreeListControl::ColumnDisplayOrder() const
{
    if (m_bands.empty())
        return TCustomdxTreeList::ColumnDisplayOrder();
    std::vector<int> order;
    for (int band : BandDisplayOrder()) {
        std::vector<int> inBand;
        for (int i = 0; i < ColumnCount(); ++i)
            if (Columns(i)->Visible() && Columns(i)->BandIndex() == band)
                inBand.push_back(i);
        // The stable sort leaves columns with equal row and ColIndex in index order, so ties do
        // not change places between calls.
        std::stable_sort(inBand.begin(), inBand.end(), [this](int a, int b) {
            const TdxTreeListColumn *ca = Columns(a), *cb = Columns(b);
            return ca->RowIndex != cb->RowIndex ? ca->RowIndex < cb->RowIndex : ca->ColIndex < cb->ColIndex;
        });
        order.insert(order.end(), inBand.begin(), inBand.end());
    }
    return order;
}

// Finds the span covered by the band's columns in the header and returns it in this control's
// coordinates. Sections at 10 and 60 with widths 50 and 40 give left 10 and width 90 before the
// viewport offset is added.
QRect TCustomdxTreeListControl::BandHeaderRect(int band) const
{
    int left = INT_MAX, right = INT_MIN;
    for (int i = 0; i < ColumnCount(); ++i) {
        if (Columns(i)->BandIndex() != band)
            continue;
        const int section = Model()->viewColumnOf(i);
        // Columns without a section in the view must not widen the span.
        if (section < 0)
            continue;
        const int x = Header()->sectionViewportPosition(section);
        left = std::min(left, x);
        right = std::max(right, x + Header()->sectionSize(section));
    }
    // Nothing was found for this band; the null rectangle returned makes DrawBandHeader skip it.
    if (left == INT_MAX)
        return {};
    const int x0 = View()->viewport()->mapTo(this, QPoint(0, 0)).x();
    const int h = BandHeaderWidget() ? BandHeaderWidget()->height() : 0;
    return QRect(left + x0, 0, right - left, h);
}

void TCustomdxTreeListControl::DrawBandHeader(QPainter &painter, const QRect &rect, int band)
{
    if (!rect.isValid())
        return;
    painter.save();
    painter.fillRect(rect, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, hence the reduction to stay inside.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(IsBandHighlighted(band) ? HlightBandColor : palette().color(QPalette::ButtonText));
    if (ShowLayoutFilter && BandShowsLayoutName(band)) {
        // The layout-name box: the name, a list box and a save button whose look shows the state.
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        const int right = inner.left() + inner.width();
        QRect text = inner.adjusted(3, 0, 0, 0);
        if (inner.width() > 32) {
            // Positions count back from the right edge. For a rect 100 wide starting at 0, inner
            // spans 1 to 98 and right is 99: the box covers 52 to 81, the button 84 to 98, and the
            // text ends at 50, clear of the box.
            const QRect box(right - 47, inner.top(), 30, inner.height());
            const QRect button(right - 15, inner.top(), 15, inner.height());
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.fillRect(button, LayoutState == lsModified   ? palette().color(QPalette::Highlight)
                                     : LayoutState == lsDefaultLayout ? palette().color(QPalette::Mid)
                                                                      : palette().color(QPalette::Light));
            text.setRight(right - 48 - 1);
        }
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, LayoutName);
    } else {
        painter.drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignCenter, Bands(band)->Caption);
    }
    painter.restore();
}

// ---------------------------------------------------------------- layout storage

QString TCustomdxTreeListControl::LayoutSectionPath() const
{
    QString path = IniSectionName;
    if (path.isEmpty()) {
        const QWidget *form = window() != this ? window() : nullptr;
        path = (form ? form->objectName() : QString()) + u'_' + objectName();
    }
    while (path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

void TCustomdxTreeListControl::SaveGridToIni(TIniFile &ini, const QString &section)
{
    ini.WriteBool(section, QStringLiteral("ShowGrid"), ShowGrid);
    ini.WriteBool(section, QStringLiteral("ShowPreviewGrid"), ShowPreviewGrid);
    ini.WriteInteger(section, QStringLiteral("BandRowCount"), BandRowCount);
    ini.WriteInteger(section, QStringLiteral("DefaultRowHeight"), DefaultRowHeight);
    // With automatic header height, -1 is stored in place of a count; LoadGridFromIni accepts only
    // positive values and so keeps the current row count.
    ini.WriteInteger(section, QStringLiteral("HeaderPanelRowCount"),
                     Options().testFlag(aoAutoHeaderPanelHeight) ? -1 : m_headerPanelRowCount);
}

// Each current value doubles as the default, so a missing key leaves that setting alone. This must
// run before columns are loaded, because LoadColumnFromIni limits their rows by the header row
// count set here.
void TCustomdxTreeListControl::LoadGridFromIni(TIniFile &ini, const QString &section)
{
    ShowGrid = ini.ReadBool(section, QStringLiteral("ShowGrid"), ShowGrid);
    ShowPreviewGrid = ini.ReadBool(section, QStringLiteral("ShowPreviewGrid"), ShowPreviewGrid);
    BandRowCount = ini.ReadInteger(section, QStringLiteral("BandRowCount"), BandRowCount);
    DefaultRowHeight = ini.ReadInteger(section, QStringLiteral("DefaultRowHeight"), DefaultRowHeight);
    const int rows = ini.ReadInteger(section, QStringLiteral("HeaderPanelRowCount"), m_headerPanelRowCount);
    if (rows > 0)
        SetHeaderPanelRowCount(rows);
}

void TCustomdxTreeListControl::SaveColumnToIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column)
{
    const int band = column->BandIndex();
    ini.WriteInteger(section, QStringLiteral("BandIndex"), band);
    if (band >= 0 && band < BandCount())
        ini.WriteString(section, QStringLiteral("BandName"), Bands(band)->Name());
    ini.WriteInteger(section, QStringLiteral("RowIndex"), column->RowIndex);
    ini.WriteInteger(section, QStringLiteral("ColIndex"), column->ColIndex);
    ini.WriteBool(section, QStringLiteral("Visible"), column->Visible());
    ini.WriteInteger(section, QStringLiteral("Index"), column->Index());
    ini.WriteInteger(section, QStringLiteral("Width"), column->Width());
    const int sorted = column->Sorted() == csDown ? 1 : column->Sorted() == csUp ? 2 : 0;
    ini.WriteInteger(section, QStringLiteral("Sorted"), sorted);
    // The rank counts sorted columns with a lower index: if columns 0, 2 and 5 are sorted, column
    // 5 gets 2. An unsorted column gets -1.
    int sortedOrder = -1;
    if (column->Sorted() != csNone) {
        sortedOrder = 0;
        for (int i = 0; i < column->Index(); ++i)
            if (Columns(i)->Sorted() != csNone)
                ++sortedOrder;
    }
    ini.WriteInteger(section, QStringLiteral("SortedOrder"), sortedOrder);
    ini.WriteInteger(section, QStringLiteral("StoredRowIndex"), column->StoredRowIndex);
}

void TCustomdxTreeListControl::LoadColumnFromIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column)
{
    int band = ini.ReadInteger(section, QStringLiteral("BandIndex"), column->BandIndex());
    // A saved name that matches a band overrides the saved position, so columns find their band
    // even if the bands are now in another order. Without a match the position stands.
    if (LoadBandsByName)
        if (TdxTreeListBand *b = FindBandByName(ini.ReadString(section, QStringLiteral("BandName"), QString())))
            band = b->Index();
    column->SetBandIndex(band);
    column->StoredRowIndex = ini.ReadInteger(section, QStringLiteral("StoredRowIndex"), column->StoredRowIndex);
    // A saved row beyond the current header panel is pulled back to the last one: row 3 with two
    // header rows becomes 1.
    column->RowIndex = std::min(ini.ReadInteger(section, QStringLiteral("RowIndex"), column->RowIndex),
                                m_headerPanelRowCount - 1);
    column->SetVisible(ini.ReadBool(section, QStringLiteral("Visible"), column->Visible()));
    column->SetWidth(ini.ReadInteger(section, QStringLiteral("Width"), column->Width()));
    const int sorted = ini.ReadInteger(section, QStringLiteral("Sorted"), -1);
    // The default of -1 means no sort state was saved, so the column's present sorting is kept; a
    // stored 0 clears it.
    if (sorted >= 0)
        column->SetSorted(sorted == 1 ? csDown : sorted == 2 ? csUp : csNone);
}

// Writes the layout afresh, erasing the old sections first so that bands and columns since removed
// leave no entries behind. A band with SaveToIni off is left out together with its columns.
void TCustomdxTreeListControl::SaveToRegIni(TIniFile &ini, const QString &path)
{
    QString p = path;
    while (p.endsWith(u'\\'))
        p.chop(1);
    for (const QString &s : ini.ReadSections())
        if (s.startsWith(p))
            ini.EraseSection(s);
    SaveGridToIni(ini, p);
    for (int i = 0; i < BandCount(); ++i) {
        const TdxTreeListBand *b = Bands(i);
        if (!b->SaveToIni)
            continue;
        // The section number is the band's position, so skipped bands leave gaps in the numbering,
        // which loading tolerates.
        const QString s = p + QStringLiteral("\\Band\\Band") + QString::number(i);
        ini.WriteString(s, QStringLiteral("Name"), b->Name());
        ini.WriteInteger(s, QStringLiteral("ID"), b->ID);
        ini.WriteBool(s, QStringLiteral("Visible"), b->Visible());
        ini.WriteInteger(s, QStringLiteral("Index"), i);
        ini.WriteInteger(s, QStringLiteral("Width"), b->Width());
        if (b->QVNCanCustomizeCaption)
            ini.WriteString(s, QStringLiteral("CustomCaption"), b->Caption);
    }
    for (int i = 0; i < ColumnCount(); ++i) {
        TdxTreeListColumn *c = Columns(i);
        const int band = c->BandIndex();
        if (band >= 0 && band < BandCount() && !Bands(band)->SaveToIni)
            continue;
        SaveColumnToIni(ini, p + QStringLiteral("\\Columns\\") + c->Name(), c);
    }
}

// Applies a stored layout to the bands and columns that already exist; it creates none. If the
// main section is absent, nothing changes.
void TCustomdxTreeListControl::LoadFromRegIni(TIniFile &ini, const QString &path)
{
    QString p = path;
    while (p.endsWith(u'\\'))
        p.chop(1);
    if (!ini.SectionExists(p))
        return;
    BeginUpdate();
    LoadGridFromIni(ini, p);
    for (int i = 0; i < BandCount(); ++i) {
        const QString s = p + QStringLiteral("\\Band\\Band") + QString::number(i);
        if (!ini.SectionExists(s))
            continue;
        TdxTreeListBand *b = Bands(i);
        b->SetVisible(ini.ReadBool(s, QStringLiteral("Visible"), b->Visible()));
        b->SetWidth(ini.ReadInteger(s, QStringLiteral("Width"), b->Width()));
        if (b->QVNCanCustomizeCaption)
            b->Caption = ini.ReadString(s, QStringLiteral("CustomCaption"), b->Caption);
    }
    const QString prefix = p + QStringLiteral("\\Columns\\");
    std::vector<std::pair<int, TdxTreeListColumn *>> indexes;
    for (const QString &s : ini.ReadSections()) {
        if (!s.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString name = s.mid(prefix.size());
        TdxTreeListColumn *c = ColumnByName(name);
        // Names with this prefix that match no column directly get a second lookup through
        // FindGroupColumnIndex, whose result is range-checked before use.
        if (!c && name.startsWith(QLatin1String("ELEMENT_ID_"))) {
            const int found = FindGroupColumnIndex(name);
            c = found >= 0 && found < ColumnCount() ? Columns(found) : nullptr;
        }
        if (!c)
            continue;
        LoadColumnFromIni(ini, s, c);
        indexes.emplace_back(ini.ReadInteger(s, QStringLiteral("Index"), c->Index()), c);
    }
    // Indexes are applied only after all columns are read, lowest first: saved positions A 2, B 0,
    // C 1 are set as B, C, A. The list holds column pointers because a column's index can change
    // while the others are being placed.
    std::sort(indexes.begin(), indexes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[index, column] : indexes)
        column->SetIndex(index);
    EndUpdate();
}

void TCustomdxTreeListControl::LoadFromIniFile(const QString &fileName)
{
    TIniFile ini(fileName);
    LoadFromRegIni(ini, LayoutSectionPath());
}

void TCustomdxTreeListControl::SaveToIniFile(const QString &fileName)
{
    TIniFile ini(fileName);
    SaveToRegIni(ini, LayoutSectionPath());
    ini.UpdateFile();
}

// ---------------------------------------------------------------- hook bodies

void TCustomdxTreeListControl::CreateBandClick()
{
    QString caption;
    if (!AskBandCaption || !AskBandCaption(caption))
        return;
    TdxTreeListBand *band = AddBand();
    band->Caption = caption;
    LayoutChanged();
}

void TCustomdxTreeListControl::DeleteBandClick()
{
    TdxTreeListCustomizeForm *form = CustomizeForm();
    if (!form || !form->BandsList()->currentItem())
        return;
    // The list item carries its band's position in the user role, which is the kind of index
    // DeleteBand expects.
    DeleteBand(form->BandsList()->currentItem()->data(Qt::UserRole).toInt());
    LayoutChanged();
}

bool TCustomdxTreeListControl::BandHasLayoutBox(int band)
{
    return band >= 0 && band < BandCount() && Bands(band)->Fixed() != bfNone;
}

bool TCustomdxTreeListControl::BandShowsLayoutName(int band)
{
    return band >= 0 && band < BandCount() && Bands(band)->Fixed() != bfNone;
}

bool TCustomdxTreeListControl::IsBandHighlighted(int band)
{
    return band >= 0 && band < BandCount() && Bands(band)->Highlighted;
}

// Translates a QelBandIndex into a band by linear search, first match first. The result is null if
// no band carries that number.
TdxTreeListBand *TCustomdxTreeListControl::bandByQelIndex(int qelBandIndex) const
{
    for (const auto &b : m_bands)
        if (b->QelBandIndex == qelBandIndex)
            return b.get();
    return nullptr;
}

// True only if the column belongs to the band recorded by SetHighlightedBand and that band's own
// flag is still on. The test for -1 keeps columns numbered -1 from matching when no band is
// recorded.
bool TCustomdxTreeListControl::IsColumnHighlighted(int column)
{
    if (column < 0 || column >= ColumnCount() || m_highlightedBand == -1 ||
        m_highlightedBand != Columns(column)->QelBandIndex)
        return false;
    const TdxTreeListBand *band = bandByQelIndex(m_highlightedBand);
    return band && band->Highlighted;
}

// On: band is a position. Off: band is a QelBandIndex, or -1 for the first highlighted band.
void TCustomdxTreeListControl::SetBandHighlight(int band, bool on)
{
    if (on) {
        if (band >= 0 && band < BandCount())
            Bands(band)->Highlighted = true;
        return;
    }
    for (const auto &b : m_bands) {
        if (band == -1 ? b->Highlighted : b->QelBandIndex == band) {
            b->Highlighted = false;
            // Only a visible band has a header to repaint. The rectangle is looked up by position,
            // hence the conversion from pointer to index.
            if (b->Visible() && BandHeaderWidget())
                BandHeaderWidget()->update(BandHeaderRect(BandIndexOf(b.get())));
            break;
        }
    }
}

void TCustomdxTreeListControl::InvalidateColumnHeaders()
{
    Header()->viewport()->update();
}

// Unlike IsColumnHighlighted, this looks only at the flag of the column's band and ignores which
// band is recorded as highlighted.
bool TCustomdxTreeListControl::IsColumnBandHighlighted(int column)
{
    if (column < 0 || column >= ColumnCount())
        return false;
    const TdxTreeListBand *band = bandByQelIndex(Columns(column)->QelBandIndex);
    return band && band->Highlighted;
}

// Compares two stored QelBandIndex values, so moving bands about does not by itself count as a
// change.
bool TCustomdxTreeListControl::HighlightChanged()
{
    return m_highlightedBand != m_previousHighlightedBand;
}

// Takes a position but stores the band's QelBandIndex, which GetHighlightedBand returns as is.
// Position 1 with QelBandIndex 7 reads back as 7, so the result must not be used as a position. An
// invalid position stores -1.
void TCustomdxTreeListControl::SetHighlightedBand(int band)
{
    m_highlightedBand = band >= 0 && band < BandCount() ? Bands(band)->QelBandIndex : -1;
}

int TCustomdxTreeListControl::GetHighlightedBand()
{
    return m_highlightedBand;
}

void TCustomdxTreeListControl::SetPreviousHighlightedBand(int band)
{
    m_previousHighlightedBand = band >= 0 && band < BandCount() ? Bands(band)->QelBandIndex : -1;
}

bool TCustomdxTreeListControl::GetColumnDisableCaption(int column)
{
    return column >= 0 && column < ColumnCount() && Columns(column)->DisableCaption;
}

void TCustomdxTreeListControl::GetColumnCaptionText(int column, QString &text)
{
    text = column >= 0 && column < ColumnCount() ? Columns(column)->Caption : QString();
}

// A column whose filter is disabled reports 0 whatever its FilterState holds, the same answer as
// for an invalid column.
quint8 TCustomdxTreeListControl::GetFilterButtonState(int column)
{
    if (column < 0 || column >= ColumnCount() || Columns(column)->DisableFilter())
        return 0;
    return Columns(column)->FilterState;
}

int TCustomdxTreeListControl::GetHeaderImageIndex(int column)
{
    return column >= 0 && column < ColumnCount() ? Columns(column)->HeaderImageIndex() : -1;
}

bool TCustomdxTreeListControl::IsNumericSortColumn(int column)
{
    return column >= 0 && column < ColumnCount() && Columns(column)->NumericSort;
}
