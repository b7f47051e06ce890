// The tabbed page control of the host: sheets in page order (a sheet may hide its tab), the active
// page, tab styles, images by index, owner-drawn tabs and a change notification for the user's tab
// changes only.
#pragma once

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <vector>

#include "platform/controls/ImageList.h"
#include "platform/controls/NotifyEvent.h"
#include <QColor>

class TPageControl;

enum TTabStyle : quint8 { tsTabs, tsButtons, tsFlatButtons };
enum TTabPosition : quint8 { tpTop, tpBottom, tpLeft, tpRight };

// One page; its objectName is its Name. Tag is free for the program's use.
class TTabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TTabSheet(TPageControl *pageControl, const QString &name = {}, const QString &caption = {});

    QString Name() const { return objectName(); }
    TPageControl *PageControl() const { return m_pageControl; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    int PageIndex() const;

    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool visible);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);

    // Brush colour of the sheet and the blank border inside its edge.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);

    qintptr Tag = 0;

private:
    QPointer<TPageControl> m_pageControl;
    QString m_caption;
    bool m_tabVisible = true;
    int m_imageIndex = -1;
    QColor m_color;
    int m_borderWidth = 0;
};

class TPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);
    ~TPageControl() override;

    // Every sheet in page order, hidden tabs included.
    int PageCount() const { return int(m_pages.size()); }
    TTabSheet *Pages(int index) const;
    // Appends a sheet (owned by the control).
    TTabSheet *AddPage(const QString &name, const QString &caption);

    TTabSheet *ActivePage() const { return m_activePage; }
    // Selects a sheet with a visible tab from the program; no change notification. Runs the
    // active-page update.
    void SetActivePage(TTabSheet *page);
    // The index among visible tabs of the active page, -1 for none.
    int TabIndex() const { return currentIndex(); }

    TTabStyle Style() const { return m_style; }
    void SetStyle(TTabStyle style);
    TTabPosition TabPosition() const;
    void SetTabPosition(TTabPosition position);

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);

    // The rectangle inside the tabs where the sheets sit, in control coordinates.
    QRect DisplayRect() const;

    // Owner drawing of the tabs; OnDrawTab (control, tab index, rectangle, active) draws one tab.
    bool OwnerDraw() const { return m_ownerDraw; }
    void SetOwnerDraw(bool ownerDraw);
    std::function<void(TPageControl *control, QPainter &painter, int tabIndex, const QRect &rect,
                       bool active)>
        OnDrawTab;
    // The image of a tab (tab indexes count visible tabs); replaces GetImageIndex when assigned.
    std::function<void(TPageControl *control, int tabIndex, int &imageIndex)> OnGetImageIndex;
    // The user selected another tab.
    TNotifyEvent OnChange;

    // The image index shown on the tab.
    int TabImageIndex(int tabIndex) const;
    // Selects the tab as the user does, with the change notification.
    void SelectTabByUser(int tabIndex);
    // The form has read the control.
    void NotifyLoaded() { Loaded(); }

protected:
    // The user's tab change: raises OnChange.
    virtual void Change();
    // Keeps the active sheet shown after a sheet or tab change.
    virtual void UpdateActivePage();
    virtual void Loaded() {}
    virtual int GetImageIndex(int tabIndex) const;
    // Draws one owner-drawn tab; the default runs OnDrawTab.
    virtual void DrawTab(QPainter &painter, int tabIndex, const QRect &rect, bool active);
    // The sheet of a visible tab.
    TTabSheet *SheetOfTab(int tabIndex) const;

private:
    friend class TTabSheet;
    friend class TPageControlTabBar;
    void sheetTabChanged(TTabSheet *sheet);
    void tabBarChanged(int index);
    void refreshIcons();

    std::vector<TTabSheet *> m_pages;
    QPointer<TTabSheet> m_activePage;
    QPointer<TImageList> m_images;
    TTabStyle m_style = tsTabs;
    bool m_ownerDraw = false;
    int m_programmatic = 0;
};
