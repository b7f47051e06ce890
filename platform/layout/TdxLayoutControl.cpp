/*
 * Keeps a tree of groups and items and turns it into nested Qt frames inside a scroll area. Moving
 * an item, changing its visibility or giving it a control leads to Changed, which throws the
 * frames away, builds them again from the root group and then shows or hides the controls. A drag
 * starts at a caption or in the customise list, finds its target from the frames' positions and
 * ends in SetParent. Saving walks the same tree into numbered INI sections. Loading first checks
 * these as plain entries and then applies them with rebuilding suppressed until the end.
 */
#include "platform/layout/TdxLayoutControl.h"

#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/layout/TLayoutCustomizeForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace
{

const QString kRootSection = QStringLiteral("Root");

// Ends a drag manager's drag of a layout item that is still running.
void cancelLayoutDrag()
{
    TDragManager &drags = TDragManager::Instance();
    // The cast limits this to layout items, so a drag of another kind goes on undisturbed.
    if (drags.Dragging() && dynamic_cast<TdxLayoutDragObject *>(drags.DragObject()))
        drags.Cancel();
}
const QString kRootName = QStringLiteral("Root");

// Sections are numbered from 0 without gaps: an ItemCount of 3 needs Item0, Item1 and Item2, and
// the loader refuses the file at the first one that is absent.
QString itemSection(int i)
{
    return QStringLiteral("Item") + QString::number(i);
}

// A caption that reports a click pressed and released inside it.
class CaptionLabel : public QLabel
{
public:
    // The caption text is read once here, so a later change to Caption shows only after Changed
    // has built new labels.
    CaptionLabel(TdxCustomLayoutItem *item, QWidget *parent) : QLabel(item->Caption, parent), m_item(item) {}

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        m_pressed = e->button() == Qt::LeftButton;
        m_pressAt = e->position().toPoint();
        QLabel::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        QLabel::mouseMoveEvent(e);
        // The distance is the sum of both axes: with a start distance of 10, a move of 6 right and
        // 4 down is enough. When the drag starts, the press is forgotten and the release raises no
        // click; when it is refused, the press stands and can still become a click.
        if (m_pressed && m_item && m_item->Container() &&
            (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance() &&
            m_item->Container()->StartLayoutItemDrag(m_item, e->globalPosition().toPoint()))
            m_pressed = false;
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Worked out before m_pressed is cleared. A press that ends outside the label, or with
        // another button, is no click.
        const bool click =
            m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        m_pressed = false;
        QLabel::mouseReleaseEvent(e);
        // Raised last, because a handler that changes the layout makes Changed delete this label;
        // no member may be used after this call.
        if (click && m_item)
            m_item->CaptionClick();
    }

private:
    QPointer<TdxCustomLayoutItem> m_item;
    bool m_pressed = false;
    QPoint m_pressAt;
};

} // namespace

// ---------------------------------------------------------------- items

TdxCustomLayoutItem::TdxCustomLayoutItem(TdxLayoutControl *container)
    : QObject(container), m_container(container)
{
}

TdxCustomLayoutItem::~TdxCustomLayoutItem()
{
    // The item leaves its parent's list before the container is told, since itemRemoved rebuilds
    // the layout and must not meet an item that is being destroyed.
    if (m_parent) {
        auto &v = m_parent->m_items;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    if (m_container)
        m_container->itemRemoved(this);
}

void TdxCustomLayoutItem::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (m_container)
        m_container->Changed();
}

int TdxCustomLayoutItem::Index() const
{
    // Unplaced items and the root group have no parent and give -1.
    if (!m_parent)
        return -1;
    const auto &v = m_parent->m_items;
    return int(std::find(v.begin(), v.end(), this) - v.begin());
}

