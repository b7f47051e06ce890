/*
 * Edits a cell in a combo box whose items and behaviour come from the column. CreateInplaceEdit
 * builds the editor and then calls LoadItems, which asks the virtual getters, sets up the box and
 * puts its text back. That cannot move into the constructor, where a descendant's overrides are
 * not yet reached. Shown is a separate, later step that may open the list.
 */
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"

#include "platform/base/UTF8Utils.h"
#include "platform/edits/ComboChordKeys.h"
#include "platform/window/ComboListReturn.h"

#include <QComboBox>
#include <QLineEdit>

TdxInplacePickEdit::TdxInplacePickEdit(QWidget *parent, TdxTreeListPickColumn *column)
    : m_column(column), m_combo(std::make_unique<QComboBox>(parent))
{
    m_combo->setFrame(false);
    PassListReturnToBox(m_combo.get()); // Return in the open list picks and ends the edit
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
    // The match is exact and case-sensitive: with an item "Red", the text "red" is not found, so
    // it becomes free text in an editable box and clears the choice in a list-only one.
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
    // A list-only box has no line edit, so there the limit is just remembered in m_maxBytes.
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
    // With a null column the getters leave the box editable, without items and closed on show.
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
    // Read before clear empties the box.
    const QString text = Text();
    m_combo->clear();
    m_combo->setEditable(!GetDropDownListStyle());
    m_combo->addItems(GetItems());
    if (TdxTreeListPickColumn *column = Column())
        m_combo->setMaxVisibleItems(std::max(1, column->DropDownRows));
    // Adding items to an empty box selects the first of them, so without this the cell would take
    // on that item. The lookup also finds the text's new row after a refresh.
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
    // Items is left alone. These values repeat the header's initialisers, so a new default has to
    // be set in both places.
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
