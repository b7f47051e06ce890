// Where the dialogs open and how large: centred over the main window once it shows, and never smaller
// than their texts need in this platform's fonts (their designed sizes are the least they take).
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "app/AssignFerrowACCFrm.h"
#include "app/ProjectCreation.h"
#include "app/pages/NewRepositoryFrm.h"
#include "app/pages/PMSelection.h"
#include "app/pages/SelectRepositoryFrm.h"
#include "app/pages/TimeSheetNoteEditForm.h"
#include "app/startup/LoginNewPassword.h"
#include "core/messages/QelServerMessages.h"
#include "tests/app/pages/PageFixture.h"
#include "ui/dialogs/QVNDialogs.h"

namespace
{

// Labels and buttons of a window whose width is less than their texts need.
QStringList clipped(const QWidget &window)
{
    QStringList names;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        // isVisibleTo asks whether a widget would show along with its window, so parts hidden on
        // purpose are left out.
        if (!w->isVisibleTo(&window) ||
            (!qobject_cast<const QLabel *>(w) && !qobject_cast<const QAbstractButton *>(w)))
            continue;
        // A label that scales its contents draws its picture to the size it has, so a size hint
        // larger than the label cuts nothing off.
        if (const auto *label = qobject_cast<const QLabel *>(w); label && label->hasScaledContents())
            continue;
        // mapTo turns the place of a nested widget into window coordinates; the test below then
        // also catches a widget wide enough for its text that reaches past the window's edge.
        const QRect inWindow(w->mapTo(&window, QPoint()), w->size());
        if (w->width() < w->sizeHint().width() || !window.rect().contains(inWindow))
            names << w->objectName() + u':' +
                         (qobject_cast<const QLabel *>(w) ? qobject_cast<const QLabel *>(w)->text()
                                                          : qobject_cast<const QAbstractButton *>(w)->text());
    }
    // Each entry reads name:text, so a comparison with an empty list prints the offenders when it
    // fails.
    return names;
}

using DialogSizes = PageFixture;

TEST_F(DialogSizes, ThePasswordDialogsKeepTheirSizesAsLeastAndGrowToTheirTexts)
{
    PasswordMask = "AAAAAAAA";
    TPasswordMaskError mask;
    TLoginNewPassword change;
    const struct {
        QDialog *dialog;
        QSize least;
    } cases[] = {{&mask, QSize(319, 178)}, {&change, QSize(214, 182)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        c.dialog->show();
        EXPECT_GE(c.dialog->width(), c.least.width());
        EXPECT_GE(c.dialog->height(), c.least.height());
        EXPECT_EQ(c.dialog->minimumSize(), c.dialog->maximumSize()) << "not resized by the user";
        EXPECT_EQ(clipped(*c.dialog), QStringList());
        c.dialog->hide();
    }
}

TEST_F(DialogSizes, TheLogOnDialogShowsItsTextsWhole)
{
    writeTestProfile();
    TLoginForm &dialog = openDialog();
    // The options panel is opened first because clipped passes over hidden widgets, and the
    // panel's texts would go unchecked.
    if (!dialog.panelOptions->isVisible())
        dialog.bitBtnAdvances->click();
    EXPECT_GE(dialog.width(), 272);
    EXPECT_EQ(clipped(dialog), QStringList());
}

TEST_F(DialogSizes, DialogsOpenCentredOverTheMainWindow)
{
    ASSERT_NE(signInAdmin(), nullptr);
    ASSERT_TRUE(main->isVisible());
    // Moved to a place of its own, so that a dialog centred on the screen instead of on this
    // window is unlikely to pass.
    main->move(140, 90);
    const QPoint centre = main->frameGeometry().center();
    QList<QPoint> centres;
    // Runs while the dialog is open; the reject ends its modal run so that the test can go on.
    const auto record = [&](QDialog &dialog) {
        centres << dialog.frameGeometry().center();
        dialog.reject();
    };
    TDialogScript script;
    // One answer for each dialog, in the order they open: the server error first, then the picker.
    script.Interact(record).Interact(record);
    ShowServerError(300008);
    TSelectRepositoryFrm picker(main.get());
    ExecuteModal(&picker);
    ASSERT_EQ(centres.size(), 2);
    for (const QPoint &at : centres) {
        // center() rounds to whole pixels, hence the tolerance of one: a frame 100 wide at x = 0
        // has its centre at (0 + 99) / 2 = 49, though its middle lies at 50.
        EXPECT_LE(qAbs(at.x() - centre.x()), 1) << at.x() << " " << centre.x();
        EXPECT_LE(qAbs(at.y() - centre.y()), 1) << at.y() << " " << centre.y();
    }
}

TEST_F(DialogSizes, TheAppsDialogsFitInTheMainWindowAsItOpens)
{
    ASSERT_NE(signInAdmin(), nullptr);
    const QSize room = main->size();
    TNewRepositoryFrm repository(main.get());
    TSelectRepositoryFrm picker(main.get());
    TPMSelection manager(main.get());
    TProjectCreation creation(main.get());
    TAssignFerrowACCFrm accounts(main.get());
    TTimeSheetNoteEditForm note(main.get());
    for (QDialog *dialog :
         std::initializer_list<QDialog *>{&repository, &picker, &manager, &creation, &accounts, &note}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        EXPECT_LE(dialog->width(), room.width());
        EXPECT_LE(dialog->height(), room.height());
        EXPECT_EQ(clipped(*dialog), QStringList());
        dialog->hide();
    }
}

} // namespace
