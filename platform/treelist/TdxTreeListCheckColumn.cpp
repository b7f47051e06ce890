/*
 * Edits a cell that holds one of two texts through a check box: the column creates the editor with
 * its own pair of values, SetText turns a text into the box's state, and Text turns the state back
 * into one of the two.
 */
#include "TdxTreeListCheckColumn.h"

#include <QCheckBox>

TdxInplaceCheckEdit::TdxInplaceCheckEdit(QWidget *parent, const TdxTreeListCheckColumn &column)
    : m_checked(column.ValueChecked), m_unchecked(column.ValueUnchecked),
      m_check(std::make_unique<QCheckBox>(parent))
{
}

TdxInplaceCheckEdit::TdxInplaceCheckEdit(QWidget *parent, const QString &checked, const QString &unchecked)
    : m_checked(checked), m_unchecked(unchecked), m_check(std::make_unique<QCheckBox>(parent))
{
}

TdxInplaceCheckEdit::~TdxInplaceCheckEdit() = default;

QWidget *TdxInplaceCheckEdit::Widget()
{
    return m_check.get();
}

QString TdxInplaceCheckEdit::Text() const
{
    return m_check->isChecked() ? m_checked : m_unchecked;
}

void TdxInplaceCheckEdit::SetText(const QString &text)
{
    // Text other than the checked value clears the box, so a cell holding neither value reads back
    // as the unchecked one.
    m_check->setChecked(text == m_checked);
}

TdxTreeListCheckColumn::TdxTreeListCheckColumn(TCustomdxTreeList *owner) : TdxTreeListColumn(owner)
{
    Alignment = Qt::AlignCenter;
}

void TdxTreeListCheckColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListColumn::Assign(source);
    // A source of another column class leaves both values as they are.
    if (const auto *check = dynamic_cast<const TdxTreeListCheckColumn *>(&source)) {
        ValueChecked = check->ValueChecked;
        ValueUnchecked = check->ValueUnchecked;
    }
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListCheckColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceCheckEdit>(parent, *this);
}
