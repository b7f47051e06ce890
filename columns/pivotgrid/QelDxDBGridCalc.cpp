// Calculated columns of the pivot data grid: the columns every load makes from the user's
// definition file, the "Calculated Columns" dialog of the header menu, and the formulas evaluated
// into the cells of each transferred row.
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"

#include "columns/calculated/CalculatedColumnParts.h"
#include "columns/calculated/CalculatedColumnsFile.h"
#include "columns/calculated/CalculatedColumnsForm.h"
#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDxDBGridLoad.h"
#include "columns/pivotgrid/QelDxDBGridNames.h"
#include "core/QelApplicationForm.h"
#include "core/QelNumberTexts.h"
#include "platform/base/IniFile.h"
#include "platform/base/ShellFolders.h"
#include "platform/base/TdxfExpressionExplorer.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

// Turns the user's column definitions into grid columns with string fields and fills their cells
// by evaluating formulas for each transferred row. Definitions come from the file during a load or
// from the dialog, and both ways end in applyCalculatedColumn, which makes a column or takes over
// one made earlier. For the rows, prepareCalculatedCells must first list the cells;
// evaluateCalculatedCells then runs each formula, and the evaluator calls back into
// FormulaVariable for the names it meets. The row and image names reach that callback through this
// shared state, which calc() makes on first use.
struct TQelDxDBGrid::TCalcState {
    TCalculatedFormulaNames FormulaNames;
    // Columns and fields made from definitions; only these a definition may take over.
    std::vector<QPointer<TdxTreeListColumn>> Columns;
    QSet<QString> Fields; // case-folded field names
    struct Cell {
        // Guarded, so a column deleted after the list was made reads as null and is skipped.
        QPointer<TdxTreeListColumn> Column;
        QString Formula;
        // Not owned, and null when the column has no field; the formula then still runs but its
        // result is not stored.
        TField *Field;
    };
    std::vector<Cell> Cells; // the calculated cells of the rows being transferred
    // Borrowed from the caller of evaluateCalculatedCells and set only while that method runs;
    // null tells FormulaVariable that there is no row to read.
    const Variant *Row = nullptr;
    const QStringList *Descriptions = nullptr; // the image names while an image formula runs
    TFormatSettings ServerFormat;              // "." decimals, no grouping, as the server writes
};

namespace
{
constexpr int CalcColumnWidth = 40;
constexpr int CalcFieldSize = 256;

// Numbers as the server writes them: "." decimals, no grouping.
TFormatSettings serverFormat()
{
    TFormatSettings fs = SystemFormatSettings();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = QChar();
    return fs;
}

// A section name becomes a component and a field name: the server-name rule.
bool usableName(const QString &name)
{
    return IsQelServerName(name);
}

// An empty result means "not calculated" to prepareCalculatedCells. Both classes carry a flag that
// must be set as well, and a column of any other class has no formula.
QString formulaOf(const TdxTreeListColumn *column)
{
    if (auto *number = dynamic_cast<const TQelGridCalculatedColumn *>(column))
        return number->IsQelCalculatedColumn ? number->QelFormula : QString();
    if (auto *image = dynamic_cast<const TQelGridCalculatedImageColumn *>(column))
        return image->IsQelCalculatedColumn() ? image->QelFormula() : QString();
    return {};
}
} // namespace

TQelDxDBGrid::TCalcState &TQelDxDBGrid::calc()
{
    if (!m_calc) {
        m_calc = std::make_shared<TCalcState>();
        // The evaluator's callback is attached together with the state, once. The const methods
        // test m_calc instead of calling calc(), so asking a question never creates the state.
        m_evaluator->OnGetVariable = [this](const QString &name) { return FormulaVariable(name); };
    }
    return *m_calc;
}

QString TQelDxDBGrid::GetCalculatedColumnsFile() const
{
    return CalculatedColumnsFileName(DesignTime, LayoutFileName);
}

QStringList TQelDxDBGrid::FormulaFieldNames() const
{
    return m_calc ? CalculatedFormulaNamesAsWritten(m_calc->FormulaNames) : QStringList();
}

bool TQelDxDBGrid::IsDefinitionColumn(const TdxTreeListColumn *column) const
{
    // Before any definition has been handled there is no state, and so no column can come from
    // one.
    if (!m_calc || !column)
        return false;
    for (const auto &made : m_calc->Columns)
        if (made == column)
            return true;
    return false;
}

