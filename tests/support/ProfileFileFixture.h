// A form test whose profile file lies in its own scratch data folder (the settings folder made the
// data folder for the test), with helpers that write the file as given and read it back byte for byte.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "app/startup/ProfileFiles.h"
#include "core/QelApplicationForm.h"
#include "tests/app/AppFixture.h"

// Base is the form fixture that gives the test its scratch data folder.
template <class Base> class ProfileFileFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        m_savedSettings = AppFormX.SettingsDir;
        AppFormX.SettingsDir = AppFormX.DataDir;
        QDir(AppFormX.DataDir).mkpath("Settings");
    }
    void TearDown() override
    {
        AppFormX.SettingsDir = m_savedSettings;
        Base::TearDown();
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

using ProfileFileTest = ProfileFileFixture<AppFormsTest>;
