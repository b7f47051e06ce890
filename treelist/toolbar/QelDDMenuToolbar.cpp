/*
 * Builds a toolbar from draggable element buttons, one for each catalogue entry that is not
 * hidden, and seven fixed menu buttons that act on the linked tree list. RebuildButtons creates
 * them and ArrangeButtons places them, showing scroll buttons when the layout asks for them. A
 * menu click ends in MenuButtonClick, which also opens and closes the quick edit window. A drag
 * runs from a button's mouse handlers through StartElementDrag to the drag manager and comes back
 * through EndElementDrag. Buttons exist only while a catalogue is linked, so code that touches
 * them has to allow for null pointers.
 */
#include "treelist/toolbar/QelDDMenuToolbar.h"

#include "columns/pickers/QelCheckInColumnRules.h"
#include "core/QelApplicationForm.h"
#include "core/QelElementUtils.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/DragImage.h"
#include "platform/window/Translation.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"
#include "treelist/toolbar/QelDDButtonImages.h"
#include "treelist/toolbar/QelQuickEditView.h"
#include "ui/controls/QelEdits.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

namespace
{
// The hint is the untranslated text, passed through TranslateText when the button is built. Group
// 0 makes a plain push button; a higher group makes a checkable one. The member gives the button's
// bit in the visibility set.
struct TMenuButtonSpec {
    const char *hint;
    int image;
    int group;
    TDDMenuBtnGroup member;
};
// The row number is the button's index: it becomes the Tag, selects the enable flag and is what
// MenuButtonClick switches on, so the rows must keep the order of the mb constants. Find and Quick
// Create share group 1 because both use the one quick edit window; Dependency has a group of its
// own and can be down beside either.
const TMenuButtonSpec kMenuButtons[7] = {
    {"Find", 372, 1, ddSearch},
    {"Pivot", 74, 0, ddPivot},
    {"Quick Create", 88, 1, ddQuickEdit},
    {"Dependency", 76, 2, ddDependencyDrag},
    {"Delete selected node", 87, 0, ddDelete},
    {"Print", 92, 0, ddPrint},
    {"Refresh All", 93, 0, ddRefresh},
};

// On a black button face dark glyphs would vanish, so the colours are inverted: (0, 64, 128)
// becomes (255, 191, 127). The default mode of invertPixels leaves alpha alone, so transparent
// areas stay transparent.
QPixmap invertedWhenFaceBlack(QPixmap pixmap)
{
    if (QApplication::palette().color(QPalette::Button) != QColor(Qt::black))
        return pixmap;
    QImage image = pixmap.toImage();
    image.invertPixels();
    return QPixmap::fromImage(image);
}
} // namespace

// ---------------------------------------------------------------- buttons

TFlatSpeedButton::TFlatSpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    // A click must not take the keyboard focus away from the tree list or an open editor.
    setFocusPolicy(Qt::NoFocus);
}

void TColorSpeedButton::paintEvent(QPaintEvent *event)
{
    {
        // This painter has to be gone before the base class paints, because a widget takes only
        // one active painter at a time; hence the inner block.
        QPainter p(this);
        p.fillRect(rect(), Color);
    }
    TFlatSpeedButton::paintEvent(event);
}

TQelBarMenuButton::TQelBarMenuButton(TDDMenuToolbar *toolbar, int index)
    : TColorSpeedButton(toolbar), m_toolbar(toolbar)
{
    setObjectName(QStringLiteral("MenuButton%1").arg(index));
    setProperty("Tag", index);
    // Qt has already toggled a checkable button when clicked arrives, so the handlers see the new
    // state.
    connect(this, &QToolButton::clicked, this, [this] {
        // Releasing the others with setChecked emits no clicked signal, so their release code does
        // not run. Going from Quick Create straight to Find therefore never passes through
        // closeQuickEdit, and openQuickEdit has to replace the old window itself.
        if (GroupIndex > 0 && isChecked()) {
            // Buttons of one group release each other; all may be up.
            for (int i = 0; i < 7; ++i)
                if (TQelBarMenuButton *other = m_toolbar->GetMenuButton(i))
                    if (other != this && other->GroupIndex == GroupIndex && other->isChecked())
                        other->setChecked(false);
        }
        // A handler set on the button replaces the toolbar's own action; it does not run in
        // addition to it.
        if (OnClick)
            OnClick(this);
        else
            m_toolbar->MenuButtonClick(this);
    });
}

// Copies picture index, hint, enabled state, visibility and colour, but not the group, the checked
// state or the icon already made.
void TQelBarMenuButton::Assign(const TQelBarMenuButton &source)
{
    ImageIndex = source.ImageIndex;
    // isVisibleTo tells whether the button would show if its parent did, so the comparison also
    // works while the toolbar itself is hidden.
    const bool wasVisible = isVisibleTo(parentWidget());
    setToolTip(source.toolTip());
    setEnabled(source.isEnabled());
    setVisible(source.isVisibleTo(source.parentWidget()));
    Color = source.Color;
    // The other buttons move only when this one appeared or disappeared.
    if (wasVisible != isVisibleTo(parentWidget()))
        m_toolbar->ArrangeButtons();
}

