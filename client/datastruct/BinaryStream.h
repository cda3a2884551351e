// A fixed-capacity in-memory stream with a little-endian binary reader and writer over it.
// The stream never grows: it covers exactly the bytes it was made over. Reads past the end
// and writes that do not fit raise std::out_of_range; nothing is read or written then.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace client {

using Bytes = std::vector<uint8_t>;

class MemStream {
public:
    explicit MemStream(std::span<uint8_t> storage) : m_data(storage) {}

    int Length() const { return int(m_data.size()); }
    int Position() const { return m_pos; }
    // 0 <= offset <= Length, else std::out_of_range.
    void SetPosition(int offset);
    enum class SeekOrigin { Begin, Current, End };
    int Seek(int offset, SeekOrigin origin);

    // Reads up to count bytes into dst; returns how many were read (0 at the end).
    int Read(uint8_t* dst, int count);
    int ReadByte();  // -1 at the end
    // Writes all of src or raises "Memory stream is not expandable." (nothing written).
    void Write(std::span<const uint8_t> src);
    void WriteByte(uint8_t b);

    std::span<uint8_t> GetBuffer() const { return m_data; }
    bool closed() const { return m_closed; }
    void Close() { m_closed = true; }
    // Raises "Cannot access a closed Stream." once closed.
    void CheckOpen() const;

private:
    std::span<uint8_t> m_data;
    int m_pos = 0;
    bool m_closed = false;
};

class BinaryReader {
public:
    explicit BinaryReader(MemStream& s) : m_s(&s) {}
    MemStream& BaseStream() const { return *m_s; }

    bool ReadBoolean();
    uint8_t ReadByte();
    int8_t ReadSByte();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // Up to count bytes (fewer at the end of the stream).
    Bytes ReadBytes(int count);
    // A 7-bit encoded length prefix followed by that many UTF-8 bytes.
    std::string ReadString();
    int Read7BitEncodedInt();

private:
    void Fill(uint8_t* dst, int n);
    MemStream* m_s;
};

class BinaryWriter {
public:
    explicit BinaryWriter(MemStream& s) : m_s(&s) {}
    MemStream& BaseStream() const { return *m_s; }

    void WriteBoolean(bool v);
    void WriteByte(uint8_t v);
    void WriteSByte(int8_t v);
    void WriteInt16(int16_t v);
    void WriteUInt16(uint16_t v);
    void WriteInt32(int32_t v);
    void WriteUInt32(uint32_t v);
    void WriteInt64(int64_t v);
    void WriteUInt64(uint64_t v);
    void WriteSingle(float v);
    void WriteDouble(double v);
    void WriteBytes(std::span<const uint8_t> bytes);
    // A 7-bit encoded length prefix followed by the UTF-8 bytes of s.
    void WriteString(std::string_view s);
    void Write7BitEncodedInt(int value);
    int Seek(int offset, MemStream::SeekOrigin origin) { return m_s->Seek(offset, origin); }
    void Flush() {}
    void Close() { m_closed = true; }
    bool closed() const { return m_closed; }

private:
    MemStream* m_s;
    bool m_closed = false;
};

}  // namespace client
