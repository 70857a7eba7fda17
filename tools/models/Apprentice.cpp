// Writes the apprentice of data/models/apprentice: a humanoid figure in the animation library's own
// formats (a skeleton of named bones, one mesh of rigid boxes, the animations an actor plays), its
// description and its .box file. Everything is computed here; run tools/models/make_apprentice.sh to write
// it again. The figure stands on z = 0, z up, facing -y (the engine stands it upright with "rotate90", its
// face then along the object's direction), 1.8 units tall before "scale".

#include <cstdio>

#include "BoxFigure.h"

namespace {

using figure::Ease;
using figure::kPi;
using figure::Turn;

constexpr int kFrames = 17;  // of each animation, first and last at its ends
constexpr float kIdleDuration = 2.0f;
constexpr float kWalkDuration = 1.0f;  // one stride of each leg
constexpr float kRunDuration = 0.6f;
constexpr float kBoreDuration = 3.0f;
constexpr float kAttackDuration = 0.8f;
constexpr float kHitDuration = 0.5f;
constexpr float kGuardDuration = 0.6f;
constexpr float kDieDuration = 1.5f;
constexpr float kPelvisHeight = 0.95f;

// The names are those the actors' definitions use: "grip_r" and "grip_l" hold items (an item hangs there
// by its own handle bone), "fx_chest" and "fx_head" carry effects. New bones go last, so the indices the
// animations were written for stay.
const std::vector<figure::BoneDef> kBones = {
    {"pelvis", -1, 0.0f, 0.0f, kPelvisHeight},
    {"spine", 0, 0.0f, 0.0f, 1.10f},
    {"head", 1, 0.0f, 0.0f, 1.55f},
    {"upperarm_l", 1, -0.24f, 0.0f, 1.48f},
    {"forearm_l", 3, -0.24f, 0.0f, 1.18f},
    {"hand_l", 4, -0.24f, 0.0f, 0.91f},
    {"upperarm_r", 1, 0.24f, 0.0f, 1.48f},
    {"forearm_r", 6, 0.24f, 0.0f, 1.18f},
    {"hand_r", 7, 0.24f, 0.0f, 0.91f},
    {"thigh_l", 0, -0.1f, 0.0f, 0.95f},
    {"shin_l", 9, -0.1f, 0.0f, 0.5f},
    {"thigh_r", 0, 0.1f, 0.0f, 0.95f},
    {"shin_r", 11, 0.1f, 0.0f, 0.5f},
    {"grip_r", 8, 0.24f, 0.0f, 0.85f},
    {"grip_l", 5, -0.24f, 0.0f, 0.85f},
    {"fx_chest", 1, 0.0f, -0.13f, 1.30f},
    {"fx_head", 2, 0.0f, -0.11f, 1.68f},
};
enum {
    kPelvis,
    kSpine,
    kHead,
    kUpperArmL,
    kForeArmL,
    kHandL,
    kUpperArmR,
    kForeArmR,
    kHandR,
    kThighL,
    kShinL,
    kThighR,
    kShinR
};

// The texture's four strips, left to right.
enum Strip { kSkin, kTunic, kTrousers, kApron };

const std::vector<figure::Piece> kPieces = {
    {kPelvis, {-0.17f, -0.11f, 0.88f}, {0.17f, 0.11f, 1.10f}, kTrousers},
    {kSpine, {-0.2f, -0.12f, 1.10f}, {0.2f, 0.12f, 1.50f}, kTunic},
    {kSpine, {-0.16f, -0.14f, 0.80f}, {0.16f, -0.12f, 1.40f}, kApron},  // the leather apron in front
    {kHead, {-0.1f, -0.11f, 1.53f}, {0.1f, 0.11f, 1.80f}, kSkin},
    {kUpperArmL, {-0.3f, -0.06f, 1.18f}, {-0.18f, 0.06f, 1.50f}, kTunic},
    {kForeArmL, {-0.29f, -0.05f, 0.92f}, {-0.19f, 0.05f, 1.18f}, kSkin},
    {kHandL, {-0.285f, -0.035f, 0.80f}, {-0.195f, 0.035f, 0.92f}, kSkin},
    {kUpperArmR, {0.18f, -0.06f, 1.18f}, {0.3f, 0.06f, 1.50f}, kTunic},
    {kForeArmR, {0.19f, -0.05f, 0.92f}, {0.29f, 0.05f, 1.18f}, kSkin},
    {kHandR, {0.195f, -0.035f, 0.80f}, {0.285f, 0.035f, 0.92f}, kSkin},
    {kThighL, {-0.18f, -0.08f, 0.5f}, {-0.02f, 0.08f, 0.95f}, kTrousers},
    {kShinL, {-0.165f, -0.07f, 0.0f}, {-0.035f, 0.07f, 0.5f}, kTrousers},
    {kShinL, {-0.165f, -0.2f, 0.0f}, {-0.035f, -0.07f, 0.08f}, kApron},  // the boot's toe
    {kThighR, {0.02f, -0.08f, 0.5f}, {0.18f, 0.08f, 0.95f}, kTrousers},
    {kShinR, {0.035f, -0.07f, 0.0f}, {0.165f, 0.07f, 0.5f}, kTrousers},
    {kShinR, {0.035f, -0.2f, 0.0f}, {0.165f, -0.07f, 0.08f}, kApron},
};

// The turns below are true turns: a positive aboutX swings a hanging limb backwards (+y), a negative
// one forwards and up.

// "idle": the figure breathes, its weight shifting from foot to foot and its arms hanging loose.
Turn IdleTurn(int bone, float t) {
    const float phase = 2 * kPi * t / kIdleDuration;
    Turn turn;
    if (bone == kSpine) turn.aboutX = 0.04f * std::sin(phase);
    if (bone == kPelvis) turn.aboutY = 0.03f * std::sin(phase);
    if (bone == kHead) turn.aboutY = 0.06f * std::sin(phase + 1.0f);
    if (bone == kUpperArmL || bone == kUpperArmR) turn.aboutX = 0.05f * std::sin(phase + 0.5f);
    if (bone == kForeArmL || bone == kForeArmR) turn.aboutX = -0.1f;
    return turn;
}

// A stride of the given swing: legs opposite each other, the arms against the legs, the knees bending on
// the back swing, the body leaning into it.
Turn Stride(int bone, float s, float swing, float lean) {
    Turn turn;
    switch (bone) {
    case kThighL: turn.aboutX = swing * s; break;
    case kThighR: turn.aboutX = -swing * s; break;
    case kShinL: turn.aboutX = 0.7f * swing * (1 - s) * 0.5f + 0.1f; break;
    case kShinR: turn.aboutX = 0.7f * swing * (1 + s) * 0.5f + 0.1f; break;
    case kUpperArmL: turn.aboutX = -0.8f * swing * s; break;
    case kUpperArmR: turn.aboutX = 0.8f * swing * s; break;
    case kForeArmL:
    case kForeArmR: turn.aboutX = -0.6f * swing; break;
    case kSpine: turn.aboutX = lean; break;
    default: break;
    }
    return turn;
}

// "walk": one stride of each leg a second.
Turn WalkTurn(int bone, float t) { return Stride(bone, std::sin(2 * kPi * t / kWalkDuration), 0.5f, 0.06f); }

// "run": longer strides, quicker, bent forward, the body bobbing twice a cycle.
Turn RunTurn(int bone, float t) {
    const float phase = 2 * kPi * t / kRunDuration;
    Turn turn = Stride(bone, std::sin(phase), 0.85f, -0.18f);
    if (bone == kPelvis) turn.dz = 0.03f * std::fabs(std::sin(phase));
    return turn;
}

// "bore": the figure looks left, then right, and rolls its shoulders.
Turn BoreTurn(int bone, float t) {
    const float look = std::sin(2 * kPi * t / kBoreDuration);
    Turn turn = IdleTurn(bone, t);
    if (bone == kHead) turn.aboutZ = 0.6f * look * Ease(std::fabs(look), 0.1f, 0.6f);
    if (bone == kSpine) turn.aboutZ = 0.15f * look;
    if (bone == kUpperArmL || bone == kUpperArmR) turn.aboutY = (bone == kUpperArmL ? -0.2f : 0.2f) * look * look;
    return turn;
}

// "attack": the right arm winds up over the head, strikes down in front and comes back; the weapon's trail
// runs over the strike.
Turn AttackTurn(int bone, float t) {
    const float windUp = Ease(t, 0.0f, 0.32f), strike = Ease(t, 0.32f, 0.48f), back = Ease(t, 0.55f, 0.8f);
    const float arm = (-2.7f * windUp + 1.9f * strike) * (1 - back);
    Turn turn;
    switch (bone) {
    case kUpperArmR: turn.aboutX = arm; break;
    case kForeArmR: turn.aboutX = (-0.6f * windUp + 0.4f * strike) * (1 - back); break;
    case kSpine: turn.aboutX = (0.1f * windUp - 0.3f * strike) * (1 - back); break;
    case kThighL: turn.aboutX = -0.3f * windUp * (1 - back); break;
    case kShinL: turn.aboutX = 0.3f * windUp * (1 - back); break;
    case kUpperArmL: turn.aboutX = -0.3f * windUp * (1 - back); break;
    default: break;
    }
    return turn;
}

// "hit": knocked back, the head thrown, then upright again.
Turn HitTurn(int bone, float t) {
    const float blow = Ease(t, 0.0f, 0.12f) * (1 - Ease(t, 0.15f, kHitDuration));
    Turn turn;
    if (bone == kSpine) turn.aboutX = 0.35f * blow;
    if (bone == kHead) turn.aboutX = 0.3f * blow;
    if (bone == kUpperArmL || bone == kUpperArmR) turn.aboutX = 0.4f * blow;
    if (bone == kPelvis) turn.dy = 0.05f * blow;
    return turn;
}

// "guard": both forearms raised across the face and held.
Turn GuardTurn(int bone, float t) {
    const float up = Ease(t, 0.0f, 0.2f);
    Turn turn;
    if (bone == kUpperArmL || bone == kUpperArmR) {
        turn.aboutX = -1.2f * up;
        turn.aboutY = (bone == kUpperArmL ? 0.35f : -0.35f) * up;
    }
    if (bone == kForeArmL || bone == kForeArmR) turn.aboutX = -1.3f * up;
    if (bone == kSpine) turn.aboutX = -0.1f * up;
    if (bone == kShinL || bone == kShinR) turn.aboutX = 0.2f * up;
    return turn;
}

// "die": the knees give, the figure falls backwards about its heels and lies on its back. The pelvis
// moves as the whole body turns about the ground under the feet, lifted by the back's thickness.
Turn DieTurn(int bone, float t) {
    const float fall = Ease(t, 0.15f, 1.1f), buckle = Ease(t, 0.0f, 0.4f) * (1 - Ease(t, 0.8f, 1.2f));
    const float angle = -1.5f * fall;
    Turn turn;
    if (bone == kPelvis) {
        turn.aboutX = angle;
        turn.dy = -kPelvisHeight * std::sin(angle) + 0.1f * buckle;
        turn.dz = kPelvisHeight * (std::cos(angle) - 1) - 0.12f * std::sin(angle) - 0.25f * buckle;
    }
    if (bone == kThighL || bone == kThighR) turn.aboutX = -0.6f * buckle;
    if (bone == kShinL || bone == kShinR) turn.aboutX = 0.9f * buckle;
    if (bone == kUpperArmL || bone == kUpperArmR) {
        turn.aboutY = (bone == kUpperArmL ? 0.9f : -0.9f) * fall;
    }
    if (bone == kHead) turn.aboutZ = 0.4f * fall;
    return turn;
}

const std::vector<figure::Animation> kAnimations = {
    {"idle", IdleTurn, kIdleDuration},    {"walk", WalkTurn, kWalkDuration},       {"run", RunTurn, kRunDuration},
    {"bore", BoreTurn, kBoreDuration},    {"attack", AttackTurn, kAttackDuration}, {"hit", HitTurn, kHitDuration},
    {"guard", GuardTurn, kGuardDuration}, {"die", DieTurn, kDieDuration},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const figure::Figure apprentice(argv[1], "apprentice", kBones, kPieces, 4);
    if (!apprentice.WriteAll(kAnimations, kFrames)) {
        std::fprintf(stderr, "could not write the apprentice into %s\n", argv[1]);
        return 1;
    }
    // The strike's events: the swing's sound, the trail over the blow, the blow itself; the fall's last
    // event ends the life.
    apprentice.WriteText("apprentice.mdl",
                         "# The apprentice: a humanoid figure of named bones and the animations an actor plays.\n"
                         "(skeleton apprentice.csf)\n"
                         "(mesh apprentice.cmf (material apprentice.tga))\n"
                         "(animation idle.caf idle)\n"
                         "(animation walk.caf walk)\n"
                         "(animation run.caf run)\n"
                         "(animation bore.caf bore)\n"
                         "(animation attack.caf attack (sound 0.2 \"data\\sounds\\fight\\swing.wav\") (shaft_begin "
                         "0.3) (attack 0.45) (shaft_end 0.58))\n"
                         "(animation hit.caf hit)\n"
                         "(animation guard.caf guard)\n"
                         "(animation die.caf die (die 1.45))\n"
                         "(animationGroup stand idle 1)\n"
                         "(rotate90 1)\n"
                         "(scale 100)\n");
    apprentice.WriteBox();
    return 0;
}