TQelBarButton::TQelBarButton(TDDMenuToolbar *toolbar) : QWidget(toolbar) {}

TQelBarButton::~TQelBarButton()
{
    // The drag manager was given this button as its drag source, so a drag still running for it
    // has to end before the button goes.
    if (m_dragObject && TDragManager::Instance().DragObject() == m_dragObject)
        TDragManager::Instance().Cancel();
}

// For the drag paths, which cannot go on without a toolbar. Sizing and painting do their own cast
// and accept a foreign parent.
TDDMenuToolbar *TQelBarButton::GetToolbar() const
{
    auto *toolbar = qobject_cast<TDDMenuToolbar *>(parent());
    if (!toolbar)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return toolbar;
}

// Changes the width only. A 16 pixel picture with a 50 pixel caption gives 4 + 16 + 4 + 50 + 4 =
// 78; without a valid picture the first part is just 4.
void TQelBarButton::AdjustSize()
{
    if (!AutoSize)
        return;
    const TDDMenuToolbar *toolbar = qobject_cast<TDDMenuToolbar *>(parent());
    const TImageList *images = toolbar ? toolbar->Images() : nullptr;
    int w = 4 + (images && images->IsValidIndex(ImageIndex) ? images->Width() : 0);
    if (!Caption.isEmpty())
        w += 4 + fontMetrics().horizontalAdvance(Caption) + 4;
    resize(w, height());
}

void TQelBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FillColor);
    const TDDMenuToolbar *toolbar = qobject_cast<TDDMenuToolbar *>(parent());
    // The offsets must agree with AdjustSize: a 16 pixel picture starts at 2 and the caption at
    // 22, so a 78 pixel button leaves 56 for a 50 pixel caption.
    int x = 2;
    if (toolbar && toolbar->Images() && toolbar->Images()->IsValidIndex(ImageIndex)) {
        const TImageList *list =
            !isEnabled() && toolbar->DisabledImages() ? toolbar->DisabledImages() : toolbar->Images();
        // The last argument is false only for a disabled button that has to make do with the
        // normal picture, as there is no disabled list.
        list->Draw(p, x, (height() - list->Height()) / 2, ImageIndex,
                   isEnabled() || toolbar->DisabledImages());
        x += toolbar->Images()->Width() + 4;
    }
    if (!Caption.isEmpty())
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::TextSingleLine, Caption);
}

// Only notes where the press happened; the drag begins in mouseMoveEvent once the cursor has gone
// far enough, so a plain click does nothing.
void TQelBarButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
}

void TQelBarButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, so that later moves of the same press cannot start
        // another one.
        m_pressed = false;
        GetToolbar()->StartElementDrag(this, event->globalPosition().toPoint());
    }
}

void TQelBarButton::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}

// Element buttons are drag sources and never targets. The mark on the drag object is cleared as
// well, so an acceptance left by a widget passed earlier does not survive.
void TQelBarButton::DragOver(TDragObject *source, int, int, TDragState, bool &accept)
{
    if (auto *object = dynamic_cast<TQelDragObject *>(source))
        object->DropAccepted = false;
    accept = false;
}

void TQelBarButton::EndDrag(TDragObject *, QWidget *target, int x, int y)
{
    GetToolbar()->EndElementDrag(this, target, x, y);
}

// ---------------------------------------------------------------- toolbar

TDDMenuToolbar::TDDMenuToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DDMenuToolbar"));
    resize(185, 24);
    setFixedHeight(24);
    setAutoFillBackground(false);
    // The context menu exists only with this option on; otherwise m_infoMenu is not created and
    // the context menu policy stays at its default.
    if (IsTextInfoOptionEnabled()) {
        m_infoMenu = new QMenu(this);
        QAction *info = m_infoMenu->addAction(TranslateText("Get Button Info"));
        info->setObjectName(QStringLiteral("GetButtonInfo"));
        connect(info, &QAction::triggered, this, [this] { WriteButtonInfo(); });
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &pos) { m_infoMenu->popup(mapToGlobal(pos)); });
    }
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
}

TDDMenuToolbar::~TDDMenuToolbar()
{
    // The window is a child of the toolbar's parent, not of the toolbar, so Qt would not delete it
    // here, and it was constructed with a pointer to this toolbar.
    if (m_quickEdit)
        delete m_quickEdit.data();
}

// Builds the buttons if a catalogue is already linked; without one RebuildButtons returns at once.
void TDDMenuToolbar::Loaded()
{
    m_loaded = true;
    RebuildButtons();
}

TQelTreeList *TDDMenuToolbar::QelTreeList() const
{
    return m_treeList;
}

void TDDMenuToolbar::SetQelTreeList(TQelTreeList *treeList)
{
    m_treeList = treeList;
}

TQelTreeList *TDDMenuToolbar::ToolbarTreeList() const
{
    return m_treeList;
}

void TDDMenuToolbar::SetQelDDButtons(TQelDDButtons *catalogue)
{
    LinkCatalogue(catalogue);
}

