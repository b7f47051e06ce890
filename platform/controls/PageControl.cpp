/*
 * Keeps the sheets in m_pages, in page order, apart from the tabs of QTabWidget, which hold just
 * the sheets whose tab is visible; page indexes and tab indexes can therefore differ. A sheet's
 * caption or visibility change comes back through sheetTabChanged, which rebuilds the tabs, while
 * an image change goes through refreshIcons. Code that moves the current tab itself raises
 * m_programmatic around the move, and tabBarChanged ignores signals while that count is above
 * zero. OnChange is thus raised only for tab changes made outside such a block.
 */
#include "platform/controls/PageControl.h"

#include <QPainter>
#include <QStackedWidget>

// Sends each tab through DrawTab when the control is owner-drawn and otherwise leaves painting to
// QTabBar.
class TPageControlTabBar : public QTabBar
{
public:
    explicit TPageControlTabBar(TPageControl *control) : QTabBar(control), m_control(control) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!m_control->m_ownerDraw) {
            QTabBar::paintEvent(event);
            return;
        }
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            // Save and restore keep a pen, font or clip set for one tab from carrying over to the
            // next.
            painter.save();
            m_control->DrawTab(painter, i, tabRect(i), i == currentIndex());
            painter.restore();
        }
    }

private:
    TPageControl *m_control;
};

TTabSheet::TTabSheet(TPageControl *pageControl, const QString &name, const QString &caption)
    : QWidget(pageControl), m_pageControl(pageControl), m_caption(caption)
{
    setObjectName(name);
    setAutoFillBackground(true);
    m_color = palette().color(QPalette::Button);
    SetColor(m_color);
}

void TTabSheet::SetCaption(const QString &caption)
{
    m_caption = caption;
    if (m_pageControl)
        m_pageControl->sheetTabChanged(this);
}

// Searches the full page list, so hidden tabs count: with pages A, B (hidden) and C, C has page
// index 2 but tab index 1.
int TTabSheet::PageIndex() const
{
    if (!m_pageControl)
        return -1;
    for (int i = 0; i < m_pageControl->PageCount(); ++i)
        if (m_pageControl->Pages(i) == this)
            return i;
    return -1;
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (m_tabVisible == visible)
        return;
    m_tabVisible = visible;
    if (m_pageControl)
        m_pageControl->sheetTabChanged(this);
}

void TTabSheet::SetImageIndex(int index)
{
    m_imageIndex = index;
    if (m_pageControl)
        m_pageControl->refreshIcons();
}

// The background is filled automatically from the Window role, so the colour has to go there to
// show.
void TTabSheet::SetColor(const QColor &color)
{
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void TTabSheet::SetBorderWidth(int width)
{
    m_borderWidth = qMax(0, width);
    setContentsMargins(m_borderWidth, m_borderWidth, m_borderWidth, m_borderWidth);
}

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent)
{
    // The bar has to be replaced before the first tab is added.
    setTabBar(new TPageControlTabBar(this));
    connect(this, &QTabWidget::currentChanged, this, &TPageControl::tabBarChanged);
}

TPageControl::~TPageControl()
{
    // The base destructors remove the sheets later and may still signal a tab change, when this
    // class's members no longer exist.
    disconnect(this, &QTabWidget::currentChanged, this, &TPageControl::tabBarChanged);
    // The sheets go after this class's members: their end must not reach m_pages any more.
    for (TTabSheet *sheet : m_pages)
        QObject::disconnect(sheet, nullptr, this, nullptr);
    m_pages.clear();
}

TTabSheet *TPageControl::Pages(int index) const
{
    return index >= 0 && index < PageCount() ? m_pages[size_t(index)] : nullptr;
}

TTabSheet *TPageControl::AddPage(const QString &name, const QString &caption)
{
    auto *sheet = new TTabSheet(this, name, caption);
    m_pages.push_back(sheet);
    // The sheet is already reduced to its QObject part when destroyed arrives, so it is matched by
    // address alone and never used as a TTabSheet.
    connect(sheet, &QObject::destroyed, this, [this](QObject *gone) {
        std::erase_if(m_pages, [gone](TTabSheet *s) { return static_cast<QObject *>(s) == gone; });
    });
    sheetTabChanged(sheet);
    return sheet;
}

