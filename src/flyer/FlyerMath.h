#pragma once
#include <cstdint>
#include <limits>

// Some flyer fields hold the peer's numbers (the rival's position and health), so the arithmetic
// on them saturates instead of overflowing.
inline int32_t addSaturated(int32_t a, int64_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// Positions far outside any surface all clip the same way; keeping them within this range keeps
// the platform's clipping arithmetic away from overflow.
inline int clampToDrawRange(int64_t value) {
    constexpr int64_t limit = int64_t{1} << 24;
    if (value < -limit) return static_cast<int>(-limit);
    if (value > limit) return static_cast<int>(limit);
    return static_cast<int>(value);
}
