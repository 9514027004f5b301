/*
 * Collects what the protocol writes in plain fields, so a test can check the effect of a message
 * without the game. targets() passes out the fields' addresses, and comparing with another landing
 * shows whether any field differs.
 */
#pragma once
// Fields for received messages to land in, standing for the game's: the protocol runs on its
// own, with no race, flyer, menu or socket.
#include <cstdint>

#include "protocol/Protocol.h"

struct ReceiveLanding {
    int32_t rivalCraft = 0;
    bool rivalCraftKnown = false;
    bool rivalReady = false;
    bool rivalLiftHeld = false;
    bool rivalBoosting = false;
    bool rivalCrashed = false;
    bool waitingForPeer = true;
    int32_t rivalItemKind = -1;
    bool rivalItemPending = false;
    bool rivalOut = false;
    bool localOut = false;
    bool peerAtGoal = false;
    bool rivalConnected = true;
    int32_t rivalHealth = 3;
    int32_t chosenMap = 2;
    int32_t rivalX = 0;
    int32_t rivalY = 0;

    // The pointers go by position, and many neighbours are bool, so two swapped entries would
    // still compile. They point into this object: it must outlive them, and a copy needs its own
    // call.
    ReceiveTargets targets() {
        return {&rivalCraft,   &rivalCraftKnown, &rivalReady,     &rivalLiftHeld,    &rivalBoosting,
                &rivalCrashed, &waitingForPeer,  &rivalItemKind,  &rivalItemPending, &rivalOut,
                &localOut,     &peerAtGoal,      &rivalConnected, &rivalHealth,      &chosenMap,
                &rivalX,       &rivalY};
    }
    // Covers all the fields; a new one must be added here too, or a change to it goes unnoticed.
    bool operator==(const ReceiveLanding& o) const {
        return rivalCraft == o.rivalCraft && rivalCraftKnown == o.rivalCraftKnown &&
               rivalReady == o.rivalReady && rivalLiftHeld == o.rivalLiftHeld &&
               rivalBoosting == o.rivalBoosting && rivalCrashed == o.rivalCrashed &&
               waitingForPeer == o.waitingForPeer && rivalItemKind == o.rivalItemKind &&
               rivalItemPending == o.rivalItemPending && rivalOut == o.rivalOut &&
               localOut == o.localOut && peerAtGoal == o.peerAtGoal &&
               rivalConnected == o.rivalConnected && rivalHealth == o.rivalHealth &&
               chosenMap == o.chosenMap && rivalX == o.rivalX && rivalY == o.rivalY;
    }
};
