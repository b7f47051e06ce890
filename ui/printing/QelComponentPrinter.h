// The program's component printer: the registered link of a control, its preview under the
// translated caption "Print preview", printing, and PDF export that shows why a file could not be
// written; and the one registration call of the page and control links of this layer.
#pragma once

#include "platform/printing/dxPSCore.h"

class TQelComponentPrinter : public TdxComponentPrinter
{
    Q_OBJECT
public:
    explicit TQelComponentPrinter(QObject *owner = nullptr);
    // Exports; on failure the reason is shown in an error dialog and false returned.
    bool ExportToPdfShown(TBasedxReportLink &link, const QString &fileName);
};

// Registers the printing-controller, rich-edit, memo, layout and org-chart links (and the platform's links
// below them); once however often called.
void RegisterQelUIReportLinks();
