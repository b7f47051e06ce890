// Calculated columns of the tree list: the columns made from the calculated-column file at the
// first load and by the "Custom Columns" dialog, and the formulas evaluated into their cells.
#include "treelist/QelTreeList.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QPixmap>

#include "columns/calculated/CalculatedColumnParts.h"
#include "columns/calculated/CalculatedColumnsFile.h"
#include "columns/calculated/CalculatedColumnsForm.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelApplicationForm.h"
#include "core/QelNumberTexts.h"
#include "platform/base/IniFile.h"
#include "platform/base/ShellFolders.h"
#include "platform/base/TdxfExpressionExplorer.h"
#include "platform/treelistbase/TdxTreeListBand.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TreeListLeafWalk.h"
#include "platform/window/Translation.h"
#include "ui/dialogs/QVNDialogs.h"

// Makes columns from stored or dialog-edited definitions and computes their cells from formulas.
// Loading and the dialog both pass each definition to applyCalculatedColumn, which creates or
// updates a column and hooks its value handler to the list. When a cell's text is wanted, the
// handler gives the formula to the one shared explorer, which calls back into
// ResolveFormulaVariable for each name. That callback learns the current row and image column only
// from this state, so they must be set before an evaluation and cleared after it. The state is
// created on first use.
struct TQelTreeList::TCalcColumnsState {
    TdxfExpressionExplorer Explorer;
    // Looked up by case-folded name; filled by LoadCalculatedColumns.
    TCalculatedFormulaNames FormulaNames;
    // Set only during an evaluation; while it is null no column name resolves.
    TdxTreeListNode *EvalNode = nullptr;
    // Set only while an image column's formula runs, so that its descriptions can serve as names.
    QelTreeListCalculatedImageColumn *EvalImageColumn = nullptr;
    std::optional<int> BandIndex;
    // Tells made columns from designed ones, which must not be changed or deleted here. An entry
    // turns null when its column is destroyed elsewhere.
    std::vector<QPointer<TdxTreeListColumn>> Columns; // made by definitions
    TFormatSettings Format = SystemFormatSettings();
};

namespace
{

// The 26 status images, index = value: coloured discs for the named colours, empty otherwise.
QList<QIcon> defaultStatusImages()
{
    static const std::pair<int, QColor> colours[] = {{11, Qt::gray},          {14, Qt::red},
                                                     {15, Qt::blue},          {16, QColor(255, 165, 0)},
                                                     {24, QColor(0, 160, 0)}, {25, Qt::yellow}};
    QList<QIcon> images;
    // Values without a colour get a transparent icon too, so that position and value stay equal:
    // 14 is the red disc, 12 is empty.
    for (int i = 0; i < 26; ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        for (const auto &[value, colour] : colours)
            if (value == i) {
                QPainter painter(&pixmap);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(colour.darker(150));
                painter.setBrush(colour);
                painter.drawEllipse(2, 2, 11, 11);
            }
        images.append(QIcon(pixmap));
    }
    return images;
}

bool isCalculated(const TdxTreeListColumn *column)
{
    return dynamic_cast<const QelTreeListCalculatedColumn *>(column) ||
           dynamic_cast<const QelTreeListCalculatedImageColumn *>(column);
}

} // namespace

TQelTreeList::TCalcColumnsState &TQelTreeList::calcColumns()
{
    if (!m_calcColumns) {
        m_calcColumns = std::make_shared<TCalcColumnsState>();
        // The handler captures the list, so the explorer must not evaluate after the list is gone.
        m_calcColumns->Explorer.OnGetVariable = [this](const QString &name) {
            return ResolveFormulaVariable(name);
        };
    }
    return *m_calcColumns;
}

TdxfExpressionExplorer &TQelTreeList::FormulaExplorer()
{
    return calcColumns().Explorer;
}

void TQelTreeList::SetFormulaFormatSettings(const TFormatSettings &fs)
{
    calcColumns().Format = fs;
}

QStringList TQelTreeList::FormulaFieldNames() const
{
    // A const method cannot create the state, so before its first use the answer is an empty list.
    return m_calcColumns ? CalculatedFormulaNamesAsWritten(m_calcColumns->FormulaNames) : QStringList();
}

QString TQelTreeList::GetCalculatedColumnsFile() const
{
    return CalculatedColumnsFileName(DesignTime, LayoutFileName);
}

void TQelTreeList::CalculatedColumnsClick()
{
    EditCalculatedColumns();
}

