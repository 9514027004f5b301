/*
 * Writes and reads one message in place through a cursor that moves only when a field fits. A
 * writer calls begin, the puts, then finish, which fills in the header last because the payload
 * length is known only then. A reader calls begin, readHeader, then the gets. A failure sets
 * overrun until the next begin.
 */
#include "protocol/Packet.h"

// Fields go byte by byte so the wire stays little-endian on any machine and no access is
// unaligned.

namespace {

void storeShort(uint8_t* at, int16_t value) {
    const uint16_t bits = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
}

int16_t loadShort(const uint8_t* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

}  // namespace

void Packet::begin(uint8_t* at, int32_t size) {
    base = at;
    end = at + (size > 0 ? size : 0);
    // With no room for a header the cursor starts at the end, so each put or get fails.
    cursor = size >= MESSAGE_HEADER_SIZE ? at + MESSAGE_HEADER_SIZE : end;
    overrun = size < MESSAGE_HEADER_SIZE;
}

void Packet::putByte(uint8_t value) {
    if (remaining() < 1) {
        overrun = true;
        return;
    }
    *cursor++ = value;
}

void Packet::putInt(int32_t value) {
    if (remaining() < 4) {
        overrun = true;
        return;
    }
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        *cursor++ = static_cast<uint8_t>(bits >> shift);
    }
}

int32_t Packet::finish(int16_t code) {
    if (end - base < MESSAGE_HEADER_SIZE) {
        overrun = true;
        return 0;
    }
    // After begin, one byte and one int give a length of 5 and a return of 9.
    const int32_t payloadLength = static_cast<int32_t>(cursor - base) - MESSAGE_HEADER_SIZE;
    storeShort(base, code);
    storeShort(base + 2, static_cast<int16_t>(payloadLength));
    return payloadLength + MESSAGE_HEADER_SIZE;
}

int32_t Packet::readHeader(int16_t& code, int16_t& length) {
    if (end - base < MESSAGE_HEADER_SIZE) {
        overrun = true;
        code = 0;
        length = 0;
        return MESSAGE_HEADER_SIZE;
    }
    code = loadShort(base);
    length = loadShort(base + 2);
    // The payload's own length bounds the reads, so a field never comes from the next message.
    const int32_t payload = length > 0 ? length : 0;
    // The payload is counted from the cursor, so the header must be read before any get. The end
    // only moves inward: a length of 100 with 10 bytes left changes nothing.
    if (end - cursor > payload) {
        end = cursor + payload;
    }
    return length + MESSAGE_HEADER_SIZE;
}

bool Packet::getByte(uint8_t& value) {
    if (remaining() < 1) {
        overrun = true;
        value = 0;
        return false;
    }
    value = *cursor++;
    return true;
}

bool Packet::getInt(int32_t& value) {
    if (remaining() < 4) {
        // With 3 bytes left none is taken, so a later getByte can still succeed.
        overrun = true;
        value = 0;
        return false;
    }
    uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        bits |= static_cast<uint32_t>(*cursor++) << shift;
    }
    value = static_cast<int32_t>(bits);
    return true;
}