void TDDMenuToolbar::SetImages(TImageList *images)
{
    m_images = images;
    // The disabled pictures are found by object name among the direct children of the toolbar's
    // parent. If there is no such list, the one found earlier stays in use.
    if (parent())
        if (auto *disabled = parent()->findChild<TImageList *>(QStringLiteral("DisabledImages"),
                                                               Qt::FindDirectChildrenOnly))
            m_disabledImages = disabled;
    // The button is 4 pixels wider than the picture but at least 23: pictures of 16 give 23,
    // pictures of 24 give 28. A null list leaves the width as it was.
    if (images)
        m_buttonWidth = images->Width() < 19 ? 23 : images->Width() + 4;
}

void TDDMenuToolbar::SetButtonHeight(int value)
{
    if (value == m_buttonHeight)
        return;
    m_buttonHeight = value;
    // Buttons start at y 3 and are one pixel lower than this value. With 30 the toolbar is 33 high
    // and the buttons cover rows 3 to 31, which leaves row 32 for the bottom line. Existing
    // buttons get the new height at the next rebuild.
    setFixedHeight(std::max(24, value + 3));
}

void TDDMenuToolbar::SetButtonWidth(int value)
{
    // With an image list the pictures decide and the passed value is dropped.
    if (m_images)
        value = m_images->Width() + 4;
    m_buttonWidth = std::max(23, value);
}

void TDDMenuToolbar::SetIndent(int value)
{
    m_indent = value;
    ArrangeButtons();
}

void TDDMenuToolbar::SetFlat(bool flat)
{
    m_flat = flat;
    for (TQelBarMenuButton *b : m_menuButtons)
        if (b)
            b->SetFlat(flat);
    for (TColorSpeedButton *b : {m_leftScroll, m_rightScroll})
        if (b)
            b->SetFlat(flat);
}

void TDDMenuToolbar::SetColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    for (TQelBarButton *b : m_elementButtons)
        b->FillColor = color;
    for (TQelBarMenuButton *b : m_menuButtons)
        if (b) {
            b->Color = color;
            b->update();
        }
    for (TColorSpeedButton *b : {m_leftScroll, m_rightScroll})
        if (b) {
            b->Color = color;
            b->update();
        }
    update();
}

void TDDMenuToolbar::SetShowCaption(bool show)
{
    if (show == m_showCaption)
        return;
    m_showCaption = show;
    LinkCatalogue(m_catalogue);
}

void TDDMenuToolbar::SetMenuBtnSet(TDDMenuBtnSet set)
{
    m_menuBtnSet = set;
    applyMenuBtnSet();
    ArrangeButtons();
}

// The bit comes from the enumerator in the table, not from the button's index. This changes
// visibility only, so callers run ArrangeButtons afterwards to place what is left.
void TDDMenuToolbar::applyMenuBtnSet()
{
    for (int i = 0; i < 7; ++i)
        if (m_menuButtons[size_t(i)])
            m_menuButtons[size_t(i)]->setVisible(m_menuBtnSet & (1u << kMenuButtons[i].member));
}

void TDDMenuToolbar::SetAutosize(bool value)
{
    if (value)
        setFixedHeight(std::max(24, m_buttonHeight + 3));
}

void TDDMenuToolbar::SetBorderWidth(int value)
{
    // Zero leaves the height as it is. A border of 2 with buttons of 22 gives 4 + 22 + 3 = 29.
    if (value != 0)
        setFixedHeight(std::max(24, 2 * value + m_buttonHeight + 3));
}

// The index must be 0 to 6; unlike GetMenuButton, this does not check it.
void TDDMenuToolbar::SetMenuEnabled(int index, bool enabled)
{
    // Stored even when there is no button yet, because RebuildButtons takes the state of new
    // buttons from these flags.
    m_enableFlags[size_t(index)] = enabled;
    TQelBarMenuButton *button = m_menuButtons[size_t(index)];
    if (!button)
        return;
    button->setEnabled(enabled);
    // With the button disabled the user could no longer switch dependency dragging off, so it ends
    // here.
    if (index == mbDependency && !enabled && m_treeList)
        m_treeList->DependencyDrag = false;
    if (index == mbRefreshAll && m_treeList) {
        // The tree's layout filter follows the Refresh All button, unless AlwaysEnableLayoutButton
        // keeps it available while the button is disabled.
        const bool disable = AlwaysEnableLayoutButton ? false : !enabled;
        m_treeList->SetDisableLayoutFilter(disable);
        m_treeList->Filter.DisableFilter = disable;
    }
}

// Gives the handler to the existing buttons and keeps it for those a later rebuild creates. The
// move comes last, since it may leave the parameter empty.
void TDDMenuToolbar::SetOnButtonStartDrag(std::function<void(QObject *, TQelDragObject *)> handler)
{
    for (TQelBarButton *b : m_elementButtons)
        b->OnStartDrag = handler;
    m_startDrag = std::move(handler);
}

void TDDMenuToolbar::SetOnButtonEndDrag(std::function<void(QObject *, QWidget *, int, int)> handler)
{
    for (TQelBarButton *b : m_elementButtons)
        b->OnEndDrag = handler;
    m_endDrag = std::move(handler);
}

// Null for an index outside 0 to 6 and while the buttons are not built.
TQelBarMenuButton *TDDMenuToolbar::GetMenuButton(int index) const
{
    return index >= 0 && index < 7 ? m_menuButtons[size_t(index)] : nullptr;
}

