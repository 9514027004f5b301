/*
 * Turns a key name typed by a player into a virtual-key code with a side, turns such a choice back
 * into a label, and tells whether a key message fits one. Names are first folded to one spelling,
 * then tried as a single letter or digit, as a table entry, and last as a keypad digit or function
 * key, whose codes are computed. Labels come from the same table and the same code ranges, so a
 * key added to one direction needs its counterpart in the other. Nothing here keeps state between
 * calls.
 */
#include "shell/KeyNames.h"

#include <cctype>

namespace {

struct NamedKey {
    const char* name;  // as compared: lower case, no spaces or underscores
    uintptr_t virtualKey;
    // Left or Right limits the match to that one of the pair; Either takes both.
    KeySide side;
    const char* label;
};

// The first name of a key gives its label; the others are SDL's other spellings.
constexpr NamedKey NAMED_KEYS[] = {
    {"up", VKEY_UP, KeySide::Either, "UP"},
    {"down", VKEY_DOWN, KeySide::Either, "DOWN"},
    {"left", VKEY_LEFT, KeySide::Either, "LEFT"},
    {"right", VKEY_RIGHT, KeySide::Either, "RIGHT"},
    {"space", 32, KeySide::Either, "SPACE"},
    {"return", 13, KeySide::Either, "ENTER"},
    {"enter", 13, KeySide::Either, "ENTER"},
    {"tab", VKEY_TAB, KeySide::Either, "TAB"},
    {"backspace", 8, KeySide::Either, "BACKSPACE"},
    {"rctrl", VKEY_CONTROL, KeySide::Right, "RIGHT CTRL"},
    {"rightctrl", VKEY_CONTROL, KeySide::Right, "RIGHT CTRL"},
    {"lctrl", VKEY_CONTROL, KeySide::Left, "LEFT CTRL"},
    {"leftctrl", VKEY_CONTROL, KeySide::Left, "LEFT CTRL"},
    {"ctrl", VKEY_CONTROL, KeySide::Either, "CTRL"},
    {"rshift", VKEY_SHIFT, KeySide::Right, "RIGHT SHIFT"},
    {"rightshift", VKEY_SHIFT, KeySide::Right, "RIGHT SHIFT"},
    {"lshift", VKEY_SHIFT, KeySide::Left, "LEFT SHIFT"},
    {"leftshift", VKEY_SHIFT, KeySide::Left, "LEFT SHIFT"},
    {"shift", VKEY_SHIFT, KeySide::Either, "SHIFT"},
    {"ralt", VKEY_ALT, KeySide::Right, "RIGHT ALT"},
    {"rightalt", VKEY_ALT, KeySide::Right, "RIGHT ALT"},
    {"lalt", VKEY_ALT, KeySide::Left, "LEFT ALT"},
    {"leftalt", VKEY_ALT, KeySide::Left, "LEFT ALT"},
    {"alt", VKEY_ALT, KeySide::Either, "ALT"},
    {"insert", 45, KeySide::Either, "INSERT"},
    {"delete", 46, KeySide::Either, "DELETE"},
    {"home", 36, KeySide::Either, "HOME"},
    {"end", 35, KeySide::Either, "END"},
    {"pageup", 33, KeySide::Either, "PAGE UP"},
    {"pagedown", 34, KeySide::Either, "PAGE DOWN"},
    {",", 188, KeySide::Either, ","},
    {"comma", 188, KeySide::Either, ","},
    {".", 190, KeySide::Either, "."},
    {"period", 190, KeySide::Either, "."},
    {"/", 191, KeySide::Either, "/"},
    {"slash", 191, KeySide::Either, "/"},
    {";", 186, KeySide::Either, ";"},
    {"semicolon", 186, KeySide::Either, ";"},
    {"'", 222, KeySide::Either, "'"},
    {"quote", 222, KeySide::Either, "'"},
    {"[", 219, KeySide::Either, "["},
    {"leftbracket", 219, KeySide::Either, "["},
    {"]", 221, KeySide::Either, "]"},
    {"rightbracket", 221, KeySide::Either, "]"},
    {"\\", 220, KeySide::Either, "\\"},
    {"backslash", 220, KeySide::Either, "\\"},
    {"`", 192, KeySide::Either, "`"},
    {"backquote", 192, KeySide::Either, "`"},
    {"-", 189, KeySide::Either, "-"},
    {"minus", 189, KeySide::Either, "-"},
    {"=", 187, KeySide::Either, "="},
    {"equals", 187, KeySide::Either, "="},
    {"keypad+", 107, KeySide::Either, "KEYPAD +"},
    {"kpplus", 107, KeySide::Either, "KEYPAD +"},
    {"keypad-", 109, KeySide::Either, "KEYPAD -"},
    {"kpminus", 109, KeySide::Either, "KEYPAD -"},
    {"keypad*", 106, KeySide::Either, "KEYPAD *"},
    {"kpmultiply", 106, KeySide::Either, "KEYPAD *"},
    {"keypad/", 111, KeySide::Either, "KEYPAD /"},
    {"kpdivide", 111, KeySide::Either, "KEYPAD /"},
    {"keypad.", 110, KeySide::Either, "KEYPAD ."},
    {"kpperiod", 110, KeySide::Either, "KEYPAD ."},
};

// Brings the spellings of a name together: "Right Ctrl" and "right_ctrl" both become "rightctrl".
// A table name holding a capital, space or underscore could never be found.
std::string folded(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == ' ' || c == '_' || c == '\t') continue;
        // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte
        // can be.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// "keypad8" / "kp8" / "kp_8".
bool keypadDigit(const std::string& name, uintptr_t& virtualKey) {
    std::string rest;
    if (name.rfind("keypad", 0) == 0) {
        rest = name.substr(6);
    } else if (name.rfind("kp", 0) == 0) {
        rest = name.substr(2);
    }
    // Without either prefix `rest` is still empty and is refused here, as are "kp" alone and
    // "kp12".
    if (rest.size() != 1 || rest[0] < '0' || rest[0] > '9') return false;
    // The keypad digits have consecutive codes from 96, so "kp8" gives 96 + 8 = 104.
    virtualKey = 96 + static_cast<uintptr_t>(rest[0] - '0');
    return true;
}

// "f1" .. "f12".
bool functionKey(const std::string& name, uintptr_t& virtualKey) {
    // Two or three characters leave room for one or two digits, so `number` cannot overflow.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return false;
    int number = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + (name[i] - '0');
    }
    if (number < 1 || number > 12) return false;
    // "f12" gives 0x70 + 11 = 0x7B, the upper end of the range keyLabel reads back.
    virtualKey = 0x70 + static_cast<uintptr_t>(number - 1);
    return true;
}

}  // namespace

