#include "flyer/ItemEffects.h"

namespace {

constexpr int32_t ENERGY_CAP = 2000;
constexpr int32_t ENERGY_REFILL = 500;
constexpr int32_t SPEED_BONUS_MAX = 3;
constexpr int32_t HEALTH_BONUS = 50;

}  // namespace

int32_t itemKindForDraw(int r) {
    if (r < 1 || r > 100) return ITEM_NONE;
    if (r <= 10) return ITEM_HEALTH;
    if (r <= 25) return ITEM_SPEED_UP;
    if (r <= 40) return ITEM_SLOW_DOWN;
    if (r <= 75) return ITEM_ENERGY;
    return ITEM_SHIELD;
}

void ItemEffects::grantShield(bool& shielded) const { shielded = true; }

void ItemEffects::refillEnergy(int32_t& energy) const {
    if (energy < ENERGY_CAP) energy += ENERGY_REFILL;
    if (energy > ENERGY_CAP) energy = ENERGY_CAP;
}

// Stops at -1: the test is made before the step.
void ItemEffects::slowDown(int32_t& speedBonus) const {
    if (speedBonus >= 0) speedBonus -= 1;
}

void ItemEffects::speedUp(int32_t& speedBonus) const {
    if (speedBonus < SPEED_BONUS_MAX) speedBonus += 1;
}

// No upper limit on health; only an int that is already at its end stays there.
void ItemEffects::addHealth(int32_t& health) const {
    constexpr int32_t top = 0x7FFFFFFF - HEALTH_BONUS;
    health = health > top ? 0x7FFFFFFF : health + HEALTH_BONUS;
}

void ItemEffects::apply(int32_t kind, int32_t& health, int32_t& speedBonus, int32_t& energy,
                        bool& shielded) const {
    switch (kind) {
        case ITEM_HEALTH:
            addHealth(health);
            break;
        case ITEM_SPEED_UP:
            speedUp(speedBonus);
            break;
        case ITEM_SLOW_DOWN:
            slowDown(speedBonus);
            break;
        case ITEM_ENERGY:
            refillEnergy(energy);
            break;
        case ITEM_SHIELD:
            grantShield(shielded);
            break;
        default:
            break;  // a kind from outside the table does nothing
    }
}
