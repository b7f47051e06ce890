/*
 * Runs a tab change in a fixed order: the before handler, the controller's load of the active
 * sheet, the storing of its name, the after handler and the inherited change. The stored name is
 * shared by the whole process, and RestoreGlobalTab selects a sheet by it once the Tags are
 * cleared. UpdateActivePage restyles the active sheet and, in plug-in mode, moves the focus into
 * it. For right-to-left layout the images are mirrored at load and the active sheet is realigned
 * after a change or resize.
 */
#include "ui/panels/QelPageControls.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>

#include "core/QelApplicationForm.h"
#include "core/QelBusyCursor.h"

namespace
{
QString &lastTabName()
{
    static QString name;
    return name;
}

bool readsRightToLeft()
{
    return QApplication::layoutDirection() == Qt::RightToLeft;
}

// Containers that the tag reset walks into: sheets, group boxes, splitters and plain panels/frames.
bool isWalkedContainer(const QWidget *w)
{
    // Plain widgets and frames match by exact class, so a QWidget subclass that is none of the
    // three cast types is not entered.
    const QMetaObject *mo = w->metaObject();
    return qobject_cast<const TTabSheet *>(w) || qobject_cast<const QGroupBox *>(w) ||
           qobject_cast<const QSplitter *>(w) || mo == &QWidget::staticMetaObject ||
           mo == &QFrame::staticMetaObject;
}

void resetTagsBelow(QWidget *container)
{
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        // A nested page control is entered through its Pages list, and all its sheets lose their
        // Tags before the walk goes deeper.
        if (auto *pc = qobject_cast<TQelPageControl *>(w)) {
            for (int i = 0; i < pc->PageCount(); ++i)
                pc->Pages(i)->Tag = 0;
            for (int i = 0; i < pc->PageCount(); ++i)
                resetTagsBelow(pc->Pages(i));
        } else if (isWalkedContainer(w)) {
            resetTagsBelow(w);
        }
    }
}

// The first control of the page that takes the focus by Tab, in tab order.
QWidget *firstTabStop(QWidget *page)
{
    // The focus chain is a ring through the whole window, so the walk skips widgets outside the
    // page and stops when it is back at the page.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled())
            return w;
    }
    return nullptr;
}
} // namespace

QString QelLastTabName()
{
    return lastTabName();
}

void SetQelLastTabName(const QString &name)
{
    lastTabName() = name;
}

TQelPageControl::TQelPageControl(QWidget *parent) : TPageControl(parent) {}

TQelPageControl::~TQelPageControl() = default;

void TQelPageControl::SetTabSheetColor(const TColor &color)
{
    if (color == m_tabSheetColor)
        return;
    m_tabSheetColor = color;
    UpdateActivePage();
}

// Replaces a colour set earlier by SetTabSheetColor. The loop gives the sheets a border of 4 or 0;
// the closing update then gives the active one 4 or 1.
void TQelPageControl::SetIsQelParentPageControl(bool value)
{
    m_isParent = value;
    if (value) {
        m_tabSheetColor = clBtnShadow;
        if (TabPosition() == tpTop)
            SetStyle(tsFlatButtons);
    } else {
        m_tabSheetColor = clBtnFace;
        SetStyle(tsTabs);
    }
    for (int i = 0; i < PageCount(); ++i) {
        Pages(i)->SetColor(m_tabSheetColor.ToQColor());
        Pages(i)->SetBorderWidth(value ? 4 : 0);
    }
    UpdateActivePage();
}

void TQelPageControl::applySheetLook(TTabSheet *sheet, int normalBorder)
{
    if (m_isParent) {
        sheet->SetColor(clBtnShadow.ToQColor());
        sheet->SetBorderWidth(4);
    } else {
        sheet->SetColor(m_tabSheetColor.ToQColor());
        sheet->SetBorderWidth(normalBorder);
    }
}

void TQelPageControl::Change()
{
    // Read once, so the unlock matches the lock even if a handler changes MainForm meanwhile; the
    // guard also unlocks when a handler throws.
    const bool lock = AppFormX.MainForm != nullptr;
    if (lock)
        LockMainWindowUpdate(true);
    auto unlock = qScopeGuard([lock] {
        if (lock)
            LockMainWindowUpdate(false);
    });

    if (OnQelBeforeChangeTab)
        OnQelBeforeChangeTab(this);
    if (m_controller && ActivePage()) {
        SetBusyCursor(crHourGlass);
        auto idle = qScopeGuard([] { SetBusyCursor(crDefault); });
        m_controller->Load(ActivePage(), m_controller->Uid(), m_controller->FirstTimeLoad(),
                           m_controller->DialogMode(), false);
    }
    // Asked again, since the before handler or the load may have changed the active page.
    if (ActivePage())
        SetQelLastTabName(ActivePage()->Name());
    if (OnQelAfterChangeTab)
        OnQelAfterChangeTab(this);
    TPageControl::Change();
    if (readsRightToLeft())
        realignActiveSheet(4);
}

