#include "tabControlMainForm.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "Translation.h"
#include "WindowSystem.h"
#include "dmMains.h"

// A tab bar that tells whether the current change comes from the user's mouse, wheel or keyboard.
class TtabControlMain::TUserTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;
    bool UserSelecting() const { return m_depth > 0; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        guarded([&] { QTabBar::mousePressEvent(event); });
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        guarded([&] { QTabBar::mouseReleaseEvent(event); });
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        guarded([&] { QTabBar::keyPressEvent(event); });
    }
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *event) override
    {
        guarded([&] { QTabBar::wheelEvent(event); });
    }
#endif

private:
    template <typename F> void guarded(F &&run)
    {
        ++m_depth;
        try {
            run();
        } catch (...) {
            --m_depth;
            throw;
        }
        --m_depth;
    }
    int m_depth = 0;
};

namespace
{

// A page control that takes its tab bar before any page exists.
class TPageTabs : public QTabWidget
{
public:
    TPageTabs(QWidget *parent, QTabBar *tabBar) : QTabWidget(parent) { setTabBar(tabBar); }
};

// The screen cursor for the duration of a scope, the default cursor afterwards.
class TScreenCursorScope
{
public:
    explicit TScreenCursorScope(TCursor cursor) { TheWindowSystem().setScreenCursor(cursor); }
    ~TScreenCursorScope() { TheWindowSystem().setScreenCursor(crDefault); }
    TScreenCursorScope(const TScreenCursorScope &) = delete;
    TScreenCursorScope &operator=(const TScreenCursorScope &) = delete;
};

struct TPageLook {
    const char *Field;
    const char *Caption;
    int ImageIndex;
    const char *Frame;
};

constexpr TPageLook PageLooks[TtabControlMain::PageCount] = {
    {"tabEmployeesFiltering", "Employee Filtering", 1, "EmployeeFilterFrm"},
    {"tabCorvexAddressBook", "Corvex Address Book", 5, "NameAndAddressBook"},
    {"tabXMLMessageHandler", "XML Message Handler", 2, "XMLMessagePivot"},
    {"tsComplexWBS", "Complex WBS", 8, "ComplexWbsDragFrame"},
};

QWidget *emptyFrame(const char *name)
{
    auto *frame = new QWidget;
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

} // namespace

TtabControlMain::TtabControlMain(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("tabControlMain"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_tabBar = new TUserTabBar;
    m_tabBar->setObjectName(QStringLiteral("tabControlTabs"));
    m_tabBar->setExpanding(false);
    tabControl = new TPageTabs(this, m_tabBar);
    tabControl->setObjectName(QStringLiteral("tabControl"));
    layout->addWidget(tabControl);

    QWidget **pages[PageCount] = {&tabEmployeesFiltering, &tabCorvexAddressBook, &tabXMLMessageHandler,
                                  &tsComplexWBS};
    QWidget **frames[PageCount] = {&EmployeeFilterFrm, &NameAndAddressBook, &XMLMessagePivot,
                                   &ComplexWbsDragFrame};
    const TImageList *images = dmMain ? dmMain->GlobalImageList : nullptr;
    for (int i = 0; i < PageCount; ++i) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(PageLooks[i].Field));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        QWidget *frame = emptyFrame(PageLooks[i].Frame);
        pageLayout->addWidget(frame);
        *pages[i] = page;
        *frames[i] = frame;
        const int index = tabControl->addTab(page, TranslateText(QString::fromLatin1(PageLooks[i].Caption)));
        if (images)
            tabControl->setTabIcon(index, images->Icon(PageLooks[i].ImageIndex));
    }
    tabControl->setCurrentIndex(0);
    connect(tabControl, &QTabWidget::currentChanged, this, &TtabControlMain::currentChanged);
}

TtabControlMain::~TtabControlMain() = default;

QWidget *TtabControlMain::Page(TPage page) const
{
    switch (page) {
    case EmployeesFiltering:
        return tabEmployeesFiltering;
    case CorvexAddressBook:
        return tabCorvexAddressBook;
    case XMLMessageHandler:
        return tabXMLMessageHandler;
    case ComplexWBS:
        return tsComplexWBS;
    case PageCount:
        break;
    }
    return nullptr;
}

QWidget *TtabControlMain::Frame(TPage page) const
{
    switch (page) {
    case EmployeesFiltering:
        return EmployeeFilterFrm;
    case CorvexAddressBook:
        return NameAndAddressBook;
    case XMLMessageHandler:
        return XMLMessagePivot;
    case ComplexWBS:
        return ComplexWbsDragFrame;
    case PageCount:
        break;
    }
    return nullptr;
}

void TtabControlMain::SetFrame(TPage page, QWidget *frame)
{
    QWidget *host = Page(page);
    if (!host || !frame)
        return;
    QWidget **slot[PageCount] = {&EmployeeFilterFrm, &NameAndAddressBook, &XMLMessagePivot,
                                 &ComplexWbsDragFrame};
    QWidget *old = *slot[page];
    if (old == frame)
        return;
    host->layout()->addWidget(frame);
    *slot[page] = frame;
    delete old;
}

void TtabControlMain::SetPageVisible(TPage page, bool visible)
{
    tabControl->setTabVisible(tabControl->indexOf(Page(page)), visible);
}

bool TtabControlMain::IsPageVisible(TPage page) const
{
    return tabControl->isTabVisible(tabControl->indexOf(Page(page)));
}

void TtabControlMain::SetActivePage(TPage page)
{
    tabControl->setCurrentWidget(Page(page));
}

TtabControlMain::TPage TtabControlMain::ActivePage() const
{
    const int index = tabControl->currentIndex();
    return index >= 0 && index < PageCount ? TPage(index) : EmployeesFiltering;
}

void TtabControlMain::currentChanged()
{
    if (m_tabBar->UserSelecting())
        tabControlChange();
}

void TtabControlMain::tabControlChange()
{
    TScreenCursorScope busy(crHourGlass);
    auto *frame = dynamic_cast<IQelHostedPage *>(Frame(ActivePage()));
    if (!frame)
        return;
    switch (ActivePage()) {
    case EmployeesFiltering:
        frame->FocusSearchEdit();
        break;
    case CorvexAddressBook:
    case ComplexWBS:
        frame->ReloadTree();
        break;
    case XMLMessageHandler:
        if (!m_pivotLoaded) {
            m_pivotLoaded = true;
            frame->LoadPivot();
        }
        break;
    case PageCount:
        break;
    }
}
