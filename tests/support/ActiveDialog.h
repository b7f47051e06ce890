// The dialog a script's Interact was handed, taken as the form it must be and made the active window,
// as a user would find it.
#pragma once

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport
{

template <class Form> void activeForm(QDialog &dialog, Form *&form)
{
    form = dynamic_cast<Form *>(&dialog);
    ASSERT_NE(form, nullptr);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

} // namespace testsupport
