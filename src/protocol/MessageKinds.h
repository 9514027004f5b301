#pragma once
#include <cstdint>

// What callers ask each side to send; each side turns a kind into a wire code of its direction.
constexpr uint32_t MSG_CRAFT = 0;
constexpr uint32_t MSG_READY = 1;
constexpr uint32_t MSG_LIFT = 2;
constexpr uint32_t MSG_BOOST = 3;
constexpr uint32_t MSG_CRASH = 4;
constexpr uint32_t MSG_START = 5;
constexpr uint32_t MSG_ITEM = 6;
constexpr uint32_t MSG_OUT = 7;
constexpr uint32_t MSG_LEAVE = 8;
constexpr uint32_t MSG_YOU_OUT = 9;
constexpr uint32_t MSG_HEALTH = 10;
constexpr uint32_t MSG_MAP = 11;
constexpr uint32_t MSG_POSITION = 12;
constexpr uint32_t MSG_KIND_COUNT = 13;

constexpr uint16_t HOST_PORT = 7777;