// On failure `key` is left as it was; an empty name fails too.
bool keyByName(const std::string& name, KeyChoice& key) {
    const std::string f = folded(name);
    if (f.size() == 1 && ((f[0] >= 'a' && f[0] <= 'z') || (f[0] >= '0' && f[0] <= '9'))) {
        // Letter codes are the capitals. A small 'a' is 97, which keyLabel would read as keypad 1.
        key = KeyChoice{static_cast<uintptr_t>(std::toupper(static_cast<unsigned char>(f[0]))),
                        KeySide::Either};
        return true;
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (f == named.name) {
            key = KeyChoice{named.virtualKey, named.side};
            return true;
        }
    }
    uintptr_t code = 0;
    // Both helpers expect the folded name, and write `code` only when they succeed.
    if (keypadDigit(f, code) || functionKey(f, code)) {
        key = KeyChoice{code, KeySide::Either};
        return true;
    }
    return false;
}

std::string keyLabel(const KeyChoice& key) {
    const uintptr_t vk = key.virtualKey;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        return std::string(1, static_cast<char>(vk));
    }
    if (vk >= 96 && vk <= 105) return "KEYPAD " + std::string(1, static_cast<char>('0' + vk - 96));
    if (vk >= 0x70 && vk <= 0x7B) return "F" + std::to_string(vk - 0x70 + 1);
    // The side must agree as well, since three entries share each modifier's code: VKEY_CONTROL is
    // "RIGHT CTRL", "LEFT CTRL" or "CTRL".
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.virtualKey == vk && named.side == key.side) return named.label;
    }
    // A code without a name still gets a label, such as "KEY 200".
    return "KEY " + std::to_string(vk);
}

bool keyMatches(const KeyChoice& key, uintptr_t virtualKey, intptr_t lParam) {
    if (key.virtualKey != virtualKey) return false;
    if (key.side == KeySide::Either) return true;
    bool right = false;
    // Shift is told apart by its scan code, not the extended bit: an lParam of 0x360001 has 0x36
    // in bits 16 to 23, so it is the right one.
    if (virtualKey == VKEY_SHIFT) {
        right = ((static_cast<uintptr_t>(lParam) >> 16) & 0xFF) == SCAN_RIGHT_SHIFT;
    } else {
        right = (lParam & KEY_EXTENDED) != 0;
    }
    return right == (key.side == KeySide::Right);
}

// An empty list matches nothing.
bool anyKeyMatches(const std::vector<KeyChoice>& keys, uintptr_t virtualKey, intptr_t lParam) {
    for (const KeyChoice& key : keys) {
        if (keyMatches(key, virtualKey, lParam)) return true;
    }
    return false;
}
