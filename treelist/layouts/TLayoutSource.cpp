/*
 * Carries files and their notes through a temporary working folder into one compressed archive,
 * and back out again. On export, BeginExport opens the folder and the manifest, AddFile and the
 * Write methods fill them, and FinishExport packs the result and closes the package. On import,
 * BeginImport unpacks the archive and rebuilds the file list from the manifest, the Get and Read
 * methods then serve it, and FinishImport closes it. Both directions share the same folder,
 * manifest and file list, so one object holds one package at a time and starting another discards
 * the first.
 */
#include "treelist/layouts/TLayoutSource.h"

#include "core/archive/QelTar.h"
#include "core/archive/QelZStream.h"
#include "platform/base/Clock.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/IniFile.h"
#include "platform/base/SafeFileSave.h"
#include "platform/base/SysUtils.h"
#include "platform/window/Translation.h"
#include "ui/dialogs/QVNDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

namespace
{

// These four texts are part of the package format: pack and readManifest must agree on them, and
// changing one makes packages written earlier unreadable.
const QString ManifestName = QStringLiteral("MANIFEST.INI");
const QString InfoSection = QStringLiteral("MANIFEST_INFO");
const QString FilesSection = QStringLiteral("MANIFEST_FILES");
const QString FileCountKey = QStringLiteral("FileCount");

// Section with the notes on one file, numbered from 0 like m_files: the second file's notes are in
// "File1".
QString fileSection(int index)
{
    return QStringLiteral("File") + QString::number(index);
}

// Key of a file name within a list section. The text equals fileSection's, but this is a key under
// MANIFEST_FILES or a SubFiles section, not a section of its own.
QString fileKey(int index)
{
    return QStringLiteral("File") + QString::number(index);
}

// Section listing the sub-files of one layout file; its keys come from fileKey, so the first
// sub-file of the third file is "SubFiles2", key "File0".
QString subFilesSection(int index)
{
    return QStringLiteral("SubFiles") + QString::number(index);
}

// A name as it may be shown in a message: control characters become "?".
QString shown(QString name)
{
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    return name;
}

// Decompresses no more than a fixed number of bytes, so that a small package cannot unpack into an
// endless stream.
class TCappedZDecompressionStream : public TZDecompressionStream
{
public:
    // The limit counts decompressed bytes, so it must leave room for the archive's headers and
    // padding as well as the file data.
    TCappedZDecompressionStream(QIODevice *source, qint64 limit)
        : TZDecompressionStream(source), m_limit(limit)
    {
    }
    bool reset() override
    {
        // Reading starts over from the beginning, so the count must too; otherwise bytes read
        // twice would count twice against the limit.
        m_read = 0;
        return TZDecompressionStream::reset();
    }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        const qint64 got = TZDecompressionStream::readData(data, maxlen);
        // The count grows before the comparison, so a stream of exactly m_limit bytes still passes
        // and the first byte above it turns the read into an error. End of stream (0) and errors
        // (-1) leave the count alone.
        if (got > 0 && (m_read += got) > m_limit) {
            // The message gives the limit for file data, 16 MiB, and not the slightly larger
            // m_limit.
            setErrorString(QStringLiteral("The package unpacks to more than %1 MiB")
                               .arg(TLayoutSource::MaxUnpackedBytes / (1024 * 1024)));
            return -1;
        }
        return got;
    }

private:
    qint64 m_limit;
    qint64 m_read = 0;
};

// A count from the manifest: a whole number from 0 to max, else -1.
int manifestCount(const QString &text, int max)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return -1;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n <= max ? n : -1;
}

} // namespace

TLayoutSource::TLayoutSource(QObject *owner) : QObject(owner) {}

// Defined here because the header only declares QTemporaryDir and TIniFile, and the unique_ptr
// members need the complete types to destroy them.
TLayoutSource::~TLayoutSource() = default;

void TLayoutSource::ShowError(const QString &message)
{
    QVNDialogs::MessageDlg(message, QVNDialogs::mtError, {QVNDialogs::mbOK}, 0);
}

// The trailing "/" matters: callers append bare names to it, and unpack uses it as the prefix that
// each extracted path must have.
QString TLayoutSource::PackageDir() const
{
    return m_workDir ? m_workDir->path() + u'/' : QString();
}

