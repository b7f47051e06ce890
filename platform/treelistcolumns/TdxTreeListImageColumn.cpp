/*
 * Turns a stored value into an image and a description by its position in parallel lists, and
 * edits it through a combo box. The editor copies the column's values and fills the box in the
 * same order, so a row number and a value's position are interchangeable. Its text is therefore
 * the stored value, not the description on screen.
 */
#include "platform/treelistcolumns/TdxTreeListImageColumn.h"

#include "platform/edits/ComboChordKeys.h"

#include <QComboBox>

TdxInplaceImageEdit::TdxInplaceImageEdit(QWidget *parent, const TdxTreeListImageColumn &column)
    : m_values(column.Values), m_combo(std::make_unique<QComboBox>(parent))
{
    m_combo->setFrame(false);
    KeepChordsFromPicking(m_combo.get());
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        // The description is looked up by value, the image by position: a value listed twice shows
        // its first description in both rows, but each row has its own image.
        const QString text = column.GetDisplayValue(nullptr, m_values.at(i));
        m_combo->addItem(i < column.Images.size() ? column.Images.at(i) : QIcon(), text);
    }
}

TdxInplaceImageEdit::~TdxInplaceImageEdit() = default;

QWidget *TdxInplaceImageEdit::Widget()
{
    return m_combo.get();
}

QString TdxInplaceImageEdit::Text() const
{
    const int index = m_combo->currentIndex();
    return index >= 0 && index < m_values.size() ? m_values.at(index) : QString();
}

void TdxInplaceImageEdit::SetText(const QString &text)
{
    // A value not in the list gives -1, which leaves no entry chosen, and Text then returns an
    // empty string.
    m_combo->setCurrentIndex(int(m_values.indexOf(text)));
}

TdxTreeListImageColumn::TdxTreeListImageColumn(TCustomdxTreeList *owner) : TdxTreeListColumn(owner) {}

void TdxTreeListImageColumn::Loaded(bool) {}

QString TdxTreeListImageColumn::GetDisplayValue(TdxTreeListNode *, const QString &value) const
{
    const qsizetype index = Values.indexOf(value);
    // Descriptions may be shorter than Values: with three values and two descriptions, the third
    // value has index 2, fails 2 < 2 and gives an empty text.
    return index >= 0 && index < Descriptions.size() ? Descriptions.at(index) : QString();
}

QIcon TdxTreeListImageColumn::ImageOfValue(const QString &value) const
{
    const qsizetype index = Values.indexOf(value);
    return index >= 0 && index < Images.size() ? Images.at(index) : QIcon();
}

void TdxTreeListImageColumn::GetDisplayText(TdxTreeListNode *node, const QString &value, QString &text) const
{
    text = ShowDescription ? GetDisplayValue(node, value) : QString();
}

void TdxTreeListImageColumn::Assign(const TdxTreeListColumn &source)
{
    TdxTreeListColumn::Assign(source);
    if (const auto *image = dynamic_cast<const TdxTreeListImageColumn *>(&source)) {
        Values = image->Values;
        Descriptions = image->Descriptions;
        Images = image->Images;
        ShowDescription = image->ShowDescription;
    }
}

std::unique_ptr<TdxInplaceEdit> TdxTreeListImageColumn::CreateInplaceEdit(QWidget *parent)
{
    return std::make_unique<TdxInplaceImageEdit>(parent, *this);
}
