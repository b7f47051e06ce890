/*
 * Sets up printing for the broker-bound inspector and the pivot grid: the constructor gives the
 * link its look, and the registration ties each component's meta object to a factory that makes a
 * fresh link.
 */
#include "columns/inspector/QelPSInsLnk.h"

#include "columns/inspector/QelInspector.h"
#include "columns/pivotgrid/QelDxDBGrid.h"
#include "columns/pivotgrid/QelDxDBGridReportLink.h"
#include "core/QelNumberTexts.h"
#include "ui/printing/QelComponentPrinter.h"

TQelInspectorReportLink::TQelInspectorReportLink(QObject *owner) : TdxInspectorReportLink(owner)
{
    const QFont font(TGUISettings::FontName, TGUISettings::FontSize);
    SetFont(font);
    FixedFont = GroupFont = OddFont = font;
    AutoNodesExpand = true;
    AutoWidth = true;
    FixedTransparent = true;
    FixedColor = QColor(0xD0, 0xD0, 0xD0);
    SetTransparent(true);
}

TQelInspector *TQelInspectorReportLink::QelInspector() const
{
    // The cast gives null when no component is set or when it is of another class, so a caller has
    // to test the result.
    return qobject_cast<TQelInspector *>(Component());
}

void RegisterQelInspectorReportLinks()
{
    RegisterQelUIReportLinks();
    TdxPSRegistry::Register(TQelInspector::staticMetaObject,
                            [] { return std::make_unique<TQelInspectorReportLink>(); });
    TdxPSRegistry::Register(TQelDxDBGrid::staticMetaObject,
                            [] { return std::make_unique<TQelDxDBGridReportLink>(); });
}
