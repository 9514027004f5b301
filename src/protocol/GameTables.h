#pragma once
// The game's fixed sets, read by everything that names, draws, stores or receives them: the
// crafts (names and pictures), the item kinds (pictures), the maps, and how far the numbers a
// flyer holds can go. The message table takes its field ranges from here, so a received value is
// checked once, on receive, and every user may take it as it is. The asset generator writes the
// pictures under these same names.
#include <cstdint>

// The crafts, numbered as the rooms' buttons and the craft message number them.
constexpr int32_t CRAFT_COUNT = 3;
constexpr const char* CRAFT_NAMES[CRAFT_COUNT] = {"FALCON", "COMET", "WYVERN"};
// A number that is no craft (an old or foreign file) is named as not known, never as a craft.
constexpr const char* UNKNOWN_CRAFT_NAME = "?";

constexpr bool isCraft(int32_t craft) { return craft >= 0 && craft < CRAFT_COUNT; }
constexpr const char* craftName(int32_t craft) {
    return isCraft(craft) ? CRAFT_NAMES[craft] : UNKNOWN_CRAFT_NAME;
}

// A craft's pictures, by craft and frame: flying (the last frame is the shield look), boosting
// (likewise) and spinning after a crash (numbered from 1). The rooms show the first flying frames.
constexpr const char* CRAFT_FLYING_PICTURE = "./image/g_4121_img3_frame_0%d%d.bmp";
constexpr int32_t CRAFT_FLYING_FRAMES = 5;
constexpr const char* CRAFT_BOOST_PICTURE = "./image/g_4121_img4_frame_0%d%d.bmp";
constexpr int32_t CRAFT_BOOST_FRAMES = 7;
constexpr const char* CRAFT_SPIN_PICTURE = "./image/rotate%d%d.bmp";
constexpr int32_t CRAFT_SPIN_FRAMES = 5;
constexpr int32_t ROOM_CRAFT_FRAMES = 4;

// The item kinds; a slot or a use without one holds ITEM_NONE.
constexpr int32_t ITEM_NONE = -1;
constexpr int32_t ITEM_HEALTH = 0;
constexpr int32_t ITEM_SPEED_UP = 1;
constexpr int32_t ITEM_SLOW_DOWN = 2;
constexpr int32_t ITEM_ENERGY = 3;
constexpr int32_t ITEM_SHIELD = 4;
constexpr int32_t ITEM_KIND_COUNT = 5;
// Pictures of a kind: rising above the flyer that uses it (numbered by kind) and held in a slot
// (numbered from 1).
constexpr const char* ITEM_USED_PICTURE = "./image/titem%d.bmp";
constexpr const char* ITEM_HELD_PICTURE = "./image/itemis%d.bmp";

constexpr bool isItemKind(int32_t kind) { return kind >= 0 && kind < ITEM_KIND_COUNT; }

// The course maps the rooms offer.
constexpr int32_t FIRST_MAP = 2;
constexpr int32_t LAST_MAP = 3;

// A flyer's course x runs from 0 at the start to the goal at the end of the course; its height
// (the top edge of its picture) is held within the view's flying band.
constexpr int32_t COURSE_LENGTH = 30000;
constexpr int32_t TOP_LIMIT_Y = 0;
constexpr int32_t BOTTOM_LIMIT_Y = 500;

// Health has no upper bound (each health item adds a life). A flyer goes out as soon as it has
// none left; the lowest it can reach first is one life's cost below zero (an empty energy bar
// at 0), and the goal sets it to -1.
constexpr int32_t START_HEALTH = 151;
constexpr int32_t HEALTH_PER_LIFE = 50;
constexpr int32_t LOWEST_HEALTH = -HEALTH_PER_LIFE;
