#pragma once
#include <cstdint>

#include "protocol/GameTables.h"

// The item kind that a draw r in 1..100 gives.
int32_t itemKindForDraw(int r);

// Each operation changes the one field it is given.
class ItemEffects {
public:
    void grantShield(bool& shielded) const;
    void refillEnergy(int32_t& energy) const;
    void slowDown(int32_t& speedBonus) const;
    void speedUp(int32_t& speedBonus) const;
    void addHealth(int32_t& health) const;
    // Applies kind 0..4 to the flyer's fields; any other kind applies nothing.
    void apply(int32_t kind, int32_t& health, int32_t& speedBonus, int32_t& energy,
               bool& shielded) const;
};