// The index counts positions after the item has left its old place. In a group A, B, C, moving A
// to index 1 gives B, A, C. A caller that found its index while the item was still in the group
// must allow for that, as DragDrop does.
void TdxCustomLayoutItem::SetParent(TdxLayoutGroup *group, int index)
{
    if (group && (group == this || (IsGroup() && static_cast<TdxLayoutGroup *>(this)->Contains(group))))
        return; // a group never goes inside itself
    const bool wasAvailable = !m_parent;
    if (m_parent) {
        auto &v = m_parent->m_items;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    m_parent = group;
    if (group) {
        auto &v = group->m_items;
        // A negative index or one past the end appends; an index equal to the size appends as
        // well.
        const int at = index < 0 || index > int(v.size()) ? int(v.size()) : index;
        v.insert(v.begin() + at, this);
    }
    if (m_container) {
        m_container->Changed();
        // Reported only when the item crosses between having a parent and having none. A move from
        // one group to another rebuilds the layout but leaves the available items as they were.
        if (wasAvailable != !m_parent)
            m_container->AvailableItemsChanged(this, !m_parent);
    }
}

bool TdxCustomLayoutItem::IsShown() const
{
    if (!m_container)
        return false;
    // The walk must reach the root. An item inside a group that is itself unplaced runs out of
    // parents and counts as not shown, even when every item on the way is visible.
    const TdxCustomLayoutItem *i = this;
    for (; i; i = i->m_parent) {
        if (!i->m_visible)
            return false;
        if (i == m_container->Root())
            return true;
    }
    return false;
}

void TdxCustomLayoutItem::CaptionClick()
{
    if (OnCaptionClick)
        OnCaptionClick(this);
}

bool TdxLayoutGroup::Contains(const TdxCustomLayoutItem *item) const
{
    for (const TdxCustomLayoutItem *i = item; i; i = i->Parent())
        if (i == this)
            return true;
    return false;
}

void TdxLayoutItem::SetControl(QWidget *control)
{
    if (m_control == control)
        return;
    m_control = control;
    if (control && Container()) {
        // The hook runs before the rebuild, so an override can still adjust the control before it
        // is put into a frame. Assigning null only clears the pointer: neither hook nor rebuild
        // follows.
        Container()->ItemControlAssigned(this, control);
        Container()->Changed();
    }
}

void TdxLayoutItem::ApplyControlVisibility()
{
    TdxLayoutControl *c = Container();
    if (c && c->OnBeforeSetControlVisiblity)
        c->OnBeforeSetControlVisiblity(this);
    if (!m_control)
        return;
    const bool shown = IsShown();
    if (shown) {
        m_control->show();
    } else {
        m_control->hide();
        m_control->move(10000, 10000);
    }
    // isVisibleTo tells whether the control would show once its parent does, so the reported value
    // does not depend on the window being open yet.
    if (c)
        c->ControlVisibilityChanged(this, m_control->isVisibleTo(m_control->parentWidget()));
}

TPlaceHolder::TPlaceHolder(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(p);
}

void TPlaceHolder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
    painter.setPen(QColor(0xD0, 0xD0, 0xD0));
    // drawRect paints its right and bottom edges one pixel beyond the given size. For a widget of
    // 100 by 20 the shortened rectangle puts them at x 99 and y 19, just inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TdxCustomLayoutItem *TdxLayoutCustomizeListBox::SelectedItem() const
{
    QListWidgetItem *row = m_list ? m_list->currentItem() : nullptr;
    // The row carries its item as a QObject pointer; a row whose data is no layout item gives
    // null, as does a list without a current row.
    return row ? qobject_cast<TdxCustomLayoutItem *>(row->data(Qt::UserRole).value<QObject *>()) : nullptr;
}

bool TdxLayoutCustomizeListBox::StartItemDrag(const QPoint &globalPos)
{
    TdxCustomLayoutItem *item = SelectedItem();
    if (!m_control || !m_control->IsCustomizing() || !item || !item->CanDrag)
        return false;
    // Noted beside the manager's drag so that DropDraggedItem can finish the move too. Whichever
    // of DragDrop and DropDraggedItem comes first clears it.
    m_control->BeginItemDrag(item);
    // The layout control is the dragged control: the drag belongs to no customise dialog's own lists.
    TDragManager::Instance().BeginDrag(m_list, std::make_unique<TdxLayoutDragObject>(m_control, item),
                                       globalPos);
    return true;
}

bool TdxLayoutControl::StartLayoutItemDrag(TdxCustomLayoutItem *item, const QPoint &globalPos)
{
    // Only a placed item can be dragged out, hence the test for a parent. m_dragged is not set on
    // this way; DragDrop takes the item from the drag object.
    if (!m_customizing || FieldsPageActive || !item || !item->Parent() || !item->CanDrag)
        return false;
    TDragManager::Instance().BeginDrag(this, std::make_unique<TdxLayoutDragObject>(this, item), globalPos);
    return true;
}

TdxLayoutControl::TdxLayoutDropPlace TdxLayoutControl::DropPlace(const QPoint &pos,
                                                                 const TdxCustomLayoutItem *dragged) const
{
    QWidget *content = widget();
    // A rebuild leaves the new frames without final positions until the layout runs, so it is made
    // to run now, before any geometry is read.
    if (content->layout())
        content->layout()->activate();
    // The content widget moves when the area is scrolled, so the point is turned from the
    // control's coordinates into the content's.
    const QPoint p = content->mapFrom(this, pos);
    TdxLayoutGroup *group = m_root;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (int k = 0; k < group->Count() && !deeper; ++k) {
            auto *g = qobject_cast<TdxLayoutGroup *>(group->Items(k));
            const QWidget *frame = g && g != dragged ? ItemFrame(g) : nullptr;
            if (frame && frame->geometry().contains(p)) {
                group = g;
                deeper = true;
            }
        }
    }
    // The root's members always stand one below the other.
    const bool horizontal = group != m_root && group->LayoutDirection == ldHorizontal;
    const bool rtl = content->isRightToLeft();
    // The index found is a position among all members, including those without a frame, which are
    // passed over but still counted. In the root, with shown frames whose middles lie at y 30 and
    // 90 and no hidden members, a drop at y 50 gives index 1 and one at y 120 gives 2, the end.
    for (int k = 0; k < group->Count(); ++k) {
        const QWidget *frame = ItemFrame(group->Items(k));
        if (!frame)
            continue;
        const QPoint mid = frame->geometry().center();
        if (horizontal ? (rtl ? mid.x() < p.x() : mid.x() > p.x()) : mid.y() > p.y())
            return {group, k};
    }
    return {group, group->Count()};
}

