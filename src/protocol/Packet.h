#pragma once
#include <cstdint>

struct MessageHeader {
    int16_t code = 0;
    int16_t length = 0;
};

constexpr int32_t MESSAGE_HEADER_SIZE = 4;
// A header's length field is 16-bit signed: no message is longer than this.
constexpr int32_t MAX_MESSAGE_SIZE = MESSAGE_HEADER_SIZE + 32767;

// A cursor over one message in a caller's buffer: header at base, payload after it.
// Fields are little-endian on the wire whatever the machine. No access goes past `end`: a put
// that does not fit writes nothing, a get past the end reads 0, and either sets `overrun`.
// Once a header is read, the gets end where its payload ends.
struct Packet {
    void begin(uint8_t* at, int32_t size = MAX_MESSAGE_SIZE);
    void putByte(uint8_t value);
    void putInt(int32_t value);
    int32_t finish(int16_t code);
    int32_t readHeader(int16_t& code, int16_t& length);
    bool getByte(uint8_t& value);
    bool getInt(int32_t& value);
    // Bytes left between the cursor and the end.
    int32_t remaining() const { return static_cast<int32_t>(end - cursor); }

    uint8_t* base = nullptr;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
    bool overrun = false;
};
