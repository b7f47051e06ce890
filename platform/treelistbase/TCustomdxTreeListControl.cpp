/*
 * Keeps a tree list's columns grouped into bands: it orders and paints the bands, and stores and
 * restores the layout in an ini file or the registry file. The control owns its bands in one
 * vector, and columns refer to them by position, so code that inserts, removes or moves a band
 * must renumber the columns too. A second number, QelBandIndex, ties columns to bands for
 * highlighting and is left alone when bands move. While the control is being read, band changes
 * first save copies of the bands, which Loaded merges back before it applies stored settings. The
 * destructor writes the settings out again.
 */
#include "platform/treelistbase/TCustomdxTreeListControl.h"

#include "platform/base/IniFile.h"
#include "platform/base/Registry.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QUuid>

TCustomdxTreeListControl::TCustomdxTreeListControl(QWidget *parent) : TCustomdxTreeList(parent) {}

TCustomdxTreeListControl::~TCustomdxTreeListControl()
{
    // A destructor is noexcept by default, so an exception leaving it would end the program; a
    // failed save is only logged.
    try {
        StoreSettings();
    } catch (const std::exception &e) {
        qWarning("tree-list settings of %s not stored: %s", qPrintable(objectName()), e.what());
    }
}

// Turns the 38 characters of the braced form into 32 upper-case hex digits. The result has no line
// break, so it can be stored as a band name.
QString BandIdText(const QUuid &guid)
{
    // The registry form without braces and hyphens.
    QString text = guid.toString(QUuid::WithBraces).toUpper();
    text.remove(u'{').remove(u'}').remove(u'-');
    return text;
}

QString NewBandId()
{
    return BandIdText(QUuid::createUuid());
}

// The control owns the new band. The returned pointer survives MoveBand, which moves only the
// owning pointers, and ends when the band is deleted.
TdxTreeListBand *TCustomdxTreeListControl::AddBand()
{
    // The copies must be taken before the vector changes, or the new band would be among them.
    if (m_reading) // the bands as the previous change left them
        takeBandSnapshot();
    m_bands.push_back(std::make_unique<TdxTreeListBand>(this));
    // Numbers come from a counter that is not wound back on deletion, so a later band does not get
    // the number of a deleted one here.
    m_bands.back()->ID = m_nextBandId++;
    RefreshLayout();
    return m_bands.back().get();
}

// Adds copies of the bands whose names the snapshot lacks. The first copy of a name stays as it
// is, so repeated calls during one reading keep the earliest state of each band and append only
// bands that are new since then.
void TCustomdxTreeListControl::takeBandSnapshot()
{
    for (const auto &b : m_bands) {
        const bool known = std::any_of(m_bandSnapshot.begin(), m_bandSnapshot.end(),
                                       [&b](const auto &copy) { return copy->Name() == b->Name(); });
        if (known)
            continue;
        auto copy = std::make_unique<TdxTreeListBand>(this);
        copy->Assign(*b);
        m_bandSnapshot.push_back(std::move(copy));
    }
}

// Merges the saved copies into the current bands: a band missing by name is created from its copy,
// an existing one keeps its own properties, and both go to the position the copy had. Does nothing
// when no snapshot was taken, so it may also be called outside reading.
void TCustomdxTreeListControl::ApplyBandSnapshot()
{
    if (m_bandSnapshot.empty())
        return;
    // The snapshot is taken out of the member first, so that it is used once and a later call
    // finds it empty.
    const auto snapshot = std::move(m_bandSnapshot);
    m_bandSnapshot.clear();
    // With the flag still set, AddBand and MoveBand below would start a new snapshot while this
    // one is being applied.
    const bool reading = std::exchange(m_reading, false);
    for (size_t position = 0; position < snapshot.size(); ++position) {
        const TdxTreeListBand &copy = *snapshot[position];
        TdxTreeListBand *band = FindBandByName(copy.Name());
        if (!band) {
            band = AddBand();
            band->Assign(copy);
        }
        // Positions are filled from the front. The limit is needed when there are fewer bands than
        // copies, for example when two copies whose names differ only in case find the same band.
        MoveBand(BandIndexOf(band), std::min(int(position), BandCount() - 1));
    }
    m_reading = reading;
    RefreshLayout();
}

// The flag is stored in any case. Only when it is switched on while designing are the present band
// positions frozen into QelBandIndex, for bands and columns alike, so that the pairs still match
// after later moves.
void TCustomdxTreeListControl::SetChangeQelbandIndex(bool value, bool designing)
{
    m_changeQelbandIndex = value;
    if (!value || !designing)
        return;
    for (int i = 0; i < BandCount(); ++i)
        Bands(i)->QelBandIndex = i;
    for (int i = 0; i < ColumnCount(); ++i)
        Columns(i)->QelBandIndex = Columns(i)->BandIndex();
}

