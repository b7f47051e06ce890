// A check-in controller for tree-list tests: one broker slot, opened as a page opens its element.
#pragma once

#include <QString>
#include <memory>

class QWidget;
class IQelControllerNodeData;
class TQelCheckInController;

class CheckInHost
{
public:
    // A controller with one broker slot of the kind.
    explicit CheckInHost(int brokerKind);
    ~CheckInHost();
    // Open, not as the first load and not in dialog mode.
    bool Open(QWidget *container, const QString &uid, bool editable, const IQelControllerNodeData *nodeData);

private:
    std::unique_ptr<TQelCheckInController> m_ctrl;
};
