/*
 * Checks how key names from the configuration become keys, how window messages are matched to
 * those keys, and how several held inputs act as one. The tests build on each other: single names
 * and their labels, one key against a message, comma lists of names, then whole files loaded into
 * bindings for climb, boost and item. Loaded bindings are judged by the action they give for a key
 * message and by the label they show. The file tests write Config.ini into the current folder, so
 * they first move into a temporary one.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../screens/TempWorkDir.h"
#include "platform/Profile.h"
#include "shell/Controls.h"

namespace {

// lParam of a key as Windows sends it: the scan code in bits 16..23, the extended bit 24.
constexpr intptr_t keyParam(uint32_t scan, bool extended) {
    // The lowest bit is a repeat count of 1. Scan code 0x1D gives 0x001D0001, and 0x011D0001 when
    // extended.
    return static_cast<intptr_t>(1u | scan << 16 | (extended ? 1u << 24 : 0u));
}
constexpr intptr_t LEFT_CTRL = keyParam(0x1D, false);
constexpr intptr_t RIGHT_CTRL = keyParam(0x1D, true);
constexpr intptr_t LEFT_SHIFT = keyParam(0x2A, false);
constexpr intptr_t RIGHT_SHIFT = keyParam(0x36, false);

// For letters and digits the virtual key is the upper-case character itself. Several names may
// lead to one key and then share its label, as KP_8 and Keypad 8 do.
struct NameCase {
    const char* name;
    uintptr_t virtualKey;
    KeySide side;
    const char* label;
};

// SDL's short names and the names SDL_GetKeyName gives, in any case and spacing.
const NameCase NAMES[] = {
    {"Up", 38, KeySide::Either, "UP"},
    {"w", 'W', KeySide::Either, "W"},
    {"W", 'W', KeySide::Either, "W"},
    {"7", '7', KeySide::Either, "7"},
    {"Space", 32, KeySide::Either, "SPACE"},
    {"RCtrl", 17, KeySide::Right, "RIGHT CTRL"},
    {"Right Ctrl", 17, KeySide::Right, "RIGHT CTRL"},
    {"LCTRL", 17, KeySide::Left, "LEFT CTRL"},
    {"Left Shift", 16, KeySide::Left, "LEFT SHIFT"},
    {"rshift", 16, KeySide::Right, "RIGHT SHIFT"},
    {"Return", 13, KeySide::Either, "ENTER"},
    {"Keypad 8", 104, KeySide::Either, "KEYPAD 8"},
    {"KP_8", 104, KeySide::Either, "KEYPAD 8"},
    {"F12", 0x7B, KeySide::Either, "F12"},
    {"Page Down", 34, KeySide::Either, "PAGE DOWN"},
    {" x ", 'X', KeySide::Either, "X"},
};

TEST(KeyNames, NamesGiveTheirKeyAndLabel) {
    for (const NameCase& c : NAMES) {
        KeyChoice key;
        ASSERT_TRUE(keyByName(c.name, key)) << c.name;
        EXPECT_EQ(key.virtualKey, c.virtualKey) << c.name;
        EXPECT_EQ(key.side, c.side) << c.name;
        // keyLabel is given only the key, so the label cannot echo the spelling that was read:
        // Return comes back as ENTER.
        EXPECT_EQ(keyLabel(key), c.label) << c.name;
    }
}

TEST(KeyNames, UnknownNamesAreNoKey) {
    // Near misses: numbers just outside the accepted ones, a key combination, a doubled letter, a
    // character outside ASCII and no name at all.
    for (const char* name : {"", "Jump", "F13", "F0", "KP_10", "Ctrl+X", "WW", "é"}) {
        KeyChoice key{99, KeySide::Right};
        EXPECT_FALSE(keyByName(name, key)) << name;
    }
}

// name is the bound key; virtualKey and lParam are the message held against it.
struct MatchCase {
    const char* name;
    uintptr_t virtualKey;
    intptr_t lParam;
    bool matches;
};

// Windows gives both Ctrl keys one code and tells them apart by the extended bit, both Shift
// keys by the scan code.
const MatchCase MATCHES[] = {
    {"RCtrl", 17, RIGHT_CTRL, true},         {"RCtrl", 17, LEFT_CTRL, false},
    {"LCtrl", 17, LEFT_CTRL, true},          {"LCtrl", 17, RIGHT_CTRL, false},
    {"Ctrl", 17, RIGHT_CTRL, true},          {"Ctrl", 17, LEFT_CTRL, true},
    {"RShift", 16, RIGHT_SHIFT, true},       {"RShift", 16, LEFT_SHIFT, false},
    {"LShift", 16, LEFT_SHIFT, true},        {"Up", 38, keyParam(0x48, true), true},
    {"Up", 38, keyParam(0x48, false), true}, {"W", 'S', 1, false},
    {"RCtrl", 18, RIGHT_CTRL, false},
};

// Both the code and the side must agree. Code 18 with the lParam of the right Ctrl is not RCtrl,
// while plain Ctrl takes either side and Up matches with or without the extended bit.
TEST(KeyNames, MessagesMatchTheirSideOnly) {
    for (const MatchCase& c : MATCHES) {
        KeyChoice key;
        ASSERT_TRUE(keyByName(c.name, key));
        EXPECT_EQ(keyMatches(key, c.virtualKey, c.lParam), c.matches)
            << c.name << " against " << c.virtualKey << " lParam " << std::hex << c.lParam;
    }
}

// count matters only for accepted lists and unknown only for refused ones. A refusal with an empty
// unknown means that the list or one of its entries was empty, not misspelt.
struct ListCase {
    const char* text;
    bool ok;
    size_t count;
    const char* unknown;
};

TEST(KeyBindings, ListsOfNames) {
    const ListCase lists[] = {
        {"Up,W", true, 2, ""},         {" Up , W ", true, 2, ""}, {"Up,Up", true, 1, ""},
        {"Up,Jump", false, 0, "Jump"}, {"", false, 0, ""},        {"Up,,W", false, 0, ""},
    };
    for (const ListCase& c : lists) {
        std::vector<KeyChoice> keys;
        std::string unknown;
        EXPECT_EQ(parseKeyList(c.text, keys, unknown), c.ok) << c.text;
        // A key named twice is kept once, so "Up,Up" is accepted with a count of 1.
        if (c.ok) {
            EXPECT_EQ(keys.size(), c.count) << c.text;
        } else {
            EXPECT_EQ(unknown, c.unknown) << c.text;
        }
    }
}

KeyBindings fromFile(const std::string& content, std::vector<std::string>& problems) {
    {
        // The inner block closes the stream, which writes the text out, before the file is opened
        // again by name. Callers need a live TempWorkDir, or this would overwrite the Config.ini
        // of the folder the tests run in.
        std::ofstream file("Config.ini", std::ios::binary);
        file << content;
    }
    return loadKeyBindings("Config.ini", problems);
}

TEST(KeyBindings, TheFileChoosesEachAction) {
    TempWorkDir folder;
    std::vector<std::string> problems;
    const KeyBindings keys =
        fromFile("[Server]\nIP=1.2.3.4\n[keys]\nclimb = LShift\nBoost=Right Ctrl,B\nItem=Return\n",
                 problems);
    EXPECT_TRUE(problems.empty());
    // The section and climb are in lower case in the file, with spaces around the equals sign, and
    // must be found all the same.
    EXPECT_EQ(keys.actionOf(16, LEFT_SHIFT), FlyAction::Climb);
    EXPECT_EQ(keys.actionOf(16, RIGHT_SHIFT), FlyAction::None);
    EXPECT_EQ(keys.actionOf(17, RIGHT_CTRL), FlyAction::Boost);
    // An lParam of 1 has no scan code and no extended bit, which is enough for a key bound without
    // a side.
    EXPECT_EQ(keys.actionOf('B', 1), FlyAction::Boost);
    EXPECT_EQ(keys.actionOf(13, 1), FlyAction::Item);
    // The defaults are replaced, not added to.
    EXPECT_EQ(keys.actionOf(38, 1), FlyAction::None);
    EXPECT_EQ(keys.actionOf(32, 1), FlyAction::None);
    EXPECT_EQ(keys.climbLabel(), "LEFT SHIFT");
    EXPECT_EQ(keys.boostLabel(), "RIGHT CTRL OR B");
}

TEST(KeyBindings, AnUnknownNameIsReportedOnceAndTheDefaultKept) {
    TempWorkDir folder;
    std::vector<std::string> problems;
    const KeyBindings keys = fromFile("[Keys]\nClimb=Up,Jetpack\nBoost=\nItem=Shift\n", problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Climb"), std::string::npos);
    EXPECT_NE(problems[0].find("\"Jetpack\""), std::string::npos);
    // One unknown name refuses the whole entry: the valid Up before Jetpack is not kept alone, and
    // W is back from the default. The other two entries are judged separately.
    EXPECT_EQ(keys.climbLabel(), "UP OR W");
    // An empty entry is no choice: the default, without a word.
    EXPECT_EQ(keys.boostLabel(), "SPACE");
    EXPECT_EQ(keys.itemLabel(), "SHIFT");
}

TEST(KeyBindings, NoFileNoSectionGiveTheDefaults) {
    TempWorkDir folder;
    std::vector<std::string> problems;
    const KeyBindings none = loadKeyBindings("missing.ini", problems);
    // Both loads add to the same list of problems, so the one check after them covers both.
    const KeyBindings noSection = fromFile("[Server]\nIP=1.2.3.4\n", problems);
    EXPECT_TRUE(problems.empty());
    for (const KeyBindings* keys : {&none, &noSection}) {
        EXPECT_EQ(keys->actionOf(38, 1), FlyAction::Climb);
        EXPECT_EQ(keys->actionOf('W', 1), FlyAction::Climb);
        EXPECT_EQ(keys->actionOf(32, 1), FlyAction::Boost);
        EXPECT_EQ(keys->actionOf(17, RIGHT_CTRL), FlyAction::Item);
        EXPECT_EQ(keys->actionOf(17, LEFT_CTRL), FlyAction::None);
        EXPECT_EQ(keys->actionOf('X', 1), FlyAction::Item);
    }
}

// The shipped file names the keys the game would take without it.
TEST(KeyBindings, TheShippedFileNamesTheDefaults) {
    // There is no temporary folder here: the path is taken from the folder the tests run in, which
    // must hold the shipped file.
    std::vector<std::string> problems;
    const KeyBindings shipped = loadKeyBindings("./Config.ini", problems);
    const KeyBindings defaults = defaultKeyBindings();
    EXPECT_TRUE(problems.empty());
    // Needed because a file without the section also loads as the defaults; the comparisons below
    // would then pass although the file names no keys.
    EXPECT_EQ(readProfileString(KEYS_SECTION, "Climb", "", 100, "./Config.ini"),
              DEFAULT_CLIMB_KEYS);
    EXPECT_EQ(shipped.climb, defaults.climb);
    EXPECT_EQ(shipped.boost, defaults.boost);
    EXPECT_EQ(shipped.item, defaults.item);
}

// press is true only when nothing was held before, and release only when the last held input goes.
// With the mouse and key 38 both down, letting go of the mouse therefore does not end the climb.
// Inputs are not counted: after a repeated press, one release of the key is enough.
TEST(HeldInputs, FirstPressAndLastReleaseAreTheClimb) {
    HeldInputs held;
    EXPECT_TRUE(held.press(INPUT_MOUSE));
    EXPECT_FALSE(held.press(inputOfKey(38)));
    EXPECT_FALSE(held.press(inputOfKey(38)));  // a repeat
    EXPECT_FALSE(held.release(INPUT_MOUSE));
    EXPECT_TRUE(held.held());
    EXPECT_FALSE(held.release(inputOfPad(0)));  // never held
    EXPECT_TRUE(held.release(inputOfKey(38)));
    EXPECT_FALSE(held.held());
    EXPECT_FALSE(held.release(inputOfKey(38)));
}

}  // namespace
