#pragma once
// The think step of an actor walking to attack (going 0x80 with an attack target).

class Actor;

// Follows a target that moved on and attacks once within the weapon's best distance (at once when the
// actor's AI is alerted); false when the actor went idle, which ends its think.
bool ThinkGoingToAttack(Actor& actor);
