/*
 * Forwards to a check-in controller that gets its one broker kind at construction; Open passes
 * false for the four flags callers cannot choose.
 */
#include "tests/treelist/CheckInHost.h"

#include "core/checkin/QelCheckInControllerUnit.h"

CheckInHost::CheckInHost(int brokerKind) : m_ctrl(std::make_unique<TQelCheckInController>())
{
    m_ctrl->QELBrokers()->AddKind(TQelEnumBroker(brokerKind));
}

// Defined here because the unique_ptr needs the controller's complete type.
CheckInHost::~CheckInHost() = default;

bool CheckInHost::Open(QWidget *container, const QString &uid, bool editable,
                       const IQelControllerNodeData *nodeData)
{
    return m_ctrl->Open(container, uid, false, false, editable, nodeData, false, false);
}