// Puts the glyphs side by side: for pictures of 16 by 16 and two glyphs the result is 32 by 16,
// with the disabled picture starting at x 16. That half stays transparent if there is no disabled
// picture, and an invalid index gives a null pixmap.
QPixmap TDDMenuToolbar::composeGlyph(int index, int glyphs) const
{
    if (!m_images || !m_images->IsValidIndex(index))
        return {};
    QPixmap pixmap(m_images->Width() * glyphs, m_images->Height());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.drawPixmap(0, 0, m_images->Pixmap(index));
    if (glyphs > 1 && m_disabledImages && m_disabledImages->IsValidIndex(index))
        p.drawPixmap(m_images->Width(), 0, m_disabledImages->Pixmap(index));
    // Painting has to end before the pixmap is converted and returned.
    p.end();
    return invertedWhenFaceBlack(pixmap);
}

// Deletes at once, not through the event loop, so it must not run from inside a click handler of
// one of these buttons. The pointers are reset because ArrangeButtons and the setters test them.
void TDDMenuToolbar::freeButtons()
{
    for (TQelBarButton *b : m_elementButtons)
        delete b;
    m_elementButtons.clear();
    for (TQelBarMenuButton *&b : m_menuButtons) {
        delete b;
        b = nullptr;
    }
    delete m_leftScroll;
    delete m_rightScroll;
    m_leftScroll = m_rightScroll = nullptr;
}

void TDDMenuToolbar::RebuildButtons()
{
    // The old buttons stay when there is no catalogue; removing them in that case is up to
    // LinkCatalogue.
    if (!m_catalogue)
        return;
    freeButtons();
    // Must come before the scroll buttons, which draw their glyphs from the shared module.
    InitializeDDButtonImages();
    // Must come before the measurements below, as the image list decides the button width.
    if (m_catalogue->ImageList)
        SetImages(m_catalogue->ImageList);
    // Room is reserved for all seven menu buttons, hidden or not. With a width of 400, buttons of
    // 23 and no indent, the menu takes 161 and starts at 239. ArrangeButtons corrects these first
    // positions.
    const int menuArea = m_buttonWidth * 7 + m_indent;
    const int elementArea = width() - menuArea;

    auto scrollButton = [this](int image, const char *hint, int step) {
        auto *b = new TColorSpeedButton(this);
        b->setGeometry(m_indent + 2, 3, 25, m_buttonHeight - 1);
        QPixmap glyph(24 * 2, 18);
        glyph.fill(Qt::transparent);
        {
            QPainter p(&glyph);
            dmQelDDButtonImages->DDButtonImg->Draw(p, 0, 0, image);
            dmQelDDButtonImages->DDButtonDis->Draw(p, 24, 0, image);
        }
        b->setIcon(QIcon(invertedWhenFaceBlack(glyph.copy(0, 0, 24, 18))));
        b->ImageIndex = image;
        b->setToolTip(TranslateText(hint));
        b->SetFlat(m_flat);
        b->Color = m_color;
        b->setVisible(false);
        b->setEnabled(false);
        // m_firstShown is read at the time of the click, so each click moves on from the current
        // position by one button.
        connect(b, &QToolButton::clicked, this, [this, step] { ScrollElementButtons(m_firstShown + step); });
        return b;
    };
    m_leftScroll = scrollButton(1, "Click me to get more buttons from left", -1);
    m_leftScroll->setObjectName(QStringLiteral("LeftScrollButton"));

    int x = m_indent + 2;
    const TQelDragDropButtons &entries = m_catalogue->QelDragDropButtons();
    for (int i = 0; i < entries.Count(); ++i) {
        const TQelDragDropButton *entry = entries.GetItem(i);
        if (entry->Hidden())
            continue;
        auto *b = new TQelBarButton(this);
        b->setObjectName(QStringLiteral("ElementButton%1").arg(i));
        // The index counts hidden entries too, so it can differ from the position in
        // m_elementButtons: with the second of three entries hidden, the third one is the second
        // button but keeps index 2. StartElementDrag relies on it to find the entry.
        b->IndexInToDragDropCollection = i;
        b->ImageIndex = entry->ImageIndex();
        b->FillColor = m_color;
        b->setEnabled(m_enabled);
        b->setGeometry(x, 3, 150, m_buttonHeight - 1);
        if (m_showCaption) {
            b->Caption = TranslateText(entry->Text().toUtf8().constData());
            b->AdjustSize();
        } else {
            b->AutoSize = false;
            b->resize(m_buttonWidth, b->height());
        }
        b->OnStartDrag = m_startDrag;
        b->OnEndDrag = m_endDrag;
        // Hidden until ArrangeButtons has decided which buttons fit.
        b->setVisible(false);
        x += b->width();
        m_elementButtons.push_back(b);
    }

    m_rightScroll = scrollButton(0, "Click me to get more buttons from right", +1);
    m_rightScroll->setObjectName(QStringLiteral("RightScrollButton"));
    QFont bold = m_rightScroll->font();
    bold.setBold(true);
    m_rightScroll->setFont(bold);

    for (int i = 0; i < 7; ++i) {
        auto *b = new TQelBarMenuButton(this, i);
        b->GroupIndex = kMenuButtons[i].group;
        b->setCheckable(b->GroupIndex > 0);
        b->ImageIndex = kMenuButtons[i].image;
        // The strip holds the normal glyph and, beside it, the disabled one.
        const QPixmap strip = composeGlyph(b->ImageIndex, 2);
        QIcon icon;
        if (!strip.isNull()) {
            const int side = m_images->Width();
            icon.addPixmap(strip.copy(0, 0, side, strip.height()), QIcon::Normal);
            // Without a disabled picture no pixmap is added for that state, and Qt derives one
            // from the normal pixmap.
            if (m_disabledImages && m_disabledImages->IsValidIndex(b->ImageIndex))
                icon.addPixmap(strip.copy(side, 0, side, strip.height()), QIcon::Disabled);
        }
        b->setIcon(icon);
        b->setToolTip(TranslateText(kMenuButtons[i].hint));
        b->SetFlat(m_flat);
        b->Color = m_color;
        // In a disabled toolbar Print and Refresh All stay usable, as in SetEnabled; otherwise the
        // flags kept from before the rebuild apply.
        b->setEnabled(m_enabled ? m_enableFlags[size_t(i)] : (i == mbPrint || i == mbRefreshAll));
        b->setGeometry(elementArea + m_buttonWidth * i, 3, m_buttonWidth, m_buttonHeight - 1);
        b->setVisible(true);
        m_menuButtons[size_t(i)] = b;
    }

    m_totalWidth = 0;
    for (TQelBarButton *b : m_elementButtons)
        m_totalWidth += b->width();
    // Begins with the whole range of element buttons; with none of them the last index is -1.
    // ArrangeButtons then narrows the range to what fits.
    m_lastShown = int(m_elementButtons.size()) - 1;
    m_firstShown = 0;
    ArrangeButtons();
    applyMenuBtnSet();
    // Placed again because applyMenuBtnSet may just have hidden some menu buttons, and the layout
    // reads their visibility.
    ArrangeButtons();
    if (OnButtonCreated)
        OnButtonCreated(this);
    update();
}

