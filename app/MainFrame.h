// TMain: the main window, a frame for the page host, with the program's translation dictionary and the
// exit question.
#pragma once

#include <QMainWindow>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class TQelALGRToolbar;
class TTranslationDictionary;
class TTranslator;
class TtabControlMain;

class TMain : public QMainWindow
{
    Q_OBJECT
public:
    // Runs FormCreate; a dictionary file that cannot be read raises EDictionaryError.
    explicit TMain(QWidget *parent = nullptr);
    ~TMain() override;

    QMdiArea *ClientArea;
    // Along the bottom edge; no buttons of its own.
    TQelALGRToolbar *MainToolBarBottom;
    TTranslationDictionary *IvBinaryDictionary1; // the program's dictionary
    TTranslator *IvTranslator1;

    // Clears the plug-in flag of the application record and opens the dictionary beside the program.
    void FormCreate();
    // Registers the window in the application record.
    void FormShow();

    // The window opens maximised on a screen at most 800 pixels wide.
    void ApplyScreenWidth(int screenWidth);

    // The page host, shown maximised inside the window, which owns it: setting another host or none
    // frees the one before.
    TtabControlMain *PageHost() const;
    void SetPageHost(TtabControlMain *host);

signals:
    // The window has closed and the program's run loop should end.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    // Visible: asks "Exit Sorvath?" and stays open unless the answer is Yes. On Yes, or at once when
    // hidden, hides and leaves a splash owned by the window on screen while the forms are freed.
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<TtabControlMain> m_pageHost;
    QPointer<QMdiSubWindow> m_pageWindow;
};

// The main window reference; empty before start-up creates it and after it is freed.
extern QPointer<TMain> Main;
