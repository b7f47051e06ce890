/*
 * Passes blocks from the caller to a writer thread through a bounded queue and hands written
 * buffers back for reuse. One mutex guards both queues and the flags, and one condition variable
 * signals every change of them.
 */
#include "platform/base/BlockWriter.h"

#include <QIODevice>

// The thread starts in the initializer list and uses the other members at once, so m_thread must
// stay the last member declared.
TBlockWriter::TBlockWriter(QIODevice *device) : m_device(device), m_thread([this] { run(); }) {}

TBlockWriter::~TBlockWriter()
{
    Finish();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

QByteArray TBlockWriter::Write(QByteArray block, qsizetype n)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_full.size() < kQueued; });
    m_full.emplace_back(std::move(block), n);
    QByteArray next;
    if (!m_free.empty()) {
        next = std::move(m_free.front());
        m_free.pop_front();
    }
    lock.unlock();
    m_changed.notify_all();
    return next;
}

bool TBlockWriter::Finish()
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: the last block may have left it and still be on its way to the
    // device.
    m_changed.wait(lock, [this] { return m_full.empty() && !m_writing; });
    return !Failed();
}

void TBlockWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_full.empty(); });
        if (m_full.empty())
            return;
        auto [block, n] = std::move(m_full.front());
        m_full.pop_front();
        m_writing = true;
        // The device is written without the lock, so the caller can queue more blocks meanwhile.
        lock.unlock();
        m_changed.notify_all();
        if (!Failed() && m_device->write(block.constData(), n) != n)
            m_failed.store(true, std::memory_order_relaxed);
        lock.lock();
        m_writing = false;
        m_free.push_back(std::move(block));
        m_changed.notify_all();
    }
}
