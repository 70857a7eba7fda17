// Writes the ash hound of data/models/hound: a low four-legged figure of rigid boxes on named bones, its
// six animations (idle, walk, run, the bite, hit, die), its description and .box file. Run
// tools/models/make_hound.sh to write it again. Like the apprentice it stands on z = 0, z up, facing -y,
// its back 0.66 units high and 1.5 long with the tail before "scale".

#include <cstdio>

#include "BoxFigure.h"

namespace {

using figure::Ease;
using figure::kPi;
using figure::Turn;

constexpr int kFrames = 17;
constexpr float kIdleDuration = 2.0f;
constexpr float kWalkDuration = 0.9f;
constexpr float kRunDuration = 0.5f;
constexpr float kAttackDuration = 1.0f;  // an actor holds its blow for a second: one bite in it
constexpr float kHitDuration = 1.0f;     // as long as an actor stays hit: its flash plays once
constexpr float kDieDuration = 1.2f;
constexpr float kBackHeight = 0.55f;  // of the hind quarters' bone
constexpr float kHalfWidth = 0.15f;   // of the chest: what it lies on when dead

// "fx_body" and "fx_head" carry effects (the flash of a hit), "mouth" is where the bite lands.
const std::vector<figure::BoneDef> kBones = {
    {"pelvis", -1, 0.0f, 0.35f, kBackHeight}, {"spine", 0, 0.0f, -0.05f, 0.58f},
    {"neck", 1, 0.0f, -0.35f, 0.62f},         {"head", 2, 0.0f, -0.48f, 0.76f},
    {"jaw", 3, 0.0f, -0.56f, 0.73f},          {"tail", 0, 0.0f, 0.45f, 0.62f},
    {"thigh_fl", 1, -0.1f, -0.28f, 0.5f},     {"shin_fl", 6, -0.1f, -0.28f, 0.26f},
    {"thigh_fr", 1, 0.1f, -0.28f, 0.5f},      {"shin_fr", 8, 0.1f, -0.28f, 0.26f},
    {"thigh_bl", 0, -0.1f, 0.32f, 0.5f},      {"shin_bl", 10, -0.1f, 0.32f, 0.26f},
    {"thigh_br", 0, 0.1f, 0.32f, 0.5f},       {"shin_br", 12, 0.1f, 0.32f, 0.26f},
    {"fx_body", 1, 0.0f, -0.1f, 0.72f},       {"fx_head", 3, 0.0f, -0.62f, 0.8f},
    {"mouth", 4, 0.0f, -0.74f, 0.72f},
};
enum {
    kPelvis,
    kSpine,
    kNeck,
    kHead,
    kJaw,
    kTail,
    kThighFL,
    kShinFL,
    kThighFR,
    kShinFR,
    kThighBL,
    kShinBL,
    kThighBR,
    kShinBR
};

// The texture's strips: ash-grey fur, the darker fur of back and paws, the ember eyes, the mouth.
enum Strip { kFur, kDark, kEye, kMouth };

std::vector<figure::Piece> Pieces() {
    std::vector<figure::Piece> pieces = {
        {kPelvis, {-0.13f, 0.02f, 0.40f}, {0.13f, 0.45f, 0.64f}, kFur},
        {kSpine, {-kHalfWidth, -0.38f, 0.40f}, {kHalfWidth, 0.06f, 0.70f}, kFur},
        {kSpine, {-0.08f, -0.3f, 0.70f}, {0.08f, 0.3f, 0.74f}, kDark},  // the ridge of the back
        {kNeck, {-0.08f, -0.5f, 0.58f}, {0.08f, -0.3f, 0.78f}, kFur},
        {kHead, {-0.095f, -0.64f, 0.70f}, {0.095f, -0.42f, 0.87f}, kFur},
        {kHead, {-0.055f, -0.8f, 0.74f}, {0.055f, -0.62f, 0.81f}, kDark},  // the snout
        {kHead, {-0.09f, -0.48f, 0.87f}, {-0.04f, -0.43f, 0.95f}, kDark},  // the ears
        {kHead, {0.04f, -0.48f, 0.87f}, {0.09f, -0.43f, 0.95f}, kDark},
        {kHead, {-0.08f, -0.645f, 0.80f}, {-0.035f, -0.635f, 0.835f}, kEye},
        {kHead, {0.035f, -0.645f, 0.80f}, {0.08f, -0.635f, 0.835f}, kEye},
        {kJaw, {-0.045f, -0.78f, 0.69f}, {0.045f, -0.56f, 0.735f}, kMouth},
        {kTail, {-0.03f, 0.45f, 0.58f}, {0.03f, 0.78f, 0.64f}, kDark},
    };
    // Each leg: the upper part in fur, the lower and the paw dark.
    for (int leg = 0; leg < 4; ++leg) {
        const int thigh = kThighFL + 2 * leg;
        const float x = leg % 2 == 0 ? -0.1f : 0.1f, y = leg < 2 ? -0.28f : 0.32f;
        pieces.push_back({thigh, {x - 0.05f, y - 0.06f, 0.26f}, {x + 0.05f, y + 0.06f, 0.52f}, kFur});
        pieces.push_back({thigh + 1, {x - 0.04f, y - 0.04f, 0.0f}, {x + 0.04f, y + 0.04f, 0.26f}, kDark});
        pieces.push_back({thigh + 1, {x - 0.045f, y - 0.1f, 0.0f}, {x + 0.045f, y + 0.04f, 0.04f}, kDark});
    }
    return pieces;
}

bool Front(int bone) { return bone >= kThighFL && bone <= kShinFR; }
bool Left(int bone) { return bone == kThighFL || bone == kShinFL || bone == kThighBL || bone == kShinBL; }
bool Thigh(int bone) { return bone == kThighFL || bone == kThighFR || bone == kThighBL || bone == kThighBR; }
bool Shin(int bone) { return bone == kShinFL || bone == kShinFR || bone == kShinBL || bone == kShinBR; }

// A leg's swing at phase p: forward and back, the lower leg folding as it comes forward.
Turn LegTurn(int bone, float p, float swing) {
    Turn turn;
    if (Thigh(bone)) turn.aboutX = swing * std::sin(p);
    if (Shin(bone)) turn.aboutX = (Front(bone) ? 0.9f : -0.9f) * swing * (0.5f + 0.5f * std::cos(p));
    return turn;
}

// "idle": the flanks breathe, the tail sways, the head turns to listen.
Turn IdleTurn(int bone, float t) {
    const float phase = 2 * kPi * t / kIdleDuration;
    Turn turn;
    if (bone == kSpine) turn.aboutX = 0.03f * std::sin(phase);
    if (bone == kTail) turn.aboutZ = 0.35f * std::sin(2 * phase);
    if (bone == kHead) turn.aboutZ = 0.2f * std::sin(phase + 0.7f);
    if (bone == kJaw) turn.aboutX = 0.08f + 0.05f * std::sin(2 * phase);  // panting
    return turn;
}

// "walk": diagonal pairs move together, front left with back right.
Turn WalkTurn(int bone, float t) {
    const float phase = 2 * kPi * t / kWalkDuration;
    const bool firstPair = (Left(bone) == Front(bone));
    Turn turn = LegTurn(bone, phase + (firstPair ? 0 : kPi), 0.45f);
    if (bone == kTail) turn.aboutZ = 0.2f * std::sin(phase);
    if (bone == kHead) turn.aboutX = 0.05f * std::sin(2 * phase);
    return turn;
}

// "run": a gallop: the front legs together, the back legs together half a beat later, the back flexing.
Turn RunTurn(int bone, float t) {
    const float phase = 2 * kPi * t / kRunDuration;
    Turn turn = LegTurn(bone, phase + (Front(bone) ? 0 : 0.5f * kPi) + (Left(bone) ? 0.25f : 0), 0.8f);
    if (bone == kSpine) turn.aboutX = 0.12f * std::sin(phase);
    if (bone == kPelvis) turn.dz = 0.04f * std::fabs(std::sin(phase));
    if (bone == kTail) turn.aboutX = 0.3f;
    if (bone == kHead) turn.aboutX = -0.15f;  // stretched out
    return turn;
}

// "attack": the bite: crouch, lunge forward with the jaws open, snap them shut, draw back.
Turn AttackTurn(int bone, float t) {
    const float crouch = Ease(t, 0.0f, 0.2f), lunge = Ease(t, 0.2f, 0.32f), back = Ease(t, 0.4f, 0.6f);
    const float open = Ease(t, 0.12f, 0.28f) * (1 - Ease(t, 0.3f, 0.36f));
    Turn turn;
    if (bone == kPelvis) {
        turn.dz = (-0.08f * crouch + 0.08f * lunge) * (1 - back);
        turn.dy = -0.18f * lunge * (1 - back);
    }
    if (bone == kNeck) turn.aboutX = (0.2f * crouch - 0.35f * lunge) * (1 - back);
    if (bone == kJaw) turn.aboutX = 0.7f * open;
    if (Thigh(bone)) turn.aboutX = (Front(bone) ? -0.4f : 0.4f) * lunge * (1 - back);
    if (bone == kTail) turn.aboutX = -0.3f * crouch * (1 - back);
    return turn;
}

// "hit": thrown back, the head up, then ready again.
Turn HitTurn(int bone, float t) {
    const float blow = Ease(t, 0.0f, 0.1f) * (1 - Ease(t, 0.12f, kHitDuration));
    Turn turn;
    if (bone == kPelvis) turn.dy = 0.1f * blow;
    if (bone == kNeck) turn.aboutX = -0.4f * blow;
    if (bone == kJaw) turn.aboutX = 0.5f * blow;
    if (bone == kTail) turn.aboutX = 0.5f * blow;
    return turn;
}

// "die": it rolls onto its side about its long axis and lies there, legs out, head down.
Turn DieTurn(int bone, float t) {
    const float roll = Ease(t, 0.1f, 0.9f), slack = Ease(t, 0.6f, kDieDuration);
    Turn turn;
    if (bone == kPelvis) {
        // The root turns about the ground under the chest's right edge, so the flank lands on the ground.
        const float angle = 1.5f * roll, pivotX = kHalfWidth, h = kBackHeight;
        turn.aboutY = angle;
        // The root's place turned about the pivot (x, z) = (pivotX, 0), less its bind place.
        const float rx = -pivotX, rz = h;
        turn.dx = pivotX + rx * std::cos(angle) + rz * std::sin(angle);
        turn.dz = -rx * std::sin(angle) + rz * std::cos(angle) - h;
    }
    if (Thigh(bone)) turn.aboutX = (Front(bone) ? -0.3f : 0.3f) * slack;
    if (Shin(bone)) turn.aboutX = (Front(bone) ? 0.4f : -0.4f) * slack;
    if (bone == kNeck) turn.aboutX = 0.3f * roll;
    if (bone == kJaw) turn.aboutX = 0.3f * slack;
    if (bone == kTail) turn.aboutX = 0.4f * slack;
    return turn;
}

const std::vector<figure::Animation> kAnimations = {
    {"idle", IdleTurn, kIdleDuration},       {"walk", WalkTurn, kWalkDuration}, {"run", RunTurn, kRunDuration},
    {"attack", AttackTurn, kAttackDuration}, {"hit", HitTurn, kHitDuration},    {"die", DieTurn, kDieDuration},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const figure::Figure hound(argv[1], "hound", kBones, Pieces(), 4);
    if (!hound.WriteAll(kAnimations, kFrames)) {
        std::fprintf(stderr, "could not write the hound into %s\n", argv[1]);
        return 1;
    }
    // The bite lands as the jaws shut; a hit flashes at the body; the fall's last event ends the life.
    hound.WriteText("hound.mdl",
                    "# The ash hound: a four-legged figure of named bones and the animations an enemy plays.\n"
                    "(skeleton hound.csf)\n"
                    "(mesh hound.cmf (material hound.tga))\n"
                    "(animation idle.caf idle)\n"
                    "(animation walk.caf walk)\n"
                    "(animation run.caf run)\n"
                    "(animation attack.caf attack (sound 0.22 \"data\\sounds\\fight\\bite.wav\") (attack 0.32))\n"
                    "(animation hit.caf hit (fx 0.02 \"data\\fx_class\\hound\\hit_flash.fxanim\" fx_body))\n"
                    "(animation die.caf die (sound 0.05 \"data\\sounds\\fight\\death.wav\") (die 1.15))\n"
                    "(animationGroup stand idle 1)\n"
                    "(rotate90 1)\n"
                    "(scale 100)\n");
    hound.WriteBox();
    return 0;
}