// Works with no package open as well, so the failure paths and openWorkDir call it without
// checking. It also empties m_exportError and the refused entries, so a message built from them
// must be finished before this call.
void TLayoutSource::ClearPackage()
{
    // The manifest object goes first, since its file lies in the folder that is removed below.
    m_manifest.reset();
    m_files.clear();
    m_packageDirectory.clear();
    m_packageFileName.clear();
    m_exportError.clear();
    m_refusedEntries.clear();
    m_firstRefusedEntry.clear();
    if (m_workDir)
        m_workDir->remove();
    m_workDir.reset();
}

// Drops whatever package was open, then makes a fresh folder; Qt replaces the X's with random
// characters to get a unique name. As this clears the target directory and file name, callers set
// those afterwards.
bool TLayoutSource::openWorkDir()
{
    ClearPackage();
    m_workDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qvl-XXXXXX"));
    if (!m_workDir->isValid()) {
        // The reason is copied out before reset destroys the object that holds it.
        const QString reason = m_workDir->errorString();
        m_workDir.reset();
        ShowError(
            TranslateText(QStringLiteral("No working folder for the layout package could be created.")) +
            u'\n' + reason);
        return false;
    }
    return true;
}

bool TLayoutSource::BeginExport(const QString &directory, const QString &fileName)
{
    if (!openWorkDir())
        return false;
    m_packageDirectory = directory;
    m_packageFileName = fileName;
    m_manifest = std::make_unique<TIniFile>(PackageDir() + ManifestName);
    WriteManifestInfo(QStringLiteral("CreatedOn"), DateToStr(EncodeDateTime(Today())));
    WriteManifestInfo(QStringLiteral("ViewName"), GetViewName());
    return true;
}

// Does nothing when no package is open, so descendants may call it without testing whether
// BeginExport succeeded.
void TLayoutSource::WriteManifestInfo(const QString &key, const QString &value)
{
    if (m_manifest)
        m_manifest->WriteString(InfoSection, key, value);
}

QString TLayoutSource::ReadManifestInfo(const QString &key) const
{
    return m_manifest ? m_manifest->ReadString(InfoSection, key, QString()) : QString();
}

// Failures fall into two kinds. No open package, an empty path or a missing file gives -1 and
// nothing else, so the export goes on without it. A file that exists but cannot be read or copied
// also records m_exportError, which makes FinishExport refuse the whole package.
int TLayoutSource::AddFile(const QString &path)
{
    if (!m_manifest || path.isEmpty())
        return -1;
    const QFileInfo info(path);
    if (!info.isFile())
        return -1; // a listed layout whose file is missing has nothing to share
    QStringList names;
    for (const TPackageFile &f : m_files)
        names << f.Name;
    const QString stored = UniqueFileName(info.fileName(), names);
    QFile source(path);
    QString error;
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, source.errorString());
    } else {
        // readAll returns whatever it got before a failure, so the source's error state must be
        // tested or a truncated copy would be packed.
        const QByteArray data = source.readAll();
        error = source.error() != QFileDevice::NoError
                    ? QStringLiteral("%1: %2").arg(path, source.errorString())
                    : SaveFileSafely(PackageDir() + stored, data);
    }
    if (!error.isEmpty()) {
        // Only the first failure is kept, as that is the one FinishExport reports.
        if (m_exportError.isEmpty())
            m_exportError = error;
        return -1;
    }
    // The index is the position in m_files and also the number in the manifest's keys and
    // sections. Entries are only appended, so an index stays valid until the package closes.
    const int index = int(m_files.size());
    m_files.push_back({stored, {}});
    m_manifest->WriteString(FilesSection, fileKey(index), stored);
    return index;
}

QString TLayoutSource::GetFileName(int index) const
{
    return index >= 0 && index < int(m_files.size()) ? m_files[size_t(index)].Name : QString();
}

QStringList TLayoutSource::GetSubFiles(int index) const
{
    return index >= 0 && index < int(m_files.size()) ? m_files[size_t(index)].SubFiles : QStringList();
}

// The index is not checked here: callers pass one that AddFile returned, after ruling out -1.
void TLayoutSource::WriteFileInfo(int index, const QString &key, const QString &value)
{
    if (m_manifest)
        m_manifest->WriteString(fileSection(index), key, value);
}

QString TLayoutSource::ReadFileInfo(int index, const QString &key) const
{
    return m_manifest ? m_manifest->ReadString(fileSection(index), key, QString()) : QString();
}

