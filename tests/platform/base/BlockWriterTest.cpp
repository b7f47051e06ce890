/*
 * Checks that a block writer passes the counted bytes of its blocks to a device in order, hands
 * buffers back for reuse, and stops for good after a short write. One test compares a real file
 * with the bytes expected, the other uses a device with limited room. In both, Finish is called
 * before the outcome is judged.
 */
#include "platform/base/BlockWriter.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{
// A device that takes at most `room` bytes, then short-writes.
class LimitedDevice : public QIODevice
{
public:
    explicit LimitedDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray bytes;
    int writes = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 n) override
    {
        ++writes;
        // With room for 100 and 60 bytes held, a second block of 60 gets min(60, 40) = 40.
        const qint64 taken = std::min(n, m_room - qint64(bytes.size()));
        bytes.append(data, taken);
        return taken;
    }

private:
    qint64 m_room;
};
} // namespace

TEST(BlockWriter, WritesEveryBlockInOrderAndRecyclesBuffers)
{
    testsupport::ScratchDir dir;
    QFile file(dir.file("out.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QByteArray expected;
    {
        TBlockWriter writer(&file);
        QByteArray block;
        for (int i = 0; i < 200; ++i) {
            const qsizetype n = 1 + (i * 37) % 5000; // only the first n bytes of a block count
            // The block never shrinks and has at least 7 filled bytes beyond n, so writing its
            // full size would spoil the comparison.
            block.resize(std::max<qsizetype>(block.size(), n + 7));
            for (qsizetype k = 0; k < block.size(); ++k)
                block[k] = char('a' + (i + k) % 26);
            expected.append(block.constData(), n);
            block = writer.Write(std::move(block), n);
        }
        EXPECT_TRUE(writer.Finish());
        EXPECT_FALSE(writer.Failed());
        EXPECT_FALSE(block.isEmpty()); // a written block came back for reuse
    }
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
}

TEST(BlockWriter, ShortWriteFailsAndDropsLaterBlocks)
{
    LimitedDevice device(100);
    TBlockWriter writer(&device);
    for (int i = 0; i < 5; ++i)
        writer.Write(QByteArray(60, char('0' + i)), 60);
    EXPECT_FALSE(writer.Finish());
    EXPECT_TRUE(writer.Failed());
    // Block 0 fits whole and block 1 is cut at 40 bytes; blocks 2 to 4 must leave no trace.
    EXPECT_EQ(device.bytes, QByteArray(60, '0') + QByteArray(40, '1'));
    EXPECT_EQ(device.writes, 2); // nothing more after the short write
}