// Collects the current sizes and visibility, lets ArrangeToolbarButtons compute the positions and
// applies them. The shown range goes in and comes back changed, so each call builds on the one
// before it.
void TDDMenuToolbar::ArrangeButtons()
{
    // A resize can arrive before anything is built.
    if (!m_leftScroll && m_elementButtons.empty() && !m_menuButtons[0])
        return;
    TToolbarLayoutInput in;
    in.ClientWidth = width();
    in.Indent = m_indent;
    in.ButtonWidth = m_buttonWidth;
    in.ScrollWidth = m_leftScroll ? m_leftScroll->width() : 25;
    // isVisibleTo ignores whether the toolbar itself is on screen, so the layout is right before
    // the first show too.
    for (int i = 0; i < 7; ++i)
        in.MenuVisible[size_t(i)] = m_menuButtons[size_t(i)] && m_menuButtons[size_t(i)]->isVisibleTo(this);
    for (TQelBarButton *b : m_elementButtons)
        in.ElementWidths.push_back(b->width());
    in.FirstShown = m_firstShown;
    in.LastShown = m_lastShown;
    // QRect::right is the last pixel inside, so 1 is added to get the edge: a button at 100 with a
    // width of 50 has right 149 and its edge at 150.
    in.LastButtonRight = m_elementButtons.empty() ? 0 : m_elementButtons.back()->geometry().right() + 1;
    const TToolbarLayout out = ArrangeToolbarButtons(in);
    for (int i = 0; i < 7; ++i)
        if (TQelBarMenuButton *b = m_menuButtons[size_t(i)]; b && in.MenuVisible[size_t(i)])
            b->move(out.MenuLeft[size_t(i)], b->y());
    if (m_leftScroll) {
        m_leftScroll->move(out.LeftScrollLeft, m_leftScroll->y());
        m_leftScroll->setVisible(out.LeftScrollVisible);
        // The layout knows only whether there is something to scroll to; a disabled toolbar keeps
        // the button disabled in spite of that.
        m_leftScroll->setEnabled(m_enabled && out.LeftScrollEnabled);
    }
    if (m_rightScroll) {
        m_rightScroll->move(out.RightScrollLeft, m_rightScroll->y());
        m_rightScroll->setVisible(out.RightScrollVisible);
        m_rightScroll->setEnabled(m_enabled && out.RightScrollEnabled);
    }
    for (size_t i = 0; i < m_elementButtons.size(); ++i) {
        TQelBarButton *b = m_elementButtons[i];
        // A negative left means that the button is outside the shown range.
        if (out.ElementLeft[i] < 0) {
            b->setVisible(false);
        } else {
            b->move(out.ElementLeft[i], b->y());
            b->setVisible(true);
        }
    }
    m_firstShown = out.FirstShown;
    m_lastShown = out.LastShown;
    update();
}

void TDDMenuToolbar::ShowElementButtonsFrom(int)
{
    ArrangeButtons();
}

