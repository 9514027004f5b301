#pragma once
// The keys a player may name in Config.ini, by SDL's names, as the virtual-key codes that both
// backends deliver. Windows gives one code to the left and the right Ctrl, Alt and Shift and
// tells them apart in lParam (the extended-key bit, the scan code); the SDL backend fills those
// bits the same way.
#include <cstdint>
#include <string>
#include <vector>

enum class KeySide : uint8_t { Either, Left, Right };

struct KeyChoice {
    uintptr_t virtualKey = 0;
    KeySide side = KeySide::Either;
    bool operator==(const KeyChoice& other) const {
        return virtualKey == other.virtualKey && side == other.side;
    }
};

constexpr uintptr_t VKEY_TAB = 9;
constexpr uintptr_t VKEY_SHIFT = 16;
constexpr uintptr_t VKEY_CONTROL = 17;
constexpr uintptr_t VKEY_ALT = 18;
constexpr uintptr_t VKEY_LEFT = 37;
constexpr uintptr_t VKEY_UP = 38;
constexpr uintptr_t VKEY_RIGHT = 39;
constexpr uintptr_t VKEY_DOWN = 40;
constexpr intptr_t KEY_EXTENDED = 1 << 24;   // lParam: the right-hand Ctrl or Alt
constexpr uint32_t SCAN_RIGHT_SHIFT = 0x36;  // lParam bits 16..23 of the right Shift
constexpr uintptr_t VKEY_F1 = 0x70;
constexpr uintptr_t VKEY_P = 'P';

constexpr intptr_t KEY_WAS_DOWN = 0x40000000;  // lParam bit 30: an auto-repeat

// "RCtrl", "Right Ctrl", "W", "Up", "Space", "Keypad 8"...: case, spaces and underscores do not
// count. False for a name no key has.
bool keyByName(const std::string& name, KeyChoice& key);
// "RIGHT CTRL", "W", "UP": how the help page names the key.
std::string keyLabel(const KeyChoice& key);
// Whether a key message's code and lParam are this key.
bool keyMatches(const KeyChoice& key, uintptr_t virtualKey, intptr_t lParam);
bool anyKeyMatches(const std::vector<KeyChoice>& keys, uintptr_t virtualKey, intptr_t lParam);
