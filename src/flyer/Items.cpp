#include <cstdlib>

#include "flyer/Flyer.h"
#include "net/MessageKinds.h"
#include "net/NetPeer.h"
#include "platform/Window.h"

void Flyer::pickUpItem() {
    // Reseeded at every pick-up: two pick-ups in the same second give the same kind.
    std::srand(static_cast<unsigned>(clockSeconds()));
    for (int32_t& slot : itemSlots) {
        if (slot == ITEM_NONE) {
            slot = itemKindForDraw(std::rand() % 100 + 1);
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
    effects.apply(usedItemKind, health, speedBonus, energy, shielded);
    itemSlots[used] = ITEM_NONE;
    if (itemSlots[0] == ITEM_NONE && itemSlots[1] != ITEM_NONE) {
        itemSlots[0] = itemSlots[1];
        itemSlots[1] = ITEM_NONE;
    }
}
