// The control-information drag through the real drag manager onto real keyed controls.
#include "columns/QelControlInfoDragOver.h"
#include "columns/pickers/QelDatePickers.h"
#include "platform/base/FormatSettings.h"
#include "platform/controls/Controls.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelDataFieldComboBox.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelPickers.h"
#include "ui/controls/QelSmallControls.h"
#include "ui/controls/QelSpinEdits.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a shown form with an image named "BullsEye" that refers to a shared record. The
// tests drag the image over a control and read what the drag left in that record.
class ControlInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallControlInfoDragOver();
        form.resize(400, 300);
        bullsEye = new TBullsEyeImage(&form);
        bullsEye->setObjectName("BullsEye");
        bullsEye->InfoRecord = record;
        form.show();
    }
    // The drag manager is a single instance that outlives the fixture, so a drag left open must
    // end before the form and its controls go away.
    void TearDown() override { TDragManager::Instance().Cancel(); }

    // Drags source over the control and returns the drag manager's answer.
    bool dragOver(QWidget *source, QWidget *control)
    {
        TDragManager &dm = TDragManager::Instance();
        // The drag manager takes ownership of the drag object. The source is passed twice, as the
        // widget that starts the drag and as the control the object stands for.
        dm.BeginDrag(source, std::make_unique<TDragControlObject>(source), source->mapToGlobal(QPoint(1, 1)));
        const QPoint at = control->mapToGlobal(QPoint(2, 2));
        // The target is passed directly, so the result does not depend on mouse events or on which
        // of the overlapping controls lies on top.
        dm.DragMoveOver(control, at);
        // The answer is read before Cancel ends the drag.
        const bool accepted = dm.Accepted();
        dm.Cancel();
        return accepted;
    }

    QWidget form;
    TBullsEyeImage *bullsEye = nullptr;
    // The fixture holds the owning reference. The image does not keep the record alive, which the
    // last test relies on when it resets this pointer.
    std::shared_ptr<TControlInfoRecord> record = std::make_shared<TControlInfoRecord>();
};

