// The one way the program replaces a file: written beside its target without a buffer, every write
// checked, synced to disk and put in the target's place only when all of it is there. On any failure
// the earlier file stays byte for byte and Error() names the file and the cause.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class TSafeFileSave
{
public:
    explicit TSafeFileSave(const QString &fileName);
    ~TSafeFileSave(); // a save not committed is dropped
    TSafeFileSave(const TSafeFileSave &) = delete;
    TSafeFileSave &operator=(const TSafeFileSave &) = delete;

    // Opens the new file beside the target; false with Error() for a target that is a link, a file that
    // may not be written or a folder that takes no new file.
    bool Open();
    // The new file for a writer that streams into it; a write it refused fails Commit.
    QIODevice &Device() { return m_file; }
    // False with Error() when not all of data reached the file.
    bool Write(const QByteArray &data);
    // Syncs the new file and puts it in place; false with Error(), the earlier file kept, when any write
    // failed or the sync or the rename did.
    bool Commit();
    // Drops the new file; the earlier one stays.
    void Cancel();

    const QString &FileName() const { return m_fileName; }
    const QString &Error() const { return m_error; }

private:
    bool fail(const QString &cause);

    QString m_fileName;
    QSaveFile m_file;
    QString m_error;
    bool m_open = false;
};

// Replaces the file with data; empty when it was saved, else the message of the cause.
QString SaveFileSafely(const QString &fileName, const QByteArray &data);