void TPageControl::sheetTabChanged(TTabSheet *)
{
    // Only sheets with visible tabs are tabs; rebuild them in page order.
    ++m_programmatic;
    // Remembered because emptying and refilling the tabs moves the current one.
    TTabSheet *keep = m_activePage;
    while (count() > 0)
        removeTab(0);
    for (TTabSheet *s : m_pages)
        if (s->TabVisible())
            addTab(s, s->Caption());
        else
            s->hide();
    if (keep && keep->TabVisible())
        setCurrentWidget(keep);
    // Read back from the widget: if the old active sheet lost its tab, the sheet now current takes
    // over, or null when no tab is left. With A, B and C and B active, hiding B makes A active,
    // without OnChange.
    m_activePage = qobject_cast<TTabSheet *>(currentWidget());
    --m_programmatic;
    refreshIcons();
    UpdateActivePage();
}

// Ignores a sheet of another control or one without a visible tab. Null clears the active page but
// leaves the shown tab as it is.
void TPageControl::SetActivePage(TTabSheet *page)
{
    if (page && (page->PageControl() != this || !page->TabVisible()))
        return;
    ++m_programmatic;
    if (page)
        setCurrentWidget(page);
    m_activePage = page;
    --m_programmatic;
    UpdateActivePage();
}

// Leaves m_programmatic alone, so the signal reaches tabBarChanged and OnChange follows. Selecting
// the tab that is already current signals nothing.
void TPageControl::SelectTabByUser(int tabIndex)
{
    if (tabIndex >= 0 && tabIndex < count())
        setCurrentIndex(tabIndex);
}

void TPageControl::tabBarChanged(int index)
{
    if (m_programmatic > 0)
        return;
    // Set before Change, so a handler of OnChange already sees the new page.
    m_activePage = SheetOfTab(index);
    UpdateActivePage();
    Change();
}

void TPageControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TPageControl::UpdateActivePage()
{
    if (m_activePage && currentWidget() != m_activePage) {
        ++m_programmatic;
        setCurrentWidget(m_activePage);
        --m_programmatic;
    }
}

void TPageControl::SetStyle(TTabStyle style)
{
    m_style = style;
    setDocumentMode(style != tsTabs);
}

TTabPosition TPageControl::TabPosition() const
{
    switch (tabPosition()) {
    case QTabWidget::South:
        return tpBottom;
    case QTabWidget::West:
        return tpLeft;
    case QTabWidget::East:
        return tpRight;
    default:
        return tpTop;
    }
}

void TPageControl::SetTabPosition(TTabPosition position)
{
    // Indexed by TTabPosition, so the entries must keep the order of that enum: tpLeft is 2 and
    // gives West.
    static const QTabWidget::TabPosition map[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                  QTabWidget::East};
    setTabPosition(map[position]);
}

void TPageControl::SetImages(TImageList *images)
{
    m_images = images;
    refreshIcons();
}

QRect TPageControl::DisplayRect() const
{
    // QTabWidget keeps its pages in a direct child stack; looking no deeper avoids finding a
    // QStackedWidget placed on a sheet.
    if (auto *stack = findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
        return stack->geometry();
    return rect();
}

void TPageControl::SetOwnerDraw(bool ownerDraw)
{
    m_ownerDraw = ownerDraw;
    refreshIcons();
    tabBar()->update();
}

int TPageControl::TabImageIndex(int tabIndex) const
{
    // The sheet's own index is the starting value; the handler gets it by reference and may leave
    // it unchanged.
    int index = GetImageIndex(tabIndex);
    if (OnGetImageIndex)
        OnGetImageIndex(const_cast<TPageControl *>(this), tabIndex, index);
    return index;
}

int TPageControl::GetImageIndex(int tabIndex) const
{
    TTabSheet *sheet = SheetOfTab(tabIndex);
    return sheet ? sheet->ImageIndex() : -1;
}

void TPageControl::DrawTab(QPainter &painter, int tabIndex, const QRect &rect, bool active)
{
    if (OnDrawTab)
        OnDrawTab(this, painter, tabIndex, rect, active);
}

TTabSheet *TPageControl::SheetOfTab(int tabIndex) const
{
    return qobject_cast<TTabSheet *>(widget(tabIndex));
}

void TPageControl::refreshIcons()
{
    for (int i = 0; i < count(); ++i) {
        // An owner-drawn control gets no icons. The list is tested again on the next line because
        // the handler run by TabImageIndex may have replaced or freed it.
        int image = m_ownerDraw || !m_images ? -1 : TabImageIndex(i);
        setTabIcon(i, image >= 0 && m_images ? m_images->Icon(image) : QIcon());
    }
}
