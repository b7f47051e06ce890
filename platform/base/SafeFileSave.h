// The one way the program replaces a file: written beside its target without a buffer, every write
// checked to its last byte, synced to disk and put in the target's place only when all of it is there.
// On any failure the earlier file stays byte for byte and Error() names the file and the cause.
#pragma once

#include <QByteArray>
#include <QIODevice>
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
    // The new file for a writer that streams into it: a write that does not reach the file whole fails
    // with the cause as the device's error string, and fails Commit.
    QIODevice &Device() { return m_device; }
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
    class TDevice : public QIODevice
    {
    public:
        explicit TDevice(TSafeFileSave &owner) : m_owner(owner) {}
        bool isSequential() const override { return true; }
        void failed(const QString &error) { setErrorString(error); }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 size) override;

    private:
        TSafeFileSave &m_owner;
    };

    bool writeAll(const char *data, qint64 size);
    bool fail(const QString &cause);

    QString m_fileName;
    QSaveFile m_file;
    TDevice m_device{*this};
    QString m_error;
    bool m_open = false;
};

// Replaces the file with data; empty when it was saved, else the message of the cause.
QString SaveFileSafely(const QString &fileName, const QByteArray &data);
