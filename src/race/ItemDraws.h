#pragma once
#include <cstdint>

// The item draws of one race: a generator seeded once at the start, so that a race with the
// same seed and the same inputs draws the same items.
class ItemDraws {
public:
    void seed(uint32_t value) {
        first = value;
        state = value;
    }
    uint32_t seedValue() const { return first; }
    uint32_t stateValue() const { return state; }
    uint32_t next() {
        state += 0x9E3779B9u;
        uint32_t z = state;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }

private:
    uint32_t first = 0;
    uint32_t state = 0;
};