bool TdxLayoutControl::TakesDragFromChildren(TDragObject *source) const
{
    auto *drag = dynamic_cast<TdxLayoutDragObject *>(source);
    // The drag object's pointer turns null when its item is deleted during the drag. The container
    // test refuses items that belong to another layout control.
    return m_customizing && !FieldsPageActive && drag && drag->Item() && drag->Item()->Container() == this;
}

void TdxLayoutControl::DragOver(TDragObject *source, int, int, TDragState, bool &accept)
{
    accept = TakesDragFromChildren(source);
}

void TdxLayoutControl::DragDrop(TDragObject *source, int x, int y)
{
    auto *drag = dynamic_cast<TdxLayoutDragObject *>(source);
    if (!m_customizing || FieldsPageActive || !drag || !drag->Item() || drag->Item()->Container() != this)
        return;
    TdxCustomLayoutItem *item = drag->Item();
    m_dragged = nullptr;
    TdxLayoutDropPlace place = DropPlace(QPoint(x, y), item);
    // DropPlace still counted the item in its old position, while SetParent takes it out first.
    // Dropping A before C in A, B, C finds index 2; lowered to 1 it gives B, A, C, where 2 would
    // put A behind C.
    if (item->Parent() == place.Group && item->Index() < place.Index)
        --place.Index;
    item->SetParent(place.Group, place.Index);
}

// ---------------------------------------------------------------- control

TdxLayoutControl::TdxLayoutControl(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setWidget(new QWidget);
    // The root is made directly and not through itemAdded, so it is never in m_items: AllItems
    // leaves it out, no section is written for it, and the destructor deletes it separately.
    m_root = new TdxLayoutGroup(this);
    m_root->SetName(kRootName);
    m_root->Hidden = true;
    Changed();
}

TdxLayoutControl::~TdxLayoutControl()
{
    // Must come first, while items and controls still exist. Virtual calls made from here reach
    // this class's own hooks and no longer a derived class's overrides, so a derived class has to
    // call SaveOnDestroy in its own destructor for its content to be saved.
    SaveOnDestroy();
    m_customizeForm.reset();
    // Items go before the widgets; the controls stay with their owners.
    std::vector<TdxCustomLayoutItem *> items = m_items;
    m_items.clear();
    // Without a container, an item's destructor does not call itemRemoved, which would otherwise
    // rebuild the layout for each deleted item.
    for (TdxCustomLayoutItem *i : items)
        i->m_container = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        delete *it;
    m_root->m_container = nullptr;
    delete m_root;
}

TdxLayoutGroup *TdxLayoutControl::CreateGroup(TdxLayoutGroup *parent, const QString &name)
{
    auto *g = new TdxLayoutGroup(this);
    g->SetName(name);
    itemAdded(g);
    if (parent)
        g->SetParent(parent);
    return g;
}

