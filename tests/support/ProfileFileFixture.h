// A form test whose profile file lies in its own scratch data folder, with helpers that write the
// file as given and read it back byte for byte.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "app/startup/ProfileFiles.h"
#include "core/QelApplicationForm.h"
#include "tests/app/AppFixture.h"

class ProfileFileTest : public AppFormsTest
{
protected:
    void SetUp() override
    {
        AppFormsTest::SetUp();
        m_savedSettings = AppFormX.SettingsDir;
        AppFormX.SettingsDir = AppFormX.DataDir;
        QDir(AppFormX.DataDir).mkpath("Settings");
    }
    void TearDown() override
    {
        AppFormX.SettingsDir = m_savedSettings;
        AppFormsTest::TearDown();
    }
    static void write(const QByteArray &text)
    {
        QFile f(ProfileFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    static QByteArray text()
    {
        QFile f(ProfileFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString m_savedSettings;
};
