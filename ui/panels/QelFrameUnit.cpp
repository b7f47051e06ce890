/*
 * Gives each hook an empty body, so a derived frame overrides just those it needs, and picks the
 * owner window when the frame's native window is created.
 */
#include "ui/panels/QelFrameUnit.h"

#include "core/QelApplicationForm.h"

TQelFrame::TQelFrame(QWidget *parent) : TFrame(parent) {}

TQelFrame::~TQelFrame() = default;

void TQelFrame::BeforeElementLoad(const QString &, const Variant &, const Variant &, bool, TQelNodeData *) {}

void TQelFrame::AfterElementLoaded(const QString &, const Variant &, const Variant &, bool, TQelNodeData *) {}

void TQelFrame::AfterControlsLoaded(const QString &, const Variant &, const Variant &, bool) {}

void TQelFrame::AfterElementNodeLoaded(const QString &, const Variant &, const Variant &, bool,
                                       TQelNodeData *)
{
}

void TQelFrame::ClearPage() {}

void TQelFrame::CreateParams(TCreateParams &Params)
{
    TFrame::CreateParams(Params);
    // Runs after the inherited call, so an owner window set there is kept.
    if (!Params.WndParent && !parentWidget() && AppFormX.MainForm)
        Params.WndParent = AppFormX.MainForm;
}