// All rows write into the same record in table order, so each row also checks that the values of
// the control before it are replaced.
TEST_F(ControlInfo, ClassTableRows)
{
    auto *edit = new TQelEdit(&form);
    edit->setObjectName("edName");
    edit->QelKey = "NAME";
    // The table has no column for the broker, so this 7 is checked by a separate drag after the
    // loop.
    edit->QelBroker = TQelEnumBroker(7);
    // The characters that have a meaning in markup must arrive in the record unescaped.
    edit->setText("Ann & <Bob>");
    auto *check = new TQelCheckBox(&form);
    check->setObjectName("cbActive");
    check->QelKey = "ACTIVE";
    check->setChecked(true);
    auto *dataField = new TQelDataFieldComboBox(&form);
    // This is the one control with a data-field type. The plain combo box that follows it in the
    // table must bring the record back from 5 to 0.
    dataField->QelDataFieldType = TQelDataFieldType(5);
    dataField->QelKey = "DF";
    auto *combo = new TQelComboBox(&form);
    combo->QelKey = "PLAIN";
    combo->addItem("first");
    auto *font = new TQelFontComboBox(&form);
    // The font and colour combo boxes do have keys, yet the table expects an empty key for both:
    // the record does not report keys for these two classes.
    font->QelKey = "FONT";
    auto *colour = new TQelColorComboBox(&form);
    colour->QelKey = "COLOUR";
    auto *spin = new TQelSpinEdit(&form);
    spin->QelKey = "COUNT";
    spin->SetValue(42);
    auto *picker = new TQelDateTimePicker(&form);
    picker->QelKey = "CONSTRAINT_DT";
    picker->SetDate(EncodeDateTime(QDate(2026, 3, 4)));
    auto *radio = new TQelRadioButton(&form);
    radio->QelKey = "CHOICE";
    auto *label = new TQelLabel(&form);
    label->setObjectName("lblTitle");
    // The spin edit and the date picker supply their own expected text, so those rows hold
    // whatever the number and date format is. The table is built after the controls are filled and
    // keeps the texts of that moment.
    const struct {
        const char *name;
        QWidget *control;
        QString className, key, value;
        int dataFieldType;
    } cases[] = {
        {"edit", edit, "TQelEdit", "NAME", "Ann & <Bob>", 0},
        {"check box", check, "TQelCheckBox", "ACTIVE", "True", 0},
        {"data-field combo", dataField, "TQelDataFieldComboBox", "DF", "", 5},
        {"plain combo", combo, "TQelComboBox", "PLAIN", "first", 0},
        {"font combo", font, "TQelFontComboBox", "", "", 0},
        {"colour combo", colour, "TQelColorComboBox", "", "", 0},
        {"spin edit", spin, "TQelSpinEdit", "COUNT", spin->GetValueText(), 0},
        {"date picker", picker, "TQelDateTimePicker", "CONSTRAINT_DT", picker->Text(), 0},
        {"radio button", radio, "TQelRadioButton", "CHOICE", "False", 0},
        // After controls that filled key, broker and value: a label empties them.
        {"label", label, "TQelLabel", "", "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(dragOver(bullsEye, c.control)) << c.name;
        EXPECT_EQ(record->ControlClassName, c.className) << c.name;
        EXPECT_EQ(record->ControlName, c.control->objectName()) << c.name;
        EXPECT_EQ(record->ControlKey, c.key) << c.name;
        EXPECT_EQ(record->ValueText, c.value) << c.name;
        EXPECT_EQ(record->ControlDataFieldType, c.dataFieldType) << c.name;
        EXPECT_EQ(record->InfoControl, c.control) << c.name;
    }
    dragOver(bullsEye, edit);
    EXPECT_EQ(record->ControlBroker, 7);
    // The same check box gave "True" in the table, so "False" shows that the state is read afresh
    // at each drag.
    check->setChecked(false);
    dragOver(bullsEye, check);
    EXPECT_EQ(record->ValueText, "False");
    dragOver(bullsEye, label);
    EXPECT_EQ(record->ControlBroker, 0);
}

// One anchor is set and one is clear on each axis, so a mix-up of left with right or of top with
// bottom would fail.
TEST_F(ControlInfo, Anchors)
{
    auto *label = new TQelLabel(&form);
    SetAnchors(label, akLeft | akBottom);
    dragOver(bullsEye, label);
    EXPECT_TRUE(record->AnchorLeft);
    EXPECT_TRUE(record->AnchorBottom);
    EXPECT_FALSE(record->AnchorTop);
    EXPECT_FALSE(record->AnchorRight);
}

TEST_F(ControlInfo, OtherSourcesAndAMissingRecordLeaveEverythingUntouched)
{
    auto *edit = new TQelEdit(&form);
    edit->QelKey = "NAME";
    // A known value in the record makes an unwanted write visible, even one that only empties the
    // key.
    record->ControlKey = "before";
    TBullsEyeImage otherName(&form);
    otherName.setObjectName("Target");
    otherName.InfoRecord = record;
    QLabel plainImage(&form);
    plainImage.setObjectName("BullsEye");
    // The first source has the right class and the wrong name, the second the right name and the
    // wrong class. Both conditions must hold before the record is written.
    for (QWidget *source : {static_cast<QWidget *>(&otherName), static_cast<QWidget *>(&plainImage)}) {
        EXPECT_TRUE(dragOver(source, edit)); // the control still accepts
        EXPECT_EQ(record->ControlKey, "before");
        EXPECT_TRUE(record->ControlClassName.isEmpty());
    }
    // The tool has freed its record: the image refers to nothing, so nothing is written.
    std::weak_ptr<TControlInfoRecord> watch = record;
    record.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(dragOver(bullsEye, edit));
    // This image has the expected name but was never given a record, as opposed to one whose
    // record has gone. The control accepts the drag in both cases.
    TBullsEyeImage none(&form);
    none.setObjectName("BullsEye");
    EXPECT_TRUE(dragOver(&none, edit));
}
} // namespace
