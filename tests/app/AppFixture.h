// Common set-up of the program's form tests: the shipped dictionary beside a pretend program folder,
// a fresh data module and splash reference, and a splash whose system close ends nothing.
#pragma once

#include "TestPaths.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "app/dmMains.h"
#include "app/startup/SplashFrm.h"
#include "core/QelApplicationForm.h"
#include "platform/window/Translation.h"

class AppFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedExeDir = AppFormX.ExeDir;
        m_savedDataDir = AppFormX.DataDir;
        AppFormX.ExeDir = QStringLiteral(SORVATH_ASSETS_DIR) + u'/';
        AppFormX.DataDir = m_data.path() + u'/';
        TSplashHooks hooks = SplashHooks();
        hooks.OnSystemClose = [this] { ++systemCloses; };
        m_splashHooks.emplace(std::move(hooks));
    }
    void TearDown() override
    {
        FreeSplash();
        FreeDataModule();
        Dictionary().Clear();
        AppFormX.ExeDir = m_savedExeDir;
        AppFormX.DataDir = m_savedDataDir;
        AppFormX.MainForm = nullptr;
        m_splashHooks.reset();
    }

    int systemCloses = 0;

private:
    QTemporaryDir m_data;
    QString m_savedExeDir;
    QString m_savedDataDir;
    std::optional<TSplashHooksScope> m_splashHooks;
};
