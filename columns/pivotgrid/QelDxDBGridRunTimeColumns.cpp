// The pivot grid's run-time columns: dynamic columns read from the result set's column names,
// attribute columns built from attribute texts, per-value columns of the multi-value columns, the
// clean-up between loads, and the name rules every server name passes first.
#include "columns/pivotgrid/QelDxDBGridRunTimeColumns.h"
#include "broker/include/ColumnNames.h"
#include "columns/pivotgrid/QelDxDBGridHooks.h"

#include "columns/dbgrid/QelGrComs.h"
#include "columns/pivotgrid/QelDotNumber.h"
#include "core/QelTranslateHook.h"
#include "platform/base/SysUtils.h"
#include "platform/window/Translation.h"

#include <QScopeGuard>

namespace
{
// The one field that survives when ClearRunTimeColumns empties a grid with dynamic columns.
const QString RecIdField = QStringLiteral("RecId");
// The origin travels on the column object as a dynamic property, so it goes when the column goes.
// A column without it counts as designed.
const char *const OriginProperty = "QelNameOrigin";

// BuildDynamicColumns passes over these names silently, without counting them as refused. The
// comparison is case-sensitive.
bool isSpecialColumn(const QString &name)
{
    return name == columnnames::ElementId || name == columnnames::ElementName || name == columnnames::TypeId;
}

// The position (from 1) of the first underscore, 0 when there is none.
int firstUnderscore(const QString &name)
{
    return int(name.indexOf(u'_')) + 1;
}

// The name carries a band prefix: its first underscore stands before the three-character suffix.
bool hasBandPrefix(const QString &name)
{
    const int p = firstUnderscore(name);
    // In "AB_X__T" the first underscore is at 3 and 3 < 5, so there is a prefix. In "NAME__T" it
    // is at 5, part of the suffix itself, and 5 < 5 fails.
    return p > 0 && p < name.size() - 2;
}

// Gives the key of the name lookups, so names that differ only in letter case count as the same
// name.
QString lowerKey(const QString &name)
{
    return name.toLower();
}

// A caption from a base caption: underscores as blanks, lower case, through the dictionary.
QString captionOf(QString base)
{
    // The dictionary is asked with the finished text, "net sales" for "Net_Sales". Cleaning comes
    // last, because the translation too may contain control characters.
    base.replace(u'_', u' ');
    return QelCleanCaption(QelTranslate(base.toLower()));
}

// A translated format with each "%s" replaced by the next argument.
QString formatted(const char *format, std::initializer_list<QString> args)
{
    const QString pattern = QelTranslate(QString::fromLatin1(format));
    QString text;
    auto arg = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Inserted texts are not scanned again, so a caption that itself contains "%s" stays
        // whole. A "%s" left over when the arguments run out is copied as it stands. "%s - %s Date
        // Value" with "A" and "B" gives "A - B Date Value".
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's' && arg != args.end()) {
            text += *arg++;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// The type suffix of an attribute value type; none for another type.
QString typeSuffix(const QString &type)
{
    // The position in the array is the type digit, so the order must not change: type "3" gives
    // "_numeric". The suffix becomes part of column and field names.
    static const char *const suffixes[] = {"_none", "_text", "_date", "_numeric", "_risk_toll", "_risk_app"};
    if (type.size() == 1 && type[0] >= u'0' && type[0] <= u'5')
        return QString::fromLatin1(suffixes[type[0].unicode() - u'0']);
    return {};
}

// One line of an attribute text: fields separated by line feeds.
struct AttributeLine {
    // The default serves lines that carry no kind field.
    QString kind = QStringLiteral("s"); // "s", "m", "ls" or "lm"
    QString type;
    QString group;
    QString label;
    QString name;
    // Either all three are filled or all are empty; see parseAttributeLine.
    QString id1, id2, id3;
    QString value;
    // Texts of local attributes are shown as they come, those of the others go through
    // TranslateDataValue.
    bool local() const { return kind.startsWith(u'l'); }
    bool multi() const { return kind.endsWith(u'm'); }
    // The key of its columns, before OnGetColInfo.
    QString key() const { return multi() ? id1 + id2 + id3 : id1 + id2; }
};

AttributeLine parseAttributeLine(const QString &line)
{
    // The fields before the value, each up to the next line feed; the value is the rest.
    qsizetype pos = 0;
    // Turns false with the last field. Without it the next call would start again at position 0,
    // because end + 1 is 0 when no line feed is found; now missing fields come back empty.
    bool more = true;
    const auto next = [&]() {
        if (!more)
            return QString();
        const qsizetype end = line.indexOf(u'\n', pos);
        const QString field = line.mid(pos, end < 0 ? -1 : end - pos);
        more = end >= 0;
        pos = end + 1;
        return field;
    };
    AttributeLine a;
    const QString first = next();
    const QString kind = first.toLower();
    if (kind == u"s" || kind == u"m" || kind == u"ls" || kind == u"lm") {
        a.kind = kind;
        a.type = next();
        a.group = next();
    } else {
        // Without a kind field the line is a single attribute and starts with its group text.
        a.group = first;
    }
    a.label = next();
    const QString ids = next();
    constexpr int idLength = 32;
    // The ids field holds three ids of 32 characters and then the name, so a text of 100
    // characters gives a name of 4. A text shorter than 96 has no ids and is the name as a whole.
    if (ids.size() > 3 * idLength) {
        a.id1 = ids.mid(0, idLength);
        a.id2 = ids.mid(idLength, idLength);
        a.id3 = ids.mid(2 * idLength, idLength);
        a.name = ids.mid(3 * idLength);
    } else if (ids.size() < 3 * idLength) {
        a.name = ids;
    }
    // The value is not cut at line feeds, so it may hold several lines of its own.
    if (more)
        a.value = line.mid(pos);
    return a;
}

// The lines of an attribute text; empty lines carry nothing.
QStringList attributeLines(const QString &text)
{
    // Carriage returns part the lines and line feeds part the fields within a line, so the text
    // must not use both together as a line break.
    return text.split(u'\r', Qt::SkipEmptyParts);
}

// The parts of a multi-value cell; without a separator the whole value is one part.
QStringList valueParts(const QString &value, const QString &separator)
{
    // Qt splits at an empty separator into single characters, hence the case of its own. With ";"
    // the value "A;;B" gives "A" and "B", as empty parts are dropped.
    if (separator.isEmpty())
        return value.isEmpty() ? QStringList() : QStringList{value};
    return value.split(separator, Qt::SkipEmptyParts);
}

// The kinds of dynamic column by type suffix.
enum class DynamicKind {
    // A name of this kind gets no column and is not counted as refused.
    None,
    Text,
    // Built like a text column, with its field and key, but invisible.
    Hidden,
    Integer,
    Decimal,
    Percent,
    Currency,
    Date,
    DataField,
    // Makes no column itself: its name becomes the grid's AttributesField, from which
    // BuildAttributeColumns works.
    Attributes
};

DynamicKind dynamicKind(const QString &suffix)
{
    if (suffix == u"__T")
        return DynamicKind::Text;
    if (suffix == u"__I")
        return DynamicKind::Integer;
    if (suffix == u"__D")
        return DynamicKind::Decimal;
    // Covers "__P" as well as forms such as "_P1", whose last digit later sets the decimals. The
    // size test guards the index, since a name of one or two characters gives a shorter suffix.
    if (suffix == u"__P" || (suffix.size() == 3 && suffix[1] == u'P'))
        return DynamicKind::Percent;
    if (suffix == u"__M")
        return DynamicKind::Currency;
    if (suffix == u"_DA")
        return DynamicKind::Date;
    for (const char *part : {"_TM", "_DT", "_DD", "_MM", "_YY", "_QQ", "_IM", "_ID"})
        if (suffix == QLatin1String(part))
            return DynamicKind::Text;
    if (suffix == u"_DF")
        return DynamicKind::DataField;
    if (suffix == u"__H")
        return DynamicKind::Hidden;
    if (suffix == u"_AT")
        return DynamicKind::Attributes;
    return DynamicKind::None;
}
} // namespace

// ---------------------------------------------------------------- names

TQelNameOrigin TQelDxDBGridRunTimeColumns::ColumnOrigin(const TdxTreeListColumn *column) const
{
    // The grid's own knowledge of calculated columns comes before the property, so a definition
    // column counts as calculated whatever mark it carries.
    if (m_grid.IsDefinitionColumn(column))
        return TQelNameOrigin::Calculated;
    const QVariant origin = column ? column->property(OriginProperty) : QVariant();
    return origin.isValid() ? TQelNameOrigin(origin.toInt()) : TQelNameOrigin::Designed;
}

TQelNameOrigin TQelDxDBGridRunTimeColumns::FieldOrigin(const QString &fieldName) const
{
    // A field nobody registered counts as designed, which keeps removeField in ClearRunTimeColumns
    // from touching it.
    return m_fieldOrigins.value(lowerKey(fieldName), TQelNameOrigin::Designed);
}

// Either half may be left out: a null column records only the field, an empty field name only the
// column.
void TQelDxDBGridRunTimeColumns::SetNameOrigin(TdxTreeListColumn *column, const QString &fieldName,
                                               TQelNameOrigin origin)
{
    if (column)
        column->setProperty(OriginProperty, int(origin));
    if (!fieldName.isEmpty())
        m_fieldOrigins.insert(lowerKey(fieldName), origin);
}

// Takes a snapshot of the column and field names, so that ClaimNames need not search the grid for
// each server name. It holds for one building pass: newRunTimeColumn adds what it makes, and the
// pass must end in forgetNames, since nothing here follows columns that are removed.
void TQelDxDBGridRunTimeColumns::indexNames()
{
    m_columnNames.clear();
    m_fieldNames.clear();
    for (int i = 0; i < m_grid.ColumnCount(); ++i)
        if (!m_grid.Columns(i)->Name().isEmpty())
            m_columnNames.insert(lowerKey(m_grid.Columns(i)->Name()), m_grid.Columns(i));
    if (TMemoryDataSet *data = m_grid.DataSet())
        for (int i = 0; i < data->FieldCount(); ++i)
            m_fieldNames.insert(lowerKey(data->Fields(i)->FieldName()));
    m_namesIndexed = true;
}

void TQelDxDBGridRunTimeColumns::forgetNames()
{
    m_namesIndexed = false;
    m_columnNames.clear();
    m_fieldNames.clear();
}

void TQelDxDBGridRunTimeColumns::RefuseName(TQelNameOrigin origin, const QString &name, const char *why)
{
    // The origin is part of the key, so one name refused as dynamic and as attribute counts twice,
    // but each only once until ClearRunTimeColumns empties the set. A name that comes back in
    // every row thus leaves one trace line.
    const QString seen = QString::number(int(origin)) + u':' + name;
    if (m_refusedNames.contains(seen))
        return;
    m_refusedNames.insert(seen);
    ++m_grid.RefusedNameCount;
    // All three texts go in through one arg call, so a "%2" inside a refused name is not taken for
    // a placeholder.
    if (const auto &trace = DxDBGridHooks().Trace)
        trace(QStringLiteral("Refused %1 name: \"%2\" (%3)")
                  .arg(QLatin1String(QelNameOriginText(origin)), QelTraceName(name), QLatin1String(why)));
}

// Tests whether the names are free but reserves nothing; they are taken when newRunTimeColumn
// registers them. The tests run from server name to column to field, and the first that fails is
// the one traced. An empty column or field name skips its test.
bool TQelDxDBGridRunTimeColumns::ClaimNames(TQelNameOrigin origin, const QString &serverName,
                                            const QString &columnName, const QString &fieldName)
{
    if (!IsQelServerName(serverName)) {
        RefuseName(origin, serverName, "not 1 to 128 letters, digits or _");
        return false;
    }
    // A definition takes over a column made from a definition; every other name stays with its first.
    const auto yields = [origin](TQelNameOrigin owner) {
        return origin == TQelNameOrigin::Calculated && owner == TQelNameOrigin::Calculated;
    };
    if (!columnName.isEmpty()) {
        TdxTreeListColumn *column =
            m_namesIndexed ? m_columnNames.value(lowerKey(columnName)) : m_grid.ColumnByName(columnName);
        if (column && !yields(ColumnOrigin(column))) {
            RefuseName(origin, serverName, "a column of that name exists");
            return false;
        }
    }
    if (!fieldName.isEmpty()) {
        TMemoryDataSet *data = m_grid.DataSet();
        const bool exists =
            m_namesIndexed ? m_fieldNames.contains(lowerKey(fieldName)) : data && data->FindField(fieldName);
        if (exists && !yields(FieldOrigin(fieldName))) {
            RefuseName(origin, serverName, "a field of that name exists");
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- building blocks

TField *TQelDxDBGridRunTimeColumns::newRunTimeColumn(TdxTreeListColumn *column, TQelNameOrigin origin,
                                                     const QString &baseName, const QString &caption,
                                                     int band, int fieldSize)
{
    // Column and field names come from one base: "New3" gives "colNew3" and "fldNew3".
    // ClearRunTimeColumns puts the per-value field names together again from the same pattern, so
    // the prefix must agree in both places.
    const QString fieldName = QStringLiteral("fld") + baseName;
    column->SetName(QStringLiteral("col") + baseName);
    if (auto *link = dynamic_cast<TdxDBGridColumnLink *>(column))
        link->FieldName = fieldName;
    column->Caption = caption.isEmpty() ? baseName : caption;
    column->SetWidth(60);
    column->ReadOnly = true;
    column->SetBandIndex(band);
    TField *field = nullptr;
    if (TMemoryDataSet *data = m_grid.DataSet()) {
        // The field is added with the data set closed, and the former state is restored
        // afterwards. A size of 0 leaves the length to AddField's default.
        const bool active = data->Active();
        data->SetActive(false);
        field = fieldSize > 0 ? data->AddField(fieldName, ftString, fieldSize)
                              : data->AddField(fieldName, ftString);
        data->SetActive(active);
    }
    // Without this mark the clean-up would take the field for a designed one and leave it behind.
    SetNameOrigin(column, fieldName, origin);
    // Keeps the snapshot up to date within the pass, so that "ab__T" after "AB__T" is refused as a
    // duplicate.
    if (m_namesIndexed) {
        m_columnNames.insert(lowerKey(column->Name()), column);
        m_fieldNames.insert(lowerKey(fieldName));
    }
    // Null when the grid has no data set; callers must allow for that.
    return field;
}

TdxTreeListBand *TQelDxDBGridRunTimeColumns::runTimeBand(const QString &name, const QString &caption,
                                                         bool attribute)
{
    // A band found by name is returned unchanged: the first caption stays, and a designed band
    // does not enter AttributeBands, so the clean-up will not delete it.
    if (TdxTreeListBand *band = m_grid.FindBandByName(name))
        return band;
    TdxTreeListBand *band = m_grid.AddBand();
    band->SetName(name);
    band->Caption = QelCleanCaption(caption);
    if (attribute)
        m_grid.AttributeBands.push_back(band);
    return band;
}

// Hides the two shapes of a result from the builders. With the cache, the first array element is
// the root node, whose first child and its successors are the rows; an empty array visits nothing.
// Without it, visit gets the cursor itself, so it must neither move it nor keep it for later.
void TQelDxDBGridRunTimeColumns::forEachResultRow(const Variant &resultSet,
                                                  const std::function<void(const Variant &)> &visit)
{
    if (m_grid.WithCache) {
        Variant row = resultSet.isArray() && resultSet.count() > 0
                          ? resultSet.at(0).call(QStringLiteral("getChild"))
                          : Variant();
        while (!row.isEmptyOrNull()) {
            visit(row);
            row = row.call(QStringLiteral("next"));
        }
    } else {
        // A cursor that stands on row 0 after SetRow gives that row before the first next.
        if (resultSet.call(QStringLiteral("SetRow"), {0}).toBool())
            visit(resultSet);
        while (resultSet.call(QStringLiteral("next")).toBool())
            visit(resultSet);
    }
}

// ---------------------------------------------------------------- clean-up

void TQelDxDBGridRunTimeColumns::PrepareRunTimeColumns(const Variant &resultSet)
{
    // The new rows replace the old ones anyway; without them fields come and go without a walk.
    if (TMemoryDataSet *data = m_grid.DataSet())
        data->EmptyTable();
    // Dynamic columns learn the name of the attributes column from the new result, so the old one
    // is dropped. Without them the names set on the grid stay valid.
    if (m_grid.DynamicColumns) {
        m_grid.AttributesField.clear();
        m_grid.AttributesFieldEx.clear();
    }
    // Clearing comes before building, so that the names of the last load are free again and
    // ClaimNames does not refuse them.
    ClearRunTimeColumns();
    if (m_grid.DynamicColumns)
        BuildDynamicColumns(resultSet);
}

// Removes what earlier loads made, with updates locked, bands hidden and the data set closed;
// bands and data set get their former state back at the end. A grid with dynamic columns loses all
// columns and bands and every field but RecId, any other grid only the objects recorded as made at
// run time.
void TQelDxDBGridRunTimeColumns::ClearRunTimeColumns()
{
    m_grid.RefusedNameCount = 0;
    m_refusedNames.clear();
    TTreeListUpdateLock lock(m_grid);
    const bool bands = m_grid.ShowBands();
    m_grid.SetShowBands(false);
    TMemoryDataSet *data = m_grid.DataSet();
    const bool active = data && data->Active();
    if (data)
        data->SetActive(false);
    // Both name and origin must fit: a designed field that happens to be called "fldNew0" stays.
    // The origin entry goes with the field, so the name counts as designed afterwards.
    const auto removeField = [&](const QString &name, TQelNameOrigin origin) {
        if (data && !name.isEmpty() && data->FindField(name) && FieldOrigin(name) == origin) {
            data->RemoveField(name);
            m_fieldOrigins.remove(lowerKey(name));
        }
    };
    if (m_grid.DynamicColumns) {
        // Deleting a column takes it out of the grid, which is what ends this loop.
        while (m_grid.ColumnCount() > 0)
            delete m_grid.Columns(m_grid.ColumnCount() - 1);
        if (data)
            for (int i = data->FieldCount() - 1; i >= 0; --i)
                if (data->Fields(i)->FieldName() != RecIdField)
                    data->RemoveField(data->Fields(i)->FieldName());
        while (m_grid.BandCount() > 0)
            m_grid.DeleteBand(m_grid.BandCount() - 1);
        m_fieldOrigins.clear();
    } else {
        // Only what this grid made goes: a designed column or field keeps its place whatever its name.
        for (size_t i = 0; i < PerValues.size(); ++i) {
            // The position in PerValues is the number in the names, so "fldNew2" belongs to entry
            // 2. Deleting a column that is already gone does nothing.
            delete PerValues[i].Column.data();
            if (PerValues[i].Field)
                removeField(QStringLiteral("fldNew%1").arg(i), TQelNameOrigin::PerValue);
        }
        for (const auto &column : m_grid.AttributeColumns) {
            if (!column)
                continue;
            auto *link = dynamic_cast<TdxDBGridColumnLink *>(column.data());
            // The field name has to be read before the column is deleted, as it is stored in the
            // column.
            const QString fieldName = link ? link->FieldName : QString();
            delete column.data();
            removeField(fieldName, TQelNameOrigin::Attribute);
        }
        for (TdxTreeListBand *band : m_grid.AttributeBands)
            if (const int index = m_grid.BandIndexOf(band); index >= 0)
                m_grid.DeleteBand(index);
    }
    // List and index go together, since m_perValueIndex holds positions in PerValues. The
    // attribute targets go too, because their fields were just removed.
    PerValues.clear();
    m_perValueIndex.clear();
    m_grid.AttributeColumns.clear();
    m_grid.AttributeBands.clear();
    m_attributeTargets.clear();
    m_attributeNames.clear();
    if (data)
        data->SetActive(active);
    m_grid.SetShowBands(bands);
}

// ---------------------------------------------------------------- dynamic columns

void TQelDxDBGridRunTimeColumns::BuildDynamicColumns(const Variant &resultSet)
{
    // The names: from the result set's tree node, else its first row; from the cursor.
    Variant names;
    // -1 means no count is known, and then every name in the array is used.
    int count = -1;
    const auto ask = [&](const Variant &source) {
        if (!source.isObject())
            return false;
        // An exception counts as an answer without names, so with the cache the first row can
        // still be asked after the root node.
        try {
            count = source.call(QStringLiteral("getColumnCount")).toInt();
            names = source.call(QStringLiteral("getColumnNames"));
        } catch (const EOleException &) {
            names = Variant();
        }
        return names.isArray() && names.count() > 0;
    };
    if (m_grid.WithCache) {
        const Variant node = resultSet.isArray() && resultSet.count() > 0 ? resultSet.at(0) : Variant();
        if (!ask(node) && node.isObject())
            ask(node.call(QStringLiteral("getChild")));
    } else {
        ask(resultSet);
    }
    QStringList accepted;
    if (names.isArray()) {
        // The smaller number wins: a count of 5 with 7 names reads 5, and a count of 9 with 7
        // names stays inside the array.
        const int n = count >= 0 ? std::min(count, names.count()) : names.count();
        for (int i = 0; i < n; ++i) {
            const QString name = names.at(i).toString();
            if (isSpecialColumn(name))
                continue;
            if (!IsQelServerName(name)) {
                RefuseName(TQelNameOrigin::Dynamic, name, "not 1 to 128 letters, digits or _");
                continue;
            }
            accepted << name;
        }
    }

    indexNames();
    // The snapshot is dropped on every way out, an exception included.
    const auto forget = qScopeGuard([this] { forgetNames(); });
    // Only the first name decides whether names carry band prefixes.
    const bool prefixed = !accepted.isEmpty() && hasBandPrefix(accepted.first());
    int defaultBand = -1;
    if (!prefixed) {
        // Without band prefixes all columns share this one band, fixed at the left. It is also
        // made when no name was accepted.
        TdxTreeListBand *band =
            runTimeBand(QStringLiteral("DEFAULT"), QelTranslate(QStringLiteral("Default")), false);
        band->SetFixed(bfLeft);
        defaultBand = m_grid.BandIndexOf(band);
    }
    for (const QString &name : accepted) {
        // "AB_NET_QTY__D" has p = 3, so the band is "AB"; dropping the suffix leaves "AB_NET_QTY",
        // dropping the prefix "NET_QTY", which captionOf looks up as "net qty". "QTY__D" has no
        // prefix and keeps "QTY".
        const int p = firstUnderscore(name);
        const QString bandText = p > 0 ? name.left(p - 1) : QString();
        QString base = name.left(std::max<qsizetype>(0, name.size() - 3));
        if (hasBandPrefix(name))
            base = base.mid(p);
        if (const auto &trace = DxDBGridHooks().Trace)
            trace(QStringLiteral("Column: ") + name + QStringLiteral(" Band: ") + bandText);

        const QString suffix = name.right(3);
        const DynamicKind kind = dynamicKind(suffix);
        if (kind == DynamicKind::Attributes) {
            // The first attributes column wins, later ones are passed over.
            if (m_grid.AttributesField.isEmpty())
                m_grid.AttributesField = name;
            continue;
        }
        if (kind == DynamicKind::None)
            continue;

        int dataFieldType = 0;
        if (kind == DynamicKind::DataField) {
            // The name ends in "_" and the data-field type before the suffix; the caption drops it.
            const QString stem = name.left(name.size() - 3);
            // For "AB_KIND_12_DF" the stem is "AB_KIND_12", the type 12, and the base "KIND_12"
            // shrinks to "KIND". If the last part is no number, the type is 0 and the caption
            // keeps that part.
            const QString number = stem.mid(stem.lastIndexOf(u'_') + 1);
            bool ok = false;
            dataFieldType = number.toInt(&ok);
            if (ok && base.endsWith(u'_' + number))
                base.chop(number.size() + 1);
            else if (!ok)
                dataFieldType = 0;
        }

        int band = defaultBand;
        if (prefixed) {
            // The first name decided for prefixes, so a later one may lack a usable band text:
            // "_X__T" gives an empty one and is refused.
            if (!IsQelServerName(bandText)) {
                RefuseName(TQelNameOrigin::Dynamic, name, "no band name");
                continue;
            }
            QString bandCaption = bandText.toLower();
            // Only the caption loses its last character, so "SALES0" reads "sales" while the band
            // keeps its full name and stays apart from a band "SALES".
            if (bandText.contains(u'0'))
                bandCaption.chop(1);
            band = m_grid.BandIndexOf(runTimeBand(bandText, QelTranslate(bandCaption), false));
        }
        // Claimed before any column object exists, so a refused name leaves no half-made column in
        // the grid.
        if (!ClaimNames(TQelNameOrigin::Dynamic, name, QStringLiteral("col") + name,
                        QStringLiteral("fld") + name))
            continue;

        TdxTreeListColumn *column = nullptr;
        switch (kind) {
        case DynamicKind::Text:
        case DynamicKind::Hidden:
            column = new TQelGridColumn(&m_grid);
            break;
        case DynamicKind::Integer:
        case DynamicKind::Decimal: {
            auto *numeric = new TQelGridNumericColumn(&m_grid);
            numeric->DecimalPlaces = kind == DynamicKind::Integer ? 0 : 4;
            column = numeric;
            break;
        }
        case DynamicKind::Percent: {
            auto *percent = new TQelGridPercentColumn(&m_grid);
            // "__P" has two decimals, another suffix its last digit; a last character that is no
            // digit gives two as well.
            percent->DecimalPlaces = suffix != u"__P" && suffix[2].isDigit() ? suffix[2].digitValue() : 2;
            percent->HideZeroPercent = false;
            column = percent;
            break;
        }
        case DynamicKind::Currency: {
            auto *currency = new TQelGridCurrencyColumn(&m_grid);
            currency->HideZero = false;
            column = currency;
            break;
        }
        case DynamicKind::Date:
            column = new TQelGridDateColumn(&m_grid);
            break;
        case DynamicKind::DataField: {
            auto *dataField = new TQelGridDataFieldColumn(&m_grid);
            dataField->SetQelDataFieldType(dataFieldType);
            column = dataField;
            break;
        }
        // None and Attributes were passed over above; this branch keeps a null column from
        // reaching the lines below.
        default:
            continue;
        }
        // The key is the full server name with prefix and suffix, and the row transfer reads only
        // columns that have one.
        if (auto *keyed = dynamic_cast<TQelColumnKeyRights *>(column))
            keyed->QelKey = name;
        // The fields hold text, and text order would put "10" before "9".
        if (kind == DynamicKind::Integer || kind == DynamicKind::Decimal || kind == DynamicKind::Percent)
            column->NumericSort = true;
        newRunTimeColumn(column, TQelNameOrigin::Dynamic, name, captionOf(base), band, 256);
        column->SetVisible(kind != DynamicKind::Hidden);
    }
}

// ---------------------------------------------------------------- attribute columns

const TQelDxDBGridRunTimeColumns::TAttributeTarget *
TQelDxDBGridRunTimeColumns::attributeTarget(const QString &baseName) const
{
    // Keys come back as first met; another letter case finds the same columns.
    auto at = m_attributeTargets.constFind(baseName);
    // The exact spelling is tried first, then the spelling first met under the lower-case key. The
    // result points into m_attributeTargets, so it must not be held across a call of
    // addAttributeTarget.
    if (at == m_attributeTargets.constEnd()) {
        const auto name = m_attributeNames.constFind(lowerKey(baseName));
        if (name == m_attributeNames.constEnd())
            return nullptr;
        at = m_attributeTargets.constFind(*name);
    }
    return at == m_attributeTargets.constEnd() ? nullptr : &*at;
}

void TQelDxDBGridRunTimeColumns::addAttributeTarget(const QString &baseName, const TAttributeTarget &target)
{
    // Both maps must be written together: the second leads from the lower-case name to the
    // spelling that the first is keyed by.
    m_attributeTargets.insert(baseName, target);
    m_attributeNames.insert(lowerKey(baseName), baseName);
}

// Walks all rows and makes the columns their attribute texts call for; the values are filled in
// later by FillRunTimeCells. Name snapshot and memory of built texts last for this walk only.
void TQelDxDBGridRunTimeColumns::BuildAttributeColumns(const Variant &resultSet)
{
    if (m_grid.AttributesField.isEmpty())
        return;
    indexNames();
    m_rememberBuilt = true;
    const auto forget = qScopeGuard([this] {
        forgetNames();
        m_rememberBuilt = false;
        m_builtTexts.clear();
        m_builtLines.clear();
        m_builtChars = 0;
    });
    const QString crLf = QStringLiteral("\r\n");
    forEachResultRow(resultSet, [&](const Variant &row) {
        QString text = row.call(QStringLiteral("getColumn"), {m_grid.AttributesField}).toString();
        if (!m_grid.WithCache)
            text.remove(crLf);
        BuildAttributeColumnsFromText(m_grid.AttributesField, text);
        if (m_grid.AttributesFieldEx.isEmpty())
            return;
        text = row.call(QStringLiteral("getColumn"), {m_grid.AttributesFieldEx}).toString();
        if (m_grid.WithCache)
            text.remove(crLf);
        BuildAttributeColumnsFromText(m_grid.AttributesFieldEx, text);
    });
}

void TQelDxDBGridRunTimeColumns::BuildAttributeColumnsFromText(const QString &attributesColumn,
                                                               const QString &text)
{
    // Without band or column events a line builds the same whatever its attributes column, and a
    // text or line built before in the pass builds nothing new when met again.
    const bool remembered = m_rememberBuilt && !m_grid.OnGetBandInfo && !m_grid.OnGetColInfo;
    if (!remembered) {
        for (const QString &line : attributeLines(text))
            buildAttributeLine(attributesColumn, line);
        return;
    }
    // The memory has two levels: a text met before is skipped without being split, and in a new
    // text the lines known from other texts are skipped one by one.
    if (m_builtTexts.contains(text))
        return;
    for (const QString &line : attributeLines(text)) {
        if (m_builtLines.contains(line))
            continue;
        buildAttributeLine(attributesColumn, line);
        // Recorded only after the line was built, so a line that raised an exception is not taken
        // for done.
        rememberBuilt(m_builtLines, line);
    }
    rememberBuilt(m_builtTexts, text);
}

void TQelDxDBGridRunTimeColumns::rememberBuilt(QSet<QString> &built, const QString &text)
{
    // Many or long distinct texts: the memory stays bounded.
    constexpr qsizetype budget = qsizetype(1) << 22;
    // Both sets share one budget of 4,194,304 characters and are emptied together. Forgetting
    // costs only time, as buildAttributeLine finds the existing columns and returns. A text larger
    // than the whole budget is not stored at all.
    if (m_builtChars + text.size() > budget) {
        m_builtTexts.clear();
        m_builtLines.clear();
        m_builtChars = 0;
        if (text.size() > budget)
            return;
    }
    built.insert(text);
    m_builtChars += text.size();
}

// Makes up to two hidden columns for a line, one for the attribute's name and one for its value.
// It first settles the key, returns if both exist, and only then works out captions and band. Both
// are entered as targets under their base names, by which fillAttributeText finds them again.
void TQelDxDBGridRunTimeColumns::buildAttributeLine(const QString &attributesColumn, const QString &line)
{
    const AttributeLine a = parseAttributeLine(line);
    QString bandName;
    QString bandCaption;
    const auto bandInfo = [&] {
        // Single attributes share one band, while multi attributes get a band for each first id,
        // with the group in its caption.
        if (a.kind == u"s") {
            bandName = QStringLiteral("ATTRIBUTES");
            bandCaption = QelTranslate(QStringLiteral("Single Attribute(s)"));
        } else if (a.kind == u"ls") {
            bandName = QStringLiteral("LOCALATTRIBUTES");
            bandCaption = QStringLiteral("Local Attribute(s)");
        } else if (a.kind == u"m") {
            bandName = QStringLiteral("ATTRIBUTES") + a.id1;
            bandCaption = QelTranslate(QStringLiteral("Multi Attribute(s)")) + QStringLiteral(": ") +
                          TranslateDataValue(a.group);
        } else {
            bandName = QStringLiteral("LOCALATTRIBUTES") + a.id1;
            bandCaption = QelTranslate(QStringLiteral("Local Attribute(s)")) + QStringLiteral(": ") + a.group;
        }
    };
    // The band is worked out before the early return only for the host's event.
    const bool bandEvent = bool(m_grid.OnGetBandInfo);
    if (bandEvent) {
        bandInfo();
        m_grid.OnGetBandInfo(&m_grid, attributesColumn, bandName, bandCaption);
    }
    // The handler may replace the key. fillAttributeText asks it again for each line, so it must
    // give the same key for the same line or the cells stay unfilled.
    QString key = a.key();
    if (m_grid.OnGetColInfo)
        m_grid.OnGetColInfo(&m_grid, attributesColumn, key);

    const QString nameBase = QStringLiteral("Att_Name") + key;
    // A single attribute K of type "3" gets "Att_ValK_numeric", so each type has its own value
    // column. A multi attribute has one value column, "Att_ValK", built after the first type met.
    const QString valueKey = a.multi() ? key : key + typeSuffix(a.type);
    const QString valueBase = QStringLiteral("Att_Val") + valueKey;
    const bool hasName = attributeTarget(nameBase);
    if (hasName && (a.multi() || attributeTarget(valueBase)))
        return; // nothing new: the usual case once the first rows made the columns

    // Put off until here because it translates, which the many lines with nothing new can do
    // without.
    if (!bandEvent)
        bandInfo();
    bandCaption = QelCleanCaption(bandCaption);
    const QString group = a.local() ? a.group : TranslateDataValue(a.group);
    const QString label = a.local() ? a.label : TranslateDataValue(a.label);
    const QString name = a.local() ? a.name : TranslateDataValue(a.name);
    const QString caption = QelCleanCaption(a.multi() ? label + QStringLiteral(", ") + name
                                                      : group + QStringLiteral(", ") + label);
    const QString labelSuffix = a.kind == u"s" ? caption : QelCleanCaption(name);

    int band = -1;
    // The band is made on first need, after the names were claimed, so a refused name or an
    // unknown type does not leave an empty band behind.
    const auto bandIndex = [&] {
        if (band < 0) {
            if (!IsQelServerName(bandName)) {
                RefuseName(TQelNameOrigin::Attribute, bandName, "not a band name");
                return -1;
            }
            band = m_grid.BandIndexOf(runTimeBand(bandName, QelTranslate(bandCaption), true));
        }
        return band;
    };

    if (!hasName) {
        // A refusal ends the whole line: without its name column there is no value column either.
        if (!ClaimNames(TQelNameOrigin::Attribute, key, QStringLiteral("col") + nameBase,
                        QStringLiteral("fld") + nameBase) ||
            bandIndex() < 0)
            return;
        auto *column = new TQelGridColumn(&m_grid);
        column->MultiLine = true;
        column->HideInGraphSeries = false;
        TField *field = newRunTimeColumn(column, TQelNameOrigin::Attribute, nameBase, caption, band, 256);
        // Attribute columns start hidden, after newRunTimeColumn has set them up.
        column->SetVisible(false);
        if (field)
            field->DisplayLabel = bandCaption + QStringLiteral(" - ") + labelSuffix;
        m_grid.AttributeColumns.push_back(column);
        addAttributeTarget(nameBase, {column, field, false});
    } else if (a.multi()) {
        return;
    }

    if (attributeTarget(valueBase))
        return;
    const char *captionFormat = nullptr;
    const char *labelFormat = nullptr;
    TdxTreeListColumn *column = nullptr;
    bool currency = false;
    // The type chooses caption and column class. A type outside "0" to "5" keeps the name column
    // but gets no value column.
    if (a.type == u"0" || a.type == u"1") {
        captionFormat = "%s Text Value";
        labelFormat = "%s - %s Text Value";
    } else if (a.type == u"2") {
        captionFormat = "%s Date Value";
        labelFormat = "%s - %s Date Value";
    } else if (a.type == u"3" || a.type == u"4" || a.type == u"5") {
        captionFormat = "%s Numeric Value";
        labelFormat = "%s - %s Numeric Value";
        currency = true;
    } else {
        return;
    }
    if (!ClaimNames(TQelNameOrigin::Attribute, valueKey, QStringLiteral("col") + valueBase,
                    QStringLiteral("fld") + valueBase) ||
        bandIndex() < 0)
        return;
    if (currency) {
        column = new TQelGridCurrencyColumn(&m_grid);
    } else {
        auto *text = a.type == u"2" ? new TQelGridDateTimeColumn(&m_grid) : new TQelGridColumn(&m_grid);
        text->MultiLine = true;
        column = text;
    }
    column->HideInGraphSeries = false;
    TField *field = newRunTimeColumn(column, TQelNameOrigin::Attribute, valueBase,
                                     formatted(captionFormat, {caption}), band, 256);
    column->SetVisible(false);
    if (field)
        field->DisplayLabel = formatted(labelFormat, {bandCaption, labelSuffix});
    m_grid.AttributeColumns.push_back(column);
    // The currency flag is kept with the target, because fillAttributeText has to format such
    // values as numbers.
    addAttributeTarget(valueBase, {column, field, currency});
}

// ---------------------------------------------------------------- per-value columns

void TQelDxDBGridRunTimeColumns::BuildPerValueColumns(const Variant &resultSet)
{
    std::vector<TQelGridMultyColumn *> multis;
    std::vector<QString> keys;
    // The columns are gathered before any is added, so the new per-value columns do not take part.
    // A column without a key has nothing to read from the row.
    for (int i = 0; i < m_grid.ColumnCount(); ++i)
        if (auto *multi = dynamic_cast<TQelGridMultyColumn *>(m_grid.Columns(i));
            multi && !multi->QelKey.isEmpty()) {
            multis.push_back(multi);
            keys.push_back(multi->QelKey);
        }
    if (multis.empty())
        return;
    // One walk over the rows gathers each column's new values in the order met; they are numbered
    // column by column.
    std::vector<QStringList> met(multis.size());
    std::vector<QSet<QString>> seen(multis.size());
    forEachResultRow(resultSet, [&](const Variant &row) {
        for (size_t k = 0; k < multis.size(); ++k) {
            const QString value = row.call(QStringLiteral("getColumn"), {keys[k]}).toString();
            // Parts known from an earlier build are left out, so calling this again adds only new
            // values.
            for (const QString &part : valueParts(value, multis[k]->Separator))
                if (!m_perValueIndex.contains(part) && !seen[k].contains(part)) {
                    seen[k].insert(part);
                    met[k] << part;
                }
        }
    });
    indexNames();
    const auto forget = qScopeGuard([this] { forgetNames(); });
    for (size_t k = 0; k < multis.size(); ++k) {
        TQelGridMultyColumn *multi = multis[k];
        for (const QString &part : met[k]) {
            // The index is shared by all multi-value columns. If the first column meets A and B
            // and the second B and C, they are numbered 0, 1 and 2, and B keeps the one column in
            // the first one's band.
            if (m_perValueIndex.contains(part))
                continue;
            const int n = int(PerValues.size());
            const QString base = QStringLiteral("New%1").arg(n);
            TQelPerValue perValue;
            perValue.Value = part;
            TQelGridNewColumn *column = nullptr;
            if (ClaimNames(TQelNameOrigin::PerValue, base, QStringLiteral("col") + base,
                           QStringLiteral("fld") + base)) {
                column = new TQelGridNewColumn(&m_grid);
                const QString caption =
                    QelCleanCaption(multi->NeedTranslate ? TranslateDataValue(part) : part);
                perValue.Field =
                    newRunTimeColumn(column, TQelNameOrigin::PerValue, base, caption, multi->BandIndex(), 0);
                // These replace the width of 60 and the read-only setting from newRunTimeColumn,
                // so they must follow it.
                column->ReadOnly = multi->ReadOnly;
                column->SetWidth(multi->Width());
                column->Images = multi->Images;
                column->Values = multi->Values;
                column->Descriptions = multi->Descriptions;
                column->HideInGraphSeries = false;
                perValue.Column = column;
            }
            // A refused name keeps its number, so the next value's names stay "colNew"/"fldNew" + n.
            m_perValueIndex.insert(part, n);
            PerValues.push_back(perValue);
            // The handler runs once the entry is in PerValues, and only for a column that was
            // made. The field it gets is null when there is no data set.
            if (column && m_grid.OnAddNewColumn)
                m_grid.OnAddNewColumn(&m_grid, multi, column, perValue.Field);
        }
    }
    // Columns are bound to their fields by field name; the new fields are found from now on.
}

// ---------------------------------------------------------------- row transfer

void TQelDxDBGridRunTimeColumns::PrepareRunTimeTransfer()
{
    // Fields this grid made may have been removed by others meanwhile: forget those.
    QSet<const TField *> live;
    // The recorded pointers are only compared with this set and not followed, so a field already
    // destroyed does no harm here. Without a data set the set is empty and every field is
    // forgotten.
    if (TMemoryDataSet *data = m_grid.DataSet())
        for (int i = 0; i < data->FieldCount(); ++i)
            live.insert(data->Fields(i));
    for (TQelPerValue &perValue : PerValues)
        if (!live.contains(perValue.Field))
            perValue.Field = nullptr;
    for (TAttributeTarget &target : m_attributeTargets)
        if (!live.contains(target.Field))
            target.Field = nullptr;
    // The remembered cells hold field pointers of the previous transfer, so they must go before
    // rows are filled again.
    for (auto &cells : m_attributeCells)
        cells.clear();
}

void TQelDxDBGridRunTimeColumns::FillRunTimeCells(const Variant &row)
{
    // Without attribute columns the row is not asked for its attribute texts at all.
    if (!m_attributeTargets.isEmpty()) {
        if (!m_grid.AttributesField.isEmpty())
            fillAttributeText(0, m_grid.AttributesField,
                              row.call(QStringLiteral("getColumn"), {m_grid.AttributesField}).toString());
        if (!m_grid.AttributesFieldEx.isEmpty())
            fillAttributeText(1, m_grid.AttributesFieldEx,
                              row.call(QStringLiteral("getColumn"), {m_grid.AttributesFieldEx}).toString());
    }
    // Every per-value field starts at "N", so for each row MarkPerValues has to come after this
    // method, or its marks would be overwritten.
    const QString no = QStringLiteral("N");
    for (const TQelPerValue &perValue : PerValues)
        if (perValue.Field)
            perValue.Field->SetAsString(no);
}

// Turns a text into pairs of field and cell, sets them, and keeps the pairs so that the next row
// with this text only repeats them. Fields of attributes the text does not name are left
// untouched.
void TQelDxDBGridRunTimeColumns::fillAttributeText(int slot, const QString &attributesColumn,
                                                   const QString &text)
{
    // Rows share few attribute texts: each is worked out once, unless a handler sees every key.
    const bool remembered = !m_grid.OnGetColInfo;
    auto &known = m_attributeCells[slot];
    if (remembered) {
        const auto found = known.constFind(text);
        if (found != known.constEnd()) {
            for (const auto &[field, cell] : *found)
                field->SetAsString(cell);
            return;
        }
    }
    std::vector<std::pair<TField *, QString>> cells;
    QString clean = text;
    // Left in, the pair would split a line at its carriage return and end a field at its line
    // feed.
    clean.remove(QStringLiteral("\r\n"));
    for (const QString &line : attributeLines(clean)) {
        const AttributeLine a = parseAttributeLine(line);
        QString key = a.key();
        if (m_grid.OnGetColInfo)
            m_grid.OnGetColInfo(&m_grid, attributesColumn, key);
        // Without a name field the whole line is passed over, its value included.
        const TAttributeTarget *name = attributeTarget(QStringLiteral("Att_Name") + key);
        if (!name || !name->Field)
            continue;
        cells.emplace_back(name->Field, a.local() ? a.name : TranslateDataValue(a.name));
        const QString valueKey = a.multi() ? key : key + typeSuffix(a.type);
        const TAttributeTarget *value = attributeTarget(QStringLiteral("Att_Val") + valueKey);
        if (!value || !value->Field)
            continue;
        // A currency value is written with two decimals, 12.5 as "12.50". An empty one stays empty
        // instead of turning into "0.00".
        if (value->Currency)
            cells.emplace_back(
                value->Field, a.value.isEmpty() ? QString() : QString::number(QelDotNumber(a.value), 'f', 2));
        else
            cells.emplace_back(value->Field, a.value);
    }
    // Set in the order of the lines, so if two lines lead to the same field the later one wins,
    // here and when the pairs are repeated.
    for (const auto &[field, cell] : cells)
        field->SetAsString(cell);
    if (remembered) {
        if (known.size() >= 4096)
            known.clear(); // many distinct texts: the memory stays bounded
        known.insert(text, std::move(cells));
    }
}

// Sets "X" for the values a row holds. With ";" as separator "A;C" marks the columns of A and C,
// while B keeps the "N" from FillRunTimeCells. Other column types and values without an entry are
// ignored.
void TQelDxDBGridRunTimeColumns::MarkPerValues(TdxTreeListColumn *multiColumn, const QString &value)
{
    auto *multi = dynamic_cast<TQelGridMultyColumn *>(multiColumn);
    if (!multi || PerValues.empty())
        return;
    const QString yes = QStringLiteral("X");
    for (const QString &part : valueParts(value, multi->Separator)) {
        // -1 stands for an unknown value. An entry may also lack a field, when its name was
        // refused or the field was removed.
        const int index = m_perValueIndex.value(part, -1);
        if (index >= 0 && PerValues[size_t(index)].Field)
            PerValues[size_t(index)].Field->SetAsString(yes);
    }
}

// ---------------------------------------------------------------- the grid's steps

TQelNameOrigin TQelDxDBGrid::ColumnOrigin(const TdxTreeListColumn *column) const
{
    // The grid only forwards; the origins themselves are kept on the columns and in m_runTime.
    return m_runTime->ColumnOrigin(column);
}

TQelNameOrigin TQelDxDBGrid::FieldOrigin(const QString &fieldName) const
{
    return m_runTime->FieldOrigin(fieldName);
}

void TQelDxDBGrid::SetNameOrigin(TdxTreeListColumn *column, const QString &fieldName, TQelNameOrigin origin)
{
    m_runTime->SetNameOrigin(column, fieldName, origin);
}

bool TQelDxDBGrid::ClaimNames(TQelNameOrigin origin, const QString &serverName, const QString &columnName,
                              const QString &fieldName)
{
    return m_runTime->ClaimNames(origin, serverName, columnName, fieldName);
}

void TQelDxDBGrid::BuildDynamicColumns(const Variant &resultSet)
{
    m_runTime->BuildDynamicColumns(resultSet);
}

const std::vector<TQelDxDBGridPerValue> &TQelDxDBGrid::PerValues() const
{
    // This is the live list and not a copy: ClearRunTimeColumns empties it, so references to its
    // entries do not outlast a new load.
    return m_runTime->PerValues;
}
