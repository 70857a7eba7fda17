#include "location/TileTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/TextureCache.h"

namespace {

// (group, name, keepExisting) of every texture group, by group.
std::vector<std::tuple<int, std::string, bool>> Groups(const TileTables& tables) {
    std::vector<std::tuple<int, std::string, bool>> groups;
    for (const TextureGroup& g : tables.textureGroups.groups) groups.emplace_back(g.group, g.name, g.keepExisting);
    std::sort(groups.begin(), groups.end());
    return groups;
}

}  // namespace

// Without a location: a texture record brings the texture groups of its corner codes (1..10 the group 0,
// 11..20 the group 1, 0 none), which keep a name given before; freeing the tables releases the records'
// textures and leaves the groups.
TEST(TileTables, TextureRecordsBringTheirCodesGroupsWhichOutliveFree) {
    const int entriesBefore = textureCache.entries.count;
    TileTables tables;
    tables.AddTextureGroup("grass", 1, false);
    tables.AddTextureRecord("t\\shore", 0, 3, 12, 25, 1);
    tables.AddTextureRecord("t\\deep", 30, 30, 30, 30, 1);
    ASSERT_EQ(tables.textureRecords.Count(), 2);
    EXPECT_EQ(tables.textureRecords[0].texture->refCount, 1);
    const std::vector<std::tuple<int, std::string, bool>> expected = {{0, "", true}, {1, "grass", true}, {2, "", true}};
    EXPECT_EQ(Groups(tables), expected);

    tables.AddGroundType(4, "rock", 2);
    tables.AddModelTile("hill", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    tables.Free();
    EXPECT_EQ(tables.textureRecords.Count(), 0);
    EXPECT_EQ(textureCache.entries.count, entriesBefore) << "the records' textures are released";
    EXPECT_EQ(tables.FindGroundType(4), nullptr);
    EXPECT_TRUE(tables.modelTiles.tiles.empty());
    EXPECT_EQ(Groups(tables), expected) << "the groups stay";
}
