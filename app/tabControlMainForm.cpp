/*
 * Hosts the four administration pages in one page control, each page holding a single frame in its
 * own layout. The constructor first gives the pages empty frames and then replaces them through
 * SetFrame, the same path a later replacement takes. When the user selects a page, the control's
 * OnChange leads to tabControlChange, which finds the active frame and calls its action through
 * IQelHostedPage. The order of TPage ties together the table, the member arrays and the page
 * indexes, so all of them must change together.
 */
#include "app/tabControlMainForm.h"

#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/ComplexWBSTree.h"
#include "app/dmMains.h"
#include "app/pages/EmployeeFilterFrm.h"
#include "app/pages/NameAndAddressBook.h"
#include "app/pages/XMLMessagePivot.h"
#include "platform/window/Translation.h"
#include "platform/window/WindowSystem.h"
#include "ui/panels/QelPageControls.h"

namespace
{

// Fixed data of one page: object names of the sheet and its first frame, the untranslated caption
// and the index into the image list.
struct TPageLook {
    const char *Field;
    const char *Caption;
    int ImageIndex;
    const char *Frame;
};

// Rows stand in TPage order, because the constructor uses one index for the row, the sheet and the
// frame. A row moved alone would give a page another's caption and image.
constexpr TPageLook PageLooks[TtabControlMain::PageCount] = {
    {"tabEmployeesFiltering", "Employee Filtering", 1, "EmployeeFilterFrm"},
    {"tabCorvexAddressBook", "Corvex Address Book", 5, "NameAndAddressBook"},
    {"tabXMLMessageHandler", "XML Message Handler", 2, "XMLMessagePivot"},
    {"tsComplexWBS", "Complex WBS", 8, "ComplexWbsDragFrame"},
};

QWidget *emptyFrame(const char *name)
{
    // Created without a parent; adding it to the page's layout gives it one, and with it an owner.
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

    tabControl = new TQelPageControl(this);
    tabControl->setObjectName(QStringLiteral("tabControl"));
    tabControl->UseInCheckinController = false;
    layout->addWidget(tabControl);
    // Without the data module the pages keep their image indexes but get no image list from here.
    if (dmMain)
        tabControl->SetImages(dmMain->GlobalImageList);

    // Addresses of the members, so that the loop can fill the named fields; both arrays follow
    // TPage order.
    TTabSheet **pages[PageCount] = {&tabEmployeesFiltering, &tabCorvexAddressBook, &tabXMLMessageHandler,
                                    &tsComplexWBS};
    QWidget **frames[PageCount] = {&EmployeeFilterFrm, &NameAndAddressBook, &XMLMessagePivot,
                                   &ComplexWbsDragFrame};
    for (int i = 0; i < PageCount; ++i) {
        TTabSheet *page = tabControl->AddPage(QString::fromLatin1(PageLooks[i].Field),
                                              TranslateText(QString::fromLatin1(PageLooks[i].Caption)));
        page->SetImageIndex(PageLooks[i].ImageIndex);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        QWidget *frame = emptyFrame(PageLooks[i].Frame);
        pageLayout->addWidget(frame);
        *pages[i] = page;
        *frames[i] = frame;
    }
    // The pages' frames.
    SetFrame(EmployeesFiltering, new TEmployeeFilterFrm);
    // Each call frees the empty frame made in the loop and hands the new one to its page.
    SetFrame(CorvexAddressBook, new TNameAndAddressBook);
    SetFrame(XMLMessageHandler, new TXMLMessagePivot);
    SetFrame(ComplexWBS, new TComplexWbsDragFrame);
    tabControl->SetActivePage(tabEmployeesFiltering);
    // The page control reports the user's changes only; SetActivePage runs nothing.
    tabControl->OnChange = [this](QObject *) { tabControlChange(); };
}

TtabControlMain::~TtabControlMain() = default;

// PageCount is a count and no page, so it yields null; the other methods rely on that to turn it
// away.
TTabSheet *TtabControlMain::Page(TPage page) const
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
    // This also keeps PageCount from indexing past the end of the slot array below. On this return
    // the frame is not taken over and stays the caller's.
    if (!host || !frame)
        return;
    QWidget **slot[PageCount] = {&EmployeeFilterFrm, &NameAndAddressBook, &XMLMessagePivot,
                                 &ComplexWbsDragFrame};
    QWidget *old = *slot[page];
    // Setting the same frame again must stop here, or the delete below would free the frame still
    // in use.
    if (old == frame)
        return;
    host->layout()->addWidget(frame);
    *slot[page] = frame;
    // Freed last, when the slot already names the new frame, so Frame() does not return a deleted
    // widget. Its destruction also removes it from the page's layout.
    delete old;
}

void TtabControlMain::SetPageVisible(TPage page, bool visible)
{
    if (TTabSheet *sheet = Page(page))
        sheet->SetTabVisible(visible);
}

bool TtabControlMain::IsPageVisible(TPage page) const
{
    const TTabSheet *sheet = Page(page);
    return sheet && sheet->TabVisible();
}

void TtabControlMain::SetActivePage(TPage page)
{
    tabControl->SetActivePage(Page(page));
}

TtabControlMain::TPage TtabControlMain::ActivePage() const
{
    const TTabSheet *sheet = tabControl->ActivePage();
    const int index = sheet ? sheet->PageIndex() : -1;
    // The pages were added in TPage order, so index 2 reads as XMLMessageHandler. With no active
    // page, or an index beyond the four, the answer is EmployeesFiltering.
    return index >= 0 && index < PageCount ? TPage(index) : EmployeesFiltering;
}

void TtabControlMain::tabControlChange()
{
    TheWindowSystem().setScreenCursor(crHourGlass);
    // Runs on the early return and on an exception as well. It sets the default cursor, not the
    // one that was in force before.
    const auto restoreCursor = qScopeGuard([] { TheWindowSystem().setScreenCursor(crDefault); });
    // A cast across from QWidget to the interface: a frame that does not implement it, such as an
    // empty one, gives null and selecting its page does nothing.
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
        // The flag takes the result of the load, so a failed load is tried again at the next
        // selection and a successful one is not repeated.
        if (!m_pivotLoaded)
            m_pivotLoaded = frame->LoadPivot();
        break;
    case PageCount:
        break;
    }
}