TdxLayoutItem *TdxLayoutControl::CreateItem(TdxLayoutGroup *parent, const QString &name, QWidget *control)
{
    auto *i = new TdxLayoutItem(this);
    i->SetName(name);
    // A new item starts as available. With a parent given, AvailableItemsChanged is therefore
    // called twice: added here, then removed when SetParent places it.
    itemAdded(i);
    if (control)
        i->SetControl(control);
    if (parent)
        i->SetParent(parent);
    else
        Changed();
    return i;
}

void TdxLayoutControl::itemAdded(TdxCustomLayoutItem *item)
{
    m_items.push_back(item);
    AvailableItemsChanged(item, true);
}

void TdxLayoutControl::itemRemoved(TdxCustomLayoutItem *item)
{
    // Must happen before Changed, which goes through m_items and would touch the item while its
    // destructor is running.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    m_frames.remove(item);
    Changed();
}

QList<TdxCustomLayoutItem *> TdxLayoutControl::AllItems() const
{
    return QList<TdxCustomLayoutItem *>(m_items.begin(), m_items.end());
}

QList<TdxCustomLayoutItem *> TdxLayoutControl::AvailableItems() const
{
    QList<TdxCustomLayoutItem *> result;
    // A member of an unplaced group has a parent and is not listed itself; its group stands for
    // it. Saving relies on this, since writeItem goes down into groups and would otherwise write
    // such a member twice.
    for (TdxCustomLayoutItem *i : m_items)
        if (!m_root->Contains(i) && !i->Parent())
            result.append(i);
    return result;
}

