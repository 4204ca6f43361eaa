#pragma once
// Bounds-checked little-endian reading of a file held in memory. Every read that would go past
// the end throws Error with the message of the format being read, so a decoder never looks at
// a byte the file does not have.
#include <cstdint>
#include <cstring>

#include "ork/Error.h"
#include "ork/ByteOrder.h"
#include "picture/Codecs.h"

namespace imgrectify {

class TByteReader {
public:
    TByteReader(TFileBytes bytes, TMessage damagedMessage)
        : bytes_(bytes), damagedMessage_(damagedMessage) {}

    [[noreturn]] void Fail() const { throw Error(damagedMessage_); }
    TMessage DamagedMessage() const { return damagedMessage_; }
    void Require(bool condition) const {
        if (!condition) Fail();
    }

    uint64_t Size() const { return bytes_.size(); }
    uint64_t Position() const { return position_; }
    uint64_t Remaining() const { return bytes_.size() - position_; }

    void Seek(uint64_t position) {
        Require(position <= bytes_.size());
        position_ = position;
    }
    void Skip(uint64_t count) {
        Require(count <= Remaining());
        position_ += count;
    }

    uint8_t U8() { return *Take(1); }
    uint16_t U16() { return LoadU16(Take(2)); }
    uint32_t U32() { return LoadU32(Take(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }

    // The count bytes at the position, which moves past them.
    TFileBytes Bytes(uint64_t count) {
        const uint8_t* p = Take(count);
        return {p, static_cast<size_t>(count)};
    }
    // The bytes from offset to offset + length of the whole file, without moving.
    TFileBytes Slice(uint64_t offset, uint64_t length) const {
        Require(offset <= bytes_.size() && length <= bytes_.size() - offset);
        return bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
    }

private:
    const uint8_t* Take(uint64_t count) {
        Require(count <= Remaining());
        const uint8_t* p = bytes_.data() + position_;
        position_ += count;
        return p;
    }

    TFileBytes bytes_;
    TMessage damagedMessage_;
    uint64_t position_ = 0;
};

}  // namespace imgrectify
