// The application object: delivers events and shows what an event handler throws in a message box,
// so that an exception never ends the program from the event loop; every dialog opens inside its
// screen (DialogScreenFit.h).
#pragma once

#include <QApplication>
#include <functional>

// Runs deliver; an exception it throws goes to onError with its message, and false is returned.
bool DeliverGuarded(const std::function<bool()> &deliver,
                    const std::function<void(const QString &)> &onError);

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the message of an exception that reached the event loop; a plain message box until
    // replaced.
    std::function<void(const QString &message)> OnException;
    void ShowException(const QString &message) const;
};
