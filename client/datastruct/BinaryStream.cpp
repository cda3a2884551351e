/*
 * Reads and writes binary values over a fixed-size byte stream. BinaryReader and BinaryWriter keep
 * no position of their own; both move the one held by MemStream, so sharing a stream means sharing
 * its position. Multi-byte numbers are little-endian whatever the host's byte order, and strings
 * carry a 7-bit encoded byte count in front. Writing past the end throws, since the stream does
 * not grow.
 */
#include "datastruct/BinaryStream.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace client {
namespace {
const char* kEnd = "Unable to read beyond the end of the stream.";

template <class T>
T LoadLE(const uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    // Built in the unsigned type so that sign bits do not disturb the shifts. For int16_t, bytes
    // 34 12 give 0x34, then 0x34 | 0x1200 = 0x1234.
    U v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = U(v | (U(p[i]) << (8 * i)));
    return T(v);
}

template <class T>
void StoreLE(uint8_t* p, T value) {
    using U = std::make_unsigned_t<T>;
    U v = U(value);
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

void MemStream::CheckOpen() const {
    if (m_closed) throw std::logic_error("Cannot access a closed Stream.");
}

void MemStream::SetPosition(int offset) {
    CheckOpen();
    // An offset equal to Length() is allowed: it is the end position, where ReadByte returns -1.
    if (offset < 0 || offset > Length())
        throw std::out_of_range("Stream position out of range: " + std::to_string(offset));
    m_pos = offset;
}

int MemStream::Seek(int offset, SeekOrigin origin) {
    // The sum is made in 64 bits so that it cannot overflow int before the range check. With
    // length 10, End and -4 give 6.
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? m_pos : Length();
    int64_t target = base + offset;
    if (target < 0 || target > Length())
        throw std::out_of_range("Stream position out of range: " + std::to_string(target));
    SetPosition(int(target));
    return m_pos;
}

int MemStream::Read(uint8_t* dst, int count) {
    CheckOpen();
    if (count < 0) throw std::out_of_range("count must be >= 0");
    // A request beyond the end is cut short, so callers must use the returned count; it is 0 at
    // the end.
    int n = std::min(count, Length() - m_pos);
    if (n > 0) std::memcpy(dst, m_data.data() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

int MemStream::ReadByte() {
    CheckOpen();
    if (m_pos >= Length()) return -1;
    return m_data[size_t(m_pos++)];
}

void MemStream::Write(std::span<const uint8_t> src) {
    CheckOpen();
    if (src.size() > size_t(Length() - m_pos)) throw std::out_of_range("Memory stream is not expandable.");
    // memmove rather than memcpy, as src may overlap the stream's own bytes. The room was checked
    // above, so a write is done whole or not at all.
    if (!src.empty()) std::memmove(m_data.data() + m_pos, src.data(), src.size());
    m_pos += int(src.size());
}

void MemStream::WriteByte(uint8_t b) {
    CheckOpen();
    if (m_pos >= Length()) throw std::out_of_range("Memory stream is not expandable.");
    m_data[size_t(m_pos++)] = b;
}

// --- reader ---

void BinaryReader::Fill(uint8_t* dst, int n) {
    MemStream& s = *m_s;
    s.CheckOpen();
    if (s.Length() - s.Position() < n) throw std::out_of_range(kEnd);  // nothing consumed
    s.Read(dst, n);
}

bool BinaryReader::ReadBoolean() {
    return ReadByte() != 0;
}
uint8_t BinaryReader::ReadByte() {
    uint8_t b;
    Fill(&b, 1);
    return b;
}
int8_t BinaryReader::ReadSByte() {
    return int8_t(ReadByte());
}

// Fill throws before copying when too few bytes remain, so LoadLE never sees a partly filled
// buffer.
#define VX_READ(T, Name)         \
    T BinaryReader::Name() {     \
        uint8_t b[sizeof(T)];    \
        Fill(b, int(sizeof(T))); \
        return LoadLE<T>(b);     \
    }
VX_READ(int16_t, ReadInt16)
VX_READ(uint16_t, ReadUInt16)
VX_READ(int32_t, ReadInt32)
VX_READ(uint32_t, ReadUInt32)
VX_READ(int64_t, ReadInt64)
VX_READ(uint64_t, ReadUInt64)
#undef VX_READ

float BinaryReader::ReadSingle() {
    return std::bit_cast<float>(ReadUInt32());
}
double BinaryReader::ReadDouble() {
    return std::bit_cast<double>(ReadUInt64());
}

Bytes BinaryReader::ReadBytes(int count) {
    if (count < 0) throw std::out_of_range("count must be >= 0");
    // Unlike the fixed-width reads, this returns a shorter result at the end of the stream instead
    // of throwing.
    int n = std::min(count, m_s->Length() - m_s->Position());
    Bytes out(size_t(std::max(n, 0)));
    if (n > 0) m_s->Read(out.data(), n);
    return out;
}

int BinaryReader::Read7BitEncodedInt() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        uint8_t b = ReadByte();
        // The fifth byte has room for only the top 4 of 32 bits, so anything above 0x0F is
        // rejected, including a continuation flag.
        if (shift == 28 && b > 0x0F) throw std::out_of_range("Bad 7-bit encoded integer.");
        // Low groups come first: AC 02 gives 44, then 44 | (2 << 7) = 300.
        value |= uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return int(value);
    }
    throw std::out_of_range("Bad 7-bit encoded integer.");
}

std::string BinaryReader::ReadString() {
    m_s->CheckOpen();
    // Remembered so that a bad prefix or missing text puts the position back, leaving a failed
    // read with nothing consumed.
    int start = m_s->Position();
    int len;
    try {
        len = Read7BitEncodedInt();
    } catch (...) {
        m_s->SetPosition(start);
        throw;
    }
    // The prefix can decode to a negative number: FF FF FF FF 0F gives -1. Checking before the
    // allocation also stops a huge length from reserving memory.
    if (len < 0 || len > m_s->Length() - m_s->Position()) {
        m_s->SetPosition(start);
        throw std::out_of_range(kEnd);
    }
    std::string out(size_t(len), '\0');
    if (len > 0) m_s->Read(reinterpret_cast<uint8_t*>(out.data()), len);
    return out;
}

// --- writer ---

void BinaryWriter::WriteBoolean(bool v) {
    WriteByte(v ? 1 : 0);
}
void BinaryWriter::WriteByte(uint8_t v) {
    m_s->WriteByte(v);
}
void BinaryWriter::WriteSByte(int8_t v) {
    m_s->WriteByte(uint8_t(v));
}

#define VX_WRITE(T, Name)                                   \
    void BinaryWriter::Name(T v) {                          \
        uint8_t b[sizeof(T)];                               \
        StoreLE<T>(b, v);                                   \
        m_s->Write(std::span<const uint8_t>(b, sizeof(T))); \
    }
VX_WRITE(int16_t, WriteInt16)
VX_WRITE(uint16_t, WriteUInt16)
VX_WRITE(int32_t, WriteInt32)
VX_WRITE(uint32_t, WriteUInt32)
VX_WRITE(int64_t, WriteInt64)
VX_WRITE(uint64_t, WriteUInt64)
#undef VX_WRITE

void BinaryWriter::WriteSingle(float v) {
    WriteUInt32(std::bit_cast<uint32_t>(v));
}
void BinaryWriter::WriteDouble(double v) {
    WriteUInt64(std::bit_cast<uint64_t>(v));
}
void BinaryWriter::WriteBytes(std::span<const uint8_t> bytes) {
    m_s->Write(bytes);
}

void BinaryWriter::Write7BitEncodedInt(int value) {
    uint8_t tmp[5];
    int n = 0;
    // Going through unsigned makes the right shift end at zero for negative values too; -1 takes
    // all five bytes of tmp. For 300 the loop stores AC, leaves v = 2, and 02 follows.
    uint32_t v = uint32_t(value);
    while (v >= 0x80) {
        tmp[n++] = uint8_t(v | 0x80);
        v >>= 7;
    }
    tmp[n++] = uint8_t(v);
    m_s->Write(std::span<const uint8_t>(tmp, size_t(n)));
}

void BinaryWriter::WriteString(std::string_view s) {
    if (s.size() > size_t(INT32_MAX)) throw std::out_of_range("String too long.");
    // All or nothing: check the room for prefix and text first.
    int prefix = 1;
    // Counts the bytes that Write7BitEncodedInt will produce, so the two loops must agree. A
    // 200-byte text needs a 2-byte prefix, 202 bytes in total.
    for (uint32_t v = uint32_t(s.size()); v >= 0x80; v >>= 7) ++prefix;
    if (size_t(m_s->Length() - m_s->Position()) < size_t(prefix) + s.size())
        throw std::out_of_range("Memory stream is not expandable.");
    Write7BitEncodedInt(int(s.size()));
    m_s->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

}  // namespace client