TdxTreeListColumn *TQelDxDBGrid::applyCalculatedColumn(const QString &section, int kind,
                                                       const QString &caption, const QString &formula,
                                                       bool fromDialog)
{
    TCalcState &state = calc();
    // Counts and traces the refusal and returns null, so that each check below can leave in one
    // statement.
    const auto refuse = [&](const char *why) -> TdxTreeListColumn * {
        ++RefusedCalculatedColumns;
        if (const auto &trace = DxDBGridHooks().Trace)
            trace(QStringLiteral("Calculated column refused: ") + QString::fromLatin1(why));
        return nullptr;
    };
    // All name checks come before the first change, so a refused definition leaves columns and
    // data set as they were. A section "Margin" claims the column "Margin" and the field
    // "fldMargin".
    if (!usableName(section))
        return refuse("not a usable name");
    TdxTreeListColumn *column = ColumnByName(section);
    if (column && !IsDefinitionColumn(column))
        return refuse("the name is taken");
    const QString fieldName = QStringLiteral("fld") + section;
    TMemoryDataSet *data = DataSet();
    TField *field = data ? data->FindField(fieldName) : nullptr;
    // Fields made here are remembered case-folded, so a later load recognises its own field and
    // takes it over instead of refusing it.
    if (field && !state.Fields.contains(fieldName.toCaseFolded()))
        return refuse("the field is taken");

    const QMetaObject *wanted = CalculatedColumnClass(kind, TQelGridCalculatedColumn::staticMetaObject,
                                                      TQelGridCalculatedImageColumn::staticMetaObject);
    // The classes are compared exactly: a definition whose type changed needs another column
    // class, so the old column is deleted and a new one made under the same name.
    if (column && wanted && column->metaObject() != wanted) {
        DeleteCalculatedColumn(*this, column);
        column = nullptr;
    }
    const bool created = !column;
    if (created) {
        // Kind 0 makes a number column and kind 1 an image column; any other value, -1 included,
        // makes a plain column that takes no formula.
        if (kind == 0)
            column = new TQelGridCalculatedColumn(this);
        else if (kind == 1)
            column = new TQelGridCalculatedImageColumn(this);
        else
            column = new TQelGridColumn(this);
        // Recording the column is what lets IsDefinitionColumn accept it when the same definition
        // is applied again.
        state.Columns.push_back(column);
        column->SetName(section);
    }
    // Deleted columns leave null pointers behind; they are dropped here so the list does not grow
    // with each replacement.
    std::erase_if(state.Columns, [](const QPointer<TdxTreeListColumn> &c) { return !c; });

    // Set-up: a 256-character string field "fld" + name, width 40, read-only, in the calculated band.
    if (data && !field) {
        // The field is added while the data set is closed, and the earlier active state is put
        // back afterwards, so a closed data set stays closed.
        const bool active = data->Active();
        data->SetActive(false);
        field = data->AddField(fieldName, ftString, CalcFieldSize);
        data->SetActive(active);
        state.Fields.insert(fieldName.toCaseFolded());
    }
    if (auto *link = dynamic_cast<TdxDBGridColumnLink *>(column))
        link->FieldName = fieldName;
    // A load always writes the file's caption. From the dialog only a new column takes it; an
    // existing one keeps its caption until a load brings the file's.
    if (created || !fromDialog)
        column->Caption = caption;
    column->SetWidth(CalcColumnWidth);
    column->ReadOnly = true;
    if (auto *grid = dynamic_cast<TQelGridColumn *>(column))
        grid->ReadOnly = true;
    column->SetBandIndex(CalculatedColumnsBandIndex(*this, QelCalcColumnsBandName));

    if (auto *number = dynamic_cast<TQelGridCalculatedColumn *>(column)) {
        number->IsQelCalculatedColumn = true;
        number->QelFormula = formula;
    } else if (auto *image = dynamic_cast<TQelGridCalculatedImageColumn *>(column)) {
        image->SetIsQelCalculatedColumn(true);
        image->Images = QelStatusImages;
        image->SetQelFormula(formula);
    }
    return column;
}

void TQelDxDBGrid::collectFormulaNames()
{
    calc().FormulaNames = CollectCalculatedFormulaNames(*this);
}

void TQelDxDBGrid::CreateCalculatedColumns()
{
    // The names are gathered before the file is read, so they are current even when the reading
    // fails.
    collectFormulaNames();
    const QString fileName = GetCalculatedColumnsFile();
    std::vector<TCalculatedColumnDef> defs;
    QString error;
    if (!ReadCalculatedColumnsFile(fileName, defs, &error)) {
        if (const auto &trace = DxDBGridHooks().Trace)
            trace(QStringLiteral("Calculated columns not read: ") + error);
        return; // the dialog shows why when it is opened
    }
    // The result is not looked at: a refused definition is skipped and those after it are still
    // applied.
    for (const TCalculatedColumnDef &def : defs)
        applyCalculatedColumn(def.Section, CalculatedColumnKind(def.Type), def.Caption, def.Formula, false);
}

