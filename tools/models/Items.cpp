// Writes the items of data/models/items: the smith's hammer, the leather apron, the medkit, the battery, the
// ward charm, the sack of coal, the smith's old tongs, his jerkin and kite shield and the tool chest the tongs
// lie in (the flooded quarry's chest), each a rigid figure of boxes on the bones the engine looks for:
// "uchwyt_0", where an actor's grip holds the item, and on the hammer "blade_0" and "blade_1", the two ends of
// the line its weapon trail sweeps. All share one texture of colour strips. Run tools/models/make_items.sh to
// write them again. Like the figures they lie on z = 0, z up, in the units of the apprentice (1.8 tall) before
// "scale"; a held item points along -y, the way its holder faces. Each has a "drop" (a short fall onto the spot,
// as the engine plays it where an item is put down) and a "ground" (lying still): an item whose model has no
// "drop" is thrown instead, and a throw's straight fall leaves it tipped along the fall, standing on end.

#include <cstdio>

#include "BoxFigure.h"

namespace {

using figure::BoneDef;
using figure::Piece;

// The strips of items.tga, left to right (tools/models/make_items.sh paints them).
enum Strip { kLeather, kWood, kIron, kWhite, kRed, kBrass, kGlow, kYellow, kDark, kStrips = 16 };

struct Item {
    const char* name;
    const char* comment;
    std::vector<BoneDef> bones;
    std::vector<Piece> pieces;
};

// A box on bone 0 from its corners.
Piece Box(float x0, float y0, float z0, float x1, float y1, float z1, int strip, int bone = 0) {
    return {bone, {x0, y0, z0}, {x1, y1, z1}, strip};
}

constexpr float kDropHeight = 0.4f;  // where the fall starts above the ground
constexpr float kDropDuration = 0.4f;
constexpr int kFrames = 9;  // of each animation, first and last at its ends

// The whole item falls from kDropHeight, faster and faster, onto z = 0; the other bones ride on the root.
figure::Turn Falling(int bone, float t) {
    figure::Turn turn;
    if (bone == 0) {
        const float s = t / kDropDuration;
        turn.dz = kDropHeight * (1.0f - s * s);
    }
    return turn;
}

figure::Turn Lying(int /*bone*/, float /*t*/) { return {}; }

std::vector<Item> Items() {
    constexpr float kHandle = 0.07f;  // the hammer's handle axis above the ground
    return {
        {"hammer",
         "The smith's hammer: a close-combat weapon; its trail runs from the handle's middle to the head",
         {{"uchwyt_0", -1, 0, 0, kHandle}, {"blade_0", 0, 0, -0.2f, kHandle}, {"blade_1", 0, 0, -0.375f, 0.14f}},
         {Box(-0.016f, -0.34f, kHandle - 0.016f, 0.016f, 0.07f, kHandle + 0.016f, kWood),
          Box(-0.02f, 0.03f, kHandle - 0.02f, 0.02f, 0.08f, kHandle + 0.02f, kLeather),  // the grip's wrap
          Box(-0.035f, -0.42f, 0.0f, 0.035f, -0.33f, 0.14f, kIron),
          Box(-0.028f, -0.41f, 0.14f, 0.028f, -0.34f, 0.16f, kDark)}},  // the striking face
        {"tongs",
         "The smith's old tongs, held like the hammer: two long iron arms riveted where they cross, the jaws closed",
         {{"uchwyt_0", -1, 0, 0, 0.015f}, {"blade_0", 0, 0, -0.2f, 0.015f}, {"blade_1", 0, 0, -0.43f, 0.015f}},
         {Box(-0.032f, -0.4f, 0.0f, -0.012f, 0.08f, 0.025f, kIron),
          Box(0.012f, -0.4f, 0.0f, 0.032f, 0.08f, 0.025f, kIron),
          Box(-0.036f, -0.21f, 0.0f, 0.036f, -0.18f, 0.03f, kBrass),  // the rivet
          Box(-0.03f, -0.46f, 0.0f, 0.03f, -0.4f, 0.03f, kDark)}},    // the jaws
        {"apron",
         "The leather apron, laid flat: its bib, the skirt and the straps",
         {{"uchwyt_0", -1, 0, 0, 0.01f}},
         {Box(-0.14f, -0.3f, 0.0f, 0.14f, -0.05f, 0.015f, kLeather),
          Box(-0.2f, -0.05f, 0.0f, 0.2f, 0.32f, 0.015f, kLeather),
          Box(-0.1f, 0.08f, 0.015f, 0.1f, 0.2f, 0.02f, kDark),  // the pocket
          Box(-0.12f, -0.42f, 0.0f, -0.1f, -0.3f, 0.012f, kDark), Box(0.1f, -0.42f, 0.0f, 0.12f, -0.3f, 0.012f, kDark),
          Box(-0.34f, -0.07f, 0.0f, -0.2f, -0.05f, 0.012f, kDark),
          Box(0.2f, -0.07f, 0.0f, 0.34f, -0.05f, 0.012f, kDark)}},
        {"medkit",
         "A medkit: a white case with a red cross on its lid and a dark handle",
         {{"uchwyt_0", -1, 0, 0, 0.05f}},
         {Box(-0.13f, -0.09f, 0.0f, 0.13f, 0.09f, 0.1f, kWhite),
          Box(-0.02f, -0.065f, 0.1f, 0.02f, 0.065f, 0.105f, kRed),
          Box(-0.065f, -0.02f, 0.1f, 0.065f, 0.02f, 0.105f, kRed),
          Box(-0.05f, -0.1f, 0.07f, 0.05f, -0.09f, 0.085f, kDark)}},  // the handle on the front
        {"battery",
         "A battery cell standing upright: a dark body, a yellow band, a terminal on top",
         {{"uchwyt_0", -1, 0, 0, 0.08f}},
         {Box(-0.035f, -0.035f, 0.0f, 0.035f, 0.035f, 0.16f, kDark),
          Box(-0.037f, -0.037f, 0.05f, 0.037f, 0.037f, 0.1f, kYellow),
          Box(-0.012f, -0.012f, 0.16f, 0.012f, 0.012f, 0.18f, kIron)}},
        {"charm",
         "The ward charm: a brass cross-shaped plate with a glowing stone and a loop for its cord",
         {{"uchwyt_0", -1, 0, 0, 0.01f}},
         {Box(-0.06f, -0.025f, 0.0f, 0.06f, 0.025f, 0.012f, kBrass),
          Box(-0.025f, -0.06f, 0.0f, 0.025f, 0.06f, 0.012f, kBrass),
          Box(-0.018f, -0.018f, 0.012f, 0.018f, 0.018f, 0.026f, kGlow),
          Box(-0.012f, 0.06f, 0.0f, 0.012f, 0.085f, 0.008f, kBrass)}},  // the loop
        {"coal",
         "A sack of charcoal, open at the top: a squat leather sack, its rolled rim, the black lumps heaped in it",
         {{"uchwyt_0", -1, 0, 0, 0.1f}},
         {Box(-0.1f, -0.08f, 0.0f, 0.1f, 0.08f, 0.18f, kLeather),
          Box(-0.11f, -0.09f, 0.18f, 0.11f, 0.09f, 0.2f, kWood),  // the rolled rim
          Box(-0.08f, -0.06f, 0.2f, 0.02f, 0.03f, 0.24f, kDark), Box(-0.02f, -0.04f, 0.2f, 0.07f, 0.06f, 0.26f, kDark),
          Box(-0.05f, 0.0f, 0.2f, 0.03f, 0.07f, 0.23f, kDark)}},
        {"jerkin",
         "The smith's leather jerkin, laid flat: its body, the two sleeves and a row of brass rivets",
         {{"uchwyt_0", -1, 0, 0, 0.01f}},
         {Box(-0.18f, -0.3f, 0.0f, 0.18f, 0.3f, 0.02f, kLeather),
          Box(-0.34f, 0.08f, 0.0f, -0.18f, 0.28f, 0.018f, kLeather),
          Box(0.18f, 0.08f, 0.0f, 0.34f, 0.28f, 0.018f, kLeather),
          Box(-0.02f, -0.24f, 0.02f, 0.02f, -0.2f, 0.028f, kBrass),
          Box(-0.02f, -0.08f, 0.02f, 0.02f, -0.04f, 0.028f, kBrass),
          Box(-0.02f, 0.08f, 0.02f, 0.02f, 0.12f, 0.028f, kBrass)}},
        {"kite_shield",
         "The leather kite shield, lying on its back: the leather face on an ash frame, an iron boss",
         {{"uchwyt_0", -1, 0, 0, 0.02f}},
         {Box(-0.16f, -0.1f, 0.0f, 0.16f, 0.3f, 0.03f, kLeather), Box(-0.1f, -0.3f, 0.0f, 0.1f, -0.1f, 0.03f, kLeather),
          Box(-0.18f, 0.28f, 0.0f, 0.18f, 0.32f, 0.035f, kWood), Box(-0.02f, -0.32f, 0.0f, 0.02f, 0.3f, 0.035f, kWood),
          Box(-0.05f, 0.1f, 0.03f, 0.05f, 0.2f, 0.06f, kIron)}},  // the boss
        {"tool_chest",
         "The smith's iron-bound tool chest: a wooden box, its lid, two iron bands and a brass lock",
         {{"uchwyt_0", -1, 0, 0, 0.25f}},
         {Box(-0.4f, -0.25f, 0.0f, 0.4f, 0.25f, 0.38f, kWood),
          Box(-0.42f, -0.27f, 0.38f, 0.42f, 0.27f, 0.48f, kLeather),
          Box(-0.3f, -0.28f, 0.0f, -0.24f, 0.28f, 0.5f, kIron), Box(0.24f, -0.28f, 0.0f, 0.3f, 0.28f, 0.5f, kIron),
          Box(-0.05f, -0.29f, 0.28f, 0.05f, -0.27f, 0.4f, kBrass)}},  // the lock, on the front
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    for (const Item& item : Items()) {
        const figure::Figure model(argv[1], item.name, item.bones, item.pieces, kStrips);
        const std::string name = item.name;
        const std::string drop = name + "_drop", ground = name + "_ground";
        if (!model.WriteAll({{drop.c_str(), Falling, kDropDuration}, {ground.c_str(), Lying, 1.0f}}, kFrames)) {
            std::fprintf(stderr, "could not write %s into %s\n", item.name, argv[1]);
            return 1;
        }
        model.WriteText((name + ".mdl").c_str(),
                        "# " + std::string(item.comment) + ".\n(skeleton " + name + ".csf)\n(mesh " + name +
                            ".cmf (material items.tga))\n(animation " + drop + ".caf drop)\n(animation " + ground +
                            ".caf ground)\n(rotate90 1)\n(scale 100)\n");
        model.WriteBox();
    }
    return 0;
}
