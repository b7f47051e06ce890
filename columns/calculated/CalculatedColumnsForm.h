// The calculated-column definition file (one INI section per definition, a counter section) and
// TCalculatedColumnsFrm, the "Custom Columns" dialog that edits the definitions of one view.
#pragma once

#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

#include "ui/dialogs/QelEditDialog.h"
#include "ui/dialogs/QelModalFormUnit.h"

class TIniFile;
class TQelButton;
class TQelPanel;
class TdxTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
class TdxTreeListPickColumn;
class TdxTreeListButtonColumn;

inline const QString CalculatedColumnMaxName = QStringLiteral("CalculatedColumnMax");
inline const QString CalculatedColumnPrefix = QStringLiteral("CalculatedColumn");
inline constexpr int CalculatedColumnFirstNumber = 2000;
inline constexpr int CalculatedFormulaMaxLength = 500;
// A stored counter must stay below this, so that the number after it is still an integer.
inline constexpr int CalculatedColumnLastCounter = std::numeric_limits<int>::max();

// One definition as the file holds it.
struct TCalculatedColumnDef {
    QString Section; // also the name of the column it makes
    QString Type;    // "0" number, "1" image, "-1" never chosen; "0" when the key is missing
    QString Caption;
    QString Formula;
};

// Every section but "CalculatedColumnMax", in file order; a section without keys is a definition
// of type "0" with empty caption and formula.
std::vector<TCalculatedColumnDef> ReadCalculatedColumnDefs(const TIniFile &ini);
// The number the next new definition gets; 2000 when missing or empty. Raises EConvertError when
// the value is not an integer or not below CalculatedColumnLastCounter.
int ReadCalculatedColumnMax(const TIniFile &ini);

class TCalculatedColumnsFrm : public TQelModalForm, public IFormulaEditOwner
{
    Q_OBJECT
public:
    // formulaFieldNames: the names the owner offers to formulas (its formula names or keys).
    TCalculatedColumnsFrm(QWidget *owner, const QStringList &formulaFieldNames);
    ~TCalculatedColumnsFrm() override;

    // Remembers the file and loads it. A counter that is not an integer raises EConvertError and
    // leaves the dialog as it was.
    void LoadFromFile(const QString &fileName);
    void LoadColumns();
    // Writes every row in order in place of the file's sections, then the counter, in one atomic
    // save; nothing without a file name. Raises EInOutError when the file cannot be written.
    void SaveColumns();
    // The counter, then one more; numbers whose section a row or a removed definition holds are
    // skipped, so no two definitions share a section. Raises EConvertError rather than store a
    // counter the file could not give back.
    int NextColumnNumber();

    const QString &FileName() const { return m_fileName; }
    int Counter() const { return m_counter; }
    const QStringList &RemovedColumns() const { return m_removed; }
    // The translated type list: "Number" (index 0), "Image" (index 1).
    QStringList TypeItems() const;

    // A row of CalcColumnsGrid.
    struct TRow {
        QString Name, Section, Formula, Type;
    };
    int RowCount() const;
    TRow Row(int index) const;
    TdxTreeListNode *AddRow(const TRow &row);

    // IFormulaEditOwner
    QString FormulaUnderEdit() const override { return m_formulaUnderEdit; }
    QStringList FormulaFieldNames() const override { return m_fieldNames; }

    void btnAddClick();
    void btnRemoveClick();
    // Opens the formula editor for the focused row; on OK the row takes the editor's formula.
    void FormulaButtonClick();
    // Saves and closes with OK; a failed save is shown and the dialog stays open.
    void btnOKClick();
    void btnCancelClick();

    TQelPanel *TopPanel;
    TQelButton *btnAdd;
    TQelButton *btnRemove;
    TdxTreeList *CalcColumnsGrid;
    TdxTreeListColumn *colName;
    TdxTreeListColumn *colCalcColumnName;
    TdxTreeListButtonColumn *colFormula;
    TdxTreeListPickColumn *colType;
    TQelPanel *BottomPanel;
    TQelButton *btnOK;
    TQelButton *btnCancel;

private:
    void setCell(TdxTreeListNode *node, TdxTreeListColumn *column, const QString &text);
    QString cell(TdxTreeListNode *node, TdxTreeListColumn *column) const;
    void updateRemoveButton();

    QString m_fileName;
    int m_counter = CalculatedColumnFirstNumber;
    QStringList m_removed;
    QStringList m_fieldNames;
    QString m_formulaUnderEdit;
};
