// The seeds of the terrain-effect fuzz target (the class byte, then a definition): each one is read by its
// class as the target reads it, from memory, and gives the effect the test expects.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "location_objects/terrain_effects/TeParticle.h"
#include "support/FuzzSeeds.h"

// Each seed is split into its class byte and its definition text, loaded through an in-memory
// opener, then checked by one value its keys set.
TEST(TerrainEffectFuzzSeeds, DefinitionsTheReadersTake) {
    // The class byte comes from the count constructor because a literal beginning with a zero byte
    // would convert to an empty string.
    const std::vector<std::string> seeds = {
        std::string(1, '\0') + "(moving 1)(movingSpeed 2)(points \"p\" 1 3)(light (color 1 0 0) (range 40))",
        std::string(1, '\1') +
            "(width 20)(height 30)(fileNameMask \"te/f%02d\" 2 4)(frameTime 1 0.2)"
            "(colorLeftTop 1 0 0 1)(billboard 1)(rotate 3)(sound \"s.wav\")(Priority -3.7)",
        std::string(1, '\1') + "(flat 1)(width 5)(height 5)(blink 1)(sequenced 1)(randomanim 1)(moveSide 1)",
        std::string(1, '\2') + "(name \"gen.txt\")(width 3)(height 4)(minLevel 2)(bounce 1)(color 1 1 1 1)",
        std::string(1, '\2') + "(width 3)(height 4)(disable 1)(randomSpeed 1)(minSpeed 0.5)(maxSpeed 1.5)",
    };
    // Declared outside the loop so that it outlives every effect that is pointed at it.
    Location location;
    std::map<std::string, std::string> files;
    for (const std::string& seed : seeds) {
        files["te.def"] = seed.substr(1);
        SCOPED_TRACE(files["te.def"]);
        std::unique_ptr<TerrainEffect> effect;
        // A seed with a class byte other than 0, 1 or 2 would leave the pointer null for the lines
        // below.
        if (seed[0] == 1) effect = std::make_unique<TeAnim>();
        if (seed[0] == 2) effect = std::make_unique<TeParticle>();
        if (seed[0] == 0) effect = std::make_unique<TeMovingObject>();
        // Set before Load, which has to find te.def in the map.
        effect->definitionOpener = MemoryFileOpener(&files);
        effect->SetLocation(&location);
        effect->Load("te.def");
        EXPECT_TRUE(effect->IsLoaded());
        if (auto* anim = dynamic_cast<TeAnim*>(effect.get())) {
            EXPECT_GT(anim->width, 0);
        } else if (auto* emitter = dynamic_cast<TeParticle*>(effect.get())) {
            // Both particle seeds give width 3, the one with (disable 1) included.
            EXPECT_EQ(emitter->width, 3);
        } else {
            EXPECT_EQ(static_cast<TeMovingObject&>(*effect).points.size(), 3u);
        }
    }
    // Failed EXPECT checks do not end the test, so the seeds are still written after one.
    WriteFuzzSeeds("TerrainEffectFuzz", seeds);
}
