#pragma once
// What the player flies with besides the mouse: the keys of the [Keys] section of Config.ini and
// a gamepad's buttons, held together with the mouse's left button as one climb.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/KeyNames.h"

constexpr const char* KEYS_SECTION = "Keys";
constexpr const char* DEFAULT_CLIMB_KEYS = "Up,W";
constexpr const char* DEFAULT_BOOST_KEYS = "Space";
constexpr const char* DEFAULT_ITEM_KEYS = "RCtrl,X";

enum class FlyAction : uint8_t { None, Climb, Boost, Item };

struct KeyBindings {
    std::vector<KeyChoice> climb;
    std::vector<KeyChoice> boost;
    std::vector<KeyChoice> item;
    // What the help page says for each: "UP OR W".
    std::string climbLabel() const;
    std::string boostLabel() const;
    std::string itemLabel() const;
    FlyAction actionOf(uintptr_t virtualKey, intptr_t lParam) const;
};

// A comma-separated list of key names; false (and the first name no key has) when one is
// unknown or the list is empty.
bool parseKeyList(const std::string& text, std::vector<KeyChoice>& keys, std::string& unknown);

// The bindings of the file's [Keys] section; an entry with a name no key has keeps its default,
// and each such entry gets one line in `problems`.
KeyBindings loadKeyBindings(const std::string& settingsFile, std::vector<std::string>& problems);
KeyBindings defaultKeyBindings();

// Which inputs hold the climb and the boost: the mouse's left button, each climb or boost key,
// each pad button. The race's lift starts with the first and ends with the last, so the race and
// the rival see one climb whatever holds it.
constexpr uint32_t INPUT_MOUSE = 0x10000;
constexpr uint32_t INPUT_PAD = 0x20000;  // + the pad's button
constexpr uint32_t inputOfKey(uintptr_t virtualKey) {
    return static_cast<uint32_t>(virtualKey & 0xFFFF);
}
constexpr uint32_t inputOfPad(uint32_t button) { return INPUT_PAD + (button & 0xFFFF); }

class HeldInputs {
public:
    // True when this input is the first to hold.
    bool press(uint32_t input);
    // True when this input held and was the last.
    bool release(uint32_t input);
    bool held() const { return !inputs.empty(); }
    bool holds(uint32_t input) const;
    void clear() { inputs.clear(); }

private:
    std::vector<uint32_t> inputs;
};