void TDDMenuToolbar::ScrollElementButtons(int firstShown)
{
    // Steps past either end are ignored: with five buttons only 0 to 4 are accepted, so scrolling
    // left from 0 changes nothing.
    if (firstShown < 0 || firstShown >= int(m_elementButtons.size()))
        return;
    m_firstShown = firstShown;
    ArrangeButtons();
}

// Also used with the unchanged catalogue, by SetShowCaption, to make the buttons anew. That is why
// the pressed state of the menu buttons is carried over, provided all seven existed before.
void TDDMenuToolbar::LinkCatalogue(TQelDDButtons *catalogue)
{
    std::array<bool, 7> down{};
    int before = 0;
    for (int i = 0; i < 7; ++i)
        if (m_menuButtons[size_t(i)]) {
            down[size_t(i)] = m_menuButtons[size_t(i)]->Down();
            ++before;
        }
    // Needed here for a null catalogue, where RebuildButtons is not called and the toolbar must
    // end up without buttons.
    freeButtons();
    if (m_treeList)
        m_treeList->DependencyDrag = false;
    m_catalogue = catalogue;
    if (catalogue) {
        RebuildButtons();
        if (before == 7)
            for (int i = 0; i < 7; ++i)
                m_menuButtons[size_t(i)]->SetDown(down[size_t(i)]);
    }
    update();
}

// The toolbar widget itself stays enabled and only its children change. In Qt a child of a
// disabled widget is disabled too, which would take Print and Refresh All with it.
void TDDMenuToolbar::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!m_menuButtons[0] && m_elementButtons.empty())
        return;
    // The individual states must be saved before the loop below overwrites them; enabling the
    // toolbar later restores them. A button that was disabled on its own thus stays disabled.
    if (!enabled)
        for (int i = 0; i < 7; ++i)
            if (m_menuButtons[size_t(i)])
                m_enableFlags[size_t(i)] = m_menuButtons[size_t(i)]->isEnabled();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
    for (int i = 0; i < 7; ++i)
        if (TQelBarMenuButton *b = m_menuButtons[size_t(i)])
            b->setEnabled(enabled ? m_enableFlags[size_t(i)] : (i == mbPrint || i == mbRefreshAll));
    // The loop over the children has also enabled the scroll buttons, so the layout has to decide
    // again which of them may be used.
    if (m_leftScroll || m_rightScroll)
        ArrangeButtons();
    // The quick edit window is a sibling of the toolbar and was not reached by the loop over the
    // children. Once shown again it is prepared for the node focused now, which may have changed
    // meanwhile.
    if (m_quickEdit) {
        m_quickEdit->setEnabled(enabled);
        m_quickEdit->setVisible(enabled);
        if (enabled && m_treeList && m_treeList->FocusedNode())
            m_quickEdit->PrepareForNode(m_treeList->FocusedNode());
    }
}

void TDDMenuToolbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    if (ShowTopBottomLines) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(0, 0, width() - 1, 0);
        // The last row is height - 1, kept free by the button geometry.
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
}

void TDDMenuToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeButtons();
}

void TDDMenuToolbar::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    QWidget::mousePressEvent(event);
}

// The tree list must be set and have a focused node; MenuButtonClick checks both before it calls
// this.
void TDDMenuToolbar::openQuickEdit(TQelBarMenuButton *button, bool search)
{
    // Happens when Find is pressed while Quick Create is open, or the reverse. The old window is
    // detached from the tree list before the new one is linked to it further down.
    if (m_quickEdit) {
        // The request may come from the window's own key handling: it goes once that has finished.
        TQelQuickEdit *old = m_quickEdit;
        m_quickEdit = nullptr;
        old->DetachFromTreeList();
        old->hide();
        old->deleteLater();
    }
    auto *window = new TQelQuickEdit(this, parentWidget());
    m_quickEdit = window;
    if (search) {
        window->SetQelCaption(TranslateText("Find:"));
        window->SetQelShowMenuButton(false);
        window->SetQelShowSearchComboBox(QelShowSearchComboBox);
        window->SetQelShowIncludeAllComboBox(QelShowIncludeAllComboBox);
        window->OnOverrideOkBtnClick = OnSearchByName;
        window->SearchMode = true;
    } else {
        window->SearchMode = false;
        window->ShowDurPanelForTask = ShowDurationPanelForTask;
    }
    window->OnAfterNodeCreate = OnAfterQuickNodeCreate;
    window->QelDDButtons = m_catalogue;
    window->SetTreeList(m_treeList);
    // In a box layout the window takes its own line under the toolbar, above what follows it.
    auto *box = parentWidget() ? qobject_cast<QBoxLayout *>(parentWidget()->layout()) : nullptr;
    // indexOf gives -1 if the toolbar is not in the layout. Then the window is placed by hand:
    // bottom is the last row inside, so a toolbar at 0 with a height of 24 puts the window at 24.
    if (box && box->indexOf(this) >= 0)
        box->insertWidget(box->indexOf(this) + 1, window);
    else if (parentWidget())
        window->setGeometry(x(), geometry().bottom() + 1, width(), window->height());
    window->show();
    // A search text may be longer than the name of a new node.
    window->NameBox()->setMaxLength(search ? 400 : 255);
    window->PrepareForNode(m_treeList->FocusedNode());
    if (window->NameBox()->isEnabled())
        SafeSetFocus(window->NameBox());
    // Set last, so that nothing in the preparation above can report the editor as closed.
    window->OnCloseEditor = [this](QObject *) { NotifyEditorClosed(); };
    (void)button;
}

