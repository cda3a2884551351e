/*
 * Keeps one fixed block of bytes and lends out a stream, a reader and a writer that work on it in
 * place. The reader and writer are built over the same stream, so they share one position: after a
 * 4-byte write at 0, a read starts at 4 until SetPosition(0). CopyFrom and CopyTo go straight to
 * the bytes and leave that position alone.
 */
#include "datastruct/StreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "datastruct/StreamBufferPool.h"

namespace client {
namespace {
void CheckRange(size_t arraySize, int offset, int length, const char* what) {
    // Comparing length with the space left, not offset + length with the size, cannot overflow.
    // For size 10 and offset 8, length 2 passes and 3 raises; offset 10 with length 0 passes.
    if (offset < 0 || length < 0 || size_t(offset) > arraySize || size_t(length) > arraySize - size_t(offset))
        throw std::out_of_range(std::string(what) + " range out of bounds: offset " + std::to_string(offset) +
                                ", length " + std::to_string(length) + ", size " + std::to_string(arraySize));
}
}  // namespace

StreamBuffer::StreamBuffer(int bufferSize, bool canWrite, bool canRead) {
    if (bufferSize <= 0) throw std::invalid_argument("expectedSize must > 0!");
    // Filled before SetOperate, which rejects a read-only setup on an empty buffer.
    mBuffer.assign(size_t(bufferSize), 0);
    SetOperate(canWrite, canRead);
}

StreamBuffer::~StreamBuffer() = default;

void StreamBuffer::SetOperate(bool canWrite, bool canRead) {
    if (!canWrite && mBuffer.empty()) throw std::invalid_argument("bufferSize must > 0 when can not write");
    m_canWrite = canWrite;
    m_canRead = canRead;
}

MemStream& StreamBuffer::memStream() {
    if (!m_canRead && !m_canWrite)
        throw std::logic_error("The stream buffer can not read and can not write!");
    // The stream views mBuffer's storage, so mBuffer must not be resized once this exists.
    if (!mMemStream) mMemStream = std::make_unique<MemStream>(std::span<uint8_t>(mBuffer));
    return *mMemStream;
}

BinaryReader& StreamBuffer::binaryReader() {
    // Tested on every call, so a cached reader is refused too once the flag is off.
    if (!m_canRead) throw std::logic_error("The stream buffer can not read!");
    if (!mBinaryReader) mBinaryReader = std::make_unique<BinaryReader>(memStream());
    return *mBinaryReader;
}

BinaryWriter& StreamBuffer::binaryWriter() {
    if (!m_canWrite) throw std::logic_error("The stream buffer can not write!");
    if (!mBinaryWriter) mBinaryWriter = std::make_unique<BinaryWriter>(memStream());
    return *mBinaryWriter;
}

void StreamBuffer::CopyFrom(std::span<const uint8_t> src, int srcOffset, int dstOffest, int length) {
    CheckRange(src.size(), srcOffset, length, "source");
    CheckRange(mBuffer.size(), dstOffest, length, "destination");
    // memmove allows src to be a part of this same buffer.
    if (length > 0) std::memmove(mBuffer.data() + dstOffest, src.data() + srcOffset, size_t(length));
}

void StreamBuffer::CopyTo(std::span<uint8_t> dst, int srcOffset, int dstOffest, int length) const {
    CheckRange(mBuffer.size(), srcOffset, length, "source");
    CheckRange(dst.size(), dstOffest, length, "destination");
    if (length > 0) std::memmove(dst.data() + dstOffest, mBuffer.data() + srcOffset, size_t(length));
}

int StreamBuffer::Position() {
    return memStream().Position();
}
void StreamBuffer::SetPosition(int offset) {
    memStream().SetPosition(offset);
}

Bytes StreamBuffer::ToArray() const {
    return StreamBufferPool::GetBuffer(*this);
}
Bytes StreamBuffer::ToArray(int start, int length) const {
    return StreamBufferPool::GetBuffer(*this, start, length);
}

void StreamBuffer::ClearBuffer() {
    std::fill(mBuffer.begin(), mBuffer.end(), uint8_t(0));
}

void StreamBuffer::ResetStream() {
    // Uses the member directly, because memStream() would create a stream or raise when both flags
    // are off.
    if (mMemStream && !mMemStream->closed()) mMemStream->SetPosition(0);
}

void StreamBuffer::Dispose() {
    if (mBinaryWriter) mBinaryWriter->Close();
    if (mMemStream) mMemStream->Close();
    m_disposed = true;
}

}  // namespace client
