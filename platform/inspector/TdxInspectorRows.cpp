/*
 * Supplies the in-place editors for mask, check, button and pick rows, together with the
 * translation between check states and value texts. A row's CreateInplaceEdit builds an editor
 * around a Qt widget, and the editor then exchanges plain text with its user through Text and
 * SetText. The check, pick and button editors keep a raw pointer to their row to read its settings
 * and call its events, so the row must outlive its editor.
 */
#include "platform/inspector/TdxInspectorRows.h"

#include "platform/controls/EditButtonGlyphs.h"
#include "platform/edits/ComboChordKeys.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "platform/window/ComboListReturn.h"
#include "platform/window/KeyChar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace
{

// Check editor: the row's checked and unchecked values are its texts.
class TdxInplaceCheckEdit : public TdxInplaceEdit
{
public:
    TdxInplaceCheckEdit(TdxInspectorTextCheckRow *row, QWidget *parent)
        : m_row(row), m_box(new QCheckBox(parent))
    {
        // Read once at creation, so a later change of AllowGrayed does not reach an open editor.
        m_box->setTristate(row->AllowGrayed);
        // clicked comes from the user's action and not from setCheckState, so loading a text
        // through SetText does not call OnToggleClick. The box has already changed when the
        // handler runs, so it receives the new text and state.
        QObject::connect(m_box.get(), &QCheckBox::clicked, m_box.get(), [this] {
            if (m_row->OnToggleClick)
                m_row->OnToggleClick(m_row, Text(), state());
        });
    }
    QWidget *Widget() override { return m_box.get(); }
    QString Text() const override { return m_row->StateText(state()); }
    void SetText(const QString &text) override
    {
        // The checked text is compared first and wins if both values are equal. A text that
        // matches neither takes the state of the row's own stored text, not of the argument.
        const TdxCheckBoxState s = text == m_row->ValueChecked     ? cbsChecked
                                   : text == m_row->ValueUnchecked ? cbsUnchecked
                                                                   : m_row->State();
        m_box->setCheckState(s == cbsChecked  ? Qt::Checked
                             : s == cbsGrayed ? Qt::PartiallyChecked
                                              : Qt::Unchecked);
    }
    void SetMaxLength(int) override {}
    void SelectAll() override {}

private:
    TdxCheckBoxState state() const
    {
        switch (m_box->checkState()) {
        case Qt::Checked:
            return cbsChecked;
        case Qt::PartiallyChecked:
            return cbsGrayed;
        default:
            return cbsUnchecked;
        }
    }
    TdxInspectorTextCheckRow *m_row;
    // The box also has a Qt parent. Deleting the box first removes it from that parent, so the
    // editor has to be destroyed before the parent widget is.
    std::unique_ptr<QCheckBox> m_box;
};

// Pick editor: a combo box of the row's items, editable unless only the items may be chosen.
class TdxInplacePickEdit : public TdxInplaceEdit
{
public:
    TdxInplacePickEdit(TdxInspectorTextPickRow *row, QWidget *parent)
        : m_row(row), m_box(new QComboBox(parent))
    {
        m_box->setEditable(!row->DropDownListStyle);
        m_box->addItems(row->Items);
        m_box->view(); // made now, so that the inspector watches the keys of the list too
        KeepChordsFromPicking(m_box.get());
        PassListReturnToBox(m_box.get()); // one Return in the open list picks and posts the row
    }
    QWidget *Widget() override { return m_box.get(); }
    QString Text() const override { return m_box->currentText(); }
    void SetText(const QString &text) override
    {
        // findText matches the whole text with regard to case and gives the first of equal items.
        // An unknown text is shown as typed in an editable box, while a box limited to its items
        // keeps its current choice.
        const int index = m_box->findText(text);
        if (index >= 0)
            m_box->setCurrentIndex(index);
        else if (m_box->isEditable())
            m_box->setEditText(text);
    }
    void SetMaxLength(int) override {}
    void SelectAll() override
    {
        // A box that is not editable has no line edit.
        if (m_box->lineEdit())
            m_box->lineEdit()->selectAll();
    }
    bool ValidateEdit() override
    {
        // OnCloseUp is called at validation, not when the list closes, and it cannot refuse the
        // value because the result is True in every case.
        if (m_row->OnCloseUp)
            m_row->OnCloseUp(m_row);
        return true;
    }

private:
    TdxInspectorTextPickRow *m_row;
    std::unique_ptr<QComboBox> m_box;
};

} // namespace

std::unique_ptr<TdxInplaceEdit> TdxInspectorTextMaskRow::CreateInplaceEdit(QWidget *parent)
{
    auto editor = std::make_unique<TdxInplaceTextEdit>(parent);
    // The cast relies on the text editor's widget being a QLineEdit. An empty EditMask leaves the
    // input unmasked.
    static_cast<QLineEdit *>(editor->Widget())->setInputMask(EditMask);
    return editor;
}

TdxCheckBoxState TdxInspectorTextCheckRow::State() const
{
    const QString text = Text();
    if (text == ValueChecked)
        return cbsChecked;
    if (text == ValueUnchecked)
        return cbsUnchecked;
    // The condition groups as (AllowGrayed or nsGrayedChecked) before the choice. With "1" for
    // checked and "0" for unchecked, the text "x" gives grayed if either setting holds and
    // unchecked otherwise.
    return AllowGrayed || NullStyle == nsGrayedChecked ? cbsGrayed : cbsUnchecked;
}

// The reverse of State for the checked and unchecked texts as long as they differ. ValueGrayed is
// not compared there: it reads back as grayed only by matching neither text while a grayed state
// is allowed.
QString TdxInspectorTextCheckRow::StateText(TdxCheckBoxState state) const
{
    switch (state) {
    case cbsChecked:
        return ValueChecked;
    case cbsGrayed:
        return ValueGrayed;
    default:
        return ValueUnchecked;
    }
}

std::unique_ptr<TdxInplaceEdit> TdxInspectorTextCheckRow::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceCheckEdit>(this, parent);
}

namespace
{
// A text editor with the ellipsis button inside its right edge.
class TdxInplaceButtonTextEdit : public TdxInplaceTextEdit
{
public:
    TdxInplaceButtonTextEdit(QWidget *parent, TdxInspectorTextButtonRow *row) : TdxInplaceTextEdit(parent)
    {
        auto *edit = static_cast<QLineEdit *>(Widget());
        m_button = edit->addAction(EllipsisButtonIcon(edit), QLineEdit::TrailingPosition);
        m_button->setText(QStringLiteral("..."));
        m_button->setObjectName(QStringLiteral("EditButton"));
        // The line edit is the context object, so the connection ends with it.
        QObject::connect(m_button, &QAction::triggered, edit, [row] {
            if (row->OnEditButtonClick)
                row->OnEditButtonClick(row);
        });
    }
    bool PressButton() override
    {
        // Triggering the action takes the same path as a mouse click on the button, so both reach
        // OnEditButtonClick. True is returned even when no handler is set.
        m_button->trigger();
        return true;
    }

private:
    QAction *m_button;
};
} // namespace

std::unique_ptr<TdxInplaceEdit> TdxInspectorTextButtonRow::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceButtonTextEdit>(parent, this);
}

bool TdxInspectorTextButtonRow::IsButtonKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // The drop-down keys press the button too, in addition to the row's default click key.
    return MatchesShortCut(DefaultButtonClickKey, key, modifiers) || IsDropDownKey(key, modifiers);
}

std::unique_ptr<TdxInplaceEdit> TdxInspectorTextPickRow::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplacePickEdit>(this, parent);
}
