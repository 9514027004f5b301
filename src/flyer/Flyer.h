#pragma once
#include <array>
#include <cstdint>

#include "flyer/DrawnRival.h"
#include "flyer/ItemEffects.h"
#include "platform/Surface.h"
#include "protocol/GameTables.h"
#include "race/CourseCanvas.h"
#include "race/ItemDraws.h"
#include "race/RaceDoor.h"

constexpr int32_t FLYER_DRAW_OFFSET_X = 5;
constexpr int32_t FLYER_BASE_Y = 100;
constexpr int32_t FLYER_LIFT_STEP = 5;
constexpr int32_t FULL_ENERGY = 2000;
constexpr int32_t SPIN_FRAMES = 46;
constexpr int32_t SHIELD_FRAMES = 100;
constexpr int32_t PICKUP_BLOCK_FRAMES = 80;
constexpr int32_t USED_ITEM_FRAMES = 30;
constexpr int32_t FALL_PER_FRAME = 3;
constexpr int32_t STALL_LIFT = 3;
constexpr int32_t TOP_CLAMP_Y = 1;
constexpr int32_t BOTTOM_CLAMP_Y = 499;
constexpr int32_t WALK_STEP = 5;
constexpr int32_t BOOST_STEP = 10;
constexpr int32_t LOCAL_STOP_X = 500;
constexpr int32_t HELD_ITEM_Y = 500;

// One player's craft in a race: the local flyer steered here, or the rival's replica.
class Flyer {
public:
    // The pictures are read through the door, which is told of each.
    void beginRace(int32_t craftChoice, const RaceDoor& door = RaceDoor{});
    void releasePictures();

    void keyDown(uintptr_t virtualKey);
    void keyUp(uintptr_t virtualKey);
    // Into the first free slot, drawn from the race's generator.
    void pickUpItem(ItemDraws& draws);
    // True when an item was used: the caller tells the rival.
    bool useItem();

    // A flyer that goes out with a rival there tells it through the door and stalls.
    void runLocalFrame(Surface& paintSurface, Surface& backBuffer, int32_t frameNo, bool liftHeld,
                       bool rivalConnected, const RaceDoor& door);
    void runRivalFrame(Surface& paintSurface, CourseCanvas& courseSurface, Surface& backBuffer,
                       int32_t cameraX, int32_t frameNo, bool liftHeld, bool boostHeld,
                       bool& rivalCrashed);

    bool isConnected() const { return connected; }
    void setConnected(bool value) { connected = value; }
    int32_t raceStatus() const;
    int32_t usedItemKindValue() const { return usedItemKind; }
    bool isPickupBlocked() const { return pickupBlocked; }
    void setPickupBlocked(bool value) { pickupBlocked = value; }
    bool isShielded() const { return shielded; }
    void setShielded(bool value) { shielded = value; }
    void setSpinning(bool value) { spinning = value; }
    bool isStalled() const { return stalled; }
    int32_t speedBonusValue() const { return speedBonus; }
    int32_t spriteX() const { return positionX + drawOffsetX; }
    int32_t baseYValue() const { return baseY; }
    int32_t liftValue() const { return lift; }
    bool isBoosting() const { return boosting; }
    int32_t positionXValue() const { return positionX; }
    void setPositionX(int32_t value) { positionX = value; }
    int32_t craftValue() const { return craft; }
    void setCraft(int32_t value) { craft = value; }
    bool isReady() const { return ready; }
    void setReady(bool value) { ready = value; }
    int32_t positionYValue() const { return positionY; }
    void setPositionY(int32_t value) { positionY = value; }

    // The drawings that both frames share: gauge frame, energy bar and life icons at sprite x.
    void drawGaugeAndLives(Surface& backBuffer, int x) const;
    // A spin frame's picture and what the frame costs: stalled, one health, energy refilled.
    const Surface& spinStep();
    // The flying picture, its cycle shortened and shifted while shielded.
    const Surface& flyingPicture(bool boost, int shorten, int firstFrame) const;
    // The used item's picture rising above the flyer at x, and its 30-frame count; true on the
    // frame the showing ends. A kind without a picture (a peer's unknown number) only counts.
    bool advanceRisingItem(Surface& backBuffer, int32_t kind, int x);
    // Draws a picture at its own size with the key colour transparent.
    void drawPicture(Surface& target, const Surface& picture, int x, int y, Colour key);
    void drawPicture(CourseCanvas& target, const Surface& picture, int x, int y, Colour key);

    // The flyer's state, read and set directly by the race, the network code and tests.
    bool connected = false;
    bool shielded = false;
    bool pickupBlocked = false;
    int32_t shieldTicks = 0;
    int32_t pickupBlockTicks = 0;
    int32_t speedBonus = 0;
    int32_t drawOffsetX = 0;
    int32_t baseY = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    int32_t energy = 0;
    int32_t lift = 0;
    std::array<int32_t, 2> itemSlots{};
    int32_t usedItemKind = 0;
    int32_t animCounter = 0;
    int32_t liftStep = 0;
    int32_t usedItemTicks = 0;
    int32_t positionY = 0;
    int32_t craft = 0;
    ItemEffects effects;
    bool showingUsedItem = false;
    bool boosting = false;
    bool spinning = false;
    int32_t spinTicks = 0;
    bool ready = false;
    // The craft the peer last announced with its craft message. The race's reset of `craft`
    // leaves it, so the rooms show the peer's choice again after every race.
    int32_t announcedCraft = 0;
    // The rival's craft message has come since the peer connected; until then the room shows
    // a waiting silhouette instead of a craft that is not the peer's.
    bool craftKnown = false;
    // The rival's crash mark and sound are still to come; the race sounds it as this clears.
    bool crashSoundPending = false;
    std::array<Surface, CRAFT_FLYING_FRAMES> normalPictures;
    std::array<Surface, CRAFT_BOOST_FRAMES> boostPictures;
    std::array<Surface, CRAFT_SPIN_FRAMES> spinPictures;
    std::array<Surface, ITEM_KIND_COUNT> usedItemPictures;
    std::array<Surface, ITEM_KIND_COUNT> heldItemPictures;
    Surface lifePicture;
    Surface crashPicture;
    int32_t health = 0;
    bool outOfRace = false;
    bool stalled = false;
    int32_t positionX = 0;
    int32_t pendingItemKind = 0;
    bool itemPending = false;
    // Not part of the record: where the replica is drawn, smoothed over the position messages.
    DrawnRival drawn;
    // Not part of the record: the replica's label, "Best" when it flies a solo race's best run.
    const char* replicaLabel = "You";
};
