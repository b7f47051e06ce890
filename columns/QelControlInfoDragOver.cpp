/*
 * Describes the control under a dragged "BullsEye" image in the record that the image refers to.
 * The handler first resolves that record from the drag source, then writes the control's identity
 * and anchors, and finally uses a class table to decide whether to read a key and how to read a
 * value. The image holds the record weakly, so the handler locks it for the length of the call. A
 * static initialiser at the end installs the handler at program start.
 */
#include "columns/QelControlInfoDragOver.h"

#include "columns/pickers/QelDatePickers.h"
#include "platform/controls/Controls.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/controls/QelDataFieldComboBox.h"
#include "ui/controls/QelSpinEdits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace
{
// Selects how the handler's switch reads a control's value; vkNone leaves the value text empty.
enum TValueKind { vkNone, vkText, vkChecked, vkSpin, vkPicker };

// One rule of the class table: the class name to match, whether broker and key are read, and how
// the value is read.
struct TClassRow {
    const char *className;
    bool keys;
    TValueKind value;
};

// First matching class wins; a subclass matches its ancestor's row unless its own row comes first.
const TClassRow kClassRows[] = {
    {"TQelLabel", false, vkNone},
    {"TQelEdit", true, vkText},
    {"TQelMemo", true, vkText},
    {"TQelRichEdit", true, vkText},
    {"TQelButton", false, vkNone},
    {"TQelSpeedButton", false, vkNone},
    {"TQelMenuButton", false, vkNone},
    {"TQelCheckBox", true, vkChecked},
    {"TQelRadioButton", true, vkChecked},
    {"TQelListBox", true, vkText},
    {"TQelDataFieldComboBox", true, vkText},
    {"TQelComboBox", true, vkText},
    {"TQelProgressBar", false, vkNone},
    {"TQelGroupBox", false, vkNone},
    {"TQelPanel", false, vkNone},
    {"TQelSplitter", false, vkNone},
    {"TQelSizePanel", false, vkNone},
    {"TQelToolbar", false, vkNone},
    {"TQelALGRToolbar", false, vkNone},
    {"TQelToolbarButton", false, vkNone},
    {"TQelMenuToolbarButton", false, vkNone},
    {"TQelFontComboBox", false, vkNone},
    {"TQelURLLabel", false, vkNone},
    {"TQelMaskEdit", true, vkText},
    {"TQelButtonEdit", true, vkText},
    {"TQelSpinEdit", true, vkSpin},
    {"TQelBitBtn", false, vkNone},
    {"TQelMeter", false, vkNone},
    {"TQelColorComboBox", false, vkNone},
    {"TQelDateTimePicker", true, vkPicker},
    {"TQelNumericEdit", true, vkText},
    {"TQelBmpButton", false, vkNone},
    {"TQelPopupButton", false, vkNone},
    {"TQelDataListBox", false, vkNone},
    {"TQelCheckList", true, vkText},
};

// Tries the known Qt editors in turn and falls back on the "text" property. A control without that
// property gives an empty string, as does a list with no current item.
QString textOf(QObject *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        return plain->toPlainText();
    // QPlainTextEdit does not derive from QTextEdit, so the two need separate casts. Formatting is
    // dropped here.
    if (auto *rich = qobject_cast<QTextEdit *>(control))
        return rich->toPlainText();
    if (auto *list = qobject_cast<QListWidget *>(control))
        return list->currentItem() ? list->currentItem()->text() : QString();
    return control->property("text").toString();
}

// Returns nullptr unless the drag carries a TBullsEyeImage with the expected object name. The
// caller supplies hold, which keeps the record alive while the returned raw pointer is in use.
TControlInfoRecord *recordOf(TDragObject *source, std::shared_ptr<TControlInfoRecord> &hold)
{
    auto *object = dynamic_cast<TDragControlObject *>(source);
    auto *image = object ? qobject_cast<TBullsEyeImage *>(object->Control()) : nullptr;
    if (!image || image->objectName() != QLatin1String("BullsEye"))
        return nullptr;
    hold = image->InfoRecord.lock();
    return hold.get();
}
} // namespace

void ControlInfoDragOver(QObject *Sender, TDragObject *Source, int, int, TDragState, bool &)
{
    std::shared_ptr<TControlInfoRecord> hold;
    TControlInfoRecord *record = Sender ? recordOf(Source, hold) : nullptr;
    if (!record)
        return;
    record->ControlClassName = QString::fromLatin1(Sender->metaObject()->className());
    record->ControlName = Sender->objectName();
    // A Sender that is not a widget gets a default TAnchors instead of a lookup.
    const TAnchors anchors = Sender->isWidgetType() ? GetAnchors(static_cast<QWidget *>(Sender)) : TAnchors();
    record->AnchorBottom = anchors.testFlag(akBottom);
    record->AnchorLeft = anchors.testFlag(akLeft);
    record->AnchorTop = anchors.testFlag(akTop);
    record->AnchorRight = anchors.testFlag(akRight);
    // The record is reused from one control to the next, so these fields are reset before the
    // table is searched. Otherwise a control with no key or value would show those of the previous
    // one.
    record->ControlDataFieldType = 0;
    record->ControlBroker = 0;
    record->ControlKey.clear();
    record->ValueText.clear();
    record->InfoControl = Sender;
    for (const TClassRow &row : kClassRows) {
        if (!Sender->inherits(row.className))
            continue;
        // A control whose row asks for keys but which lacks TQelKeyedProperties keeps broker 0 and
        // an empty key.
        if (row.keys)
            if (auto *keyed = dynamic_cast<TQelKeyedProperties *>(Sender)) {
                record->ControlBroker = quint16(keyed->QelBroker);
                record->ControlKey = keyed->QelKey;
            }
        switch (row.value) {
        case vkText:
            record->ValueText = textOf(Sender);
            break;
        case vkChecked:
            // The words are fixed and do not follow the user's language.
            if (auto *button = qobject_cast<QAbstractButton *>(Sender))
                record->ValueText = button->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case vkSpin:
            if (auto *spin = dynamic_cast<TQelSpinEdit *>(Sender))
                record->ValueText = spin->GetValueText();
            break;
        case vkPicker:
            if (auto *picker = qobject_cast<TQelDateTimePicker *>(Sender))
                record->ValueText = picker->Text();
            break;
        case vkNone:
            break;
        }
        if (auto *dataField = qobject_cast<TQelDataFieldComboBox *>(Sender))
            record->ControlDataFieldType = quint8(dataField->QelDataFieldType);
        // Leaving here is what makes the first matching row win. A class with no matching row ends
        // the loop with its name, anchors and InfoControl recorded, but no key or value.
        return;
    }
}

void InstallControlInfoDragOver()
{
    using THandler = void (*)(QObject *, TDragObject *, int, int, TDragState, bool &);
    // A function-level static is constructed once, so repeated calls install nothing further, and
    // the scope object lives until the program ends.
    static const TControlInfoHooksScope installed({static_cast<THandler>(&ControlInfoDragOver)});
}

namespace
{
// Linked in with the columns, so every program that has them reports control information.
[[maybe_unused]] const bool g_installed = (InstallControlInfoDragOver(), true);
} // namespace
