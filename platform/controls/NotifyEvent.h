// The plain event of components and controls: the object that raises it is the sender.
#pragma once

#include <QObject>
#include <functional>

using TNotifyEvent = std::function<void(QObject *Sender)>;
