// The spin editor of a column that stores whole counts of a part of a unit (minutes, hundredths)
// and edits the unit with decimals: it keeps the stored text and the text it opened with, notes an
// Escape and a user's change (typed, pasted, dropped or committed by an input method), and reads an
// empty text as 0.
#pragma once

#include "platform/treelistcolumns/TdxTreeListSpinColumn.h"

#include <QObject>
#include <QString>
#include <memory>

class QelInplaceUnitSpinEdit : public TdxInplaceTreeListSpinEdit
{
public:
    // widthSample is the widest text the line edit must show beside its spin buttons.
    QelInplaceUnitSpinEdit(QWidget *parent, const TFormatSettings &fs, const QString &widthSample);
    ~QelInplaceUnitSpinEdit() override;

    double GetValue() const override;
    TdxSpinValueType GetValueType() const override { return svtFloat; }
    // Escape was pressed.
    void KeyDown(int key);

    bool Cancelled = false;
    bool Typed = false; // the user changed the text since it was last set
    // A text left as it opened (or emptied) hands back the stored value; a text that is no number,
    // or whose whole count does not fit the store, is refused with a beep; otherwise the spin
    // editor's rule.
    bool ValidateEdit() override;
    QString InitialText;
    QString StoredValue;

protected:
    // The whole count of the parts of the unit that a number text stands for; false when it is no
    // number or the count does not fit 64 bits.
    virtual bool WholeCount(const QString &text, QString &count) const = 0;
    // value in fixed notation with decimals decimals.
    QString fixedText(double value, int decimals) const;
    // Starts an edit of the stored text: the flags cleared, the stored text kept, and the value
    // toUnits reads from it (0 for a text that is no whole count; it comes back untouched).
    double OpenStoredText(const QString &text, double (*toUnits)(const QString &));

private:
    std::unique_ptr<QObject> m_escapeWatch;
};