// Frees the band and closes the gap in the numbering. Pointers to this band are invalid
// afterwards; an index out of range is ignored.
void TCustomdxTreeListControl::DeleteBand(int index)
{
    if (index < 0 || index >= BandCount())
        return;
    if (m_reading)
        takeBandSnapshot();
    m_bands.erase(m_bands.begin() + index);
    if (!IsUpdating()) {
        HlightBandColor = palette().color(QPalette::Highlight);
        HlightColColor = HlightBandColor;
    }
    // Columns of the freed band lose it; those of later bands follow their band down.
    auto shift = [index](int b) { return b == index ? -1 : b > index ? b - 1 : b; };
    for (int i = 0; i < ColumnCount(); ++i) {
        TdxTreeListColumn *c = Columns(i);
        c->HomeBandIndex = shift(c->HomeBandIndex);
        c->m_bandIndex = shift(c->BandIndex());
    }
    RefreshLayout();
}

// Compares addresses, not names, and gives -1 for a band that is not in this control.
int TCustomdxTreeListControl::BandIndexOf(const TdxTreeListBand *band) const
{
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].get() == band)
            return int(i);
    return -1;
}

// Ignores letter case, unlike bandOfSection, which compares exactly. An empty name finds nothing,
// even if there are bands without a name.
TdxTreeListBand *TCustomdxTreeListControl::FindBandByName(const QString &name) const
{
    for (const auto &b : m_bands)
        if (!name.isEmpty() && b->Name().compare(name, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

// The target is the position the band has after the move, not the gap it is dropped into. Invalid
// positions and a move onto itself change nothing.
void TCustomdxTreeListControl::MoveBand(int from, int to)
{
    if (from < 0 || from >= BandCount() || to < 0 || to >= BandCount() || from == to)
        return;
    if (m_reading)
        takeBandSnapshot();
    auto band = std::move(m_bands[size_t(from)]);
    m_bands.erase(m_bands.begin() + from);
    // After the erase there is one band fewer, so the highest valid target equals the end of the
    // vector, where insert is still allowed.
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

void TCustomdxTreeListControl::SetHeaderPanelRowCount(int value)
{
    // std::clamp needs its lower bound not above the upper one, hence the inner max for a maximum
    // below 1.
    value = std::clamp(value, 1, std::max(1, HeaderPanelMaxRowCount));
    m_headerPanelRowCount = value;
    if (value > 1)
        m_defaultLayout = false;
    // The row is derived from StoredRowIndex, which is not changed here, so reducing the count
    // loses nothing: a column stored in row 2 shows in row 1 with two rows and returns to row 2
    // with three.
    for (int i = 0; i < ColumnCount(); ++i)
        Columns(i)->RowIndex = std::min(Columns(i)->StoredRowIndex, value - 1);
    RefreshLayout();
}

// Only the change from off to on rebuilds the layout. Switching it off keeps the bands and columns
// as they stand.
void TCustomdxTreeListControl::SetDefaultLayout(bool value)
{
    if (m_defaultLayout == value)
        return;
    m_defaultLayout = value;
    if (value)
        ResetToDefaultLayout();
}

// Leaves one visible band that holds the columns in a single header row, with the band headers
// switched off. The first band survives with its name and caption; the others are freed.
void TCustomdxTreeListControl::ResetToDefaultLayout()
{
    TTreeListUpdateLock lock(*this);
    m_showBands = false;
    m_headerPanelRowCount = 1;
    // Bands are dropped without renumbering the columns, which may point past the last band until
    // the loop below gives each of them band 0.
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
}

// To be called after the user has changed the bands, as the click methods below do; it marks the
// layout as modified, which RefreshLayout alone is not asked to do here.
void TCustomdxTreeListControl::LayoutChanged()
{
    SetLayoutModified(true);
    RefreshLayout();
    if (BandHeaderWidget())
        BandHeaderWidget()->update(BandHeaderRect(0));
}

// Answers bfNone for an index out of range, so a column without a band (-1) can be passed without
// a check. The two methods below answer false in that case.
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

// Called after the column already has its new width. Either the band grows or shrinks with it, or
// the change is balanced within the same header row. The column must be visible, because the
// search for its neighbour relies on finding it in the row.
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
        // The band takes the total width of this header row; other rows of the band do not count.
        int sum = 0;
        for (const TdxTreeListColumn *r : row)
            sum += r->Width();
        Bands(band)->SetWidth(sum);
        return;
    }
    // The band keeps its width: the next column of the row (else the previous one) makes up for it.
    const auto at = std::find(row.begin(), row.end(), c);
    TdxTreeListColumn *neighbour = at + 1 != row.end() ? *(at + 1) : at != row.begin() ? *(at - 1) : nullptr;
    // A column alone in its row has nobody to trade width with, so it goes back to its old width.
    if (!neighbour) {
        c->m_width = oldWidth;
    } else {
        const int delta = c->Width() - oldWidth;
        const int available = neighbour->Width() - neighbour->MinWidth;
        // From 100 to 150 with a neighbour of 80 and a minimum of 50: delta is 50, available 30,
        // so 30 is taken and the widths become 130 and 50. The sum stays 180. When the column
        // shrinks, delta is negative and the neighbour grows by the same amount.
        const int taken = std::min(delta, available);
        neighbour->m_width -= taken;
        c->m_width = oldWidth + taken;
    }
    RefreshLayout();
}

// Zero means that no band header is shown; otherwise at least one row is reported, even if
// BandRowCount is smaller.
int TCustomdxTreeListControl::BandRowCountShown() const
{
    return m_showBands && !m_bands.empty() ? std::max(1, BandRowCount) : 0;
}

// Lists visible bands by fixed side first and by position second. If band 0 is not fixed, band 1
// is fixed right and band 2 is fixed left, the result is 2, 0, 1.
std::vector<int> TCustomdxTreeListControl::BandDisplayOrder() const
{
    std::vector<int> order;
    for (TdxTreeListBandFixed fixed : {bfLeft, bfNone, bfRight})
        for (size_t i = 0; i < m_bands.size(); ++i)
            if (m_bands[i]->Visible() && m_bands[i]->Fixed() == fixed)
                order.push_back(int(i));
    return order;
}

// Walks the bands in display order and sorts the columns within each one. Columns without a band
// or in a hidden band do not appear in the result, though their own Visible flag may be set.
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
        // Header row first, then place in the row. Columns equal in both keep their index order
        // because the sort is stable.
        std::stable_sort(inBand.begin(), inBand.end(), [this](int a, int b) {
            const TdxTreeListColumn *ca = Columns(a), *cb = Columns(b);
            return ca->RowIndex != cb->RowIndex ? ca->RowIndex < cb->RowIndex : ca->ColIndex < cb->ColIndex;
        });
        order.insert(order.end(), inBand.begin(), inBand.end());
    }
    return order;
}

