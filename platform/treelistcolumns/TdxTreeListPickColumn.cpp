#include "platform/treelistcolumns/TdxTreeListPickColumn.h"

#include "platform/base/UTF8Utils.h"
#include "platform/edits/ComboChordKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace
{

// Return in the open list picks its item and ends the edit at once, as Return in the closed box does:
// once the list has closed, the key goes on to the box, which hands it to the tree list.
class TPickReturnEndsEdit : public QObject
{
public:
    explicit TPickReturnEndsEdit(QComboBox *combo) : QObject(combo), m_combo(combo)
    {
        combo->view()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const Qt::Key which = Qt::Key(key->key());
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        QTimer::singleShot(0, m_combo, [combo = m_combo, which, modifiers] {
            if (!combo || !combo->isVisible() || combo->view()->isVisible())
                return;
            QWidget *focus = QApplication::focusWidget();
            QWidget *target = focus && (focus == combo || combo->isAncestorOf(focus)) ? focus : combo.data();
            QKeyEvent press(QEvent::KeyPress, which, modifiers);
            QApplication::sendEvent(target, &press);
        });
        return false; // the list picks the item and closes
    }

private:
    QPointer<QComboBox> m_combo;
};

} // namespace

TdxInplacePickEdit::TdxInplacePickEdit(QWidget *parent, TdxTreeListPickColumn *column)
    : m_column(column), m_combo(std::make_unique<QComboBox>(parent))
{
    m_combo->setFrame(false);
    new TPickReturnEndsEdit(m_combo.get());
    KeepChordsFromPicking(m_combo.get());
}

TdxInplacePickEdit::~TdxInplacePickEdit() = default;

QWidget *TdxInplacePickEdit::Widget()
{
    return m_combo.get();
}

QString TdxInplacePickEdit::Text() const
{
    return m_combo->currentText();
}

void TdxInplacePickEdit::SetText(const QString &text)
{
    const int index = m_combo->findText(text);
    if (index >= 0)
        m_combo->setCurrentIndex(index);
    else if (m_combo->isEditable())
        m_combo->setEditText(TruncateToUtf8Length(text, m_maxBytes));
    else
        m_combo->setCurrentIndex(-1);
}

void TdxInplacePickEdit::SetMaxLength(int bytes)
{
    m_maxBytes = bytes;
    if (QLineEdit *edit = m_combo->lineEdit(); edit && bytes > 0)
        edit->setMaxLength(bytes);
}

void TdxInplacePickEdit::SelectAll()
{
    if (QLineEdit *edit = m_combo->lineEdit())
        edit->selectAll();
}

QStringList TdxInplacePickEdit::GetItems()
{
    TdxTreeListPickColumn *column = Column();
    return column ? column->Items : QStringList();
}

bool TdxInplacePickEdit::GetDropDownListStyle()
{
    TdxTreeListPickColumn *column = Column();
    return column && column->DropDownListStyle;
}

bool TdxInplacePickEdit::GetDropDownOnShow()
{
    TdxTreeListPickColumn *column = Column();
    return column && column->ImmediateDropDown;
}

void TdxInplacePickEdit::LoadItems()
{
    const QString text = Text();
    m_combo->clear();
    m_combo->setEditable(!GetDropDownListStyle());
    m_combo->addItems(GetItems());
    if (TdxTreeListPickColumn *column = Column())
        m_combo->setMaxVisibleItems(std::max(1, column->DropDownRows));
    SetText(text);
}

void TdxInplacePickEdit::Shown()
{
    if (GetDropDownOnShow())
        m_combo->showPopup();
}

TdxTreeListPickColumn::TdxTreeListPickColumn(TCustomdxTreeList *owner) : TdxTreeListColumn(owner) {}

void TdxTreeListPickColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListColumn::Assign(source);
    if (const auto *pick = dynamic_cast<const TdxTreeListPickColumn *>(&source)) {
        Items = pick->Items;
        DropDownListStyle = pick->DropDownListStyle;
        ImmediateDropDown = pick->ImmediateDropDown;
        DropDownRows = pick->DropDownRows;
    }
}

void TdxTreeListPickColumn::RestoreDefaults()
{
    DropDownListStyle = false;
    ImmediateDropDown = false;
    DropDownRows = 7;
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListPickColumn::CreateInplaceEdit(QWidget *parent)
{
    auto edit = std::make_unique<TdxInplacePickEdit>(parent, this);
    edit->LoadItems();
    return edit;
}
