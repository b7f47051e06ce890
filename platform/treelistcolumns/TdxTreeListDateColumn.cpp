/*
 * Joins a drop-down date edit to the in-place editor interface of the tree list. The widget sends
 * keys, button clicks and the calendar's close-up to its owner, the in-place editor, whose virtual
 * methods let descendants step in before the default handling. The editor in turn works on the
 * widget's text, modified flag and popup. Both read the column's settings through a reference, so
 * the column must outlive them.
 */
#include "platform/treelistcolumns/TdxTreeListDateColumn.h"

#include "platform/edits/dxDateEdit.h"
#include "platform/window/KeyChar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <cmath>

// The edit window: a drop-down date edit whose keys and close-up go to its in-place editor.
class TdxTreeListDateEditWidget : public TdxInplaceDateEdit
{
public:
    TdxTreeListDateEditWidget(QWidget *parent, TdxInplaceTreeListDateEdit &owner)
        : TdxInplaceDateEdit(parent), m_owner(owner)
    {
        setObjectName(QStringLiteral("InplaceEdit"));
        setFrame(false);
        SetFormatSettings(owner.Column().FormatSettings());
    }

    bool IsReadOnly() const override { return m_owner.IsReadOnly(); }
    bool ShowTodayButton() const override { return m_owner.Column().DateButtons.testFlag(btnToday); }
    bool ShowClearButton() const override { return m_owner.Column().DateButtons.testFlag(btnClear); }
    // The arrow button at the right end opens the calendar; a read-only editor has none.
    QRect DropDownButtonRect() const override
    {
        // The empty rectangle also switches off the mouse test and makes the text margin 0.
        return IsReadOnly() ? QRect() : TdxInplaceDateEdit::DropDownButtonRect();
    }
    // Calls the base version by name. Going through the virtual CloseUp would lead back to the
    // owner and recurse without end.
    void BaseCloseUp(TDateTime date) { TdxInplaceDateEdit::CloseUp(date); }

protected:
    void CloseUp(TDateTime date) override { m_owner.CloseUp(date); }
    // Tab and Backtab reach the editor before the focus chain takes them.
    bool event(QEvent *event) override
    {
        // QWidget::event uses Tab and Backtab to move the focus before keyPressEvent sees them, so
        // the owner is asked here. A key it declines goes on to the normal handling.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_owner.KeyPress(key)) {
                key->accept();
                return true;
            }
        }
        return TdxInplaceDateEdit::event(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        TdxInplaceDateEdit::resizeEvent(event);
        // The right margin keeps the text from running under the arrow button, whose place depends
        // on the new size.
        setTextMargins(0, 0, DropDownButtonRect().width(), 0);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // A click on the button is consumed here, so it does not move the text cursor.
        if (event->button() == Qt::LeftButton && DropDownButtonRect().contains(event->position().toPoint())) {
            event->accept();
            m_owner.DropDown();
            return;
        }
        TdxInplaceDateEdit::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // The order sets who wins: keys meant for the list go first, then the owner's KeyPress,
        // which can thus take F4 or Alt+Down before they open the calendar, and last the edit
        // itself.
        if (PassEditKeyToList(*event))
            return;
        if (m_owner.KeyPress(event)) {
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_F4 ||
            (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
            m_owner.DropDown();
            return;
        }
        TdxInplaceDateEdit::keyPressEvent(event);
    }

private:
    TdxInplaceTreeListDateEdit &m_owner;
};

// m_column is declared before m_edit and so is set first; the widget's constructor already reads
// the format settings through Column. Methods that use m_edit would still find it null at that
// point.
TdxInplaceTreeListDateEdit::TdxInplaceTreeListDateEdit(QWidget *parent, TdxTreeListDateColumn &column)
    : m_column(column), m_edit(std::make_unique<TdxTreeListDateEditWidget>(parent, *this))
{
}

TdxInplaceTreeListDateEdit::~TdxInplaceTreeListDateEdit() = default;

QWidget *TdxInplaceTreeListDateEdit::Widget()
{
    return m_edit.get();
}

void TdxInplaceTreeListDateEdit::SetText(const QString &text)
{
    // ReadOnly is read again at each load. EditValueLoaded comes last, so an override finds the
    // new text in place with the modified flag clear and may replace what is shown.
    m_edit->setReadOnly(m_column.ReadOnly);
    m_edit->setText(text);
    m_edit->setModified(false);
    EditValueLoaded();
}

QString TdxInplaceTreeListDateEdit::Text() const
{
    // An override of GetEditValueText can store something other than the shown text, which
    // EditText returns.
    return GetEditValueText();
}

void TdxInplaceTreeListDateEdit::SetMaxLength(int) {}

void TdxInplaceTreeListDateEdit::SelectAll()
{
    m_edit->selectAll();
}

QString TdxInplaceTreeListDateEdit::EditText() const
{
    return m_edit->text();
}

void TdxInplaceTreeListDateEdit::SetEditText(const QString &text)
{
    // Setting the text of a line edit clears its modified flag, so a caller whose change should
    // count as an edit calls SetModified(true) afterwards. EditValueLoaded is not run.
    m_edit->setText(text);
}

bool TdxInplaceTreeListDateEdit::Modified() const
{
    return m_edit->isModified();
}

void TdxInplaceTreeListDateEdit::SetModified(bool value)
{
    m_edit->setModified(value);
}

bool TdxInplaceTreeListDateEdit::IsReadOnly() const
{
    return m_column.ReadOnly;
}

const TFormatSettings &TdxInplaceTreeListDateEdit::FormatSettings() const
{
    return m_edit->FormatSettings();
}

void TdxInplaceTreeListDateEdit::DropDown()
{
    m_edit->DropDown();
    // The calendar can be reached only once the popup exists, so preparation follows the opening
    // and is skipped when none came up.
    if (QCalendarWidget *calendar = Calendar())
        PrepareDropDown(calendar);
}

QCalendarWidget *TdxInplaceTreeListDateEdit::Calendar() const
{
    return m_edit->Popup() ? m_edit->Popup()->Calendar() : nullptr;
}

void TdxInplaceTreeListDateEdit::CloseUp(TDateTime date)
{
    // Reached from the widget when the calendar closes; an override that does not call this
    // version keeps the date out of the text.
    m_edit->BaseCloseUp(date);
}

void TdxInplaceTreeListDateEdit::FocusEditor()
{
    m_edit->setFocus();
}

TdxTreeListDateColumn::TdxTreeListDateColumn(TCustomdxTreeList *owner)
    : TdxTreeListColumn(owner), m_fs(SystemFormatSettings())
{
}

void TdxTreeListDateColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListColumn::Assign(source);
    // DateButtons is copied only from another date column; the format settings stay this column's
    // own.
    if (const auto *date = dynamic_cast<const TdxTreeListDateColumn *>(&source))
        DateButtons = date->DateButtons;
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListDateColumn::CreateInplaceEdit(QWidget *parent)
{
    // The editor gets the column itself, not a copy, so changes to ReadOnly or DateButtons show in
    // an open editor's answers.
    return std::make_unique<TdxInplaceTreeListDateEdit>(parent, *this);
}
