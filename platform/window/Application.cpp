/*
 * Reports an exception thrown during event delivery instead of letting it leave notify.
 * DeliverGuarded runs the delivery and turns what it catches into a message. ShowException hands
 * that message to OnException if set, otherwise to a message box.
 */
#include "platform/window/Application.h"

#include <QMessageBox>

#include "platform/base/SysUtils.h"
#include "platform/window/DialogScreenFit.h"

bool DeliverGuarded(const std::function<bool()> &deliver, const std::function<void(const QString &)> &onError)
{
    try {
        return deliver();
    } catch (const Exception &e) {
        // onError runs outside the try block, so an exception it throws itself is not caught here.
        onError(e.message());
    } catch (const std::exception &e) {
        onError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        onError(QStringLiteral("Unknown exception"));
    }
    return false;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    KeepDialogsOnScreen();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); },
                          [this](const QString &message) { ShowException(message); });
}

void Application::ShowException(const QString &message) const
{
    if (OnException) {
        OnException(message);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
}
