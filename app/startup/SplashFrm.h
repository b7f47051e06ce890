// The splash window shown at start, during a sign-in and at shut-down, and the one program-wide
// reference through which it is always reached.
#pragma once

#include "platform/base/HooksScope.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class TTranslator;

inline constexpr char16_t SorvathVersionNumber[] = u"7.1.1.2";

class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    // A splash without owner is a top-level window; with one it goes with its owner.
    explicit TfrmSplash(QWidget *owner = nullptr);
    ~TfrmSplash() override;

    QLabel *imgSplash;
    QLabel *lblLegal;
    QLabel *lblVersion;
    QWidget *panelProgress;
    QProgressBar *pbLoading;
    TTranslator *IvTranslator;

    void FormCreate();
    void IvTranslatorAfterTranslate();

protected:
    // The splash is never closed by the program itself (it is freed), so a close is the system's.
    void closeEvent(QCloseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setVersionLabel();
};

// What the splash asks of the program around it. The program's defaults are in force until a scope
// installs others.
struct TSplashHooks {
    // What the system close command does: the program ends at once, without clean-up or question.
    std::function<void()> OnSystemClose;

    // The program's own answers.
    static TSplashHooks Defaults();
};

// Puts other hooks in force for its lifetime and then the ones it found.
using TSplashHooksScope = THooksScope<TSplashHooks>;

// The hooks in force.
inline const TSplashHooks &SplashHooks()
{
    return TSplashHooksScope::InForce();
}

// The splash reference: empty while no splash exists.
extern QPointer<TfrmSplash> frmSplash;

// Frees the present splash (when it has no owner; an owned one is left to its owner), creates a new one
// with that owner, stores it in the reference, shows and paints it at once.
TfrmSplash *ShowSplash(QWidget *owner = nullptr);
// Frees the splash and clears the reference; nothing when there is none.
void FreeSplash();
// Moves the progress bar of the splash, when one exists.
void SetSplashProgress(int position);
