// A drop-down list of checkable entries in a popup window, with an optional "(All)" entry at the top:
// checking "(All)" checks every entry, unchecking any entry unchecks "(All)". Each change is reported
// at once; a click outside closes the popup (the platform's popup rule).
#pragma once

#include <QListWidget>
#include <QVariant>
#include <functional>
#include <vector>

class TdxPopupCheckList : public QListWidget
{
    Q_OBJECT
public:
    struct Item {
        QString Text;
        QVariant Data;
        bool Checked = false;
    };

    explicit TdxPopupCheckList(QWidget *parent = nullptr);

    // allText empty: no "(All)" entry.
    void SetItems(const std::vector<Item> &items, const QString &allText);
    bool HasAllItem() const { return m_hasAll; }
    bool AllChecked() const;
    // The data of the checked entries, in list order ("(All)" left out).
    QList<QVariant> CheckedData() const;
    // Checks or unchecks the entry at row, as a click on its box does.
    void Toggle(int row);
    // Shows the popup below the point (global coordinates), at most rows entries high.
    void Popup(const QPoint &globalPos, int minWidth, int rows = 12);

    // After every change: the checked data and whether "(All)" is checked.
    std::function<void(const QList<QVariant> &checked, bool all)> OnChanged;
    std::function<void()> OnClosed;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void itemToggled(QListWidgetItem *item);
    bool m_hasAll = false;
    bool m_applying = false;
};
