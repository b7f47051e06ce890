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
        TAppMessageBoxHooks boxes = AppMessageBoxHooks();
        boxes.MessageBox = [&questions](const QString &, const QString &, unsigned) {
            ++questions;
            return IDNO;
        };
        m_boxes.emplace(boxes);
        if (openNoViewer) {
            TQelDesignInfoHooks design = DesignInfoHooks();
            design.Open = [](const QString &) {};
            m_design.emplace(design);
        }
    }
    ~DesignInfoExportScope()
    {
        m_design.reset();
        m_boxes.reset();
        AppFormX.DataDir = m_oldDataDir;
    }
    DesignInfoExportScope(const DesignInfoExportScope &) = delete;
    DesignInfoExportScope &operator=(const DesignInfoExportScope &) = delete;

private:
    QString m_oldDataDir;
    std::optional<TAppMessageBoxHooksScope> m_boxes;
    std::optional<TQelDesignInfoHooksScope> m_design;
};