// The number goes before the last dot: "a.tar.gz" becomes "a.tar(2).gz", and a name without a dot
// gets it at the end. The loop ends because the list is finite, so some n gives a name it does not
// hold.
QString TLayoutSource::UniqueFileName(const QString &name, const QStringList &list)
{
    if (!list.contains(name, Qt::CaseInsensitive))
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2;; ++n) {
        const QString candidate = base + u'(' + QString::number(n) + u')' + extension;
        if (!list.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

// Item names have no extension, so a dot is ordinary text here: "Plan 1.5" becomes "Plan 1.5(2)",
// where UniqueFileName would give "Plan 1(2).5".
QString TLayoutSource::UniqueItemName(const QString &name, const QStringList &list)
{
    if (!list.contains(name, Qt::CaseInsensitive))
        return name;
    for (int n = 2;; ++n) {
        const QString candidate = name + u'(' + QString::number(n) + u')';
        if (!list.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

// The comparison is exact, letter case included. Only the package's value goes through shown,
// since it comes from a file and may hold line breaks that would distort the message.
bool TLayoutSource::CheckViewName(const QString &packageValue, const QString &currentValue,
                                  const QString &message)
{
    if (packageValue == currentValue)
        return true;
    QVNDialogs::MessageDlg(message + QStringLiteral("\r\n\r\n") + QStringLiteral(" (") + shown(packageValue) +
                               QStringLiteral(" != ") + currentValue + u')',
                           QVNDialogs::mtInformation, {QVNDialogs::mbOK}, 0);
    return false;
}

bool TLayoutSource::CheckView()
{
    return CheckViewName(ReadManifestInfo(QStringLiteral("ViewName")), GetViewName(),
                         TranslateText(QStringLiteral("Layout package contains no data for this view.")));
}

// Walks outwards from the owner and prepends each name, so a grid "Tree" on a form "Main" gives
// "Main.Tree". An object without a name still adds an empty part. Renaming or reparenting one of
// these objects changes the result, and CheckView then no longer matches older packages.
QString TLayoutSource::GetViewName() const
{
    QStringList names;
    for (const QObject *o = parent(); o; o = o->parent())
        names.prepend(o->objectName());
    return names.join(u'.');
}

// Returns an empty text on success, else the reason. It reads the files from the working folder,
// so the manifest must have been saved there before the call.
QString TLayoutSource::pack()
{
    const QString target = QDir(m_packageDirectory).filePath(m_packageFileName);
    // The manifest is listed first so that it becomes the archive's first entry.
    QStringList listed{ManifestName};
    for (const TPackageFile &f : m_files) {
        listed << f.Name;
        listed << f.SubFiles;
    }
    // Written beside the target and put in its place only when complete.
    TSafeFileSave file(target);
    if (!file.Open())
        return file.Error();
    try {
        // The two streams live only inside the try block, so both are gone before Commit puts the
        // file in place. The tar end must be written before the compressor is finished, as its
        // bytes pass through the compressor.
        TZCompressionStream compressed(&file.Device(), 9);
        TTarWriter writer(&compressed);
        for (const QString &name : listed) {
            writer.AddFile(PackageDir() + name, name);
            // Lets the window repaint between files, while keeping out user input that could start
            // another export or import on this object.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        writer.Finish();
        if (!compressed.Finish())
            return QStringLiteral("%1: %2").arg(target, compressed.errorString());
    } catch (const ETarError &e) {
        file.Cancel();
        return e.message();
    }
    if (!file.Commit())
        return file.Error();
    return {};
}

bool TLayoutSource::FinishExport()
{
    if (!m_manifest)
        return false;
    // Copied now because ClearPackage below empties m_exportError.
    QString error = m_exportError;
    if (error.isEmpty() && m_files.empty())
        error = TranslateText(QStringLiteral("There is no layout to share."));
    if (error.isEmpty()) {
        WriteManifestInfo(FileCountKey, QString::number(m_files.size()));
        // Sub-file counts are written only where there are some; readManifest takes a missing
        // count as 0.
        for (size_t i = 0; i < m_files.size(); ++i) {
            const QStringList &subFiles = m_files[i].SubFiles;
            if (subFiles.isEmpty())
                continue;
            m_manifest->WriteString(fileSection(int(i)), FileCountKey, QString::number(subFiles.size()));
            for (qsizetype k = 0; k < subFiles.size(); ++k)
                m_manifest->WriteString(subFilesSection(int(i)), fileKey(int(k)), subFiles[k]);
        }
        try {
            // Flushes the manifest to disk before pack copies that file into the archive.
            m_manifest->UpdateFile();
            error = pack();
        } catch (const Exception &e) {
            error = e.message();
        }
    }
    // The package is closed on success and on failure alike, so after a failed export a new
    // BeginExport is needed.
    ClearPackage();
    if (!error.isEmpty()) {
        ShowError(TranslateText(QStringLiteral("The layout package could not be written.")) + u'\n' + error);
        return false;
    }
    return true;
}

// Extracts the archive entry by entry and returns an empty text on success, else the reason. The
// limits on entries and bytes are tested before an entry is written. Refused entries do not end
// the loop; they are remembered, so that readManifest can explain a name that is missing because
// of them.
QString TLayoutSource::unpack(QStringList &unpackedFiles)
{
    const QString source = QDir(m_packageDirectory).filePath(m_packageFileName);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(source, file.errorString());
    const QString root = PackageDir();
    qint64 unpacked = 0;
    int entries = 0;
    QSet<QString> seen;
    // Each entry takes a 512-byte header and up to 511 bytes of padding, under 1024 together, and
    // the 2 extra leave room for the archive's end. The cap is 16777216 + 1002 * 1024 = 17803264
    // bytes. It also bounds the data of entries that are not regular files, which the sum below
    // leaves out.
    try {
        // Headers and padding of the most entries allowed come on top of their data.
        TCappedZDecompressionStream inflater(&file, MaxUnpackedBytes + (MaxPackageEntries + 2) * 1024);
        TTarArchive archive(&inflater);
        TTarDirRec entry;
        while (archive.FindNext(entry)) {
            if (++entries > MaxPackageEntries)
                return TranslateText(QStringLiteral("The package has more than %1 entries."))
                    .arg(QLocale(QLocale::English).toString(MaxPackageEntries));
            const bool regular = entry.EntryType == ftNormal || entry.EntryType == ftContiguous;
            if (regular && (unpacked += entry.DataSize) > MaxUnpackedBytes)
                return TranslateText(QStringLiteral("The package unpacks to more than %1 MiB."))
                    .arg(MaxUnpackedBytes / (1024 * 1024));
            QString name = entry.EntryName;
            name.replace(u'\\', u'/');
            // Links, devices, folders and names that would leave the working folder are not unpacked;
            // a manifest that names one is refused with the reason.
            const QString path = QDir::cleanPath(root + name);
            QString refused;
            // Folders are passed over without a reason, because mkpath below creates those that
            // files need.
            if (entry.EntryType == ftDirectory || entry.EntryType == ftDumpDir || name.endsWith(u'/'))
                continue;
            if (entry.EntryType == ftLink || entry.EntryType == ftSymbolicLink)
                refused = TranslateText(QStringLiteral("it is a link"));
            else if (!regular)
                refused = TranslateText(QStringLiteral("it is a device or another entry that is not a file"));
            else if (!IsSafeTarEntryName(name) || !path.startsWith(root))
                refused =
                    TranslateText(QStringLiteral("its name is absolute, names a drive, climbs out of "
                                                 "the package with \"..\" or holds a control character"));
            if (!refused.isEmpty()) {
                if (m_firstRefusedEntry.isEmpty())
                    m_firstRefusedEntry = name;
                // Stored under the cleaned name, the form in which readManifest and
                // refusedEntryText look it up.
                m_refusedEntries.insert(QDir::cleanPath(name), refused);
                continue;
            }
            const QString relative = path.mid(root.size());
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                return QStringLiteral("%1: %2").arg(shown(relative),
                                                    TranslateText(QStringLiteral("no folder")));
            archive.ReadFile(path);
            // A path that occurs twice is listed once, because readManifest takes the length of
            // this list as the upper bound for its counts.
            if (!seen.contains(relative)) {
                seen.insert(relative);
                unpackedFiles << relative;
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (const ETarError &e) {
        return e.message();
    }
    return {};
}

// Both texts go into one arg call, so a "%2" inside the entry's name is not taken for a
// placeholder. The name is cleaned here because m_firstRefusedEntry is kept as it was read.
QString TLayoutSource::refusedEntryText(const QString &entry) const
{
    return TranslateText(QStringLiteral("The package's entry \"%1\" is refused: %2."))
        .arg(shown(entry), m_refusedEntries.value(QDir::cleanPath(entry)));
}

// Opens the unpacked manifest and fills m_files from it, returning the reason at the first fault.
// Files added before that fault stay in m_files until BeginImport clears the package.
QString TLayoutSource::readManifest(const QStringList &unpackedFiles)
{
    if (!unpackedFiles.contains(ManifestName))
        return TranslateText(QStringLiteral("The package has no manifest."));
    try {
        m_manifest = std::make_unique<TIniFile>(PackageDir() + ManifestName);
    } catch (const Exception &e) {
        return e.message();
    }
    const QSet<QString> unpacked(unpackedFiles.begin(), unpackedFiles.end());
    // Less one for the manifest itself. With three unpacked files a count of 2 passes and 3 is
    // refused, so the loops below are bounded by the package's real contents.
    const int available = int(unpackedFiles.size()) - 1;
    const int count = manifestCount(m_manifest->ReadString(InfoSection, FileCountKey, QString()), available);
    if (count < 0) {
        QString message = TranslateText(QStringLiteral("The manifest's file count is missing, not a whole "
                                                       "number or above the files of the package."));
        if (!m_firstRefusedEntry.isEmpty())
            message += u'\n' + refusedEntryText(m_firstRefusedEntry);
        return message;
    }
    // A name must be a file of the package: plain for a layout file, relative for a sub-file.
    const auto check = [&](const QString &name, bool plain) -> QString {
        if (!IsSafeTarEntryName(name) || name.endsWith(u'/') || name.endsWith(u'\\') ||
            (plain && (name.contains(u'/') || name.contains(u'\\'))) || name == QLatin1String(".") ||
            !unpacked.contains(QDir::cleanPath(QString(name).replace(u'\\', u'/')))) {
            QString message =
                TranslateText(QStringLiteral("The manifest names a file that the package does not hold: %1"))
                    .arg(shown(name));
            const QString entry = QDir::cleanPath(QString(name).replace(u'\\', u'/'));
            if (m_refusedEntries.contains(entry))
                message += u'\n' + refusedEntryText(entry);
            return message;
        }
        return {};
    };
    for (int i = 0; i < count; ++i) {
        TPackageFile f;
        // A missing key reads as an empty name, which check refuses because no unpacked file has
        // one.
        f.Name = m_manifest->ReadString(FilesSection, fileKey(i), QString());
        if (QString error = check(f.Name, true); !error.isEmpty())
            return error;
        // The default "0" accepts files without sub-files; the main count has no such default and
        // must be present.
        const QString subText = m_manifest->ReadString(fileSection(i), FileCountKey, QStringLiteral("0"));
        const int subCount = manifestCount(subText, available);
        if (subCount < 0)
            return TranslateText(QStringLiteral("The manifest's file count of %1 is not valid."))
                .arg(shown(f.Name));
        for (int k = 0; k < subCount; ++k) {
            QString sub = m_manifest->ReadString(subFilesSection(i), fileKey(k), QString());
            if (QString error = check(sub, false); !error.isEmpty())
                return error;
            // Stored with "/" and cleaned, so "img\a.png" becomes "img/a.png", the path under
            // which unpack wrote it.
            f.SubFiles << QDir::cleanPath(sub.replace(u'\\', u'/'));
        }
        m_files.push_back(std::move(f));
    }
    return {};
}

// After true the package stays open for the Read and Get methods until FinishImport. After false
// it is already closed, so there is nothing left to finish.
bool TLayoutSource::BeginImport(const QString &directory, const QString &fileName)
{
    if (!openWorkDir())
        return false;
    // Set only after openWorkDir, which clears both fields.
    m_packageDirectory = directory;
    m_packageFileName = fileName;
    QStringList unpackedFiles;
    QString error = unpack(unpackedFiles);
    if (error.isEmpty())
        error = readManifest(unpackedFiles);
    if (error.isEmpty())
        return true;
    ClearPackage();
    ShowError(TranslateText(QStringLiteral("The layout package cannot be imported.")) + u'\n' + error);
    return false;
}

void TLayoutSource::FinishImport()
{
    ClearPackage();
}
