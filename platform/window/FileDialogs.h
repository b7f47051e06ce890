// The program's open and save dialogs: a file name chosen in the desktop's file dialog, or taken
// from the active dialog script, so that tests never block.
#pragma once

#include <QFlags>
#include <QString>

class QWidget;

enum TOpenOption {
    ofOverwritePrompt = 0x1, // a save over an existing file asks first
    ofHideReadOnly = 0x2,
    ofEnableSizing = 0x4,
    ofFileMustExist = 0x8, // an open refuses a name that does not exist
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

class TOpenDialog
{
public:
    explicit TOpenDialog(QWidget *owner = nullptr) : m_owner(owner) {}
    virtual ~TOpenDialog() = default;

    QString Title;
    // Pairs of description and patterns, separated by "|": "Text files|*.txt;*.log|All|*".
    QString Filter;
    // Empty: an open or save dialog starts in the folder of the last file an open or save dialog
    // chose in this session, or in the user's documents folder.
    QString InitialDir;
    // The name shown when the dialog opens; the chosen one after Execute returned True.
    QString FileName;
    TOpenOptions Options;
    // Added to a chosen name that has no extension (".qvl"); empty adds nothing.
    QString DefaultExt;
    // Added to a chosen name that does not end with it in any letter case (".csv", also after
    // "list.txt"); empty adds nothing. The overwrite question asks about the completed name.
    QString RequiredExt;

    // True with FileName set when the user chose a file; False, FileName unchanged, otherwise.
    // Under a dialog script: Enter(name) chooses name, Press("OK") keeps FileName, anything else
    // cancels; Interact drives the real dialog. A save over an existing file with ofOverwritePrompt
    // takes one more answer, "Yes" or "No".
    bool Execute();

    // The Qt form of Filter: "Text files (*.txt *.log);;All (*)".
    static QString QtFilter(const QString &filter);
    // The folder a dialog with InitialDir starts in.
    QString StartFolder() const;

protected:
    virtual bool IsSave() const { return false; }
    QString DefaultTitle() const;

private:
    bool scripted(QString &chosen);
    bool interactive(QString &chosen);
    bool confirmOverwrite(const QString &chosen);
    bool askOverwrite(const QString &chosen);
    QString completed(const QString &chosen) const;
    QWidget *m_owner;
};

class TSaveDialog : public TOpenDialog
{
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSave() const override { return true; }
};
