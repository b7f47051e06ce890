// Loading the pivot data grid: the broker select, the steps of a load, the transfer of a row into
// the data set and the conversion of each value by column kind.
#include "QelDxDBGrid.h"

#include "CoQelBroker.h"
#include "Kx7DateUtils.h"
#include "QelAnimationForm.h"
#include "QelBusyCursor.h"
#include "QelCheckInTargets.h"
#include "QelDataFieldLists.h"
#include "QelDotNumber.h"
#include "QelGrComs.h"
#include "QelRichEdit.h"
#include "QelServerMessages.h"
#include "QelTranslateHook.h"
#include "RtfText.h"
#include "SysUtils.h"
#include "Translation.h"

#include <QDateTime>
#include <QTextDocument>
#include <cstdio>
#include <unistd.h>

// Writes only when standard output is a terminal, so redirected output gets no trace lines. The
// flush makes a line visible before the next step of the load begins.
std::function<void(const QString &)> TQelDxDBGrid::Trace = [](const QString &line) {
    if (isatty(fileno(stdout))) {
        std::fputs(line.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

void TQelDxDBGrid::trace(const char *what)
{
    if (Trace)
        Trace(QString::fromLatin1(what) + QDateTime::currentDateTime().toString(QStringLiteral("mm.ss.zzz")));
}

namespace
{
// The "0.00" text of a number; a column with more decimal places keeps them.
QString fixedText(double number, int decimals)
{
    // Two places are the minimum: 3.5 gives "3.50" for 0 or 2 decimals and "3.500" for 3.
    return QString::number(number, 'f', std::max(2, decimals));
}

// A numeric column with more than 2 decimal places keeps them; every other keeps 2.
int decimalPlaces(const TdxTreeListColumn *column)
{
    auto *numeric = dynamic_cast<const TQelGridNumericColumn *>(column);
    return numeric ? numeric->DecimalPlaces : 2;
}

QString secureKey(const TdxTreeListColumn *column)
{
    auto *secured = dynamic_cast<const IQelSecuredColumn *>(column);
    return secured ? secured->GetQelKey() : QString();
}
} // namespace

// Tries the column classes in turn and takes the first cast that succeeds, so a class derived from
// another listed one has to be tested before its base. A column that matches none is ckOther,
// which ConvertValue passes through unchanged.
TQelDxDBGrid::TQelColumnKind TQelDxDBGrid::ColumnKind(const TdxTreeListColumn *column)
{
    if (dynamic_cast<const TQelGridColumn *>(column))
        return ckText;
    if (dynamic_cast<const TQelGridCurrencyColumn *>(column))
        return ckCurrency;
    if (dynamic_cast<const TQelGridPercentColumn *>(column))
        return ckPercent;
    if (dynamic_cast<const TQelGridDataFieldColumn *>(column))
        return ckDataField;
    if (dynamic_cast<const TQelGridDateColumn *>(column))
        return ckDate;
    if (dynamic_cast<const TQelGridTimeColumn *>(column))
        return ckTime;
    if (dynamic_cast<const TQelGridPickColumn *>(column))
        return ckPick;
    if (dynamic_cast<const TQelGridMultyColumn *>(column))
        return ckMultiValue;
    if (dynamic_cast<const TQelGridNewColumn *>(column))
        return ckPerValue;
    if (dynamic_cast<const TQelGridImageColumn *>(column))
        return ckImage;
    if (dynamic_cast<const TQelGridTranslatedColumn *>(column))
        return ckTranslated;
    if (dynamic_cast<const TQelGridRTFColumn *>(column))
        return ckRichText;
    if (dynamic_cast<const TQelGridNumericColumn *>(column))
        return ckNumeric;
    return ckOther;
}

// Turns the raw server text into the cell text of one column. The kind must be the one ColumnKind
// gave for this same column, because the cases use their cast results without a null check.
QString TQelDxDBGrid::ConvertValue(TdxTreeListColumn *column, TQelColumnKind kind, const QString &read,
                                   const Variant &row)
{
    QString value = read;
    // Runs before the switch so that the currency handler sees the fixed text. An empty text is
    // left alone, so a missing amount does not turn into a number.
    if ((kind == ckCurrency || kind == ckNumeric) && !value.isEmpty())
        value = fixedText(QelDotNumber(value), decimalPlaces(column));
    switch (kind) {
    case ckText: {
        auto *c = static_cast<TQelGridColumn *>(column);
        if (c->NeedTranslate)
            value = TranslateDataValue(value);
        if (c->OverrideValue)
            c->OverrideValue(this, row, value);
        return value;
    }
    case ckCurrency: {
        auto *c = dynamic_cast<TQelGridCurrencyColumn *>(column);
        if (c->OverrideCurrencyValue)
            c->OverrideCurrencyValue(this, row, value);
        return value;
    }
    case ckPercent: {
        auto *c = dynamic_cast<TQelGridPercentColumn *>(column);
        if (c->OverridePercentValue)
            c->OverridePercentValue(this, row, value);
        if (value.isEmpty())
            return value;
        // Gives up to 15 significant digits without trailing zeros: "12.50" becomes "12.5", or
        // "12,5" where the system separator is a comma.
        return QString::number(QelDotNumber(value), 'g', 15)
            .replace(QLatin1Char('.'), SystemFormatSettings().DecimalSeparator);
    }
    case ckDataField: {
        auto *c = dynamic_cast<TQelGridDataFieldColumn *>(column);
        if (c->QelDataFieldType() == 0)
            return c->NeedTranslate ? TranslateDataValue(value) : value;
        if (value == u"0")
            return {};
        // Items and ItemKeys run in parallel: with the keys "3", "7" and the items "Red", "Blue",
        // the value "7" is found at position 1 and gives "Blue". An unknown key gives an empty
        // text.
        const int at = c->ItemKeys.indexOf(value);
        return at >= 0 && at < c->Items.size() ? c->Items[at] : QString();
    }
    case ckDate:
        try {
            QDate date;
            QTime time;
            DecodeDateTime(Kx7ToDate(value), date, time);
            // The zero day of a TDateTime lies in 1899, so that year counts as no date. For other
            // valid dates the first ten characters are kept, which transferRow parses as
            // "yyyy-MM-dd".
            return date.isValid() && date.year() != 1899 ? value.left(10) : QString();
        } catch (const EConvertError &) {
            return {};
        }
    case ckPick: {
        auto *c = dynamic_cast<TQelGridPickColumn *>(column);
        if (value.isEmpty())
            value = QStringLiteral("0");
        if (c->Items.isEmpty())
            return value;
        bool ok = false;
        const int index = value.toInt(&ok);
        // Text that is no integer throws, and transferRow does not catch it, so the load ends
        // uncompleted. An integer outside the list is shown as it is: with two items, "1" gives
        // the translated second one and "5" stays "5".
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        return index >= 0 && index < c->Items.size() ? QelTranslate(c->Items[index]) : value;
    }
    case ckMultiValue:
        // The cell itself stays empty; transferRow has already given the raw text to
        // MarkPerValues.
        return {};
    case ckImage: {
        auto *c = dynamic_cast<TQelGridImageColumn *>(column);
        if (value.isEmpty() || value == u"0")
            value = QStringLiteral("-1");
        if (c->OverrideValue)
            c->OverrideValue(this, row, value);
        return value;
    }
    case ckRichText: {
        if (value.isEmpty())
            return value;
        if (KeepRichText)
            return value;
        try {
            QTextDocument document;
            ReadRtf(RemoveObjSubControlWord(value).toUtf8(), document);
            return document.toPlainText();
        } catch (const Exception &) {
            return value; // plain text in a rich-text column stays as it is
        }
    }
    default:
        return value;
    }
}

void TQelDxDBGrid::LoadGrid()
{
    LoadGrid(nullptr, false, true);
}

void TQelDxDBGrid::SetControllerColor(const QColor &color)
{
    // The report cells compare a changed cell colour with this Base colour to decide whether the
    // cell prints transparent.
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void TQelDxDBGrid::SetBroker(const Variant &broker)
{
    Broker = broker;
}

// Takes the result from the first source that is set: OverrideSelectEx, then OverrideSelect, then
// the broker. Broker is needed in all three cases, because the error code is read from it
// afterwards. An empty result comes back as null.
Variant TQelDxDBGrid::SelectResultSet(const Variant &uid, int elementType, int level)
{
    const Variant key = uid.type() == VarType::String && uid.toString().isEmpty() ? Variant::null() : uid;
    Variant result;
    SetBusyCursor(crHourGlass);
    try {
        if (OverrideSelectEx)
            OverrideSelectEx(this, key, elementType, level, SelectBitFlag, nullptr, result);
        else if (OverrideSelect)
            OverrideSelect(this, key, elementType, level, SelectBitFlag, result);
        else
            result =
                Broker.call(QStringLiteral("getbroker")).call(QStringLiteral("SelectNoCache"), {0, key, 1});
    } catch (...) {
        SetBusyCursor(crDefault);
        throw;
    }
    SetBusyCursor(crDefault);
    const QString error =
        Broker.call(QStringLiteral("getbroker")).call(QStringLiteral("getError")).toString();
    if (error != u"0")
        ShowServerError(error.toInt());
    return result.isEmptyOrNull() ? Variant::null() : result;
}

// Adds one record for one row. The data set must be open and the run-time and calculated columns
// prepared. Post comes last, so an exception from a conversion leaves the new record unposted.
void TQelDxDBGrid::transferRow(const Variant &row, const std::vector<TransferColumn> &columns)
{
    TMemoryDataSet *data = DataSet();
    data->Append();
    FillRunTimeCells(row);
    for (const TransferColumn &c : columns) {
        const QString read = row.call(QStringLiteral("getColumn"), {c.key}).toString();
        if (c.kind == ckMultiValue)
            MarkPerValues(c.column, read);
        // The conversion comes before the field test, so the override events also run for a column
        // that has no field.
        const QString value = ConvertValue(c.column, c.kind, read, row);
        if (!c.field)
            continue;
        if (c.kind == ckDate && !value.isEmpty())
            c.field->SetValue(
                QDateTime(QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0)));
        else
            c.field->SetAsString(value);
    }
    // Follows the loop so that the loaded cells already stand in the record, and precedes Post so
    // that the results go into that same record.
    evaluateCalculatedCells(row);
    data->Post();
}

// Selects afresh, builds the columns and lookup lists, then reopens the data set and fills it. A
// load without a result, or a cached one without a first row, returns early and skips
// OnAfterLoadGrid. With no data set the steps are skipped, yet that event still runs.
void TQelDxDBGrid::LoadGrid(IQelControllerNodeData *parentNode, bool keepRichText, bool reloadLayout)
{
    if (OnBeforeLoadGrid)
        OnBeforeLoadGrid(this);
    KeepRichText = keepRichText;
    TMemoryDataSet *data = DataSet();
    if (data) {
        bool completed = false;
        // The destructor undoes the preparations on every way out of the block, exceptions
        // included. It holds completed by reference, so it sees the value at the end of the load
        // and not the false it started with.
        struct CleanUp {
            TQelDxDBGrid *grid;
            TMemoryDataSet *data;
            const bool &completed;
            ~CleanUp()
            {
                // Done at the end because the load itself adds columns, and those are to get the
                // custom footer too.
                for (int i = 0; i < grid->ColumnCount(); ++i) {
                    const TQelColumnKind kind = ColumnKind(grid->Columns(i));
                    if (kind == ckCurrency || kind == ckNumeric || kind == ckDate)
                        if (TdxDBGridColumnLink *link = grid->ColumnLink(i))
                            link->SummaryFooterType = cstCustom;
                }
                grid->CurrentResultSet = Variant::null();
                SetBusyCursor(crDefault);
                // The controls are enabled and the pending refresh applied before the nodes are
                // counted, focused and expanded below.
                data->EnableControls();
                grid->ApplyPendingRefresh();
                // A completed load selects the first row and opens every group before the
                // remembered level applies.
                if (completed && grid->Count() > 0) {
                    grid->ClearSelection();
                    grid->SetFocusedNode(grid->Items(0));
                    grid->SelectNode(grid->Items(0), true);
                    grid->FullExpand();
                }
                grid->ApplyGroupExpandLevel();
                grid->EndUpdate();
                grid->RefreshGroupSummaries();
            }
        };
        trace(">> Pivot load: ");
        if (BusyIndicatorForm)
            AdvanceBusyAnimation(BusyIndicatorForm);
        BeginUpdate();
        data->DisableControls();
        // The data set stays closed while the columns are rebuilt, and opens again just before the
        // rows go in.
        data->SetActive(false);
        SetBusyCursor(crHourGlass);
        {
            // The inner block ends the guard's life before the completed test below, so
            // OnAfterLoadGrid runs once the clean-up is finished.
            CleanUp cleanUp{this, data, completed};
            Broker = CoQelBroker::Create();
            Variant result;
            // With QelBroker 0 nothing is selected, the result stays empty and the load ends
            // uncompleted. The broker type is put before the select, which goes through this same
            // broker.
            if (QelBroker != 0) {
                Broker.put(QStringLiteral("brokerType"), QelBroker);
                result = SelectResultSet(LoadKey, parentNode ? parentNode->ControllerElementType() : 1, -1);
            }
            if (QelBroker != 0 && !result.isEmptyOrNull()) {
                trace(">> Pivot data received: ");
                // Keeps the result within reach of the event handlers while the load runs,
                // OnFinishLoadGrid included.
                CurrentResultSet = result;
                if (OnLoadGrid) {
                    bool handled = false;
                    OnLoadGrid(this, handled);
                }
                PrepareRunTimeColumns(result);
                for (int i = 0; i < ColumnCount(); ++i)
                    Columns(i)->SetSorted(csNone);
                // The calculated columns are made before the data-field items are set; none is a
                // data-field column, so the order does not matter.
                CreateCalculatedColumns();
                for (int i = 0; i < ColumnCount(); ++i) {
                    auto *dataField = dynamic_cast<TQelGridDataFieldColumn *>(Columns(i));
                    if (!dataField || dataField->QelDataFieldType() <= 0)
                        continue;
                    if (OverrideDataFieldLoad) {
                        QStringList items;
                        OverrideDataFieldLoad(this, dataField, dataField->QelDataFieldType(), items);
                        continue;
                    }
                    // Cleared first, since a repeated load would otherwise append the same entries
                    // again. Without a lookup list both stay empty, and the column then shows
                    // nothing for its keys.
                    dataField->Items.clear();
                    dataField->ItemKeys.clear();
                    if (const TQelDataFieldEntries *list =
                            GetDataFieldLookupList(QString::number(dataField->QelDataFieldType())))
                        for (const auto &line : *list) {
                            dataField->Items << line.first;
                            dataField->ItemKeys << line.second->Key;
                        }
                }
                BuildPerValueColumns(result);
                CanCustomizeBands = true;
                // Called twice below, so the OnLoadLayoutIniFile handler has to stand a second
                // call within one load.
                const auto readLayoutList = [this, reloadLayout] {
                    if (!OnLoadLayoutIniFile || !ShowLayoutFilter || !reloadLayout)
                        return;
                    QString path, section, itemId;
                    OnLoadLayoutIniFile(this, path, section, itemId);
                    IniSectionName = itemId;
                    QString fileName;
                    LoadLayoutList(path, section, fileName, itemId);
                    Filter.CaseInsensitive = false;
                };
                readLayoutList();
                BuildAttributeColumns(result);
                readLayoutList(); // again after the attribute columns are built
                PrepareRunTimeTransfer();
                // The plan is made once, after the columns are built, so that kind, key and field
                // are looked up per column and not per row. Its pointers hold only while no column
                // or field is rebuilt during the transfer.
                std::vector<TransferColumn> transfer;
                for (int i = 0; i < ColumnCount(); ++i) {
                    TdxTreeListColumn *column = Columns(i);
                    const QString key = secureKey(column);
                    if (key.isEmpty())
                        continue;
                    TdxDBGridColumnLink *link = ColumnLink(i);
                    TField *field =
                        link && !link->FieldName.isEmpty() ? data->FindField(link->FieldName) : nullptr;
                    transfer.push_back({column, ColumnKind(column), key, field});
                }
                prepareCalculatedCells();
                data->SetActive(true);
                data->EmptyTable();
                bool rows = true;
                if (OverrideLoadGrid) {
                    OverrideLoadGrid(this, result);
                } else if (WithCache) {
                    // In a cached result the rows are the children of the first element, chained
                    // by next. Without a first child rows becomes false and the load does not
                    // complete.
                    Variant row = result.isArray() && result.count() > 0
                                      ? result.at(0).call(QStringLiteral("getChild"))
                                      : Variant();
                    rows = !row.isEmptyOrNull();
                    while (!row.isEmptyOrNull()) {
                        transferRow(row, transfer);
                        row = row.call(QStringLiteral("next"));
                    }
                } else {
                    // A cursor that stands on row 0 after SetRow gives that row before the first next.
                    if (result.call(QStringLiteral("SetRow"), {0}).toBool())
                        transferRow(result, transfer);
                    // The cursor is one object that moves, so the same result stands for a
                    // different row on each pass. A cursor without rows still completes the load
                    // and leaves the grid empty.
                    while (result.call(QStringLiteral("next")).toBool())
                        transferRow(result, transfer);
                }
                if (rows) {
                    // transferRow posts its own records, so this is for one that an
                    // OverrideLoadGrid handler left open.
                    if (data->State() == dsEdit || data->State() == dsInsert)
                        data->Post();
                    trace(">> DataSet ready: ");
                    if (OnFinishLoadGrid)
                        OnFinishLoadGrid(this);
                    CurrentResultSet = Variant::null();
                    SetGridOptions(GridOptions() | egoExtCustomizing);
                    trace(">> Pivot complete: ");
                    if (Trace)
                        Trace(QString::number(data->RecordCount()));
                    if (reloadLayout && !IsDefaultLayoutCurrent())
                        SetLayoutModified(false);
                    Broker.call(QStringLiteral("ClearShadow"));
                    // Set as the last step, so an exception anywhere before it leaves the flag
                    // false and the guard leaves the selection alone.
                    completed = true;
                }
            }
            CurrentResultSet = Variant::null();
        }
        if (!completed)
            return;
    }
    if (OnAfterLoadGrid)
        OnAfterLoadGrid(this);
    ShowSummaryFooter = true;
}
