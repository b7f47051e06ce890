/*
 * Lets the check-in controller enable, load and save keyed date pickers and colour data grids.
 * Each rule pairs a type test with functions that cast the widget statically, so they depend on
 * that test having matched. Loading runs the enable rule first and fills the picker when the value
 * is readable; a change by the user goes back through a hook slot to UpdateField.
 */
#include "columns/pickers/QelCheckInColumnRules.h"

#include "columns/pickers/QelDatePickers.h"
#include "core/Kx7DateUtils.h"
#include "core/QelElementUtils.h"
#include "platform/dbgrid/TdxDBGrid.h"
#include "ui/controls/QelCheckInRules.h"

namespace
{
using Ctrl = TQelCheckInController;

bool isPicker(QWidget *w)
{
    return dynamic_cast<TQelDateTimePicker *>(w) != nullptr;
}

bool enablePicker(Ctrl &c, QWidget *w, bool E)
{
    auto *p = static_cast<TQelDateTimePicker *>(w);
    // A picker with DisabledOnCheckOut takes the field colour although it ends up disabled. When E
    // is already false on entry, the controller's current colour is kept.
    if (p->DisabledOnCheckOut && E) {
        c.ControlColor = GetFieldColor();
        E = false;
    }
    if (E)
        c.ControlColor = GetFieldColor();
    const TQelControlRights r = c.RightsOf(RightsBytesOf(static_cast<TQelSecureBytes8 &>(*p)));
    p->SetEnabled(r.Readable && E && r.Writable);
    SetControlColor(p, c.ControlColor);
    // The result tells whether the value may be read, not whether the picker was enabled: a
    // readable but unwritable picker is disabled and still shows its date.
    return r.Readable;
}

// The data grids (the pivot grid among them) take the control colour and keep their own editing.
bool enableDBGrid(Ctrl &c, QWidget *w, bool)
{
    SetControlColor(w, c.ControlColor);
    return true;
}

void loadPicker(Ctrl &c, QWidget *w)
{
    auto *p = static_cast<TQelDateTimePicker *>(w);
    const bool readable = c.RunEnableRule(p, c.Editable());
    if (p->QelKey.isEmpty())
        return;
    if (!readable) {
        p->Clear();
        return;
    }
    const QString text = c.ColumnText(p->QelKey);
    if (p->Kind == dtkTime)
        p->AfterLoadValue(text);
    else
        p->SetDate(Kx7ToDate(text));
}

void hookPicker(Ctrl &c, QWidget *w)
{
    auto *p = static_cast<TQelDateTimePicker *>(w);
    new TQelControllerHookSlot(p, TQelControllerHookSlot::OnSignal, [&c, p] {
        c.Guard([&c, p] {
            // A disabled picker writes no field, yet its OnQelDateChange handler still runs.
            if (p->isEnabled()) {
                const QString text = p->Kind == dtkDateTime ? p->GetKx7TimestampText()
                                     : p->Kind == dtkDate   ? p->GetKx7DateText()
                                                            : p->GetKx7TimeText();
                c.UpdateField(p->QelKey, text);
            }
            if (p->OnQelDateChange)
                p->OnQelDateChange(p);
        });
    });
    // The picker's change event runs the form's handler, then the control's one hook slot.
    if (!p->property("QelControllerHooked").toBool()) {
        // Marks the handler as wrapped. Without the mark, hooking the picker again would wrap the
        // wrapper, and each change would run the slot twice.
        p->setProperty("QelControllerHooked", true);
        TNotifyEvent form = p->OnDateChange;
        p->OnDateChange = [form, p](QObject *sender) {
            if (form)
                form(sender);
            if (TQelControllerHookSlot *slot = TQelControllerHookSlot::Of(p))
                slot->Run();
        };
    }
}
} // namespace

void RegisterColumnCheckInRules()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterControlCheckInRules();
    RegisterCheckInEnableRule(
        {2, "TdxDBGrid", [](QWidget *w) { return dynamic_cast<TdxDBGrid *>(w) != nullptr; }, enableDBGrid});
    RegisterCheckInEnableRule({9, "TQelDateTimePicker", isPicker, enablePicker});
    RegisterCheckInLoadRule({11, "TQelDateTimePicker", isPicker, loadPicker});
    RegisterCheckInHookRule({10, "TQelDateTimePicker", isPicker, hookPicker});
}
