// The banded tree list: bands with their columns, the band row, default layout and layout storage.
#pragma once

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListBand.h"

#include <functional>
#include <memory>
#include <vector>

class TIniFile;
class QUuid;

// A new unique band name: the 32 upper-case hexadecimal digits of a fresh GUID, or 32 zeros when
// no GUID can be made (BandIdText of a null GUID).
QString NewBandId();
QString BandIdText(const QUuid &guid);

class TCustomdxTreeListControl : public TCustomdxTreeList
{
    Q_OBJECT
public:
    explicit TCustomdxTreeListControl(QWidget *parent = nullptr);
    ~TCustomdxTreeListControl() override;

    int BandCount() const override { return int(m_bands.size()); }
    TdxTreeListBand *Bands(int index) const { return m_bands[size_t(index)].get(); }
    TdxTreeListBand *AddBand();
    void DeleteBand(int index); // its columns lose their band
    int BandIndexOf(const TdxTreeListBand *band) const;
    TdxTreeListBand *FindBandByName(const QString &name) const;
    void MoveBand(int from, int to);

    bool ShowBands() const { return m_showBands; }
    void SetShowBands(bool value);
    int BandRowCount = 1;
    int HeaderPanelMaxRowCount = 8;
    int HeaderPanelRowCount() const { return m_headerPanelRowCount; }
    void SetHeaderPanelRowCount(int value);
    bool DefaultLayout() const { return m_defaultLayout; }
    void SetDefaultLayout(bool value);
    void ResetToDefaultLayout();
    bool ChangeQelbandIndex() const { return m_changeQelbandIndex; }
    // True while designing stores every band's position and every column's band as their
    // QelBandIndex; at run time only the value is kept.
    void SetChangeQelbandIndex(bool value, bool designing = false);
    bool LoadBandsByName = false; // layout loading finds bands by name, in the order the file lists them
    // Asked by the Create button of the customize form for the new band's caption; false (Cancel)
    // leaves it empty. Without it the band has no caption.
    std::function<bool(QString &caption)> AskBandCaption;

    // Marks the layout modified and repaints the first band header.
    void LayoutChanged();

    // Layout storage through an INI object, P being the section path.
    virtual void LoadColumnFromIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column);
    virtual void LoadGridFromIni(TIniFile &ini, const QString &section);
    virtual void SaveColumnToIni(TIniFile &ini, const QString &section, TdxTreeListColumn *column);
    virtual void SaveGridToIni(TIniFile &ini, const QString &section);
    void LoadFromRegIni(TIniFile &ini, const QString &path);
    // iniFile false: the object stands for registry keys, and no section is erased first.
    void SaveToRegIni(TIniFile &ini, const QString &path, bool iniFile = true);
    QString LayoutSectionPath() const;
    // Adds the bands a layout names and the control lacks; only while CanCustomizeBands is set.
    void CreateBandsFromLayout(TIniFile &ini, const QString &path);

    // Registry variants: the keys are sections of the user's registry file, key path = RegistryPath.
    static QString RegistryFileName();
    void LoadFromRegistry(const QString &registryPath);
    void SaveToRegistry(const QString &registryPath);
    // Automatic settings store (aoStoreToRegistry with RegistryPath, aoStoreToIniFile with
    // IniFileName, the registry first): Loaded reads them once the owner has built the control,
    // StoreSettings writes them once; the destructor stores them when nobody did before.
    void Loaded();
    void StoreSettings();

    // While the owner builds the control (from BeginReading until Loaded), every change of the bands
    // copies the bands whose names are new into the band snapshot. Loaded and a band creation apply it:
    // a band of the snapshot that went missing comes back, and each takes its snapshot position.
    void BeginReading() { m_reading = true; }
    bool Reading() const { return m_reading; }
    int BandSnapshotCount() const { return int(m_bandSnapshot.size()); }
    void ApplyBandSnapshot();

    // Control bodies of the hook points.
    void LoadFromIniFile(const QString &fileName) override;
    void SaveToIniFile(const QString &fileName) override;
    void CreateBandClick() override;
    void DeleteBandClick() override;
    // Right to left, the active page is laid out inside the page control's client area; the
    // band-button panel shows only on the bands page.
    void CustomizePageChange(QTabWidget *pageControl) override;
    bool BandHasLayoutBox(int band) override;
    bool BandShowsLayoutName(int band) override;
    bool IsBandHighlighted(int band) override;
    bool IsColumnHighlighted(int column) override;
    void SetBandHighlight(int band, bool on) override;
    void InvalidateColumnHeaders() override;
    bool IsColumnBandHighlighted(int column) override;
    bool HighlightChanged() override;
    void SetHighlightedBand(int band) override;
    int GetHighlightedBand() override;
    void SetPreviousHighlightedBand(int band) override;
    bool GetColumnDisableCaption(int column) override;
    void GetColumnCaptionText(int column, QString &text) override;
    quint8 GetFilterButtonState(int column) override;
    int GetHeaderImageIndex(int column) override;
    bool IsNumericSortColumn(int column) override;
    // The caption, and at run time " (" home band caption ")" while the column stands outside its
    // home band; the hint (set to the caption for good when empty), at run time after the home
    // band's caption and " - ".
    QString GetHeaderCaption(int column) override;
    QString GetHeaderHintText(int column) override;

    // While DefaultLayout is on, column sizing acts as if aoBandHeaderWidth were set: a band is as
    // wide as its columns. Otherwise a resized column takes or gives its width from its neighbour.
    bool BandHeaderWidthSizing() const { return m_defaultLayout || Options().testFlag(aoBandHeaderWidth); }

    QString BandCaption(int band) const override { return Bands(band)->Caption; }
    bool BandVisible(int band) const override { return Bands(band)->Visible(); }
    void SetBandVisible(int band, bool visible) override { Bands(band)->SetVisible(visible); }

protected:
    TdxTreeListBandFixed BandFixedOf(int band) const override;
    bool BandMayDrag(int band) const override;
    bool BandMayHide(int band) const override;
    void MoveBandPosition(int from, int to) override { MoveBand(from, to); }
    void ColumnResizedByUser(int column, int oldWidth) override;
    int BandRowCountShown() const override;
    QRect BandHeaderRect(int band) const override;
    void DrawBandHeader(QPainter &painter, const QRect &rect, int band) override;
    std::vector<int> BandDisplayOrder() const override;
    std::vector<int> ColumnDisplayOrder() const override;

private:
    TdxTreeListBand *bandOfSection(TIniFile &ini, const QString &section, bool byIdFirst) const;

    void takeBandSnapshot();

    std::vector<std::unique_ptr<TdxTreeListBand>> m_bands;
    std::vector<std::unique_ptr<TdxTreeListBand>> m_bandSnapshot;
    bool m_reading = false;
    bool m_changeQelbandIndex = false;
    bool m_settingsStored = false;
    int m_nextBandId = 0;
    bool m_showBands = false;
    int m_headerPanelRowCount = 1;
    bool m_defaultLayout = true;
    TdxTreeListBand *bandByQelIndex(int qelBandIndex) const;
    // Highlighted and previous highlighted band, as QelBandIndex or -1.
    int m_highlightedBand = 0;
    int m_previousHighlightedBand = 0;
};
