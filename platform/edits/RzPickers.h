// The pickers of the edit-control family: the mask edit, the check list, and the font and colour
// combo boxes.
#pragma once

#include <QComboBox>
#include <QFontComboBox>
#include <QListWidget>

#include "platform/controls/NotifyEvent.h"
#include "platform/edits/RzEdit.h"

// An edit whose text follows an input mask ("" for none).
class TRzMaskEdit : public TRzEdit
{
    Q_OBJECT
public:
    explicit TRzMaskEdit(QWidget *parent = nullptr) : TRzEdit(parent) {}
    QString EditMask() const { return inputMask(); }
    void SetEditMask(const QString &mask) { setInputMask(mask); }
};

// A list whose items each carry a check box.
class TRzCheckList : public QListWidget
{
    Q_OBJECT
public:
    explicit TRzCheckList(QWidget *parent = nullptr);
    void AddItem(const QString &text, bool checked = false);
    bool ItemChecked(int index) const;
    void SetItemChecked(int index, bool checked);
    // The texts of the checked items, in list order.
    QStringList CheckedItems() const;
    // A box was ticked or cleared (by the user or the program); the item's index.
    std::function<void(QObject *sender, int index)> OnChange;
};

// The installed font families.
class TRzFontComboBox : public QFontComboBox
{
    Q_OBJECT
public:
    explicit TRzFontComboBox(QWidget *parent = nullptr);
    QString FontName() const { return currentFont().family(); }
    void SetFontName(const QString &name) { setCurrentFont(QFont(name)); }
    // The user picked another font.
    TNotifyEvent OnChange;
};

// The captions of the colour combo's entries that are not a fixed colour.
struct TRzColorNames {
    QString Default = QStringLiteral("Default");
    QString Custom = QStringLiteral("Custom...");
};

// The sixteen basic colours, then the default and the custom colour.
class TRzColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TRzColorComboBox(QWidget *parent = nullptr);
    const TRzColorNames &ColorNames() const { return m_names; }
    void SetColorNames(const TRzColorNames &names);
    QColor DefaultColor() const { return m_default; }
    void SetDefaultColor(const QColor &color);
    QColor CustomColor() const { return m_custom; }
    void SetCustomColor(const QColor &color);
    // The colour of the selected entry; invalid when none is selected.
    QColor SelectedColor() const;
    void SetSelectedColor(const QColor &color);
    // The user picked another entry.
    TNotifyEvent OnChange;

private:
    void fill();
    TRzColorNames m_names;
    QColor m_default = Qt::black;
    QColor m_custom = Qt::white;
};
