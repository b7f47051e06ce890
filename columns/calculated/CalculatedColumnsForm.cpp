/*
 * Lets the user edit calculated columns in a grid and keeps them in an ini file, one section per
 * column plus one for the number counter. Loading turns each section into a row, with the section
 * name in a hidden column; OK writes the rows back. A new row has no section name until it is
 * saved, when NextColumnNumber gives it one. Types are shown as translated words but stored as
 * their index in TypeItems, so both directions depend on that list's order.
 */
#include "columns/calculated/CalculatedColumnsForm.h"
#include "core/messages/QelServerCodes.h"

#include <QTimer>

#include "core/messages/QelServerMessages.h"
#include "platform/base/IniFile.h"
#include "platform/base/SysUtils.h"
#include "platform/edits/RzButtonEdit.h"
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistcolumns/TdxTreeListButtonColumn.h"
#include "platform/treelistcolumns/TdxTreeListPickColumn.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPanels.h"

namespace
{

// The formula cell's editor: the text with a button that raises the column's OnButtonClick.
class TFormulaButtonEdit : public TdxInplaceEdit
{
public:
    // The unique_ptr owns the edit although it also has a Qt parent, so this object must be
    // destroyed before that parent is.
    TFormulaButtonEdit(QWidget *parent, TdxTreeListButtonColumn *column)
        : m_edit(std::make_unique<TRzButtonEdit>(parent))
    {
        m_edit->setObjectName(QStringLiteral("InplaceFormulaEdit"));
        m_edit->setFrame(false);
        m_edit->setMaxLength(CalculatedFormulaMaxLength);
        // The editor goes away while the formula editor opens, so the click is handed on later.
        m_edit->OnButtonClick = [column](QObject *) {
            // The column is the timer's context object, so Qt drops the pending call if the column
            // is destroyed first. The lambda uses only the column, because this editor may be gone
            // by then.
            QTimer::singleShot(0, column, [column] {
                if (column->OnButtonClick)
                    column->OnButtonClick(column);
            });
        };
    }
    QWidget *Widget() override { return m_edit.get(); }
    QString Text() const override { return m_edit->text(); }
    void SetText(const QString &text) override { m_edit->setText(text); }
    // Ignores the caller's limit; the one set in the constructor stays.
    void SetMaxLength(int) override {}
    void SelectAll() override { m_edit->selectAll(); }
    TRzButtonEdit *Edit() const { return m_edit.get(); }

private:
    std::unique_ptr<TRzButtonEdit> m_edit;
};

class TFormulaButtonColumn : public TdxTreeListButtonColumn
{
public:
    using TdxTreeListButtonColumn::TdxTreeListButtonColumn;
    std::unique_ptr<TdxInplaceEdit> CreateInplaceEdit(QWidget *parent) override
    {
        return std::make_unique<TFormulaButtonEdit>(parent, this);
    }
};

TQelButton *makeButton(QWidget *parent, const char *name, const char *caption, int x, int y)
{
    auto *button = new TQelButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(TranslateText(QString::fromLatin1(caption)));
    button->setGeometry(x, y, 75, 25);
    return button;
}

} // namespace

std::vector<TCalculatedColumnDef> ReadCalculatedColumnDefs(const TIniFile &ini)
{
    std::vector<TCalculatedColumnDef> defs;
    for (const QString &section : ini.ReadSections()) {
        // The counter's section is not a column. Skipping it here keeps it out of the grid and out
        // of the definitions read for a load.
        if (section.compare(CalculatedColumnMaxName, Qt::CaseInsensitive) == 0)
            continue;
        // A section without a Type counts as type 0, a number column. The type stays text here,
        // and the readers decide what to do with one that is not a number.
        defs.push_back({section, ini.ReadString(section, QStringLiteral("Type"), QStringLiteral("0")),
                        ini.ReadString(section, QStringLiteral("Caption"), QString()),
                        ini.ReadString(section, QStringLiteral("Formula"), QString())});
    }
    return defs;
}

