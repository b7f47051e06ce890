// The surroundings of a design-information export in a test: the data folder in a given folder,
// every question answered "No" and counted, and, when asked, no viewer opened for the file. All is
// restored when the scope ends.
#pragma once

#include "core/QelApplicationForm.h"
#include "core/QelMessageBoxHook.h"
#include "core/designinfo/QelDesignInfo.h"
#include "platform/window/MessageBoxCodes.h"

#include <optional>

class DesignInfoExportScope
{
public:
    DesignInfoExportScope(const QString &dataDir, int &questions, bool openNoViewer)
        : m_oldDataDir(AppFormX.DataDir)
    {
        AppFormX.DataDir = dataDir + "/";
        m_oldBox = SetAppMessageBoxHook([&questions](const QString &, const QString &, unsigned) {
            ++questions;
            return IDNO;
        });
        if (openNoViewer)
            m_oldOpener = SetDesignInfoOpener([](const QString &) {});
    }
    ~DesignInfoExportScope()
    {
        AppFormX.DataDir = m_oldDataDir;
        SetAppMessageBoxHook(std::move(m_oldBox));
        if (m_oldOpener)
            SetDesignInfoOpener(std::move(*m_oldOpener));
    }
    DesignInfoExportScope(const DesignInfoExportScope &) = delete;
    DesignInfoExportScope &operator=(const DesignInfoExportScope &) = delete;

private:
    QString m_oldDataDir;
    TAppMessageBoxHook m_oldBox;
    std::optional<TQelDesignInfoOpener> m_oldOpener;
};
