#pragma once
#include <cstdint>

struct MessageHeader {
    int16_t code = 0;
    int16_t length = 0;
};

constexpr int32_t MESSAGE_HEADER_SIZE = 4;

// A cursor over one message in a caller's buffer: header at base, payload after it.
// Fields are little-endian on the wire whatever the machine.
struct Packet {
    void begin(uint8_t* at);
    void putByte(uint8_t value);
    void putInt(int32_t value);
    int32_t finish(int16_t code);
    int32_t readHeader(int16_t& code, int16_t& length);
    void getByte(uint8_t& value);
    void getInt(int32_t& value);

    uint8_t* base = nullptr;
    uint8_t* cursor = nullptr;
};