// Leaves the border free on the left and the border plus rightMargin on the right. With a parent
// 200 wide, border 4 and margin 4, left is 4 and the width is 199 - 4 - 4 - 4 + 1 = 188, as
// QRect::right() is the last pixel inside.
void TQelPageControl::realignActiveSheet(int rightMargin)
{
    TTabSheet *sheet = ActivePage();
    if (!sheet || !sheet->parentWidget())
        return;
    const QRect client = sheet->parentWidget()->rect();
    const int b = sheet->BorderWidth();
    const QRect g = sheet->geometry();
    const int left = client.left() + b;
    sheet->setGeometry(left, g.top(), qMax(0, client.right() - b - rightMargin - left + 1), g.height());
}

void TQelPageControl::UpdateActivePage()
{
    if (ActivePage())
        applySheetLook(ActivePage(), 1);
    TPageControl::UpdateActivePage();
    if (!AppFormX.PlugIn || !ActivePage())
        return;
    QWidget *stop = firstTabStop(ActivePage());
    QWidget *form = stop ? stop->window() : nullptr;
    if (stop && ActivePage()->isAncestorOf(stop) && stop->focusPolicy() != Qt::NoFocus && form->isVisible() &&
        form->isEnabled())
        SafeSetFocus(stop);
}

void TQelPageControl::Loaded()
{
    TPageControl::Loaded();
    for (int i = 0; i < PageCount(); ++i)
        applySheetLook(Pages(i), 1);
    if (readsRightToLeft() && Images()) {
        TImageList *old = Images();
        auto mirrored = std::make_unique<TImageList>(nullptr, old->Width(), old->Height());
        mirrored->DrawingStyle = old->DrawingStyle;
        // Copied in the same order, so the sheets' ImageIndex values still fit.
        for (int i = 0; i < old->Count(); ++i)
            mirrored->Add(old->Image(i).mirrored(true, false));
        // The member owns the copy, which must live as long as Images points to it.
        m_mirroredImages = std::move(mirrored);
        SetImages(m_mirroredImages.get());
    }
}

// tabIndex counts visible tabs only. With sheets A, hidden B and C, index 1 skips B and yields C's
// image; an index past the visible tabs yields the last sheet's image, and no sheets yield -1.
int TQelPageControl::GetImageIndex(int tabIndex) const
{
    if (PageCount() == 0)
        return -1;
    int found = PageCount() - 1;
    int visible = 0;
    for (int i = 0; i < PageCount(); ++i) {
        if (!Pages(i)->TabVisible())
            continue;
        if (visible == tabIndex) {
            found = i;
            break;
        }
        ++visible;
    }
    return Pages(found)->ImageIndex();
}

void TQelPageControl::DrawTab(QPainter &painter, int tabIndex, const QRect &rect, bool active)
{
    painter.setFont(font());
    painter.setBrush(clBtnFace.ToQColor());
    QRect r = rect;
    if (Style() == tsTabs)
        r.translate(1, 0);
    if (OnDrawTab) {
        OnDrawTab(this, painter, tabIndex, r, active);
        return;
    }
    painter.fillRect(r, m_tabSheetColor.ToQColor());
    const QString caption = tabText(tabIndex).trimmed();
    const int image = Images() ? TabImageIndex(tabIndex) : -1;
    int x;
    if (Images() && image != -1) {
        const int ix = r.left() + 5 + (active ? 1 : 0);
        // An active tab's image sits one pixel further right and two pixels higher than an
        // inactive one's: with top 0, bottom 20 and a 16-pixel image, y is 1 against 3.
        const int iy = (r.top() + r.bottom()) / 2 - Images()->Height() / 2 + (active ? -1 : 1);
        Images()->Draw(painter, ix, iy, image);
        x = ix + Images()->Width() + 5;
    } else {
        x = r.left() + 5 + (active ? 1 : 0);
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(x, r.top(), qMax(0, r.right() - x), r.height()),
                     Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs, caption);
}

void TQelPageControl::resizeEvent(QResizeEvent *event)
{
    TPageControl::resizeEvent(event);
    if (!readsRightToLeft())
        return;
    realignActiveSheet(6);
    for (QToolButton *scroller : tabBar()->findChildren<QToolButton *>())
        scroller->setLayoutDirection(Qt::RightToLeft);
}

void TQelPageControl::RestoreGlobalTab()
{
    for (int i = 0; i < PageCount(); ++i)
        Pages(i)->Tag = 0;
    for (int i = 0; i < PageCount(); ++i)
        resetTagsBelow(Pages(i));
    const QString name = QelLastTabName();
    if (!name.isEmpty()) {
        for (int i = 0; i < PageCount(); ++i) {
            TTabSheet *sheet = Pages(i);
            if (sheet->Name() == name && sheet->TabVisible()) {
                SetActivePage(sheet);
                return;
            }
        }
    }
    UpdateActivePage();
}
