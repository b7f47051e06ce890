// A source of layout packages: builds a ".qvl" file (a level-9 zlib stream around a tar archive whose
// first entry is "MANIFEST.INI") from the files a descendant adds, and unpacks one for a descendant
// to import. Every package is worked on in a private temporary folder, removed when it closes.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTemporaryDir;
class TIniFile;

class TLayoutSource : public QObject
{
    Q_OBJECT
public:
    // Limits of a package that is read: entries in the archive and bytes of all their data.
    static constexpr int MaxPackageEntries = 1000;
    static constexpr qint64 MaxUnpackedBytes = qint64(16) * 1024 * 1024;

    explicit TLayoutSource(QObject *owner);
    ~TLayoutSource() override;

    // Opens a package to export to directory + fileName; false (with a message shown) when no
    // working folder could be made.
    virtual bool BeginExport(const QString &directory, const QString &fileName);
    virtual bool CanExport() { return true; }
    // Writes the package; false when nothing was written (the reason shown). Nothing without a package.
    virtual bool FinishExport();
    // Unpacks and checks the package; false (with a message shown) when it is refused as a whole.
    virtual bool BeginImport(const QString &directory, const QString &fileName);
    virtual void FinishImport();
    virtual void ExportCurrent() {}
    virtual void ExportAll() {}
    virtual void ImportAll() {}

    void WriteManifestInfo(const QString &key, const QString &value);
    QString ReadManifestInfo(const QString &key) const;
    // Copies the file into the package under a name no other file of the package has; its index,
    // -1 when the file cannot be read.
    int AddFile(const QString &path);
    QString GetFileName(int index) const;
    int FileCount() const { return int(m_files.size()); }
    QStringList GetSubFiles(int index) const;
    void WriteFileInfo(int index, const QString &key, const QString &value);
    QString ReadFileInfo(int index, const QString &key) const;

    // name, or for a name the list holds (letter case ignored) base + "(n)" + extension, n from 2.
    static QString UniqueFileName(const QString &name, const QStringList &list);
    // name, or name + "(n)", n from 2.
    static QString UniqueItemName(const QString &name, const QStringList &list);
    // True when the texts are equal; otherwise shows message and both texts, and False.
    static bool CheckViewName(const QString &packageValue, const QString &currentValue,
                              const QString &message);
    bool CheckView();
    // The object names from the outermost owner down to this source's owner, joined by ".".
    QString GetViewName() const;

    // The working folder of the open package (with a trailing "/"); empty when none is open.
    QString PackageDir() const;
    bool PackageOpen() const { return m_manifest != nullptr; }
    // Frees the manifest, the file list and the working folder.
    void ClearPackage();

    // Shows an error through the program's message dialog.
    static void ShowError(const QString &message);

protected:
    QString m_packageDirectory;
    QString m_packageFileName;
    QString m_exportError; // the first failure while files were added

private:
    struct TPackageFile {
        QString Name;
        QStringList SubFiles;
    };
    bool openWorkDir();
    QString unpack(QStringList &unpackedFiles);
    QString readManifest(const QStringList &unpackedFiles);
    // "The package's entry ... is refused: " and why.
    QString refusedEntryText(const QString &entry) const;
    QString pack();

    // Entries of the package read that were not unpacked, by name, with the reason; the first of them.
    QHash<QString, QString> m_refusedEntries;
    QString m_firstRefusedEntry;
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<TIniFile> m_manifest;
    std::vector<TPackageFile> m_files;
};
