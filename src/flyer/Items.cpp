#include "flyer/Flyer.h"
#include "platform/Window.h"

void Flyer::pickUpItem(ItemDraws& draws) {
    // The race's generator, seeded once at its start, so that a journal replays the same items.
    for (int32_t& slot : itemSlots) {
        if (slot == ITEM_NONE) {
            slot = itemKindForDraw(static_cast<int>(draws.next() % 100) + 1);
            return;
        }
    }
}

bool Flyer::useItem() {
    int used = -1;
    for (int i = 0; i < 2; ++i) {
        if (itemSlots[i] != ITEM_NONE) {
            used = i;
            break;
        }
    }
    if (used < 0) return false;

    showingUsedItem = true;  // usedItemTicks goes on from where an earlier use had got to
    usedItemKind = itemSlots[used];
    effects.apply(usedItemKind, health, speedBonus, energy, shielded);
    itemSlots[used] = ITEM_NONE;
    if (itemSlots[0] == ITEM_NONE && itemSlots[1] != ITEM_NONE) {
        itemSlots[0] = itemSlots[1];
        itemSlots[1] = ITEM_NONE;
    }
    return true;
}
