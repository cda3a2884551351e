// A fixed-size byte buffer with a stream, a binary reader and a binary writer over it,
// each created on first use. One user at a time; the pool (StreamBufferPool) is what
// threads share.
#pragma once

#include <memory>
#include <span>

#include "datastruct/BinaryStream.h"

namespace client {

class StreamBuffer {
public:
    // bufferSize <= 0 raises "expectedSize must > 0!" (std::invalid_argument).
    StreamBuffer(int bufferSize, bool canWrite, bool canRead);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // canWrite false on an empty buffer raises "bufferSize must > 0 when can not write".
    void SetOperate(bool canWrite, bool canRead);
    bool canWrite() const { return m_canWrite; }
    bool canRead() const { return m_canRead; }
    void SetCanWrite(bool v) { m_canWrite = v; }
    void SetCanRead(bool v) { m_canRead = v; }
    int size() const { return int(mBuffer.size()); }

    // Created on first use. memStream raises "The stream buffer can not read and can not
    // write!" when both flags are off; binaryReader "The stream buffer can not read!" without
    // canRead; binaryWriter "The stream buffer can not write!" without canWrite (std::logic_error).
    MemStream& memStream();
    BinaryReader& binaryReader();
    BinaryWriter& binaryWriter();

    // Byte ranges outside either array raise std::out_of_range; nothing is copied then.
    void CopyFrom(std::span<const uint8_t> src, int srcOffset, int dstOffest, int length);
    void CopyTo(std::span<uint8_t> dst, int srcOffset, int dstOffest, int length) const;

    int Position();
    void SetPosition(int offset);

    // Pooled copies (StreamBufferPool::GetBuffer): give them back with RecycleBuffer.
    Bytes ToArray() const;
    Bytes ToArray(int start, int length) const;

    // The storage itself (not a copy); its size never changes.
    std::span<uint8_t> GetBuffer() { return mBuffer; }
    std::span<const uint8_t> GetBuffer() const { return mBuffer; }

    void ClearBuffer();
    // Stream position back to 0 (nothing to do while the stream was never used).
    void ResetStream();
    // Closes the writer and the stream, if they were created; later use of them raises
    // "Cannot access a closed Stream.". The pool does not take a disposed buffer back.
    void Dispose();
    bool disposed() const { return m_disposed; }

private:
    Bytes mBuffer;
    std::unique_ptr<MemStream> mMemStream;
    std::unique_ptr<BinaryReader> mBinaryReader;
    std::unique_ptr<BinaryWriter> mBinaryWriter;
    bool m_canWrite = false;
    bool m_canRead = false;
    bool m_disposed = false;
};

}  // namespace client
