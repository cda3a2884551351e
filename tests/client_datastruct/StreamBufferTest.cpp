/*
 * Tests a fixed-size byte buffer with binary reader and writer, and the pool that recycles such
 * buffers and plain arrays. Reader, writer and Position share one place in the stream, so a test
 * rewinds between writing and reading. The pool is static: arrays and streams are handed in by
 * move, come back zeroed, and are matched by size. Failures are compared by exception text, and
 * the last test runs the pool from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "datastruct/StreamBufferPool.h"

using namespace client;

namespace {

// Runs the callable and returns the text of the std::exception it throws, or an empty string when
// it finishes. A comparison with "" therefore checks that a call succeeds.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The pool outlives the tests, so it is emptied on both sides for the counts to start from zero.
class StreamBufferPoolTest : public ::testing::Test {
protected:
    void SetUp() override { StreamBufferPool::Clear(); }
    void TearDown() override { StreamBufferPool::Clear(); }
};

TEST(StreamBufferTest, ConstructionAndFlagErrors) {
    EXPECT_EQ(ErrorOf([] { StreamBuffer b(0, true, true); }), "expectedSize must > 0!");
    EXPECT_EQ(ErrorOf([] { StreamBuffer b(-3, true, true); }), "expectedSize must > 0!");

    StreamBuffer none(8, false, false);
    EXPECT_EQ(ErrorOf([&] { none.memStream(); }), "The stream buffer can not read and can not write!");
    EXPECT_EQ(ErrorOf([&] { none.Position(); }), "The stream buffer can not read and can not write!");
    none.ResetStream();  // never used: nothing to rewind, no error

    StreamBuffer readOnly(8, false, true);
    EXPECT_EQ(ErrorOf([&] { readOnly.binaryWriter(); }), "The stream buffer can not write!");
    EXPECT_EQ(ErrorOf([&] { readOnly.binaryReader(); }), "");
    StreamBuffer writeOnly(8, true, false);
    EXPECT_EQ(ErrorOf([&] { writeOnly.binaryReader(); }), "The stream buffer can not read!");
    // Flags can change after construction: the reader refused a moment ago is now granted, and the
    // size stays 8.
    writeOnly.SetOperate(true, true);
    EXPECT_EQ(ErrorOf([&] { writeOnly.binaryReader(); }), "");
    EXPECT_EQ(writeOnly.size(), 8);
}

TEST(StreamBufferTest, WriterAndReaderAreLittleEndianOverTheFixedBuffer) {
    StreamBuffer b(64, true, true);
    auto& w = b.binaryWriter();
    w.WriteInt16(0x1234);
    w.WriteInt32(-2);
    w.WriteUInt32(0xA1B2C3D4);
    w.WriteInt64(0x0102030405060708LL);
    w.WriteSingle(1.5f);
    w.WriteDouble(-0.25);
    w.WriteBoolean(true);
    w.WriteString("héllo");
    int end = b.Position();
    auto raw = b.GetBuffer();
    // Offsets follow from the sizes written: Int16 at 0 to 1, Int32 at 2 to 5, UInt32 at 6 to 9,
    // Int64 at 10 to 17. Low bytes come first, so -2 is FE FF FF FF and byte 17 is the top byte of
    // the Int64.
    EXPECT_EQ(raw[0], 0x34);
    EXPECT_EQ(raw[1], 0x12);
    EXPECT_EQ(raw[2], 0xFE);
    EXPECT_EQ(raw[5], 0xFF);
    EXPECT_EQ(raw[6], 0xD4);
    EXPECT_EQ(raw[10], 0x08);
    EXPECT_EQ(raw[17], 0x01);

    b.ResetStream();
    auto& r = b.binaryReader();
    EXPECT_EQ(r.ReadInt16(), 0x1234);
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadUInt32(), 0xA1B2C3D4u);
    EXPECT_EQ(r.ReadInt64(), 0x0102030405060708LL);
    EXPECT_EQ(r.ReadSingle(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.25);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadString(), "héllo");
    // Reading the same types in the same order must end exactly where writing did, which also
    // covers the length of the string with its two-byte letter.
    EXPECT_EQ(b.Position(), end);
}

TEST(StreamBufferTest, TheStreamNeverGrowsAndShortReadsConsumeNothing) {
    StreamBuffer b(6, true, true);
    auto& w = b.binaryWriter();
    w.WriteInt32(7);
    // Four of six bytes are used, so a second Int32 would need eight.
    EXPECT_EQ(ErrorOf([&] { w.WriteInt32(8); }), "Memory stream is not expandable.");
    EXPECT_EQ(b.Position(), 4);  // nothing of the failed write landed
    // Neither the length prefix nor a part of the text may stay behind when a string doesn't fit.
    EXPECT_EQ(ErrorOf([&] { w.WriteString("abcdef"); }), "Memory stream is not expandable.");
    EXPECT_EQ(b.Position(), 4);
    // Two bytes at position 4 fill the buffer exactly, so this write is still allowed.
    w.WriteInt16(-1);
    EXPECT_EQ(b.size(), 6);

    b.SetPosition(4);
    auto& r = b.binaryReader();
    // Two bytes are left. A typed read needs all of its bytes and fails without moving, while
    // ReadBytes below settles for the two.
    EXPECT_EQ(ErrorOf([&] { r.ReadInt32(); }), "Unable to read beyond the end of the stream.");
    EXPECT_EQ(b.Position(), 4);
    EXPECT_EQ(r.ReadBytes(10).size(), 2u);  // what is left
    EXPECT_EQ(ErrorOf([&] { b.SetPosition(7); }), "Stream position out of range: 7");

    // A string whose length prefix claims more than the buffer holds.
    b.ClearBuffer();
    // As a length prefix 0x7F means 127 bytes, but five follow it. The position must return to 0,
    // so the prefix counts as unread too.
    b.GetBuffer()[0] = 0x7F;
    b.SetPosition(0);
    EXPECT_EQ(ErrorOf([&] { r.ReadString(); }), "Unable to read beyond the end of the stream.");
    EXPECT_EQ(b.Position(), 0);
}

TEST(StreamBufferTest, CopiesCheckBothRangesAndDisposeClosesTheStream) {
    StreamBuffer b(8, true, true);
    const uint8_t src[] = {1, 2, 3, 4, 5};
    // The arguments are source offset, buffer offset and count: elements 1 to 3 of src (2, 3, 4)
    // land in bytes 5 to 7.
    b.CopyFrom(src, 1, 5, 3);
    EXPECT_EQ(b.GetBuffer()[5], 2);
    EXPECT_EQ(b.GetBuffer()[7], 4);
    uint8_t dst[4] = {};
    // Here the buffer offset comes first: bytes 6 and 7 (3, 4) go to dst[1] and dst[2].
    b.CopyTo(dst, 6, 1, 2);
    EXPECT_EQ(dst[1], 3);
    EXPECT_EQ(dst[2], 4);
    EXPECT_NE(ErrorOf([&] { b.CopyFrom(src, 3, 0, 3); }), "");  // past the end of src
    EXPECT_NE(ErrorOf([&] { b.CopyFrom(src, 0, 6, 3); }), "");  // past the end of the buffer
    // dst holds four elements and 2 + 3 = 5 passes its end; the next line tries a negative offset.
    EXPECT_NE(ErrorOf([&] { b.CopyTo(dst, 0, 2, 3); }), "");
    EXPECT_NE(ErrorOf([&] { b.CopyTo(dst, -1, 0, 1); }), "");

    // The writer is fetched before Dispose because the reference must stay usable afterwards and
    // report the closed stream.
    auto& w = b.binaryWriter();
    b.Dispose();
    EXPECT_EQ(ErrorOf([&] { w.WriteByte(1); }), "Cannot access a closed Stream.");
}

TEST_F(StreamBufferPoolTest, ArraysComeBackZeroedByExactSize) {
    Bytes a = StreamBufferPool::GetBuffer(16);
    ASSERT_EQ(a.size(), 16u);
    for (auto& x : a) x = 0xAB;
    // Moving an array keeps its storage, so this address shows later whether the same array came
    // back.
    const uint8_t* storage = a.data();
    StreamBufferPool::RecycleBuffer(std::move(a));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 1);

    // One byte more isn't served from the pooled array of 16, which stays where it is.
    Bytes b17 = StreamBufferPool::GetBuffer(17);
    EXPECT_NE(b17.data(), storage);
    EXPECT_EQ(StreamBufferPool::bufferCount(), 1);

    Bytes b = StreamBufferPool::GetBuffer(16);
    EXPECT_EQ(b.data(), storage);
    EXPECT_EQ(b, Bytes(16, 0));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 0);

    EXPECT_EQ(ErrorOf([] { StreamBufferPool::GetBuffer(0); }), "expectedSize must > 0!");
    EXPECT_EQ(ErrorOf([] { StreamBufferPool::GetStream(0, true, true); }), "expectedSize must > 0!");
}

TEST_F(StreamBufferPoolTest, AtMost501ArraysAreKept) {
    std::vector<Bytes> arrays;
    // Sizes 8, 9 and 10 take turns, 167 of each in the first 501, so the limit applies to the
    // total and not to one size.
    for (int i = 0; i < 502; ++i) arrays.push_back(Bytes(size_t(8 + i % 3), 1));
    for (int i = 0; i < 501; ++i) StreamBufferPool::RecycleBuffer(std::move(arrays[size_t(i)]));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 501);
    StreamBufferPool::RecycleBuffer(std::move(arrays[501]));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 501);
}

TEST_F(StreamBufferPoolTest, DeepCopyAndCopiesOfStreamBuffers) {
    Bytes empty = StreamBufferPool::DeepCopy({});
    EXPECT_TRUE(empty.empty());
    // An empty array has no size to be asked for again, as GetBuffer refuses 0, and it isn't kept.
    StreamBufferPool::RecycleBuffer(std::move(empty));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 0);

    const uint8_t src[] = {9, 8, 7};
    EXPECT_EQ(StreamBufferPool::DeepCopy(src), (Bytes{9, 8, 7}));

    auto sb = StreamBufferPool::GetStream(6, true, true);
    sb->binaryWriter().WriteInt32(0x04030201);
    // ToArray copies the whole buffer of six, not just the four bytes written so far.
    EXPECT_EQ(sb->ToArray(), (Bytes{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(sb->ToArray(1, 2), (Bytes{2, 3}));
    EXPECT_EQ(StreamBufferPool::GetBuffer(*sb, 3, 3), (Bytes{4, 0, 0}));
    // 4 + 3 = 7 runs past the six bytes.
    EXPECT_NE(ErrorOf([&] { StreamBufferPool::GetBuffer(*sb, 4, 3); }), "");
}

TEST_F(StreamBufferPoolTest, StreamsAreClearedRewoundAndReusedFirstInFirstOut) {
    auto a = StreamBufferPool::GetStream(32, true, true);
    auto b = StreamBufferPool::GetStream(32, true, true);
    StreamBuffer* pa = a.get();
    StreamBuffer* pb = b.get();
    a->binaryWriter().WriteInt32(42);
    // The order of these two calls decides which buffer is handed out first below.
    StreamBufferPool::RecycleStream(std::move(a));
    StreamBufferPool::RecycleStream(std::move(b));
    StreamBufferPool::RecycleStream(nullptr);
    EXPECT_EQ(StreamBufferPool::streamCount(), 2);

    // The flags differ from those it was recycled with. Size picks the buffer, and the flags are
    // set anew.
    auto first = StreamBufferPool::GetStream(32, false, true);
    EXPECT_EQ(first.get(), pa);
    EXPECT_FALSE(first->canWrite());
    EXPECT_EQ(first->Position(), 0);
    // Reads 0 where 42 was written before recycling.
    EXPECT_EQ(first->binaryReader().ReadInt32(), 0);
    EXPECT_EQ(StreamBufferPool::GetStream(32, true, true).get(), pb);
    EXPECT_EQ(StreamBufferPool::streamCount(), 0);

    first->Dispose();
    StreamBufferPool::RecycleStream(std::move(first));  // a disposed buffer is not kept
    EXPECT_EQ(StreamBufferPool::streamCount(), 0);
}

TEST_F(StreamBufferPoolTest, ManyThreadsShareThePoolWithoutLosingArrays) {
    constexpr int kThreads = 8, kRounds = 2000;
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &bad] {
            for (int i = 0; i < kRounds; ++i) {
                // The sizes run from 16 to 19 and are shifted by the thread number, so threads
                // keep taking over each other's arrays.
                int size = 16 + (i + t) % 4;
                Bytes b = StreamBufferPool::GetBuffer(size);
                if (int(b.size()) != size) ++bad;
                // A value other than zero means that the array wasn't cleared, or that another
                // thread still writes to it.
                for (auto x : b)
                    if (x != 0) ++bad;
                // t + 1 is never zero, so a leftover from thread 0 shows up as well.
                std::fill(b.begin(), b.end(), uint8_t(t + 1));
                StreamBufferPool::RecycleBuffer(std::move(b));
                auto s = StreamBufferPool::GetStream(64, true, true);
                s->binaryWriter().WriteInt32(i);
                StreamBufferPool::RecycleStream(std::move(s));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    // A thread holds one array at a time, so a size can have at most 8 arrays in use at once, and
    // four sizes make 32.
    EXPECT_LE(StreamBufferPool::bufferCount(), kThreads * 4);  // at most one per thread and size
    EXPECT_LE(StreamBufferPool::streamCount(), kThreads);
}

}  // namespace
