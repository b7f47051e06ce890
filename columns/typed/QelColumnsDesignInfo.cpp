#include "columns/typed/QelColumnsDesignInfo.h"

#include "columns/typed/QelColumns.h"
#include "core/QelEnums.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListBand.h"

namespace
{
bool hiddenAndFixed(bool visible, bool disableCustomizing)
{
    return !visible && disableCustomizing;
}

void writeBand(TQelDesignInfoWriter &w, TCustomdxTreeListControl &control, int band, bool skipHiddenColumns,
               TQelColumnClassAttributes classAttributes)
{
    TdxTreeListBand *b = control.Bands(band);
    w.StartElement(QStringLiteral("BAND"));
    w.Attribute(QStringLiteral("name"), b->Name());
    w.Attribute(QStringLiteral("caption"), b->Caption);
    for (int i = 0; i < control.ColumnCount(); ++i) {
        TdxTreeListColumn *column = control.Columns(i);
        if (column->BandIndex() != band)
            continue;
        if (skipHiddenColumns && hiddenAndFixed(column->Visible(), column->DisableCustomizing))
            continue;
        QelDesignInfoWriteColumn(w, column, classAttributes);
    }
    w.EndElement();
}
} // namespace

void QelDesignInfoFlag(TQelDesignInfoWriter &w, const char *name, bool assigned)
{
    if (assigned)
        w.Attribute(QString::fromLatin1(name), QStringLiteral("Yes"));
}

void QelDesignInfoKeyAndMax(TQelDesignInfoWriter &w, const TQelColumnKeyRights &k)
{
    w.Attribute(QStringLiteral("QELKey"), k.QelKey);
    w.Attribute(QStringLiteral("MaxChar"), QString::number(k.MaxChar));
}

void QelDesignInfoSecurity(TQelDesignInfoWriter &w, const TQelSecureBytes8 &b)
{
    w.EmptyElement(QStringLiteral("SECURITY"));
    w.Attribute(QStringLiteral("SecureReadByte1"), QelEnumName(b.SecureReadByte1));
    w.Attribute(QStringLiteral("SecureReadByte2"), QelEnumName(b.SecureReadByte2));
    w.Attribute(QStringLiteral("SecureWriteByte3"), QelEnumName(b.SecureWriteByte3));
    w.Attribute(QStringLiteral("SecureWriteByte4"), QelEnumName(b.SecureWriteByte4));
    w.Attribute(QStringLiteral("SecureReadByte5"), QelEnumName(b.SecureReadByte5));
    w.Attribute(QStringLiteral("SecureWriteByte6"), QelEnumName(b.SecureWriteByte6));
    w.Attribute(QStringLiteral("SecureWriteByte7"), QelEnumName(b.SecureWriteByte7));
    w.Attribute(QStringLiteral("SecureWriteByte8"), QelEnumName(b.SecureWriteByte8));
}

void QelDesignInfoWriteColumn(TQelDesignInfoWriter &w, TdxTreeListColumn *column,
                              TQelColumnClassAttributes classAttributes)
{
    auto *rights = dynamic_cast<TQelColumnKeyRights *>(column);
    if (!rights)
        return;
    // The class attributes decide whether the column is written; try them on a scratch writer first.
    TQelDesignInfoWriter probe;
    probe.StartElement(QStringLiteral("P"));
    if (!classAttributes(probe, column))
        return;
    w.StartElement(QStringLiteral("COLUMN"));
    w.Attribute(QStringLiteral("name"), column->Name());
    w.Attribute(QStringLiteral("caption"), column->Caption);
    w.Attribute(QStringLiteral("type"), column->ClassName());
    w.Attribute(QStringLiteral("width"), QString::number(column->Width()));
    QelDesignInfoFlag(w, "OnCustomDrawCell", bool(column->OnCustomDrawCell));
    classAttributes(w, column);
    QelDesignInfoSecurity(w, *rights);
    w.EndElement();
}

void QelDesignInfoWriteHit(TQelDesignInfoWriter &w, TCustomdxTreeListControl &control, int columnIndex,
                           int hitKind, int x, int y, TQelColumnClassAttributes classAttributes)
{
    if (hitKind == QelInfoHitAll) {
        for (int band = 0; band < control.BandCount(); ++band)
            if (!hiddenAndFixed(control.Bands(band)->Visible(), control.Bands(band)->DisableCustomizing))
                writeBand(w, control, band, false, classAttributes);
    } else if (hitKind == QelInfoHitColumn) {
        if (columnIndex >= 0 && columnIndex < control.ColumnCount())
            QelDesignInfoWriteColumn(w, control.Columns(columnIndex), classAttributes);
    } else if (hitKind == QelInfoHitBand) {
        const TdxTreeListHitInfo hit = control.GetHitInfo(QPoint(x, y));
        if (hit.band >= 0 && hit.band < control.BandCount())
            writeBand(w, control, hit.band, true, classAttributes);
    }
}
