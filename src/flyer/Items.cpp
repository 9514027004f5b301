#include "flyer/Flyer.h"
#include "net/MessageKinds.h"
#include "net/NetPeer.h"
#include "platform/Window.h"
#include "shell/Globals.h"

void Flyer::pickUpItem() {
    // The race's generator, seeded once at its start, so that a journal replays the same items.
    for (int32_t& slot : itemSlots) {
        if (slot == ITEM_NONE) {
            slot = itemKindForDraw(static_cast<int>(race.itemDraws.next() % 100) + 1);
            return;
        }
    }
}

void Flyer::useItem() {
    int used = -1;
    for (int i = 0; i < 2; ++i) {
        if (itemSlots[i] != ITEM_NONE) {
            used = i;
            break;
        }
    }
    if (used < 0) return;

    showingUsedItem = true;  // usedItemTicks goes on from where an earlier use had got to
    usedItemKind = itemSlots[used];
    // By role alone: a program with a role reports its item even with no peer there.
    sendToPeer(MSG_ITEM);
    if (this == &race.localFlyer()) race.ghost.record(MSG_ITEM, race.frameNo);
    effects.apply(usedItemKind, health, speedBonus, energy, shielded);
    itemSlots[used] = ITEM_NONE;
    if (itemSlots[0] == ITEM_NONE && itemSlots[1] != ITEM_NONE) {
        itemSlots[0] = itemSlots[1];
        itemSlots[1] = ITEM_NONE;
    }
}
