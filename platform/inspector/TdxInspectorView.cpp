/*
 * Turns mouse and keyboard input on the row tree into calls on the owning inspector, and paints
 * and sizes the rows with what that inspector supplies. Focus and editing state belong to the
 * owner; the view asks for them and finds rows through the owner's model. Press, move, release and
 * double click share m_clickArmed and one timer to tell a slow second click, which opens the
 * editor, from a drag or a double click. Keys are tried in a fixed order, and those no case takes
 * go to the tree.
 */
#include "platform/inspector/TdxInspectorView.h"

#include "platform/inspector/TCustomdxInspector.h"
#include "platform/inspector/TdxInspectorCustomizeForm.h"
#include "platform/inspector/TdxInspectorModel.h"
#include "platform/window/KeyChar.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TdxInspectorView::TdxInspectorView(TCustomdxInspector *owner)
    : QTreeView(owner), m_owner(owner), m_clickEditTimer(new QTimer(this))
{
    m_clickEditTimer->setSingleShot(true);
    // The delay outlasts the double-click interval, 420 ms for an interval of 400, so the second
    // click of a double click can still stop the timer.
    m_clickEditTimer->setInterval(QApplication::doubleClickInterval() + 20);
    connect(m_clickEditTimer, &QTimer::timeout, this, [this] {
        // A key may have opened the editor during the delay.
        if (!m_owner->Editing())
            m_owner->ShowEditor();
    });
    // The delegate takes each row's height from the inspector; uniform heights would give the
    // whole tree the height of one row.
    setUniformRowHeights(false);
    setRootIsDecorated(true);
    setAllColumnsShowFocus(true);
    // Qt's own edit triggers are off because editors open through the inspector's ShowEditor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->hide();
    header()->setStretchLastSection(true);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (TdxInspectorNode *node = m_owner->Model()->nodeOf(index))
            m_owner->Expand(node);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (TdxInspectorNode *node = m_owner->Model()->nodeOf(index))
            m_owner->Collapse(node);
    });
}

void TdxInspectorView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // An index without a node leaves the inspector's focused node as it was.
    if (TdxInspectorNode *node = m_owner->Model()->nodeOf(current))
        m_owner->SetFocusedNode(node);
}

void TdxInspectorView::mousePressEvent(QMouseEvent *event)
{
    m_clickEditTimer->stop();
    // Read before the base class handles the press, which moves the current row and, through
    // currentChanged, the focus. The comparison below then tells a click on the focused row from
    // one that has just focused it.
    TdxInspectorNode *before = m_owner->FocusedNode();
    QTreeView::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPos = event->pos();
    TdxInspectorNode *pressed = m_owner->Model()->nodeOf(indexAt(m_pressPos));
    m_clickArmed = m_pressed && pressed && pressed == before && m_owner->FocusedNode() == pressed &&
                   !m_owner->Editing() && event->modifiers() == Qt::NoModifier;
}

void TdxInspectorView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    // Read and cleared in one step, so one press starts the timer at most once; a release over
    // another row starts nothing.
    const bool armed = std::exchange(m_clickArmed, false);
    if (armed && event->button() == Qt::LeftButton &&
        m_owner->Model()->nodeOf(indexAt(event->pos())) == m_owner->FocusedNode())
        m_clickEditTimer->start();
}

void TdxInspectorView::mouseMoveEvent(QMouseEvent *event)
{
    // Rows are dragged only while the customize form is open.
    if (m_pressed && m_owner->CustomizeForm() &&
        (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared so that one press starts one drag. The dragged row is the one under the press
        // point, since the pointer may have left it by now.
        m_pressed = false;
        m_clickArmed = false;
        if (TdxInspectorNode *node = m_owner->Model()->nodeOf(indexAt(m_pressPos)))
            m_owner->BeginRowDrag(node->Row(), event->globalPosition().toPoint());
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void TdxInspectorView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press as a double click, after the first release has started the
    // timer. Disarming as well keeps the release that follows from starting the delay again.
    m_clickEditTimer->stop();
    m_clickArmed = false;
    QTreeView::mouseDoubleClickEvent(event);
    if (indexAt(event->pos()).isValid())
        m_owner->ShowEditor();
}

void TdxInspectorView::keyPressEvent(QKeyEvent *event)
{
    // Button keys are tested first, so a key that IsButtonKey claims is not taken as a drop-down
    // key or as Enter. The key is consumed even when ShowEditor fails.
    if (const TdxInspectorRow *row = m_owner->FocusedRow();
        row && !m_owner->Editing() && row->IsButtonKey(event->key(), event->modifiers())) {
        // As a user does: the row's editor opens and its button is pressed.
        if (m_owner->ShowEditor())
            m_owner->PressEditorButtonLater();
        return;
    }
    if (const TdxInspectorRow *row = m_owner->FocusedRow();
        row && !m_owner->Editing() && row->HasDropDown() && IsDropDownKey(event->key(), event->modifiers())) {
        // The row's editor opens and the key opens its drop-down.
        if (m_owner->ShowEditor())
            m_owner->SendKeyToEditorLater(event->key(), event->modifiers());
        return;
    }
    if ((IsReturnOrEnter(event->key()) || event->key() == Qt::Key_F2) && !m_owner->Editing()) {
        // With no row focused the key starts at the first row.
        if (!m_owner->FocusedNode())
            if (TdxInspectorNode *first = m_owner->Model()->nodeOf(model()->index(0, 0)))
                m_owner->SetFocusedNode(first);
        m_owner->ShowEditor();
        return;
    }
    // With the immediate editor a typed character opens the editor and is its first key.
    const QString text = event->text();
    // ShowEditor is the last test, so it runs only for typed text, and a key whose editor does not
    // open falls through to the tree's own handling.
    if (!m_owner->Editing() && m_owner->Options().testFlag(ioImmediateEditor) &&
        TypesText(event->modifiers(), text) && m_owner->ShowEditor()) {
        m_owner->InplaceEditor()->TypeKey(event->key(), event->modifiers(), text);
        return;
    }
    QTreeView::keyPressEvent(event);
}

TdxInspectorDelegate::TdxInspectorDelegate(TCustomdxInspector *owner)
    : QStyledItemDelegate(owner), m_owner(owner)
{
}

void TdxInspectorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    TdxInspectorNode *node = m_owner->Model()->nodeOf(index);
    if (index.column() == 1 && node && m_owner->OnDrawValue) {
        QString text = m_owner->DisplayValue(node->Row());
        bool done = false;
        m_owner->OnDrawValue(m_owner, *painter, node->Row(), option.rect, text, done);
        // A handler that sets done has painted the whole cell: the default drawing and the grid
        // lines below are skipped.
        if (done)
            return;
    }
    QStyleOptionViewItem opt(option);
    if (index.column() == 1 && node) {
        QColor font = opt.palette.color(QPalette::Text);
        QColor back = m_owner->Color();
        node->Row()->BeforePaintValue(font, back);
        opt.palette.setColor(QPalette::Text, font);
        // Highlighted text gets the same colour, so a selected row keeps the colour the row chose.
        opt.palette.setColor(QPalette::HighlightedText, font);
        opt.backgroundBrush = back;
    }
    QStyledItemDelegate::paint(painter, opt, index);
    painter->save();
    painter->setPen(m_owner->GridColor);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    // The caption column also gets a right edge, which divides it from the value.
    if (index.column() == 0)
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

QSize TdxInspectorDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (TdxInspectorNode *node = m_owner->Model()->nodeOf(index))
        size.setHeight(m_owner->RowHeight(node->Row()));
    return size;
}
