// Tells an in-place editor about the keys its line edit passes on to the tree list (Escape).
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

class TQelKeyDownWatch : public QObject
{
public:
    explicit TQelKeyDownWatch(std::function<void(int)> onKey) : m_onKey(std::move(onKey)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_onKey(static_cast<QKeyEvent *>(event)->key());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_onKey;
};