TdxCustomLayoutItem *TdxLayoutControl::FindItem(const QString &name) const
{
    // Names are compared without regard to case, and the root is found too although m_items does
    // not hold it. With equal names the item created first wins.
    if (name.compare(m_root->Name(), Qt::CaseInsensitive) == 0)
        return m_root;
    for (TdxCustomLayoutItem *i : m_items)
        if (i->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return nullptr;
}

void TdxLayoutControl::SetControlHeight(QWidget *control, int height)
{
    if (control)
        control->setFixedHeight(qMax(0, height));
}

void TdxLayoutControl::Changed()
{
    // During loading the tree is incomplete and changes many times, so calls do nothing until
    // LoadFromIniFile has finished and makes a single one itself.
    if (m_loading || !m_root || !widget())
        return;
    QWidget *content = widget();
    // Controls leave the old frames before these go.
    for (TdxCustomLayoutItem *i : m_items)
        if (auto *li = qobject_cast<TdxLayoutItem *>(i);
            li && li->Control() && li->Control()->parentWidget() != content)
            li->Control()->setParent(content);
    // Only the outermost frames are collected. Inner frames are children of these and are deleted
    // with them; listing them too would delete them twice.
    const QList<QWidget *> frames =
        content->findChildren<QWidget *>(QStringLiteral("dxLayoutFrame"), Qt::FindDirectChildrenOnly);
    // A widget takes only one layout, so the old one has to go before a new one can be installed
    // on the content.
    delete content->layout();
    qDeleteAll(frames);
    m_frames.clear();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildGroup(m_root, layout);
    // The stretch takes up spare height, which keeps the members together at the top.
    layout->addStretch(1);
    // Done after building, because Qt hides a widget when it gets a new parent. It also covers
    // controls of unplaced items, which are in no frame and are moved out of sight.
    for (TdxCustomLayoutItem *i : m_items)
        if (auto *li = qobject_cast<TdxLayoutItem *>(i))
            li->ApplyControlVisibility();
}

void TdxLayoutControl::buildGroup(TdxLayoutGroup *group, QBoxLayout *layout)
{
    for (int k = 0; k < group->Count(); ++k) {
        TdxCustomLayoutItem *i = group->Items(k);
        // An invisible member gets no frame, and for a group the recursion stops here, so
        // ItemFrame gives null for everything inside it as well.
        if (!i->Visible())
            continue;
        auto *frame = new QFrame(widget());
        frame->setObjectName(QStringLiteral("dxLayoutFrame"));
        m_frames.insert(i, frame);
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(1);
        layout->addWidget(frame);
        auto *g = qobject_cast<TdxLayoutGroup *>(i);
        if (i->ShowCaption && !i->Caption.isEmpty() && !(g && g->Hidden))
            inner->addWidget(new CaptionLabel(i, frame));
        if (g) {
            if (!g->Hidden)
                frame->setFrameShape(QFrame::StyledPanel);
            QBoxLayout *box = g->LayoutDirection == ldHorizontal ? static_cast<QBoxLayout *>(new QHBoxLayout)
                                                                 : static_cast<QBoxLayout *>(new QVBoxLayout);
            box->setContentsMargins(0, 0, 0, 0);
            inner->addLayout(box);
            buildGroup(g, box);
        } else if (auto *li = qobject_cast<TdxLayoutItem *>(i); li && li->Control()) {
            inner->addWidget(li->Control());
        }
        frame->show();
    }
}

QString TdxLayoutControl::PortletFilePrefix() const
{
    // Main.ini has 8 characters and gives Main. The lower bound of 0 matters for names shorter
    // than four characters, since left returns the whole string when given a negative length.
    return IniFileName.left(qMax<qsizetype>(0, IniFileName.size() - 4));
}

void TdxLayoutControl::writeItem(TIniFile &ini, int &n, TdxCustomLayoutItem *item, const QString &prefix)
{
    // n is shared through the recursion, so a group takes its number before its members. A group G
    // with A and B, followed by C, becomes Item0 for G, Item1 for A, Item2 for B and Item3 for C.
    const QString s = itemSection(n++);
    ini.WriteString(s, QStringLiteral("Name"), item->Name());
    ini.WriteString(s, QStringLiteral("ParentName"), item->Parent() ? item->Parent()->Name() : QString());
    ini.WriteInteger(s, QStringLiteral("Index"), item->Parent() ? item->Index() : 0);
    if (auto *g = qobject_cast<TdxLayoutGroup *>(item)) {
        ini.WriteBool(s, QStringLiteral("Hidden"), g->Hidden);
        // This key also marks the section as a group: the loader tells groups from items by its
        // presence, so it must not be written for a plain item.
        ini.WriteInteger(s, QStringLiteral("LayoutDirection"), int(g->LayoutDirection));
        ini.WriteString(s, QStringLiteral("Caption"), g->Caption);
        for (int k = 0; k < g->Count(); ++k)
            writeItem(ini, n, g->Items(k), prefix);
        return;
    }
    auto *li = static_cast<TdxLayoutItem *>(item);
    ini.WriteInteger(s, QStringLiteral("ControlHeight"), GetItemControlHeight(li));
    ini.WriteInteger(s, QStringLiteral("ControlState"), GetItemControlState(li));
    if (li->IsShown())
        SaveItemContent(li, prefix);
}

void TdxLayoutControl::SaveToIniFile()
{
    if (IniFileName.isEmpty())
        return;
    // The whole text is composed here first. If a hook called from writeItem throws, the layout
    // file has not been touched yet.
    TIniFile ini(QString{});
    int n = 0;
    const QString prefix = PortletFilePrefix();
    ini.WriteInteger(kRootSection, QStringLiteral("ItemCount"), 0);
    ini.WriteInteger(kRootSection, QStringLiteral("DefaultClientHeight"), viewport()->height());
    for (int k = 0; k < m_root->Count(); ++k)
        writeItem(ini, n, m_root->Items(k), prefix);
    for (TdxCustomLayoutItem *i : AvailableItems())
        writeItem(ini, n, i, prefix);
    ini.WriteInteger(kRootSection, QStringLiteral("ItemCount"), n);
    TIniFile out(IniFileName);
    out.SetText(ini.Text());
    out.UpdateFile();
}

namespace
{

// One item section as read, held apart from the control while the file is being checked. The
// direction stays an int so that its range can be tested before it becomes an enum; item stays
// null until applying when the control has no item of that name.
struct FileEntry {
    QString name;
    QString parent;
    int index = 0;
    bool group = false;
    bool hidden = false;
    int direction = ldVertical;
    QString caption;
    int height = 200;
    int state = 1;
    TdxCustomLayoutItem *item = nullptr;
};

bool strictInt(const TIniFile &ini, const QString &section, const QString &key, int def, int &out)
{
    // An absent key is fine and gives the default; a key that is present must hold a whole number.
    // 12 with spaces around it passes, while 12px or a number too large for an int fails.
    if (!ini.ValueExists(section, key)) {
        out = def;
        return true;
    }
    bool ok = false;
    out = ini.ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok;
}

// Heights a layout file may hold; anything else is damage, never a page to build.
constexpr int kMaxStoredHeight = 32767;

bool saneHeight(int height)
{
    return height >= 0 && height <= kMaxStoredHeight;
}

QString heightOutOfRange(const QString &key, int height)
{
    return QStringLiteral("%1 %2 is outside 0 to %3.").arg(key).arg(height).arg(kMaxStoredHeight);
}

} // namespace

TdxLayoutLoadResult TdxLayoutControl::LoadFromIniFile()
{
    TdxLayoutLoadResult result;
    // No file name or no file counts as success: Error stays empty and the layout remains as it
    // was built.
    if (IniFileName.isEmpty() || !QFile::exists(IniFileName))
        return result;
    QFile file(IniFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = QStringLiteral("The layout file %1 cannot be read.").arg(IniFileName);
        return result;
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    // A null character is valid UTF-8 and passes the decoder, so it needs a test of its own.
    if (decode.hasError() || text.contains(QChar(0))) {
        result.Error = QStringLiteral("The layout file %1 is not readable text.").arg(IniFileName);
        return result;
    }
    TIniFile ini(QString{});
    ini.SetText(text);
    const auto fail = [&](const QString &what) {
        // Both texts go into one arg call, so a percent sign and digit inside the file name are
        // not taken for the second place marker.
        result.Error = QStringLiteral("The layout file %1 is damaged: %2").arg(IniFileName, what);
        return result;
    };
    int count = 0;
    if (!ini.SectionExists(kRootSection) || !ini.ValueExists(kRootSection, QStringLiteral("ItemCount")) ||
        !strictInt(ini, kRootSection, QStringLiteral("ItemCount"), 0, count) || count < 0)
        return fail(QStringLiteral("ItemCount is not a number."));
    int clientHeight = 631;
    if (!strictInt(ini, kRootSection, QStringLiteral("DefaultClientHeight"), 631, clientHeight))
        return fail(QStringLiteral("DefaultClientHeight is not a number."));
    if (!saneHeight(clientHeight))
        return fail(heightOutOfRange(QStringLiteral("DefaultClientHeight"), clientHeight));

    std::vector<FileEntry> entries;
    QHash<QString, size_t> byName;
    for (int i = 0; i < count; ++i) {
        const QString s = itemSection(i);
        // Also bounds the loop: however large ItemCount is, reading ends at the first absent
        // section.
        if (!ini.SectionExists(s))
            return fail(QStringLiteral("ItemCount exceeds the items present."));
        FileEntry e;
        e.name = ini.ReadString(s, QStringLiteral("Name"), QString());
        e.parent = ini.ReadString(s, QStringLiteral("ParentName"), QString());
        if (e.name.isEmpty() || e.name.compare(kRootName, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("item %1 has no valid name.").arg(i));
        // Lower case because FindItem ignores case: Panel and panel would both resolve to the same
        // item.
        const QString key = e.name.toLower();
        if (byName.contains(key))
            return fail(QStringLiteral("two items are named %1.").arg(e.name));
        if (!strictInt(ini, s, QStringLiteral("Index"), 0, e.index) ||
            !strictInt(ini, s, QStringLiteral("ControlHeight"), 200, e.height) ||
            !strictInt(ini, s, QStringLiteral("ControlState"), 1, e.state))
            return fail(QStringLiteral("item %1 has a value that is not a number.").arg(e.name));
        if (!saneHeight(e.height))
            return fail(QStringLiteral("item %1: %2")
                            .arg(e.name, heightOutOfRange(QStringLiteral("ControlHeight"), e.height)));
        int hidden = 0;
        // Read for plain items too; there the keys are normally absent and the defaults pass.
        if (!strictInt(ini, s, QStringLiteral("Hidden"), 0, hidden) ||
            !strictInt(ini, s, QStringLiteral("LayoutDirection"), ldVertical, e.direction) ||
            e.direction < 0 || e.direction > ldHorizontal)
            return fail(QStringLiteral("group %1 has a value that is not valid.").arg(e.name));
        e.hidden = hidden != 0;
        e.caption = ini.ReadString(s, QStringLiteral("Caption"), QString());
        e.item = FindItem(e.name);
        e.group = e.item ? e.item->IsGroup() : ini.ValueExists(s, QStringLiteral("LayoutDirection"));
        // An existing item keeps its class, so a section of the other kind cannot be applied to
        // it.
        if (e.item && e.item->IsGroup() != ini.ValueExists(s, QStringLiteral("LayoutDirection")))
            return fail(QStringLiteral("item %1 is of another kind.").arg(e.name));
        byName.insert(key, entries.size());
        entries.push_back(e);
    }
    // The parent a name has once the file is applied: the file's, else the control's.
    const auto parentOf = [&](const QString &name, bool &known) -> QString {
        known = true;
        if (auto it = byName.find(name.toLower()); it != byName.end())
            return entries[*it].parent;
        if (TdxCustomLayoutItem *i = FindItem(name); i && i != m_root)
            return i->Parent() ? i->Parent()->Name() : QString();
        known = false;
        return QString();
    };
    for (const FileEntry &e : entries) {
        if (e.parent.isEmpty() || e.parent.compare(kRootName, Qt::CaseInsensitive) == 0)
            continue;
        auto it = byName.find(e.parent.toLower());
        // The parent may be listed in the file or be a group the control already has. The cast to
        // a group in the placing step depends on this check.
        const bool group =
            it != byName.end() ? entries[*it].group : (FindItem(e.parent) && FindItem(e.parent)->IsGroup());
        if (!group)
            return fail(QStringLiteral("the parent %1 of %2 is no group.").arg(e.parent, e.name));
        QSet<QString> seen{e.name.toLower()};
        // Follows the parents up to the root or an unplaced group. If the file puts A into B while
        // the control holds an unlisted B inside A, the walk goes from B to A, which is already in
        // seen, and the file is refused. The walk ends because each step adds a new name.
        for (QString p = e.parent; !p.isEmpty() && p.compare(kRootName, Qt::CaseInsensitive) != 0;) {
            if (seen.contains(p.toLower()))
                return fail(QStringLiteral("the parents of %1 close a cycle.").arg(e.name));
            seen.insert(p.toLower());
            bool known = false;
            p = parentOf(p, known);
            if (!known)
                break;
        }
    }

    // Checked: apply.
    m_loading = true;
    DefaultClientHeight = clientHeight;
    // Items the control lacks are created without a parent first, so that a section may name a
    // group whose own section comes later.
    for (FileEntry &e : entries) {
        if (!e.item) {
            if (e.group) {
                e.item = CreateGroup(nullptr, e.name);
            } else if (e.name.left(6) == QStringLiteral("lciRTF")) {
                // Such an item gets a placeholder as its control. Its name becomes the Caption but
                // is not shown in the layout, as ShowCaption is off.
                TdxLayoutItem *li = CreateItem(nullptr, e.name, new TPlaceHolder(widget()));
                li->ShowCaption = false;
                li->Caption = e.name;
                e.item = li;
            } else {
                e.item = CreateItem(nullptr, e.name);
            }
        }
        if (auto *g = qobject_cast<TdxLayoutGroup *>(e.item)) {
            g->Hidden = e.hidden;
            g->LayoutDirection = TdxLayoutDirection(e.direction);
            g->Caption = e.caption;
        }
    }
    // All listed items are taken out before any is placed. Otherwise a file that turns B inside A
    // into A inside B would fail, since SetParent refuses to put A into its own member.
    for (FileEntry &e : entries)
        if (e.item->Parent())
            e.item->SetParent(nullptr);
    std::vector<FileEntry *> placed;
    for (FileEntry &e : entries)
        if (!e.parent.isEmpty())
            placed.push_back(&e);
    // Lower indexes go in first so that each position exists when it is needed. Placing C at 2, B
    // at 1 and A at 0 in that order would clamp C to 0 and end as A, C, B; sorted, it becomes A,
    // B, C.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const FileEntry *a, const FileEntry *b) { return a->index < b->index; });
    for (FileEntry *e : placed)
        e->item->SetParent(static_cast<TdxLayoutGroup *>(FindItem(e->parent)), e->index);
    const QString prefix = PortletFilePrefix();
    for (FileEntry &e : entries) {
        auto *li = qobject_cast<TdxLayoutItem *>(e.item);
        if (!li)
            continue;
        ApplyItemControlState(li, e.height, e.state);
        // Read back from the control because the applied height may differ from the file's: state
        // 0 gives MinimizedHeight. Without a control the file's height is kept, so the next save
        // writes it again.
        li->StoredHeight = li->Control() ? li->Control()->height() : e.height;
        li->StoredState = e.state;
        li->StoredFromFile = true;
        if (!e.parent.isEmpty())
            LoadItemContent(li, prefix);
    }
    // Cleared before the call, as Changed would otherwise return at once. This single rebuild
    // replaces all those held back during loading.
    m_loading = false;
    Changed();
    return result;
}

void TdxLayoutControl::Loaded()
{
    if (StoreInIniFile)
        LoadFromIniFile();
}

void TdxLayoutControl::SaveOnDestroy()
{
    if (m_savedOnDestroy)
        return;
    // Set before saving, so the further calls from the destructor chain do nothing, even when this
    // save fails.
    m_savedOnDestroy = true;
    if (StoreInIniFile) {
        // This runs inside destructors, where an exception that got out would end the program.
        try {
            SaveToIniFile();
        } catch (const EInOutError &) {
            // A failed write keeps the old file.
        }
    }
}

void TdxLayoutControl::SetCustomizing(bool on)
{
    if (on == m_customizing)
        return;
    m_customizing = on;
    if (on) {
        m_customizeForm = CreateCustomizeForm();
        if (m_customizeForm) {
            if (CustomizeFormBounds.isValid())
                m_customizeForm->setGeometry(CustomizeFormBounds);
            // Remembered so that DestroyCustomizeForm can tell whether the form was moved or
            // resized; only then does it replace CustomizeFormBounds.
            m_customizeForm->setProperty("dxInitialBounds", m_customizeForm->geometry());
            m_customizeForm->show();
        }
    } else {
        DestroyCustomizeForm();
    }
}

void TdxLayoutControl::DestroyCustomizeForm()
{
    m_dragged = nullptr;
    if (m_customizing)
        cancelLayoutDrag();
    // Taken out of the member first, so CustomizeForm already gives null while the form is being
    // destroyed. The form itself dies at the end of this function, after its bounds have been
    // read.
    std::unique_ptr<QWidget> form = std::move(m_customizeForm);
    if (form && form->geometry() != form->property("dxInitialBounds").toRect())
        CustomizeFormBounds = form->geometry();
    m_customizing = false;
}

void TdxLayoutControl::DropDraggedItem(TdxLayoutGroup *group, int index)
{
    // Copied before m_dragged is cleared. The index goes to SetParent unchanged, so for a move
    // within one group the caller must count positions without the dragged item.
    TdxCustomLayoutItem *item = m_dragged;
    m_dragged = nullptr;
    cancelLayoutDrag();
    if (item && group)
        item->SetParent(group, index);
}

void TdxLayoutControl::ControlVisibilityChanged(TdxLayoutItem *, bool) {}

std::unique_ptr<QWidget> TdxLayoutControl::CreateCustomizeForm()
{
    return std::make_unique<TLayoutCustomizeForm>(this);
}

int TdxLayoutControl::GetItemControlHeight(TdxLayoutItem *item)
{
    // An item never read keeps its control's designed height.
    if (!item->StoredFromFile)
        return item->Control() ? item->Control()->height() : 0;
    return item->StoredHeight;
}

int TdxLayoutControl::GetItemControlState(TdxLayoutItem *)
{
    // State 1 makes ApplyItemControlState use the saved height at the next load.
    return 1;
}

void TdxLayoutControl::ApplyItemControlState(TdxLayoutItem *item, int height, int state)
{
    if (!item->Control())
        return;
    // The loader checks only that the state is a number, so other values can arrive here; a state
    // of 5, for example, leaves the control's height alone.
    if (state == 0)
        SetControlHeight(item->Control(), MinimizedHeight);
    else if (state == 1 || state == 2)
        SetControlHeight(item->Control(), height);
}

// Empty by default: this class stores no content of its own. The prefix passed in is the result of
// PortletFilePrefix.
void TdxLayoutControl::SaveItemContent(TdxLayoutItem *, const QString &) {}
void TdxLayoutControl::LoadItemContent(TdxLayoutItem *, const QString &) {}
void TdxLayoutControl::RefreshItemControl() {}
void TdxLayoutControl::ItemControlAssigned(TdxLayoutItem *, QWidget *) {}
void TdxLayoutControl::AvailableItemsChanged(TdxCustomLayoutItem *item, bool added)
{
    // The cast gives null while no form exists yet, and also when an override of
    // CreateCustomizeForm supplies a widget of another class; in both cases nothing is told.
    if (auto *form = m_customizing ? qobject_cast<TLayoutCustomizeForm *>(m_customizeForm.get()) : nullptr)
        form->FocusItem(item, added);
}