void TQelTreeList::LoadCalculatedColumns()
{
    // The names are collected before the loop below, so columns it makes for the first time are
    // not among them.
    calcColumns().FormulaNames = CollectCalculatedFormulaNames(*this);

    // An unreadable file makes no columns; the dialog shows why when it is opened.
    const QString fileName = GetCalculatedColumnsFile();
    std::vector<TCalculatedColumnDef> defs;
    ReadCalculatedColumnsFile(fileName, defs);
    QStringList refused;
    for (const TCalculatedColumnDef &def : defs)
        if (!applyCalculatedColumn(def.Section, CalculatedColumnKind(def.Type), def.Caption, def.Formula,
                                   false))
            refused << def.Section;
    reportRefusedCalculatedSections(fileName, refused);
}

void TQelTreeList::reportRefusedCalculatedSections(const QString &fileName, const QStringList &sections)
{
    if (sections.isEmpty())
        return;
    const QString line = TranslateText(QStringLiteral(
        "Calculated-column file \"%1\", section [%2]: a column of this view has that name; the section is "
        "not applied."));
    QStringList lines;
    // The two-argument form of arg replaces both places in one pass, so a "%2" inside the file
    // name is not filled with the section.
    for (const QString &section : sections)
        lines << line.arg(QDir::toNativeSeparators(fileName), section);
    QVNDialogs::MessageDlg(lines.join(u'\n'), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
}

int TQelTreeList::calcColumnsBand()
{
    TCalcColumnsState &state = calcColumns();
    // The band is looked up for the first made column only; later columns reuse the kept index.
    if (!state.BandIndex)
        state.BandIndex = CalculatedColumnsBandIndex(*this, QelCalcColumnsBandName);
    return *state.BandIndex;
}

// Creates the column called name or updates the one made earlier. Kind 0 is a number column, 1 an
// image column, and anything else a plain one. Null comes back only when the name belongs to a
// column that no definition made.
TdxTreeListColumn *TQelTreeList::applyCalculatedColumn(const QString &name, int kind, const QString &caption,
                                                       const QString &formula, bool typedPlain)
{
    TCalcColumnsState &state = calcColumns();
    std::erase_if(state.Columns, [](const QPointer<TdxTreeListColumn> &c) { return !c; });
    TdxTreeListColumn *column = ColumnByName(name);
    // A designed column is never replaced by a definition of the same name.
    if (column && std::find(state.Columns.begin(), state.Columns.end(), column) == state.Columns.end())
        return nullptr;
    const QMetaObject *wanted = CalculatedColumnClass(kind, QelTreeListCalculatedColumn::staticMetaObject,
                                                      QelTreeListCalculatedImageColumn::staticMetaObject);
    // A column cannot change its class, so a definition going from kind 0 to kind 1 deletes the
    // number column and makes an image column under the same name. With no wanted class the
    // existing column stays.
    if (column && wanted && column->metaObject() != wanted) {
        DeleteCalculatedColumn(*this, column);
        column = nullptr;
    }
    const bool created = !column;
    if (created) {
        if (kind == 0)
            column = new QelTreeListCalculatedColumn(this);
        else if (kind == 1)
            column = new QelTreeListCalculatedImageColumn(this);
        else if (typedPlain)
            column = new QelTreelistColumn(this);
        else
            column = new TdxTreeListColumn(this);
        column->SetName(name);
        column->SetBandIndex(calcColumnsBand());
        state.Columns.push_back(column);
    }
    // The class of the column decides here, not kind. New and existing columns both pass through,
    // so an edited formula replaces the old one.
    if (auto *number = dynamic_cast<QelTreeListCalculatedColumn *>(column)) {
        number->SetIsQelCalculatedColumn(true);
        number->SetQelFormula(formula);
        number->SetOverrideValueEx([this](QObject *sender, TdxTreeListNode *node, QString &text) {
            CalculateColumnValue(sender, node, text);
        });
        number->ReadOnly = true;
    } else if (auto *image = dynamic_cast<QelTreeListCalculatedImageColumn *>(column)) {
        image->SetIsQelCalculatedColumn(true);
        // The default discs are used only when the list has no status images of its own.
        if (QelStatusImages.isEmpty())
            QelStatusImages = defaultStatusImages();
        image->Images = QelStatusImages;
        image->SetQelFormula(formula);
        image->OverrideValueEx = [this](QObject *sender, TdxTreeListNode *node, QString &text) {
            CalculateImageColumnValue(sender, node, text);
        };
        image->ReadOnly = true;
    }
    // An existing column for which no class is wanted keeps its caption.
    if (created || wanted)
        column->Caption = caption;
    return column;
}

// Runs the dialog and, once it is accepted, applies its rows, deletes the removed columns and
// recomputes the cells of the calculated ones.
void TQelTreeList::EditCalculatedColumns()
{
    const QString fileName = GetCalculatedColumnsFile();
    TCalculatedColumnsFrm dialog(this, FormulaFieldNames());
    if (!RunCalculatedColumnsDialog(dialog, fileName))
        return;

    const QStringList types = dialog.TypeItems();
    std::vector<TdxTreeListColumn *> changed;
    QStringList refused;
    for (int i = 0; i < dialog.RowCount(); ++i) {
        const TCalculatedColumnsFrm::TRow row = dialog.Row(i);
        if (row.Section.isEmpty())
            continue; // not stored (no file): it could not be found again
        // The position of the type in the dialog's list is the kind: the first type gives 0, a
        // number column. A type not in the list gives -1, and a new column is then plain.
        TdxTreeListColumn *column =
            applyCalculatedColumn(row.Section, int(types.indexOf(row.Type)), row.Name, row.Formula, true);
        if (!column)
            refused << row.Section;
        else if (isCalculated(column))
            changed.push_back(column);
    }
    const std::vector<QPointer<TdxTreeListColumn>> &made = calcColumns().Columns;
    // A removed name is acted on only if a definition made the column; a designed column of that
    // name stays.
    for (const QString &removed : dialog.RemovedColumns())
        if (TdxTreeListColumn *column = ColumnByName(removed);
            column && std::find(made.begin(), made.end(), column) != made.end()) {
            // changed holds raw pointers, so the column leaves it before being deleted; otherwise
            // the loop over the nodes would use a dead column.
            std::erase(changed, column);
            DeleteCalculatedColumn(*this, column);
        }
    reportRefusedCalculatedSections(fileName, refused);

    // The rows already shown get the values of the new and changed formulas.
    if (changed.empty())
        return;
    TTreeListUpdateLock lock(*this);
    ForEachNode(*this, [&](TdxTreeListNode *node) {
        for (TdxTreeListColumn *column : changed)
            SetCellValue(node, QString(), Variant::null(), column);
    });
}

namespace
{

// The result as text; a formula that fails gives failed (evaluation errors never reach the user).
QString resultText(TdxfExpressionExplorer &explorer, const TFormatSettings &fs, const QString &failed)
{
    try {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return FloatToStrF(explorer.Evaluate(), ffGeneral, 15, 0, fs);
    } catch (...) {
        return failed;
    }
}

} // namespace

// Value handler of the number columns. For another kind of sender or an empty formula, text stays
// as it came in.
void TQelTreeList::CalculateColumnValue(QObject *column, TdxTreeListNode *row, QString &text)
{
    auto *calculated = qobject_cast<QelTreeListCalculatedColumn *>(column);
    if (!calculated || calculated->QelFormula().isEmpty())
        return;
    TCalcColumnsState &state = calcColumns();
    state.Explorer.SetExpression(calculated->QelFormula());
    // The row must be set before Evaluate runs, since names are resolved during it. resultText
    // catches what the evaluation throws, so the reset below is still reached.
    state.EvalNode = row;
    text = resultText(state.Explorer, state.Format, QString()); // no number, never a 0 nobody computed
    state.EvalNode = nullptr;
}

// Like CalculateColumnValue, but the image column is set too, so its descriptions can be used in
// the formula. A failed formula gives 0, which is an empty picture among the default images.
void TQelTreeList::CalculateImageColumnValue(QObject *column, TdxTreeListNode *row, QString &text)
{
    auto *image = qobject_cast<QelTreeListCalculatedImageColumn *>(column);
    if (!image || image->QelFormula().isEmpty())
        return;
    TCalcColumnsState &state = calcColumns();
    state.Explorer.SetExpression(image->QelFormula());
    state.EvalNode = row;
    state.EvalImageColumn = image;
    text = resultText(state.Explorer, state.Format, QStringLiteral("0"));
    state.EvalImageColumn = nullptr;
    state.EvalNode = nullptr;
}

std::optional<double> TQelTreeList::ResolveFormulaVariable(const QString &name)
{
    TCalcColumnsState &state = calcColumns();
    // Descriptions come first, so in an image formula a description hides a column of the same
    // name.
    if (state.EvalImageColumn)
        if (const std::optional<double> value =
                CalculatedImageDescriptionValue(state.EvalImageColumn->Descriptions, name))
            return value;
    // Case does not matter: "Price" and "PRICE" find the same entry.
    const auto found = state.FormulaNames.constFind(name.toCaseFolded());
    // An unknown name, a column that no longer exists or a missing row all leave the name without
    // a value.
    if (found == state.FormulaNames.constEnd() || !found->Column || !state.EvalNode)
        return std::nullopt;
    // The cell's number as its column reads it; a cell that is no number fails the formula.
    const QString text = state.EvalNode->Strings(found->Column->Index());
    // A column with its own reading of cells has priority; for others the cell text is parsed with
    // the formula format settings.
    if (const auto *values = dynamic_cast<const IQelColumnValues *>(found->Column.data()))
        return values->CellNumber(state.EvalNode, text, state.Format);
    return ServerTextToFloat(text, state.Format);
}