// Covers the band from the left edge of its leftmost shown column to the right edge of its
// rightmost, in the control's coordinates. A band without shown columns gives a null rectangle,
// which DrawBandHeader skips.
QRect TCustomdxTreeListControl::BandHeaderRect(int band) const
{
    int left = INT_MAX, right = INT_MIN;
    for (int i = 0; i < ColumnCount(); ++i) {
        if (Columns(i)->BandIndex() != band)
            continue;
        const int section = Model()->viewColumnOf(i);
        if (section < 0)
            continue;
        const int x = Header()->sectionViewportPosition(section);
        left = std::min(left, x);
        right = std::max(right, x + Header()->sectionSize(section));
    }
    if (left == INT_MAX)
        return {};
    // Section positions are relative to the viewport, so its offset within the control has to be
    // added.
    const int x0 = View()->viewport()->mapTo(this, QPoint(0, 0)).x();
    const int h = BandHeaderWidget() ? BandHeaderWidget()->height() : 0;
    return QRect(left + x0, 0, right - left, h);
}

void TCustomdxTreeListControl::DrawBandHeader(QPainter &painter, const QRect &rect, int band)
{
    if (!rect.isValid())
        return;
    // A handler that reports the band as done replaces the drawing below. It runs before
    // painter.save(), so pen or brush changes it makes stay with the painter.
    if (OnCustomDrawBand) {
        QColor colour = BandColor.isValid() ? BandColor : palette().color(QPalette::Button);
        QString text = Bands(band)->Caption;
        bool done = false;
        OnCustomDrawBand(this, band, painter, rect, colour, text, done);
        if (done)
            return;
    }
    painter.save();
    painter.fillRect(rect, BandColor.isValid() ? BandColor : palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    // drawRect draws its right and bottom lines one pixel outside the rectangle's size, so it is
    // reduced by one to keep the border inside.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(IsBandHighlighted(band)     ? HlightBandColor
                   : HeaderFontColor.isValid() ? HeaderFontColor
                                               : palette().color(QPalette::ButtonText));
    if (ShowLayoutFilter && BandShowsLayoutName(band)) {
        // The layout-name box: the name, a list box and a save button whose look shows the state.
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        // One past the last pixel, unlike QRect::right(), so widths can be subtracted from it
        // directly.
        const int right = inner.left() + inner.width();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRect text = rtl ? inner.adjusted(0, 0, -3, 0) : inner.adjusted(3, 0, 0, 0);
        // With inner from 0 and 100 wide, the box covers 53 to 82, the button 85 to 99, and the
        // text ends at 51. Right to left, the button covers 0 to 14, the box 17 to 46, and the
        // text starts at 48. A narrow band shows the name alone.
        if (inner.width() > 32) {
            // Right to left, the box and the button stand at the same distances from the left edge.
            QRect box(right - 47, inner.top(), 30, inner.height());
            QRect button(right - 15, inner.top(), 15, inner.height());
            if (rtl) {
                box.moveLeft(inner.left() + 17);
                button.moveLeft(inner.left());
            }
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.fillRect(button, LayoutState == lsModified        ? palette().color(QPalette::Highlight)
                                     : LayoutState == lsDefaultLayout ? palette().color(QPalette::Mid)
                                                                      : palette().color(QPalette::Light));
            if (rtl)
                text.setLeft(inner.left() + 48);
            else
                text.setRight(right - 48 - 1);
        }
        painter.drawText(text, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, LayoutName);
    } else {
        painter.drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignCenter, Bands(band)->Caption);
    }
    painter.restore();
}

