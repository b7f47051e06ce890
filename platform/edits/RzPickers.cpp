/*
 * Wraps Qt's list and combo widgets so that a change reaches the owner through a plain OnChange
 * callback. The combo boxes listen to activated, which Qt emits for a user's choice and not for a
 * selection made from code; the check list listens to itemChanged, which reports both. The colour
 * combo addresses its entries by row number, so the order in which fill adds them is fixed.
 */
#include "platform/edits/RzPickers.h"

#include <QPainter>
#include <QPixmap>

TRzCheckList::TRzCheckList(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (OnChange)
            OnChange(this, row(item));
    });
}

void TRzCheckList::AddItem(const QString &text, bool checked)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // The item joins the list only now, so setting its flags and check state emits no itemChanged
    // and OnChange stays silent. The list owns the item from here on.
    addItem(item);
}

bool TRzCheckList::ItemChecked(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TRzCheckList::SetItemChecked(int index, bool checked)
{
    if (QListWidgetItem *it = item(index))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList TRzCheckList::CheckedItems() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        if (ItemChecked(i))
            texts << item(i)->text();
    return texts;
}

TRzFontComboBox::TRzFontComboBox(QWidget *parent) : QFontComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

namespace
{
const QColor basicColors[16] = {Qt::black,    Qt::darkRed,     Qt::darkGreen, Qt::darkYellow,
                                Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan,  Qt::gray,
                                Qt::darkGray, Qt::red,         Qt::green,     Qt::yellow,
                                Qt::blue,     Qt::magenta,     Qt::cyan,      Qt::white};

QIcon swatch(const QColor &c)
{
    QPixmap pm(16, 12);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}
} // namespace

TRzColorComboBox::TRzColorComboBox(QWidget *parent) : QComboBox(parent)
{
    fill();
    connect(this, &QComboBox::activated, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TRzColorComboBox::fill()
{
    const int index = currentIndex();
    clear();
    for (const QColor &c : basicColors)
        addItem(swatch(c), c.name(), c);
    addItem(swatch(m_default), m_names.Default, m_default);
    addItem(swatch(m_custom), m_names.Custom, m_custom);
    // In the constructor index is -1, which clears the selection Qt makes when the first entry is
    // added.
    setCurrentIndex(index);
}

void TRzColorComboBox::SetColorNames(const TRzColorNames &names)
{
    m_names = names;
    // Rows 0 to 15 hold the basic colours, so the default colour is row 16 and the custom colour
    // row 17.
    setItemText(16, names.Default);
    setItemText(17, names.Custom);
}

void TRzColorComboBox::SetDefaultColor(const QColor &color)
{
    m_default = color;
    setItemData(16, color);
    setItemIcon(16, swatch(color));
}

void TRzColorComboBox::SetCustomColor(const QColor &color)
{
    m_custom = color;
    setItemData(17, color);
    setItemIcon(17, swatch(color));
}

QColor TRzColorComboBox::SelectedColor() const
{
    return currentIndex() < 0 ? QColor() : currentData().value<QColor>();
}

void TRzColorComboBox::SetSelectedColor(const QColor &color)
{
    // Black selects row 0 even while the default entry is black too; a colour outside the table
    // replaces the custom colour.
    for (int i = 0; i < 16; ++i)
        if (basicColors[i] == color) {
            setCurrentIndex(i);
            return;
        }
    SetCustomColor(color);
    setCurrentIndex(17);
}
