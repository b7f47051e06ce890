/*
 * Writes an inspector as nested elements for two exports: its rows with class attributes and
 * rights, or just its visible bit and check rows. Static initialisers register describeInspector
 * for the inspector kind and put describeSecurity into the hooks, and the two export functions at
 * the end only hand the inspector to the exporter. Both describers open an INSPECTOR element, walk
 * the rows and close it again. An element opened for a row stays open while its child rows are
 * written, so each start needs its matching EndElement.
 */
#include "columns/inspector/QelInspectorDesignInfo.h"

#include "columns/inspector/QelInspector.h"
#include "columns/inspector/QelInspectorRows.h"
#include "core/QelEnums.h"
#include "core/QelSecurity.h"
#include "core/designinfo/QelDesignInfo.h"

namespace
{
// The number alone does not tell which rights word it belongs to, so the caller has to pick the
// matching enum as E.
template <class E> QString byteName(quint8 value)
{
    return QelEnumName(E(value));
}

// The bit of ClearanceID named in the rights word the key "INT_1" to "INT_8" stands for.
QString clearanceName(const QString &key, int clearance)
{
    // ClearanceID is turned into a bit index first, because the enums are cast from an index.
    const int bit = BitToIndex(quint32(clearance));
    // "INT_3" has five characters and leaves "3", so TSecureByte3Op names the bit. "INT_12" is too
    // long and leaves an empty word, which becomes 0; that, "INT_9" and "INT_X" all reach the
    // default and give no name.
    const QString word = key.startsWith(QLatin1String("INT_")) && key.size() == 5 ? key.mid(4) : QString();
    switch (word.isEmpty() ? 0 : word.at(0).digitValue()) {
    case 1:
        return byteName<TSecureByte1Op>(quint8(bit));
    case 2:
        return byteName<TSecureByte2Op>(quint8(bit));
    case 3:
        return byteName<TSecureByte3Op>(quint8(bit));
    case 4:
        return byteName<TSecureByte4Op>(quint8(bit));
    case 5:
        return byteName<TSecureByte5Op>(quint8(bit));
    case 6:
        return byteName<TSecureByte6Op>(quint8(bit));
    case 7:
        return byteName<TSecureByte7Op>(quint8(bit));
    case 8:
        return byteName<TSecureByte8Op>(quint8(bit));
    default:
        return {};
    }
}

// The key stays empty for a row that does not implement IQelInspectorRow.
QString keyOf(TdxInspectorRow *row)
{
    QString key;
    if (IQelInspectorRow *r = InspectorRowInterface(row))
        r->GetQelKey(key);
    return key;
}

// The class attributes of a row; false for a class that is not written. Data-field, bit and popup
// rows are tested before the plain classes they derive from.
bool classAttributes(TQelDesignInfoWriter &w, TdxInspectorRow *row)
{
    const QString key = keyOf(row);
    if (auto *dataField = qobject_cast<TQelInspectorDataFieldRow *>(row)) {
        const int type = dataField->QelDataFieldType;
        // Zero and negative types are both written as "-1"; only positive ones are looked up by
        // name.
        w.Attribute(QStringLiteral("QelDataFieldType"),
                    type > 0 ? QelEnumNameOfOrdinal<TQelDataFieldType>(type) : QStringLiteral("-1"));
        w.Attribute(QStringLiteral("QELKey"), key);
        return true;
    }
    if (auto *bit = qobject_cast<TQelInspectorTextBitRow *>(row)) {
        w.Attribute(QStringLiteral("QELKey"), key);
        w.Attribute(QStringLiteral("ClearanceID"), QString::number(bit->ClearanceID));
        const QString name = clearanceName(key, bit->ClearanceID);
        // The attribute is left out when the key names none of the eight rights words.
        if (!name.isEmpty())
            w.Attribute(QStringLiteral("ClearanceName"), name);
        return true;
    }
    if (auto *popup = qobject_cast<TQelInspectorTextPopupRow *>(row)) {
        w.Attribute(QStringLiteral("QELKey"), key);
        w.Attribute(QStringLiteral("Text"), popup->PopupText);
        return true;
    }
    static const char *const plain[] = {
        "TQelInspectorTextRow",      "TQelInspectorTextButtonRow",   "TQelInspectorTextMaskRow",
        "TQelInspectorTextDateRow",  "TQelInspectorTextCheckRow",    "TQelInspectorTextSpinRow",
        "TQelInspectorTextTimeRow",  "TQelInspectorTextCurrencyRow", "TQelInspectorTextHyperLinkRow",
        "TQelInspectorTextPickRow",  "TQelInspectorTextMemoRow",     "TQelInspectorTextCalcRow",
        "TQelInspectorTextImageRow",
    };
    // inherits() also accepts classes derived from a listed one. The "type" attribute still shows
    // the row's real class, since openRow takes it from the meta object.
    for (const char *name : plain)
        if (row->inherits(name)) {
            w.Attribute(QStringLiteral("QELKey"), key);
            return true;
        }
    return false;
}

// Finds out by trial whether a row can be written: classAttributes runs against a throwaway
// writer, whose dummy element gives the attributes a place to go. Nothing reaches the real output.
bool writable(TdxInspectorRow *row)
{
    TQelDesignInfoWriter probe;
    probe.StartElement(QStringLiteral("P"));
    return InspectorRowInterface(row) && classAttributes(probe, row);
}

// Call it only for a row that writable() accepted, since the row interface is used without a null
// test. It leaves ROW open so that child rows can nest in it; the caller ends it.
void openRow(TQelDesignInfoWriter &w, TdxInspectorRow *row)
{
    IQelInspectorRow *r = InspectorRowInterface(row);
    w.StartElement(QStringLiteral("ROW"));
    w.Attribute(QStringLiteral("name"), row->Name());
    w.Attribute(QStringLiteral("caption"), row->Caption());
    w.Attribute(QStringLiteral("type"), QString::fromLatin1(row->metaObject()->className()));
    w.Attribute(QStringLiteral("maxlength"), QString::number(row->MaxLength));
    classAttributes(w, row);
    // From here on attributes belong to SECURITY, so everything meant for ROW has to be written
    // before this call.
    w.EmptyElement(QStringLiteral("SECURITY"));
    w.Attribute(QStringLiteral("SecureReadByte1"), byteName<TSecureByte1Op>(r->GetSecureReadByte1()));
    w.Attribute(QStringLiteral("SecureReadByte2"), byteName<TSecureByte2Op>(r->GetSecureReadByte2()));
    w.Attribute(QStringLiteral("SecureWriteByte3"), byteName<TSecureByte3Op>(r->GetSecureWriteByte3()));
    w.Attribute(QStringLiteral("SecureWriteByte4"), byteName<TSecureByte4Op>(r->GetSecureWriteByte4()));
    w.Attribute(QStringLiteral("SecureReadByte5"), byteName<TSecureByte5Op>(r->GetSecureReadByte5()));
    w.Attribute(QStringLiteral("SecureWriteByte6"), byteName<TSecureByte6Op>(r->GetSecureWriteByte6()));
    w.Attribute(QStringLiteral("SecureWriteByte7"), byteName<TSecureByte7Op>(r->GetSecureWriteByte7()));
    w.Attribute(QStringLiteral("SecureWriteByte8"), byteName<TSecureByte8Op>(r->GetSecureWriteByte8()));
}

// A hidden row cuts off its whole subtree, even where the children are visible themselves. A
// visible row that cannot be written gets no element, but its children are still visited and end
// up under the nearest written ancestor.
void visibleTree(TQelDesignInfoWriter &w, TdxInspectorNode *node)
{
    for (int i = 0; i < node->Count(); ++i) {
        TdxInspectorNode *child = node->Items(i);
        TdxInspectorRow *row = child->Row();
        if (!row || !row->Visible())
            continue;
        const bool written = writable(row);
        if (written)
            openRow(w, row);
        visibleTree(w, child);
        if (written)
            w.EndElement();
    }
}

bool describeInspector(QObject *control, int, int hitKind, int, int, TQelDesignInfoWriter &w)
{
    auto *inspector = qobject_cast<TQelInspector *>(control);
    if (!inspector)
        return false;
    w.StartElement(QStringLiteral("INSPECTOR"));
    w.Attribute(QStringLiteral("name"), inspector->objectName());
    if (inspector->OnDrawValue)
        w.Attribute(QStringLiteral("OnDrawValue"), QStringLiteral("Yes"));
    w.Attribute(QStringLiteral("QelBroker"), QelEnumNameOfOrdinal<TQelEnumBroker>(inspector->QelBroker));
    // ExportInspectorDesignInfo passes 1 for the tree of visible rows. Any other value gives a
    // flat list in row order, which includes hidden rows.
    if (hitKind == 1) {
        visibleTree(w, inspector->Root());
    } else {
        for (int i = 0; i < inspector->GetRowCount(); ++i) {
            TdxInspectorRow *row = inspector->Rows(i);
            if (!writable(row))
                continue;
            openRow(w, row);
            w.EndElement();
        }
    }
    w.EndElement();
    return true;
}

// Walks like visibleTree but writes only bit and check rows. A check row gives just its caption
// and so serves as a heading for the bit rows below it; other rows are passed through to their
// children.
void securityTree(TQelDesignInfoWriter &w, TdxInspectorNode *node)
{
    for (int i = 0; i < node->Count(); ++i) {
        TdxInspectorNode *child = node->Items(i);
        TdxInspectorRow *row = child->Row();
        if (!row || !row->Visible())
            continue;
        bool written = false;
        if (auto *bit = qobject_cast<TQelInspectorTextBitRow *>(row)) {
            w.StartElement(QStringLiteral("ROW"));
            w.Attribute(QStringLiteral("caption"), row->Caption());
            w.Attribute(QStringLiteral("Integer"), keyOf(row));
            // This is the plain ClearanceID value, not the bit index that clearanceName works out.
            w.Attribute(QStringLiteral("Bit"), QString::number(bit->ClearanceID));
            written = true;
        } else if (qobject_cast<TQelInspectorTextCheckRow *>(row)) {
            w.StartElement(QStringLiteral("ROW"));
            w.Attribute(QStringLiteral("caption"), row->Caption());
            written = true;
        }
        securityTree(w, child);
        if (written)
            w.EndElement();
    }
}

bool describeSecurity(QObject *control, TQelDesignInfoWriter &w)
{
    auto *inspector = qobject_cast<TQelInspector *>(control);
    if (!inspector)
        return false;
    w.StartElement(QStringLiteral("INSPECTOR"));
    w.Attribute(QStringLiteral("name"), inspector->objectName());
    securityTree(w, inspector->Root());
    w.EndElement();
    return true;
}

// The comma expression makes the registration run during static initialisation; the value true
// only gives the constant something to hold.
[[maybe_unused]] const bool g_registered = (RegisterDesignDescriber(dckInspector, &describeInspector), true);

TQelDesignInfoHooks withSecurity()
{
    // Starting from the present hooks keeps the other entries as they are; only the rights
    // describer is replaced.
    TQelDesignInfoHooks hooks = DesignInfoHooks();
    hooks.DescribeSecurity = &describeSecurity;
    return hooks;
}

// Linked in with the inspector, so every program that has it exports inspector rights.
const TQelDesignInfoHooksScope g_security(withSecurity());
} // namespace

void ExportInspectorDesignInfo(TQelInspector *inspector, bool visibleAsTree, int x, int y)
{
    // The 1 or 0 is what describeInspector reads as hitKind.
    ExportDesignInfo(inspector, -1, dckInspector, visibleAsTree ? 1 : 0, x, y);
}

void ExportInspectorSecurityInfo(TQelInspector *inspector)
{
    ExportSecurityInfo(inspector);
}
