// Baked light without a location (the location's sun is tested with the location): the angle factor,
// raising colours, point lights, and the baked-light block read and written through our streams.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "foundation/FileStream.h"
#include "models/BakedLight.h"
#include "support/FuzzSeeds.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

std::unique_ptr<Mdl2Model> MakeModel(int meshes) {
    std::vector<MeshSpec> specs;
    for (int i = 0; i < meshes; ++i) specs.push_back(Rectangle("m" + std::to_string(i), 0, 0, 1.0f + i, 1, 0));
    std::string bytes = WriteMdl2(specs);
    FileStream stream;
    stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
    auto model = std::make_unique<Mdl2Model>();
    model->Read(&stream);
    return model;
}

// A block written to a file and the stream reading it back.
class BlockFile {
public:
    explicit BlockFile(const std::function<void(DataStream*)>& write) {
        FileStream out;
        out.Open("block.col", 'c');
        write(&out);
        out.Close();
        in.Open("block.col", 'r');
    }
    std::string Bytes() const { return ScratchDirectory::Read("block.col"); }
    FileStream in;
};

}  // namespace

TEST(BakedLight, AngleFactorRunsFromDarkToBright) {
    Vector3 light{0, -1, 0};
    EXPECT_FLOAT_EQ(LightFactorByAngle({0, -1, 0}, light, 0.3f, 1.0f), 0.3f);
    EXPECT_FLOAT_EQ(LightFactorByAngle({0, 1, 0}, light, 0.3f, 1.0f), 1.0f);
    EXPECT_NEAR(LightFactorByAngle({1, 0, 0}, light, 0.3f, 1.0f), 0.65f, 1e-5);
    EXPECT_FLOAT_EQ(LightFactorByAngle({0.5f, -1, 0}, light, 0.3f, 1.0f), 0.3f);  // within 45 degrees
}

TEST(BakedLight, RaiseColourTowardMovesOnlyLowerChannels) {
    EXPECT_EQ(RaiseColourToward(0x80102030, 0xFF000000, 0.5f), 0xBF102030u);
    EXPECT_EQ(RaiseColourToward(0xFF000000, 0xFFFF8040, 1.0f), 0xFFFF8040u);
    EXPECT_EQ(RaiseColourToward(0xFF000000, 0xFFFF8040, 7.0f), 0xFFFF8040u);  // t limited to 1
    EXPECT_EQ(RaiseColourToward(0xFF000000, 0xFFFF8040, -1.0f), 0xFF000000u);
}

TEST(BakedLight, PointLightsRaiseByTheirAttenuation) {
    PointLight light;
    light.colour = 0xFFFF0000;
    light.range = 10;
    light.a0 = 0;
    light.a1 = 1;
    EXPECT_FLOAT_EQ(light.FactorAt(5), 0.5f);
    EXPECT_FLOAT_EQ(light.FactorAt(11), 0);
    light.a0 = 2;
    EXPECT_FLOAT_EQ(light.FactorAt(5), 1);
    light.a0 = 0;

    auto model = MakeModel(1);  // corners (0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)
    Matrix4x3 identity = Matrix4x3::Identity();
    BakedColours colours{std::vector<uint32_t>(4, 0xFF000000)};
    light.position = {0, 0, -5};  // 5 from corner 0, farther from the others
    BakePointLights(*model, light, identity, &colours, nullptr, 0);
    EXPECT_EQ(colours[0][0], 0xFF7F0000u);
    EXPECT_LT(colours[0][2] & 0x00FF0000, 0x007F0000u);

    // Overrides give world positions as they are.
    std::vector<Vector3> far(4, Vector3{100, 0, 0}), normals(4, Vector3{0, 1, 0});
    PositionOverride override{far.data(), normals.data()};
    BakedColours untouched{std::vector<uint32_t>(4, 0xFF000000)};
    BakePointLights(*model, light, identity, &untouched, &override, 1);
    EXPECT_EQ(untouched[0][0], 0xFF000000u);
}

TEST(BakedLight, WithoutALocationEveryVertexIsFullyLit) {
    auto model = MakeModel(2);
    std::vector<int32_t> sizes{99};
    SunBakeArgs args;
    args.sizes = &sizes;
    auto colours = BakeSunLight(*model, Matrix4x3::Identity(), args);
    ASSERT_EQ(colours->size(), 2u);
    EXPECT_EQ((*colours)[1][3], 0xFFFFFFFFu);
    EXPECT_EQ(sizes, (std::vector<int32_t>{16, 16}));
}

