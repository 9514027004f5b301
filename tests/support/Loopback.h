#pragma once
#include <cstdint>

// 127.0.0.1 as the socket functions take an address: one name for every test program, whose
// files share batches of the unity build.
constexpr uint32_t LOOPBACK = 0x7F000001;