int ReadCalculatedColumnMax(const TIniFile &ini)
{
    const QString text = ini.ReadString(CalculatedColumnMaxName, CalculatedColumnMaxName, QString());
    // A file without a counter, such as a new one, starts at the first number.
    if (text.isEmpty())
        return CalculatedColumnFirstNumber;
    const int counter = StrToInt(text);
    // Refuses a counter at the limit or above. NextColumnNumber stops early enough that the
    // counter it leaves can be read back here.
    if (counter >= CalculatedColumnLastCounter)
        throw EConvertError(
            QStringLiteral("'%1' is out of the range of %2").arg(text, CalculatedColumnMaxName));
    return counter;
}

TCalculatedColumnsFrm::TCalculatedColumnsFrm(QWidget *owner, const QStringList &formulaFieldNames)
    : TQelModalForm(owner), m_fieldNames(formulaFieldNames)
{
    setObjectName(QStringLiteral("CalculatedColumnsFrm"));
    setWindowTitle(TranslateText(QStringLiteral("Custom Columns")));
    setFixedSize(404, 284);

    TopPanel = new TQelPanel(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setGeometry(0, 0, 404, 33);
    btnAdd = makeButton(TopPanel, "btnAdd", "&Add", 4, 4);
    btnRemove = makeButton(TopPanel, "btnRemove", "&Remove", 84, 4);
    // Nothing is focused in the empty grid yet; updateRemoveButton enables the button once a node
    // is.
    btnRemove->setEnabled(false);

    CalcColumnsGrid = new TdxTreeList(this);
    CalcColumnsGrid->setObjectName(QStringLiteral("CalcColumnsGrid"));
    CalcColumnsGrid->setGeometry(0, 33, 404, 218);
    CalcColumnsGrid->SetShowRoot(false);
    CalcColumnsGrid->SetOptions(CalcColumnsGrid->Options() | aoEditing | aoImmediateEditor);

    colName = new TdxTreeListColumn(CalcColumnsGrid);
    colName->SetName(QStringLiteral("colName"));
    colName->Caption = TranslateText(QStringLiteral("Name"));
    colName->SetWidth(120);
    colCalcColumnName = new TdxTreeListColumn(CalcColumnsGrid);
    colCalcColumnName->SetName(QStringLiteral("colCalcColumnName"));
    // This hidden, read-only column ties a row to its ini section, so renaming a column in the
    // Name cell changes only its caption.
    colCalcColumnName->SetVisible(false);
    colCalcColumnName->ReadOnly = true;
    colFormula = new TFormulaButtonColumn(CalcColumnsGrid);
    colFormula->SetName(QStringLiteral("colFormula"));
    colFormula->Caption = TranslateText(QStringLiteral("Formula"));
    colFormula->EditLimit = CalculatedFormulaMaxLength;
    colFormula->SetDisableFilter(true);
    colFormula->SetWidth(190);
    colFormula->OnButtonClick = [this](TdxTreeListColumn *) { FormulaButtonClick(); };
    colType = new TdxTreeListPickColumn(CalcColumnsGrid);
    colType->SetName(QStringLiteral("colType"));
    colType->Caption = TranslateText(QStringLiteral("Type"));
    // The choices must be the same texts that SaveColumns looks up, or a chosen type would not be
    // found.
    colType->Items = TypeItems();
    colType->DropDownListStyle = true;
    colType->SetWidth(80);
    CalcColumnsGrid->OnChangeNode = [this](TCustomdxTreeList *, TdxTreeListNode *, TdxTreeListNode *) {
        updateRemoveButton();
    };

    BottomPanel = new TQelPanel(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setGeometry(0, 251, 404, 33);
    btnOK = makeButton(BottomPanel, "btnOK", "OK", 244, 4);
    btnOK->Default = true;
    btnOK->setDefault(true);
    btnCancel = makeButton(BottomPanel, "btnCancel", "Cancel", 324, 4);
    btnCancel->Cancel = true;

    connect(btnAdd, &QPushButton::clicked, this, &TCalculatedColumnsFrm::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TCalculatedColumnsFrm::btnRemoveClick);
    connect(btnOK, &QPushButton::clicked, this, &TCalculatedColumnsFrm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TCalculatedColumnsFrm::btnCancelClick);
}

TCalculatedColumnsFrm::~TCalculatedColumnsFrm() = default;

// The position is the stored type: 0 for Number, 1 for Image. Reordering the items would change
// the meaning of existing files, while a change of language does not, since the words are not
// stored.
QStringList TCalculatedColumnsFrm::TypeItems() const
{
    return {TranslateText(QStringLiteral("Number")), TranslateText(QStringLiteral("Image"))};
}

// Cells are addressed through the column's index rather than a fixed position, so the grid's
// columns can be rearranged in the constructor without touching the row code.
void TCalculatedColumnsFrm::setCell(TdxTreeListNode *node, TdxTreeListColumn *column, const QString &text)
{
    node->SetStrings(column->Index(), text);
}

QString TCalculatedColumnsFrm::cell(TdxTreeListNode *node, TdxTreeListColumn *column) const
{
    return node->Strings(column->Index());
}

int TCalculatedColumnsFrm::RowCount() const
{
    return CalcColumnsGrid->Count();
}

// The index must be within RowCount. The result is a copy, so changing it does not change the
// grid; SaveColumns writes a new section name back through setCell.
TCalculatedColumnsFrm::TRow TCalculatedColumnsFrm::Row(int index) const
{
    TdxTreeListNode *node = CalcColumnsGrid->Items(index);
    return {cell(node, colName), cell(node, colCalcColumnName), cell(node, colFormula), cell(node, colType)};
}

TdxTreeListNode *TCalculatedColumnsFrm::AddRow(const TRow &row)
{
    TdxTreeListNode *node = CalcColumnsGrid->Add();
    setCell(node, colName, row.Name);
    setCell(node, colCalcColumnName, row.Section);
    setCell(node, colFormula, row.Formula);
    setCell(node, colType, row.Type);
    return node;
}

void TCalculatedColumnsFrm::updateRemoveButton()
{
    btnRemove->setEnabled(CalcColumnsGrid->FocusedNode() != nullptr);
}

// Remembers the name even when loading fails or the name is empty, as SaveColumns writes to the
// same file. With an empty name the rows stay as they are.
void TCalculatedColumnsFrm::LoadFromFile(const QString &fileName)
{
    m_fileName = fileName;
    LoadColumns();
}

void TCalculatedColumnsFrm::LoadColumns()
{
    if (m_fileName.isEmpty())
        return;
    const TIniFile ini(m_fileName);
    // Everything is read before the dialog changes, so a damaged counter leaves it as it was.
    const int counter = ReadCalculatedColumnMax(ini);
    const std::vector<TCalculatedColumnDef> defs = ReadCalculatedColumnDefs(ini);
    const QStringList types = TypeItems();
    CalcColumnsGrid->ClearNodes();
    m_counter = counter;
    for (const TCalculatedColumnDef &def : defs) {
        bool number = false;
        const int type = def.Type.toInt(&number);
        // A type that is no number or lies outside the list shows as blank: "1" becomes Image,
        // while "5" and "-1" leave the cell empty.
        AddRow({def.Caption, def.Section, def.Formula,
                number && type >= 0 && type < types.size() ? types[type] : QString()});
    }
    updateRemoveButton();
}

// Skips numbers whose section name is held by a row or was removed in this dialog, so a new column
// does not take over a removed one's name. If the counter is 3 and a row already has number 3,
// this returns 4 and leaves the counter at 5.
int TCalculatedColumnsFrm::NextColumnNumber()
{
    QStringList used = m_removed;
    for (int i = 0; i < RowCount(); ++i)
        used << Row(i).Section;
    for (;; ++m_counter) {
        // Stopping one short of the limit leaves room for the increment: the highest number handed
        // out is the limit minus 2, and the counter then stands at the limit minus 1, which
        // ReadCalculatedColumnMax still accepts.
        if (m_counter >= CalculatedColumnLastCounter - 1)
            throw EConvertError(QStringLiteral("No number is left for a new column after %1 %2")
                                    .arg(CalculatedColumnMaxName)
                                    .arg(m_counter));
        if (!used.contains(CalculatedColumnPrefix + QString::number(m_counter), Qt::CaseInsensitive))
            return m_counter++;
    }
}

void TCalculatedColumnsFrm::SaveColumns()
{
    if (m_fileName.isEmpty())
        return;
    TIniFile ini(m_fileName);
    // Clears all sections first, so that removed rows do not survive in the file. This takes the
    // counter's section too, which is written again below.
    for (const QString &section : ini.ReadSections())
        ini.EraseSection(section);
    const QStringList types = TypeItems();
    for (int i = 0; i < RowCount(); ++i) {
        TdxTreeListNode *node = CalcColumnsGrid->Items(i);
        TRow row = Row(i);
        if (row.Section.isEmpty()) {
            row.Section = CalculatedColumnPrefix + QString::number(NextColumnNumber());
            // Stored in the row at once, so if a later step raises an error, the next try keeps
            // this number instead of taking another.
            setCell(node, colCalcColumnName, row.Section);
        }
        TFormulaEdit::CheckFormat(row.Formula);
        // A row whose type was left blank is stored as -1, which loads as blank again.
        ini.WriteString(row.Section, QStringLiteral("Type"), QString::number(types.indexOf(row.Type)));
        ini.WriteString(row.Section, QStringLiteral("Caption"), row.Name);
        ini.WriteString(row.Section, QStringLiteral("Formula"), row.Formula);
    }
    // Written after the loop, because naming new rows moves the counter on.
    ini.WriteString(CalculatedColumnMaxName, CalculatedColumnMaxName, QString::number(m_counter));
    ini.UpdateFile();
}

void TCalculatedColumnsFrm::btnAddClick()
{
    // Puts text still being typed into its own row before the focus moves to the new one.
    CalcColumnsGrid->PostEditor();
    // The section stays empty, which marks the row as new for SaveColumns. The formula and type
    // are left for the user to fill in.
    TdxTreeListNode *node = AddRow({TranslateText(QStringLiteral("New Column")), {}, {}, {}});
    CalcColumnsGrid->SetFocusedNode(node);
    updateRemoveButton();
}

void TCalculatedColumnsFrm::btnRemoveClick()
{
    TdxTreeListNode *node = CalcColumnsGrid->FocusedNode();
    if (!node) {
        ShowServerError(servercodes::NoItemSelected);
        return;
    }
    CalcColumnsGrid->HideEditor();
    const QString section = cell(node, colCalcColumnName);
    // A row that was not yet saved has no section name, so there is no number to hold back.
    if (!section.isEmpty())
        m_removed << section;
    CalcColumnsGrid->DeleteNode(node);
    updateRemoveButton();
}

void TCalculatedColumnsFrm::FormulaButtonClick()
{
    TdxTreeListNode *node = CalcColumnsGrid->FocusedNode();
    if (!node)
        return;
    // The formula may still be in the cell's editor, so it is posted before the cell is read
    // below.
    CalcColumnsGrid->PostEditor();
    // Without field names from the owner, "Value 1" to "Value 5" stand in. They are kept, so this
    // happens once per dialog.
    if (m_fieldNames.isEmpty())
        for (int i = 1; i <= 5; ++i)
            m_fieldNames << QStringLiteral("Value %1").arg(i);
    // Set before the formula editor is built, which is handed nothing but this form.
    m_formulaUnderEdit = cell(node, colFormula);
    TFormulaEdit editor(this);
    if (editor.ShowModal() == QVNDialogs::mrOk) {
        btnOK->setFocus();
        setCell(node, colFormula, editor.Formula);
    }
}

void TCalculatedColumnsFrm::btnOKClick()
{
    // Without this, the text of a cell still being edited would be missing from the saved rows.
    CalcColumnsGrid->PostEditor();
    try {
        SaveColumns();
    } catch (const Exception &e) {
        QVNDialogs::MessageDlg(e.message(), QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
        // The dialog stays open with its rows, so the user can correct the formula and press OK
        // again.
        return;
    }
    done(QVNDialogs::mrOk);
}

void TCalculatedColumnsFrm::btnCancelClick()
{
    // Drops the changes, since only SaveColumns writes to the file.
    done(QVNDialogs::mrCancel);
}