// ---------------------------------------------------------------- layout storage

QString TCustomdxTreeListControl::LayoutSectionPath() const
{
    // An explicit section name wins. Otherwise form and control names are joined, as in
    // "MainForm_Tree1"; a control that is its own window gets "_Tree1". Controls without distinct
    // names would therefore share a section.
    QString path = IniSectionName;
    if (path.isEmpty()) {
        const QWidget *form = window() != this ? window() : nullptr;
        path = (form ? form->objectName() : QString()) + u'_' + objectName();
    }
    // Sub-sections add their own backslash, so one left at the end would double it and give
    // different section names.
    while (path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

namespace
{

QString withoutTrailingDelimiters(QString path)
{
    while (path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

// Builds the section of one band: path "Tree1" and number 0 give "Tree1\Band\Band0". Saving and
// loading both go through here, so the names agree.
QString bandSection(const QString &path, int i)
{
    return path + QStringLiteral("\\Band\\Band") + QString::number(i);
}

// Order keys compare as text, the number right-aligned in 11 characters.
QString orderKey(int value)
{
    // Without the padding "10" would sort before "9". Eleven characters hold the longest 32-bit
    // number, -2147483648.
    return QString::number(value).rightJustified(11, u' ');
}

} // namespace

// Writes the settings of the list and one section for each band that may be stored. Sections are
// numbered by band position, so a skipped band leaves its number unused.
void TCustomdxTreeListControl::SaveGridToIni(TIniFile &ini, const QString &section)
{
    ini.WriteBool(section, QStringLiteral("ShowGrid"), ShowGrid);
    ini.WriteBool(section, QStringLiteral("ShowPreviewGrid"), ShowPreviewGrid);
    ini.WriteInteger(section, QStringLiteral("BandRowCount"), BandRowCount);
    ini.WriteInteger(section, QStringLiteral("DefaultRowHeight"), DefaultRowHeight);
    // -1 stands for an automatic row count; LoadGridFromIni then leaves both the option and the
    // current count alone.
    ini.WriteInteger(section, QStringLiteral("HeaderPanelRowCount"),
                     Options().testFlag(aoAutoHeaderPanelHeight) ? -1 : m_headerPanelRowCount);
    for (int i = 0; i < BandCount(); ++i) {
        const TdxTreeListBand *b = Bands(i);
        // A value runs to the end of its line: a band name with a line break cannot be stored.
        if (!b->SaveToIni || b->Name().contains(u'\r') || b->Name().contains(u'\n'))
            continue;
        const QString s = bandSection(section, i);
        ini.WriteString(s, QStringLiteral("Name"), b->Name());
        ini.WriteInteger(s, QStringLiteral("ID"), b->ID);
        ini.WriteBool(s, QStringLiteral("Visible"), b->Visible());
        ini.WriteInteger(s, QStringLiteral("Index"), i);
        ini.WriteInteger(s, QStringLiteral("Width"), b->Width());
        // Line breaks are taken out of a caption because it is only shown, whereas a name is used
        // for matching and must not be altered.
        if (b->QVNCanCustomizeCaption)
            ini.WriteString(s, QStringLiteral("CustomCaption"),
                            QString(b->Caption).remove(u'\r').remove(u'\n'));
    }
}

// Each read passes the current value as default, so a key missing from the file changes nothing.
// The row count is set through its setter, which limits it and renews the columns' rows.
void TCustomdxTreeListControl::LoadGridFromIni(TIniFile &ini, const QString &section)
{
    ShowGrid = ini.ReadBool(section, QStringLiteral("ShowGrid"), ShowGrid);
    ShowPreviewGrid = ini.ReadBool(section, QStringLiteral("ShowPreviewGrid"), ShowPreviewGrid);
    BandRowCount = ini.ReadInteger(section, QStringLiteral("BandRowCount"), BandRowCount);
    DefaultRowHeight = ini.ReadInteger(section, QStringLiteral("DefaultRowHeight"), DefaultRowHeight);
    const int rows = ini.ReadInteger(section, QStringLiteral("HeaderPanelRowCount"), m_headerPanelRowCount);
    if (rows != -1) {
        SetOptions(Options() & ~TdxTreeListOptions(aoAutoHeaderPanelHeight));
        SetHeaderPanelRowCount(rows);
    }
}

void TCustomdxTreeListControl::SaveColumnToIni(TIniFile &ini, const QString &section,
                                               TdxTreeListColumn *column)
{
    const int band = column->BandIndex();
    ini.WriteInteger(section, QStringLiteral("BandIndex"), band);
    // A band name with a line break is not stored (nor is its band): the column keeps its band index.
    if (band >= 0 && band < BandCount() && IsIniWritableValue(Bands(band)->Name()))
        ini.WriteString(section, QStringLiteral("BandName"), Bands(band)->Name());
    ini.WriteInteger(section, QStringLiteral("RowIndex"), column->RowIndex);
    ini.WriteInteger(section, QStringLiteral("ColIndex"), column->ColIndex);
    ini.WriteBool(section, QStringLiteral("Visible"), column->Visible());
    ini.WriteInteger(section, QStringLiteral("Index"), column->Index());
    ini.WriteInteger(section, QStringLiteral("Width"), column->Width());
    // Stored as 1 for csDown, 2 for csUp and 0 for unsorted; LoadColumnFromIni reads the same
    // numbers back and treats others as unsorted.
    const int sorted = column->Sorted() == csDown ? 1 : column->Sorted() == csUp ? 2 : 0;
    ini.WriteInteger(section, QStringLiteral("Sorted"), sorted);
    // The rank of this column among the sorted ones, by column index: if columns 1 and 4 are
    // sorted, they get 0 and 1. An unsorted column gets -1.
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

void TCustomdxTreeListControl::LoadColumnFromIni(TIniFile &ini, const QString &section,
                                                 TdxTreeListColumn *column)
{
    // Visibility comes first because it decides below whether the sorting is read: a column that
    // is hidden after this loses its sorting.
    column->SetVisible(ini.ReadBool(section, QStringLiteral("Visible"), column->Visible()));
    column->SetWidth(ini.ReadInteger(section, QStringLiteral("Width"), column->Width()));
    if (column->Visible()) {
        const int current = column->Sorted() == csDown ? 1 : column->Sorted() == csUp ? 2 : 0;
        const int sorted = ini.ReadInteger(section, QStringLiteral("Sorted"), current);
        column->SetSorted(sorted == 1 ? csDown : sorted == 2 ? csUp : csNone);
        column->PendingSortOrder = ini.ReadInteger(section, QStringLiteral("SortedOrder"), -1);
    } else {
        column->SetSorted(csNone);
        column->PendingSortOrder = -1;
    }
}

// Writes the whole layout under one path. With iniFile set, old sections are erased first, so
// columns and bands that no longer exist leave nothing behind; without it, existing sections stay
// and only the keys written here are replaced.
void TCustomdxTreeListControl::SaveToRegIni(TIniFile &ini, const QString &path, bool iniFile)
{
    const QString p = withoutTrailingDelimiters(path);
    // A section name the file cannot hold would break the lines after it: such a layout is not written.
    if (!IsIniWritableSection(p))
        return;
    if (iniFile) // the view's own section and its sub-sections go; "Tree10" is not a part of "Tree1"
        for (const QString &s : ini.ReadSections())
            if (s.compare(p, Qt::CaseInsensitive) == 0 || s.startsWith(p + u'\\', Qt::CaseInsensitive))
                ini.EraseSection(s);
    SaveGridToIni(ini, p);
    for (int i = 0; i < ColumnCount(); ++i) {
        TdxTreeListColumn *c = Columns(i);
        const int band = c->BandIndex();
        // Columns go unsaved together with a band that is not to be saved. Columns without a band
        // are written.
        if (band >= 0 && band < BandCount() && !Bands(band)->SaveToIni)
            continue;
        if (!IsIniWritableSection(c->Name()))
            continue;
        SaveColumnToIni(ini, p + QStringLiteral("\\Columns\\") + c->Name(), c);
    }
}

// Finds the band a section describes, or null. With byIdFirst a stored ID decides, and the name is
// tried only if the ID is absent or matches no band.
TdxTreeListBand *TCustomdxTreeListControl::bandOfSection(TIniFile &ini, const QString &section,
                                                         bool byIdFirst) const
{
    if (byIdFirst) {
        const int id = ini.ReadInteger(section, QStringLiteral("ID"), -1);
        for (const auto &b : m_bands)
            if (id != -1 && b->ID == id)
                return b.get();
    }
    const QString name = ini.ReadString(section, QStringLiteral("Name"), QString());
    for (const auto &b : m_bands)
        if (b->Name() == name) // exact: layout files tell bands apart by letter case
            return b.get();
    return nullptr;
}

// Applies a stored layout to the bands and columns the list has. The steps depend on each other:
// the row count limits the column rows, and bands must stand in their final order before columns
// are assigned by band number. Bands are only matched here, not created.
void TCustomdxTreeListControl::LoadFromRegIni(TIniFile &ini, const QString &path)
{
    const QString p = withoutTrailingDelimiters(path);
    {
        TTreeListUpdateLock lock(*this);
        LoadGridFromIni(ini, p);

        // Bands: matched by collection id, else by name; or, by name only, in the file's order.
        std::vector<std::pair<QString, TdxTreeListBand *>> bandKeys;
        // Visibility is left alone for fixed bands and for hidden bands that may not be
        // customized. If two sections lead to the same band, later values overwrite earlier ones,
        // but the first Index counts, so the band is moved only once.
        auto readBand = [&](const QString &s, TdxTreeListBand *b) {
            if (b->Fixed() == bfNone && (b->Visible() || !b->DisableCustomizing))
                b->SetVisible(ini.ReadBool(s, QStringLiteral("Visible"), b->Visible()));
            b->SetWidth(ini.ReadInteger(s, QStringLiteral("Width"), b->Width()));
            if (b->QVNCanCustomizeCaption)
                b->Caption = ini.ReadString(s, QStringLiteral("CustomCaption"), b->Caption);
            for (const auto &key : bandKeys)
                if (key.second == b)
                    return;
            bandKeys.emplace_back(orderKey(ini.ReadInteger(s, QStringLiteral("Index"), b->Index())), b);
        };
        const QStringList sections = ini.ReadSections();
        if (!LoadBandsByName) {
            for (int i = 0; i < BandCount(); ++i) {
                const QString s = bandSection(p, i);
                if (!ini.SectionExists(s))
                    continue;
                if (TdxTreeListBand *b = bandOfSection(ini, s, true))
                    readBand(s, b);
            }
        } else {
            int k = 0;
            // The section list only sets how many numbers are tried. The sections read are this
            // layout's own, and numbers it lacks are skipped.
            for (const QString &name : sections) {
                if (!name.contains(QLatin1String("\\Band\\Band")))
                    continue;
                const QString s = bandSection(p, k++);
                if (TdxTreeListBand *b = ini.SectionExists(s) ? bandOfSection(ini, s, false) : nullptr)
                    readBand(s, b);
            }
        }
        std::stable_sort(bandKeys.begin(), bandKeys.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // Each band goes to its place from the front, so those already placed are not disturbed.
        // Bands A, B, C with stored indexes 2, 0, 1 become B, A, C after the first move and B, C,
        // A after the second. Bands without a section end up behind.
        for (size_t pos = 0; pos < bandKeys.size(); ++pos)
            MoveBand(bandKeys[pos].second->Index(), int(pos));

        // Columns, then the attribute columns the file names that the list lacks.
        const QString prefix = p + QStringLiteral("\\Columns\\");
        // Positions are only collected here and set after all columns are read; changing them
        // inside the loop would make Columns(i) skip or repeat columns.
        std::vector<std::pair<QString, TdxTreeListColumn *>> columnKeys;
        for (int i = 0; i < ColumnCount(); ++i) {
            TdxTreeListColumn *c = Columns(i);
            const QString s = prefix + c->Name();
            LoadColumnFromIni(ini, s, c);
            columnKeys.emplace_back(orderKey(ini.ReadInteger(s, QStringLiteral("Index"), i)), c);
        }
        const QString groupPrefix = prefix + QStringLiteral("ELEMENT_ID_");
        for (const QString &s : sections) {
            const qsizetype at = s.indexOf(groupPrefix);
            if (at < 0)
                continue;
            // With prefix "Tree1\Columns\", the section "Tree1\Columns\ELEMENT_ID_7" gives the
            // column name "ELEMENT_ID_7".
            if (ColumnByName(s.mid(at + prefix.size())))
                continue; // read with the other columns
            const int created = FindGroupColumnIndex(s);
            if (created < 0 || created >= ColumnCount())
                continue;
            TdxTreeListColumn *c = Columns(created);
            LoadColumnFromIni(ini, s, c);
            // The sort key is the index the column has in the list, not the one in the file. On
            // equal keys the columns read earlier come first.
            columnKeys.emplace_back(orderKey(created), c);
        }
        std::stable_sort(columnKeys.begin(), columnKeys.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t pos = 0; pos < columnKeys.size(); ++pos)
            columnKeys[pos].second->SetIndex(int(pos));

        // Band membership and header rows; a hidden band that may not be customized takes no column.
        auto mayTake = [this](int band) {
            return Bands(band)->Visible() || !Bands(band)->DisableCustomizing;
        };
        for (int i = 0; i < ColumnCount(); ++i) {
            TdxTreeListColumn *c = Columns(i);
            const QString s = prefix + c->Name();
            const int current = c->BandIndex();
            const QString currentName =
                current >= 0 && current < BandCount() ? Bands(current)->Name() : QString();
            const QString bandName = ini.ReadString(s, QStringLiteral("BandName"), currentName);
            // The name is preferred to the number, since it still fits when the bands have other
            // positions than at the time of saving. The number serves only if no band has that
            // name.
            TdxTreeListBand *named = bandName.isEmpty() ? nullptr : FindBandByName(bandName);
            if (named) {
                if (mayTake(named->Index()))
                    c->SetBandIndex(named->Index());
            } else {
                const int b = ini.ReadInteger(s, QStringLiteral("BandIndex"), current);
                if (b >= 0 && b < BandCount() && mayTake(b))
                    c->SetBandIndex(b);
            }
            c->StoredRowIndex = ini.ReadInteger(s, QStringLiteral("StoredRowIndex"), c->StoredRowIndex);
            // The stored row may exceed the present row count, for example row 2 with two rows
            // gives row 1.
            c->RowIndex = std::clamp(ini.ReadInteger(s, QStringLiteral("RowIndex"), c->RowIndex), 0,
                                     m_headerPanelRowCount - 1);
        }
    }
    // Runs after the update lock's scope has ended, when bands and columns are complete.
    RefreshLayout();
    // SortNodes takes a column index, so it has to wait until the columns have their final
    // positions. An empty list needs no sorting.
    if (TdxTreeListColumn *sorted = SortColumn(); sorted && Count() > 0)
        SortNodes(sorted->Index(), sorted->Sorted() == csDown);
}

// Adds the named bands of a layout that the list lacks. LoadFromRegIni matches existing bands
// only, so this has to run before it for such bands to receive their stored values.
void TCustomdxTreeListControl::CreateBandsFromLayout(TIniFile &ini, const QString &path)
{
    const QString p = withoutTrailingDelimiters(path);
    const QStringList sections = ini.ReadSections();
    for (int k = 0;; ++k) {
        const QString s = bandSection(p, k);
        // Numbers are tried from 0 until one has no section, which also ends the loop for a path
        // without bands.
        if (!sections.contains(s)) // exactly named
            break;
        const QString name = ini.ReadString(s, QStringLiteral("Name"), QString());
        if (name.isEmpty() || !CanCustomizeBands || bandOfSection(ini, s, false))
            continue;
        TdxTreeListBand *b = AddBand();
        b->SetName(name);
        b->Caption = name;
        // LoadFromRegIni reads a stored caption only with this flag set; until then the name
        // serves as caption.
        b->QVNCanCustomizeCaption = true;
    }
}

void TCustomdxTreeListControl::LoadFromIniFile(const QString &fileName)
{
    TIniFile ini(fileName);
    LoadFromRegIni(ini, LayoutSectionPath());
}

void TCustomdxTreeListControl::SaveToIniFile(const QString &fileName)
{
    // The first save of a new user's layout makes its folder.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    TIniFile ini(fileName);
    SaveToRegIni(ini, LayoutSectionPath());
    ini.UpdateFile();
}

QString TCustomdxTreeListControl::RegistryFileName()
{
    return DefaultRegistryFile(RegistryHive::HKEY_CURRENT_USER);
}

// The path is normalized in the same way as in SaveToRegistry, so both use the same section. It
// counts as present if the key itself or a key below it exists.
void TCustomdxTreeListControl::LoadFromRegistry(const QString &registryPath)
{
    // Keys are sections of the user's registry file; a key that is not there loads nothing.
    TIniFile ini(RegistryFileName());
    const QString p = RegistryStore::normalizeKey(registryPath);
    bool exists = false;
    for (const QString &s : ini.ReadSections())
        exists =
            exists || s.compare(p, Qt::CaseInsensitive) == 0 || s.startsWith(p + u'\\', Qt::CaseInsensitive);
    if (!p.isEmpty() && exists)
        LoadFromRegIni(ini, p);
}

void TCustomdxTreeListControl::SaveToRegistry(const QString &registryPath)
{
    const QString file = RegistryFileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    TIniFile ini(file);
    // Passing false keeps sections already under this key, including those of columns that are
    // gone.
    SaveToRegIni(ini, RegistryStore::normalizeKey(registryPath), false);
    ini.UpdateFile();
}

// Ends the reading phase. The bands must be complete before stored layouts are applied to them. If
// both stores are enabled, the ini file is applied last and its values win.
void TCustomdxTreeListControl::Loaded()
{
    ApplyBandSnapshot();
    m_reading = false;
    if (Options().testFlag(aoStoreToRegistry) && !RegistryPath.isEmpty())
        LoadFromRegistry(RegistryPath);
    if (Options().testFlag(aoStoreToIniFile) && !IniFileName.isEmpty())
        LoadFromIniFile(IniFileName);
}

void TCustomdxTreeListControl::StoreSettings()
{
    // The flag is set before anything is written, so settings are stored at most once, and a save
    // that fails is not repeated by a later call, such as the one in the destructor.
    if (std::exchange(m_settingsStored, true))
        return;
    if (Options().testFlag(aoStoreToRegistry) && !RegistryPath.isEmpty())
        SaveToRegistry(RegistryPath);
    if (Options().testFlag(aoStoreToIniFile) && !IniFileName.isEmpty())
        SaveToIniFile(IniFileName);
}

// ---------------------------------------------------------------- hook bodies

void TCustomdxTreeListControl::CreateBandClick()
{
    // An empty answer gives a band without caption; Cancel gives no band.
    QString caption;
    if (AskBandCaption && !AskBandCaption(caption))
        return;
    TdxTreeListBand *band = AddBand();
    band->QVNCanCustomizeCaption = true;
    // Bands are found again by name in snapshots and layout files, so a band made by the user
    // needs a unique one; the caption may be empty or occur twice.
    band->SetName(NewBandId());
    band->Caption = caption;
    HeaderDragging = false;
    band->SetVisible(false); // listed among the hidden bands, from where it is dragged into the header
    ApplyBandSnapshot();
    LayoutChanged();
}

void TCustomdxTreeListControl::DeleteBandClick()
{
    TdxTreeListCustomizeForm *form = CustomizeForm();
    if (!form || !form->BandsList() || !form->BandsList()->currentItem())
        return;
    // The list item carries the band's position as its user data. DeleteBand ignores a position
    // out of range.
    DeleteBand(form->BandsList()->currentItem()->data(Qt::UserRole).toInt());
    LayoutChanged();
}

bool TCustomdxTreeListControl::BandHasLayoutBox(int band)
{
    return band >= 0 && band < BandCount() && Bands(band)->Fixed() != bfNone;
}

// Only bands fixed to a side show the layout name; DrawBandHeader asks here before it draws the
// box in place of the caption.
bool TCustomdxTreeListControl::BandShowsLayoutName(int band)
{
    return band >= 0 && band < BandCount() && Bands(band)->Fixed() != bfNone;
}

bool TCustomdxTreeListControl::IsBandHighlighted(int band)
{
    return band >= 0 && band < BandCount() && Bands(band)->Highlighted;
}

// Looks a band up by the number that stays with it when it is moved. If several share the number,
// the first is returned; if none has it, null.
TdxTreeListBand *TCustomdxTreeListControl::bandByQelIndex(int qelBandIndex) const
{
    for (const auto &b : m_bands)
        if (b->QelBandIndex == qelBandIndex)
            return b.get();
    return nullptr;
}

// Needs two things: the column belongs to the current highlighted band, and that band's own flag
// is set. IsColumnBandHighlighted below checks the flag alone.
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
        // At most one band is switched off per call. Its header is repainted here, while switching
        // on changes the flag only and leaves the repaint to the caller.
        if (band == -1 ? b->Highlighted : b->QelBandIndex == band) {
            b->Highlighted = false;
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

bool TCustomdxTreeListControl::IsColumnBandHighlighted(int column)
{
    if (column < 0 || column >= ColumnCount())
        return false;
    const TdxTreeListBand *band = bandByQelIndex(Columns(column)->QelBandIndex);
    return band && band->Highlighted;
}

// Compares the two remembered QelBandIndex values, so moving a band between the two settings does
// not count as a change.
bool TCustomdxTreeListControl::HighlightChanged()
{
    return m_highlightedBand != m_previousHighlightedBand;
}

// Takes a position but keeps the band's QelBandIndex; an invalid position clears the highlight
// with -1.
void TCustomdxTreeListControl::SetHighlightedBand(int band)
{
    m_highlightedBand = band >= 0 && band < BandCount() ? Bands(band)->QelBandIndex : -1;
}

// Returns a QelBandIndex, not a position: if the band at position 0 has QelBandIndex 2, setting 0
// returns 2. The value suits SetBandHighlight when switching off, but not Bands().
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

// The text is replaced in either case: a column out of range clears it instead of leaving the
// caller's old value.
void TCustomdxTreeListControl::GetColumnCaptionText(int column, QString &text)
{
    text = column >= 0 && column < ColumnCount() ? Columns(column)->Caption : QString();
}

// Zero is also the answer for a column whose filter is disabled, whatever state it still holds.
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