void TDDMenuToolbar::closeQuickEdit()
{
    if (!m_quickEdit)
        return;
    TQelQuickEdit *window = m_quickEdit;
    // Cleared first, so that calls arriving during the steps below find no open window.
    m_quickEdit = nullptr;
    // The tree list gets its chained node-change handler back now; the window itself goes once the
    // event being handled has finished, as the release may come from its own key handling (F4).
    window->DetachFromTreeList();
    window->hide();
    window->deleteLater();
    // The focus was probably in the window just hidden; it goes back to the tree so that the
    // keyboard keeps working there.
    if (m_treeList)
        m_treeList->View()->setFocus(Qt::OtherFocusReason);
    update();
}

void TDDMenuToolbar::ForgetQuickEditWindow(TQelQuickEdit *window)
{
    // The comparison matters when a window has been replaced: forgetting the old one must not
    // clear the pointer to its successor.
    if (m_quickEdit == window)
        m_quickEdit = nullptr;
}

// OnMarToolButtonClick comes before the action and OnAfterToolButtonClick after it; both also run
// without a tree list. Pressing Find, Quick Create or Dependency with no focused node raises the
// button again and returns, so the second handler is skipped.
void TDDMenuToolbar::MenuButtonClick(TQelBarMenuButton *button)
{
    if (!button)
        return;
    if (OnMarToolButtonClick)
        OnMarToolButtonClick(button);
    const int index = button->property("Tag").toInt();
    if (m_treeList) {
        switch (index) {
        case mbFind:
        case mbQuickCreate:
            // The button has already changed state: down means the window is to open, up that it
            // is to close.
            if (button->Down()) {
                if (!m_treeList->FocusedNode()) {
                    button->SetDown(false);
                    return;
                }
                openQuickEdit(button, index == mbFind);
            } else {
                closeQuickEdit();
            }
            break;
        case mbDependency:
            if (button->Down()) {
                if (!m_treeList->FocusedNode()) {
                    button->SetDown(false);
                    return;
                }
                m_treeList->DependencyDrag = true;
                // While dependencies are being dragged, no new elements can be dragged from the
                // toolbar.
                for (TQelBarButton *b : m_elementButtons)
                    b->setEnabled(false);
            } else {
                if (m_treeList->FocusedNode())
                    m_treeList->DependencyDrag = false;
                for (TQelBarButton *b : m_elementButtons)
                    b->setEnabled(true);
            }
            break;
        case mbDelete:
            m_treeList->DeleteSelection();
            // The tree list is tested again because deleting can run other code. The quick edit
            // window then follows the node focused after the deletion.
            if (m_quickEdit && m_treeList)
                m_quickEdit->PrepareForNode(m_treeList->FocusedNode());
            break;
        case mbPrint:
            m_treeList->Print();
            break;
        case mbRefreshAll: {
            {
                // The refresh leaves the tree's Editable as it found it, also when it fails.
                const auto restore = qScopeGuard([this, editable = bool(m_treeList->Editable)] {
                    if (m_treeList)
                        m_treeList->Editable = editable;
                });
                // A value still being typed is posted first, so that the refresh does not discard
                // it.
                if (m_treeList->Editing())
                    m_treeList->PostEditor();
                m_treeList->Refresh(m_treeList->RootNodeData.get());
            }
            // The guard's block has ended, so Editable is restored before the quick edit window
            // looks at the focused node.
            if (m_quickEdit)
                m_quickEdit->PrepareForNode(m_treeList->FocusedNode());
            break;
        }
        default:
            break;
        }
    }
    if (OnAfterToolButtonClick)
        OnAfterToolButtonClick(button);
}

// Only one handler is called: OnCloseSearchEditor gets its turn only if OnCloseQEditor is not set.
void TDDMenuToolbar::NotifyEditorClosed()
{
    if (OnCloseQEditor)
        OnCloseQEditor(this);
    else if (OnCloseSearchEditor)
        OnCloseSearchEditor(this);
}

// Writes one element for each catalogue entry, hidden ones included and marked Y, and below it the
// names of the entries that may be dropped on it according to its rules.
void TDDMenuToolbar::WriteButtonInfo(const TQelDDButtons &catalogue, TInfoFileWriter &w)
{
    const TQelDragDropButtons &entries = catalogue.QelDragDropButtons();
    w.OpenTag(QStringLiteral("ELEMENTS"));
    const auto yn = [](bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); };
    for (int i = 0; i < entries.Count(); ++i) {
        const TQelDragDropButton *entry = entries.GetItem(i);
        const TDragDropRules &rules = entry->DragDropRules();
        w.OpenTag(QStringLiteral("ELEMENT"), {{QStringLiteral("name"), entry->Text()},
                                              {QStringLiteral("icon"), QString::number(entry->ImageIndex())},
                                              {QStringLiteral("createroot"), yn(rules.AllowRootCreation())},
                                              {QStringLiteral("hidden"), yn(entry->Hidden())}});
        for (int d = 0; d < rules.DropItems().Count(); ++d) {
            // A drop type without an entry in the catalogue has no name to write.
            const TQelDragDropButton *child =
                entries.FindByElementType(rules.DropItems().GetItem(d)->ElementType(), pmstNONE);
            if (child)
                w.EmptyTag(QStringLiteral("CHILD"), {{QStringLiteral("name"), child->Text()}});
        }
        w.CloseTag(QStringLiteral("ELEMENT"));
    }
    w.CloseTag(QStringLiteral("ELEMENTS"));
}