TEST(BakedLightBlock, RoundTripsAndRefusesBlocksOfOtherModels) {
    ScratchDirectory scratch;
    auto two = MakeModel(2), three = MakeModel(3);
    BakedColours colours{{1, 2, 3, 4}, {5, 6, 7, 8}};
    std::vector<int32_t> sizes{16, 16};
    {
        BlockFile file([&](DataStream* s) { WriteBakedLight(s, &colours, sizes); });
        EXPECT_EQ(file.Bytes().size(), 4u + 2 * (4 + 16));
        std::vector<int32_t> readSizes;
        auto read = ReadBakedLight(&file.in, *two, &readSizes);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*read, colours);
        EXPECT_EQ(readSizes, sizes);
        EXPECT_EQ(ReadBakedLight(&file.in, *two, nullptr), nullptr);  // at the end
    }
    {
        // Written for three meshes, read for two: consumed whole, null.
        BakedColours threeColours{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
        BlockFile file([&](DataStream* s) {
            WriteBakedLight(s, &threeColours, {16, 16, 16});
            s->WriteU32(0xABCD);
        });
        std::vector<int32_t> readSizes{5};
        EXPECT_EQ(ReadBakedLight(&file.in, *two, &readSizes), nullptr);
        EXPECT_TRUE(readSizes.empty());
        EXPECT_EQ(file.in.ReadU32(), 0xABCDu);
    }
    {
        BlockFile file([&](DataStream* s) { WriteBakedLight(s, nullptr, {}); });
        EXPECT_EQ(file.Bytes(), std::string(4, '\0'));
        EXPECT_EQ(ReadBakedLight(&file.in, *three, nullptr), nullptr);
    }
    EXPECT_EQ(ReadBakedLight(nullptr, *two, nullptr), nullptr);
}

// Sizes come from the file: a mismatched size is skipped within the file; one larger than the file stops
// the read before anything is allocated.
TEST(BakedLightBlock, SizesAreCheckedBeforeUse) {
    ScratchDirectory scratch;
    auto two = MakeModel(2);
    {
        BlockFile file([&](DataStream* s) {
            s->WriteI32(2);
            s->WriteI32(8);  // mesh 0 has 4 vertices: 16 bytes
            s->WriteU32(1);
            s->WriteU32(2);
            s->WriteI32(16);
            for (int k = 0; k < 4; ++k) s->WriteU32(3);
            s->WriteU32(0x1234);
        });
        EXPECT_EQ(ReadBakedLight(&file.in, *two, nullptr), nullptr);
        EXPECT_EQ(file.in.ReadU32(), 0x1234u);
    }
    for (int32_t size : {0x7FFFFFF0, -4}) {
        BlockFile file([&](DataStream* s) {
            s->WriteI32(2);
            s->WriteI32(size);
            s->WriteU32(1);
        });
        EXPECT_EQ(ReadBakedLight(&file.in, *two, nullptr), nullptr) << size;
    }
    {
        BlockFile file([&](DataStream* s) {
            s->WriteI32(2);
            s->WriteI32(16);
            for (int k = 0; k < 4; ++k) s->WriteU32(3);
        });
        EXPECT_EQ(ReadBakedLight(&file.in, *two, nullptr), nullptr);  // cut short
    }
    {
        // A huge count with the file ending inside a size: the read stops at once.
        BlockFile file([&](DataStream* s) {
            s->WriteI32(0x19000022);
            s->WriteU8(0);
        });
        EXPECT_EQ(ReadBakedLight(&file.in, *two, nullptr), nullptr);
    }
}

TEST(BakedLightFuzzSeeds, BlocksForTheGeneratedModelsReadAsExpected) {
    // The fuzz target's first byte is the mesh count of its generated model (4 vertices a mesh).
    ByteWriter block;
    block.I32(2);
    for (int mesh = 0; mesh < 2; ++mesh) {
        block.I32(16);
        for (int k = 0; k < 4; ++k) block.U32(0xFF808080);
    }
    const std::vector<std::string> seeds = {std::string(1, '\2') + block.bytes,
                                            std::string(1, '\0') + std::string(4, '\0')};

    // Each seed reads for its model as the target reads it: the grey block whole, the empty one as nothing.
    auto read = [](const std::string& seed, std::vector<int32_t>* sizes) {
        auto model = MakeModel(seed[0]);
        FileStream stream;
        stream.OpenMemory(seed.data() + 1, static_cast<int>(seed.size() - 1));
        auto colours = ReadBakedLight(&stream, *model, sizes);
        EXPECT_EQ(stream.Tell(), static_cast<int>(seed.size() - 1)) << "the block is read to its end";
        return colours;
    };
    std::vector<int32_t> sizes;
    auto grey = read(seeds[0], &sizes);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(*grey, (BakedColours{std::vector<uint32_t>(4, 0xFF808080), std::vector<uint32_t>(4, 0xFF808080)}));
    EXPECT_EQ(sizes, (std::vector<int32_t>{16, 16}));
    EXPECT_EQ(read(seeds[1], nullptr), nullptr);

    WriteFuzzSeeds("BakedLightFuzz", seeds);
}