void TQelDxDBGrid::EditCalculatedColumns()
{
    collectFormulaNames(); // the names of the columns as they stand, also before a first load
    const QString fileName = GetCalculatedColumnsFile();
    TCalculatedColumnsFrm dialog(this, FormulaFieldNames());
    // When the dialog call gives false, nothing has been applied to the grid and no reload
    // follows.
    if (!RunCalculatedColumnsDialog(dialog, fileName))
        return;

    const QStringList types = dialog.TypeItems();
    for (int i = 0; i < dialog.RowCount(); ++i) {
        const TCalculatedColumnsFrm::TRow row = dialog.Row(i);
        // The type's position in the dialog's list is its kind, so the first item is 0 and the
        // second 1; a type that is not listed gives -1.
        if (!row.Section.isEmpty()) // a row without a file has no section to find it by again
            applyCalculatedColumn(row.Section, int(types.indexOf(row.Type)), row.Name, row.Formula, true);
    }
    for (const QString &removed : dialog.RemovedColumns()) {
        TdxTreeListColumn *column = ColumnByName(removed);
        // The origin is checked because a removed name may belong to a column that no definition
        // made; such a column stays.
        if (column && IsDefinitionColumn(column))
            DeleteCalculatedColumn(*this, column);
    }
    // The cells take their values from the server's rows: a grid that loads reloads them.
    if (QelBroker != 0 && DataSet())
        LoadGrid(nullptr, KeepRichText, false);
}

void TQelDxDBGrid::prepareCalculatedCells()
{
    if (!m_calc)
        return;
    // The list is rebuilt from the columns as they stand, since columns and fields may have
    // changed since the last time and the field pointers are not guarded.
    m_calc->Cells.clear();
    m_calc->ServerFormat = serverFormat();
    TMemoryDataSet *data = DataSet();
    for (int i = 0; i < ColumnCount(); ++i) {
        TdxTreeListColumn *column = Columns(i);
        const QString formula = formulaOf(column);
        if (formula.isEmpty())
            continue;
        TdxDBGridColumnLink *link = ColumnLink(i);
        TField *field =
            link && data && !link->FieldName.isEmpty() ? data->FindField(link->FieldName) : nullptr;
        // Cells are kept in column order, and they are evaluated in that order for every row.
        m_calc->Cells.push_back({column, formula, field});
    }
}

void TQelDxDBGrid::evaluateCalculatedCells(const Variant &row)
{
    if (!m_calc || m_calc->Cells.empty())
        return;
    TCalcState &state = *m_calc;
    // The formula text holds only names; this pointer is how FormulaVariable finds the row being
    // transferred.
    state.Row = &row;
    for (const TCalcState::Cell &cell : state.Cells) {
        if (!cell.Column)
            continue;
        auto *image = dynamic_cast<TQelGridCalculatedImageColumn *>(cell.Column.data());
        // Set for image columns only and reset to null for the others, so one column's image names
        // are not visible to the next formula.
        state.Descriptions = image ? &image->Descriptions : nullptr;
        QString value;
        m_evaluator->SetExpression(cell.Formula);
        try {
            // Up to 15 significant digits with "." and no grouping, whatever the user's regional
            // settings: 4938 / 4 gives "1234.5".
            value = FloatToStrF(m_evaluator->Evaluate(), ffGeneral, 15, 0, state.ServerFormat);
        } catch (const Exception &) {
            value.clear(); // a formula that fails leaves the cell empty rather than a made-up number
        }
        // The column's handler runs after the evaluation and before ConvertValue, also for a
        // formula that failed, when the text is empty. Its second argument is null here.
        if (auto *number = dynamic_cast<TQelGridCalculatedColumn *>(cell.Column.data()))
            if (number->OverrideValueEx)
                number->OverrideValueEx(this, nullptr, value);
        value = m_load->ConvertValue(cell.Column, value, row);
        if (cell.Field)
            cell.Field->SetAsString(value);
    }
    // Both pointers are borrowed, so they are cleared once the row is done; a later lookup then
    // finds no row instead of one that may be gone.
    state.Descriptions = nullptr;
    state.Row = nullptr;
}

std::optional<double> TQelDxDBGrid::FormulaVariable(const QString &name)
{
    TCalcState &state = calc();
    // Image names are tried first, so in an image formula they win over a column of the same name;
    // a name that is not among them falls through to the columns.
    if (state.Descriptions)
        if (const std::optional<double> value = CalculatedImageDescriptionValue(*state.Descriptions, name))
            return value;
    // The list is keyed by case-folded names, so "Price" and "PRICE" find the same column.
    const auto found = state.FormulaNames.constFind(name.toCaseFolded());
    if (found == state.FormulaNames.constEnd())
        return std::nullopt;
    const auto *secured = dynamic_cast<const IQelSecuredColumn *>(found->Column.data());
    // A listed column that cannot give a key counts as 0, so the formula still yields a number;
    // this is decided before the row is looked at.
    if (!secured)
        return 0.0;
    if (!state.Row || !state.Row->isObject())
        return std::nullopt;
    // The value is read from the server's row by key and not from the displayed cell, so a
    // column's display format does not affect the formula. The server text "12.5" is parsed with
    // "." as the decimal point and gives 12.5.
    return ServerTextToFloat(state.Row->call(QStringLiteral("getColumn"), {secured->GetQelKey()}).toString(),
                             state.ServerFormat);
}
