// The report link of the broker-bound inspector: all rows expanded, the width of the page, the
// fixed part transparent on its grey, in the program's report font.
#pragma once

#include "platform/printing/dxPSInsLnk.h"

class TQelInspector;

class TQelInspectorReportLink : public TdxInspectorReportLink
{
    Q_OBJECT
public:
    explicit TQelInspectorReportLink(QObject *owner = nullptr);
    TQelInspector *QelInspector() const;
};

// Registers the inspector and pivot-grid links (and the layers' below); once however often called.
void RegisterQelInspectorReportLinks();
