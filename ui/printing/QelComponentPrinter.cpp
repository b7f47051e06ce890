/*
 * Adds a translated preview title and an error dialog to the platform's component printer, and
 * ties control classes to the report links that print them. Each registration here pairs a
 * control's meta-object with a factory for its link; the printing-controller entry adds a second
 * factory for its design window. The layout and printing-controller links draw on the same table
 * when they call CreateLink for the controls they contain.
 */
#include "ui/printing/QelComponentPrinter.h"

#include "platform/layout/TdxLayoutControl.h"
#include "platform/orgchart/TdxOrgChart.h"
#include "platform/window/Translation.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelRichEdit.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/printing/QelPCReportLinkDesignWindow.h"
#include "ui/printing/QelPSLayoutLnk.h"
#include "ui/printing/QelPSMemoLnk.h"
#include "ui/printing/QelPSOLnk.h"
#include "ui/printing/QelPSPCLnk.h"
#include "ui/printing/QelPSRELnk.h"
#include "ui/printing/QelPrintingController.h"

TQelComponentPrinter::TQelComponentPrinter(QObject *owner) : TdxComponentPrinter(owner)
{
    PreviewCaption = TranslateText(QStringLiteral("Print preview"));
}

bool TQelComponentPrinter::ExportToPdfShown(TBasedxReportLink &link, const QString &fileName)
{
    QString error;
    // On failure the reason comes back through the error string, which goes into the dialog as it
    // is.
    if (ExportToPdf(link, fileName, &error))
        return true;
    QVNDialogs::MessageDlg(error, QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
    return false;
}

void RegisterQelUIReportLinks()
{
    RegisterPlatformReportLinks();
    TdxPSRegistry::Register(
        TQelPrintingController::staticMetaObject,
        [] { return std::make_unique<TQelPrintingControllerReportLink>(); },
        [](TBasedxReportLink *link, QWidget *parent) -> QWidget * {
            // The registry hands over the base link type, so the cast picks out the one class this
            // window can edit; any other link gives nullptr and no window.
            auto *pc = qobject_cast<TQelPrintingControllerReportLink *>(link);
            return pc ? new TQelPCReportLinkDesignWindow(pc, parent) : nullptr;
        });
    // From here on no window factory is passed, so these entries bring only a link.
    TdxPSRegistry::Register(TRzRichEdit::staticMetaObject,
                            [] { return std::make_unique<TRichEditReportLink>(); });
    TdxPSRegistry::Register(TQelRichEdit::staticMetaObject,
                            [] { return std::make_unique<TQelRichEditReportLink>(); });
    TdxPSRegistry::Register(TRzMemo::staticMetaObject, [] { return std::make_unique<TMemoReportLink>(); });
    TdxPSRegistry::Register(TQelMemo::staticMetaObject,
                            [] { return std::make_unique<TQelMemoReportLink>(); });
    TdxPSRegistry::Register(TdxLayoutControl::staticMetaObject,
                            [] { return std::make_unique<TQelLayoutReportLink>(); });
    TdxPSRegistry::Register(TdxCustomOrgChart::staticMetaObject,
                            [] { return std::make_unique<TQelOrgChartReportLink>(); });
}