void TDDMenuToolbar::WriteButtonInfo()
{
    if (!m_catalogue)
        return;
    TInfoFileWriter writer;
    WriteButtonInfo(*m_catalogue, writer);
    writer.Save(AppFormX.DataDir + QString::fromUtf16(QelInfoFileName));
}

// Checks the button's entry, creates the drag object and hands it to the drag manager. The toolbar
// keeps only a plain pointer to it in the button, for the picture, the start handler and the
// destructor.
void TDDMenuToolbar::StartElementDrag(TQelBarButton *button, const QPoint &globalPos)
{
    // One drag at a time; EndElementDrag clears the flag.
    if (m_toolbarDrag || !button)
        return;
    // An edit in progress is posted before the drag can change the tree.
    if (m_treeList && m_treeList->Editing())
        m_treeList->PostEditor();
    if (!m_catalogue || button->IndexInToDragDropCollection < 0 ||
        button->IndexInToDragDropCollection >= m_catalogue->QelDragDropButtons().Count())
        return;
    const TQelDragDropButton *entry =
        m_catalogue->QelDragDropButtons().GetItem(button->IndexInToDragDropCollection);
    if (m_treeList)
        m_treeList->ResetOptions();
    auto object = std::make_unique<TQelDragObject>(
        this,
        std::make_unique<TBaseElementEventObject>(QString(), quint16(entry->DragDropRules().ElementType())));
    object->Caption = entry->Text();
    // Has to be set before the next two steps, which both read it, and while the object is still
    // owned here.
    button->m_dragObject = object.get();
    BuildDragImage(button);
    if (button->OnStartDrag)
        button->OnStartDrag(button, button->m_dragObject);
    // Set before BeginDrag, so that an end reported from within that call is not overwritten.
    m_toolbarDrag = true;
    TDragManager::Instance().BeginDrag(button, std::move(object), globalPos);
}

// Flag and pointer are reset before the handler runs, so the handler finds the toolbar ready for
// another drag.
void TDDMenuToolbar::EndElementDrag(TQelBarButton *button, QWidget *target, int x, int y)
{
    m_toolbarDrag = false;
    if (button->m_dragObject) {
        m_dragImage = QPixmap();
        button->m_dragObject = nullptr; // the drag manager frees it
    }
    if (button->OnEndDrag)
        button->OnEndDrag(button, target, x, y);
}

// Makes the picture look like a tree row: its font and base colour, 6 pixels higher than a default
// row. Without a tree list it is 22 high, white and in the toolbar's font.
void TDDMenuToolbar::BuildDragImage(TQelBarButton *button)
{
    const int height = m_treeList ? m_treeList->DefaultRowHeight + 6 : 22;
    const QColor colour = m_treeList ? m_treeList->palette().color(QPalette::Base) : QColor(Qt::white);
    const QFont font = m_treeList ? m_treeList->font() : this->font();
    QPixmap pixmap(128, height);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    int x = 22;
    if (button->ImageIndex != -1 && m_images && m_images->IsValidIndex(button->ImageIndex)) {
        m_images->Draw(p, x, (height - m_images->Height()) / 2, button->ImageIndex);
        x += m_images->Width() + 2;
    }
    p.setFont(font);
    // After a 16 pixel picture the text starts at 22 + 16 + 2 = 40 and has 88 pixels before it is
    // cut with an ellipsis. With captions switched off the button's caption is empty, and only the
    // picture appears.
    const QString caption = QFontMetrics(font).elidedText(button->Caption, Qt::ElideRight, 128 - x);
    p.drawText(QRect(x, 0, 128 - x, height), Qt::AlignVCenter | Qt::TextSingleLine, caption);
    p.end();
    m_dragImage = pixmap;
    if (button->m_dragObject)
        SetDragImage(button->m_dragObject, pixmap);
}

void RegisterTreeListCheckInRules()
{
    // Repeated calls do nothing, so the rules are registered once for the program.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterColumnCheckInRules();
    RegisterCheckInEnableRule({17, "TDDMenuToolbar",
                               [](QWidget *w) { return dynamic_cast<TDDMenuToolbar *>(w) != nullptr; },
                               [](TQelCheckInController &, QWidget *w, bool E) {
                                   // The test function above accepts only widgets of this class,
                                   // so the static cast holds. The rule reports true also when
                                   // DisabledOnCheckIn is off and the toolbar is left alone.
                                   auto *toolbar = static_cast<TDDMenuToolbar *>(w);
                                   if (toolbar->DisabledOnCheckIn)
                                       toolbar->SetEnabled(E);
                                   return true;
                               }});
}
