/*
 * Turns the settings file's key lists into bindings, finds the action of a key, and tracks held
 * inputs. loadEntry parses each entry with parseKeyList and takes the default list when the entry
 * is blank or has an unknown name. HeldInputs keeps its own list, apart from the bindings.
 */
#include "shell/Controls.h"

#include <algorithm>

#include "platform/Profile.h"

namespace {

constexpr int KEY_LIST_CHARS = 200;

std::string labelOf(const std::vector<KeyChoice>& keys) {
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Three keys read as "A, B OR C", two as "A OR B".
        if (i > 0) text += i + 1 == keys.size() ? " OR " : ", ";
        text += keyLabel(keys[i]);
    }
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

void loadEntry(const std::string& file, const char* entry, const char* fallback,
               std::vector<KeyChoice>& keys, std::vector<std::string>& problems) {
    const std::string text =
        readProfileString(KEYS_SECTION, entry, fallback, KEY_LIST_CHARS, file.c_str());
    std::string unknown;
    // A blank entry takes the fallback without adding a problem, so it is told apart before
    // parsing.
    if (trimmed(text).empty() || parseKeyList(text, keys, unknown)) {
        if (trimmed(text).empty()) parseKeyList(fallback, keys, unknown);
        return;
    }
    problems.push_back(std::string("Config.ini [Keys] ") + entry + ": no key is called \"" +
                       unknown + "\"; " + entry + " stays " + fallback);
    parseKeyList(fallback, keys, unknown);
}

}  // namespace

std::string KeyBindings::climbLabel() const { return labelOf(climb); }
std::string KeyBindings::boostLabel() const { return labelOf(boost); }
std::string KeyBindings::itemLabel() const { return labelOf(item); }

FlyAction KeyBindings::actionOf(uintptr_t virtualKey, intptr_t lParam) const {
    // The order decides for a key bound twice: Climb wins over Boost, and Boost over Item.
    if (anyKeyMatches(climb, virtualKey, lParam)) return FlyAction::Climb;
    if (anyKeyMatches(boost, virtualKey, lParam)) return FlyAction::Boost;
    if (anyKeyMatches(item, virtualKey, lParam)) return FlyAction::Item;
    return FlyAction::None;
}

// On failure keys keeps its old contents, as the list is built apart and copied at the end. A
// repeated key keeps its first place.
bool parseKeyList(const std::string& text, std::vector<KeyChoice>& keys, std::string& unknown) {
    std::vector<KeyChoice> parsed;
    size_t start = 0;
    // With <= a text ending in a comma gets one more round: "X," gives "X", then an empty name.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string name = trimmed(text.substr(start, comma - start));
        KeyChoice key;
        if (!keyByName(name, key)) {
            unknown = name;
            return false;
        }
        if (std::find(parsed.begin(), parsed.end(), key) == parsed.end()) parsed.push_back(key);
        start = comma + 1;
    }
    if (parsed.empty()) return false;
    keys = parsed;
    return true;
}

KeyBindings defaultKeyBindings() {
    KeyBindings keys;
    std::string unknown;
    parseKeyList(DEFAULT_CLIMB_KEYS, keys.climb, unknown);
    parseKeyList(DEFAULT_BOOST_KEYS, keys.boost, unknown);
    parseKeyList(DEFAULT_ITEM_KEYS, keys.item, unknown);
    return keys;
}

KeyBindings loadKeyBindings(const std::string& settingsFile, std::vector<std::string>& problems) {
    KeyBindings keys;
    loadEntry(settingsFile, "Climb", DEFAULT_CLIMB_KEYS, keys.climb, problems);
    loadEntry(settingsFile, "Boost", DEFAULT_BOOST_KEYS, keys.boost, problems);
    loadEntry(settingsFile, "Item", DEFAULT_ITEM_KEYS, keys.item, problems);
    return keys;
}

// True only when the first input goes down: pressing 1, then 2, gives true, false; releasing 1,
// then 2, gives false, true. Repeating a held input changes nothing.
bool HeldInputs::press(uint32_t input) {
    if (holds(input)) return false;
    inputs.push_back(input);
    return inputs.size() == 1;
}

bool HeldInputs::release(uint32_t input) {
    auto at = std::find(inputs.begin(), inputs.end(), input);
    // An input that was not held gives false, even when the list is empty.
    if (at == inputs.end()) return false;
    inputs.erase(at);
    return inputs.empty();
}

bool HeldInputs::holds(uint32_t input) const {
    return std::find(inputs.begin(), inputs.end(), input) != inputs.end();
}
