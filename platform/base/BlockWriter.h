// Writes blocks of bytes to a file device on a thread of its own, so the caller can fill the next
// block while the last one goes to disk. Only the writer touches the device until Finish returns.
#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QIODevice;

class TBlockWriter
{
public:
    explicit TBlockWriter(QIODevice *device);
    ~TBlockWriter(); // waits for the blocks handed over
    TBlockWriter(const TBlockWriter &) = delete;
    TBlockWriter &operator=(const TBlockWriter &) = delete;

    // Hands over the first n bytes of block and gives back a block for the caller to fill (of the
    // same capacity when one has been written); waits while the writer is some blocks behind.
    QByteArray Write(QByteArray block, qsizetype n);
    // Waits until every block is written; false when a write failed (or was short).
    bool Finish();
    // A write failed; later blocks are dropped.
    bool Failed() const { return m_failed.load(std::memory_order_relaxed); }

private:
    void run();

    static constexpr size_t kQueued = 4;
    QIODevice *m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<QByteArray, qsizetype>> m_full;
    std::deque<QByteArray> m_free;
    bool m_writing = false;
    bool m_stop = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};
