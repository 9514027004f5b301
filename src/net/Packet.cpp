/*
 * Writes or reads one message through two pointers: base stays at the header while cursor walks
 * the payload. A writer calls begin, the puts, then finish; a reader calls begin, readHeader, then
 * the gets in the order of the puts. Nothing here checks bounds, so the caller must provide the
 * room and compare the length first.
 */
#include "net/Packet.h"

// Fields go byte by byte so the wire stays little-endian on any machine and no access is
// unaligned.

void Packet::begin(uint8_t* at) {
    base = at;
    cursor = at + MESSAGE_HEADER_SIZE;
}

void Packet::putByte(uint8_t value) { *cursor++ = value; }

void Packet::putInt(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        *cursor++ = static_cast<uint8_t>(bits >> shift);
    }
}

static void storeShort(uint8_t* at, int16_t value) {
    const uint16_t bits = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
}

static int16_t loadShort(const uint8_t* at) {
    // Going through uint16_t keeps the sign: bytes FF FF load as -1.
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

int32_t Packet::finish(int16_t code) {
    // The length is known only once the fields are in, so the header is written last. An int and a
    // byte move cursor to base + 9: payload 5, total 9.
    const int32_t payloadLength = static_cast<int32_t>(cursor - base) - MESSAGE_HEADER_SIZE;
    storeShort(base, code);
    storeShort(base + 2, static_cast<int16_t>(payloadLength));
    return payloadLength + MESSAGE_HEADER_SIZE;
}

int32_t Packet::readHeader(int16_t& code, int16_t& length) {
    code = loadShort(base);
    length = loadShort(base + 2);
    return length + MESSAGE_HEADER_SIZE;
}

void Packet::getByte(uint8_t& value) { value = *cursor++; }

void Packet::getInt(int32_t& value) {
    uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        bits |= static_cast<uint32_t>(*cursor++) << shift;
    }
    value = static_cast<int32_t>(bits);
}
