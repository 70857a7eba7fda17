// MDL2 loading (chain order, boxes, names, indices, frames, the checks on counts), frame buffers, numbered
// names, the ray test and the model cache.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "foundation/FileStream.h"
#include "graphics/TextureCache.h"
#include "models/Mdl2.h"
#include "models/ModelCache.h"
#include "support/CapturedLog.h"
#include "support/FuzzSeeds.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

// Parses an MDL2 image held in memory and hands back Read's own verdict, so a test can expect a
// refusal as well as a success without a file on disk.
bool ReadBytes(Mdl2Model& model, const std::string& bytes) {
    FileStream stream;
    stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
    return model.Read(&stream);
}

// Position 0 is lo and position 2 is hi, which later tests rely on when they read those two back.
// The box is lo to hi as given, so lo must not exceed hi on any axis. Equal corners, as in {9, 9,
// 9}, collapse the triangle to a point, which is enough where only positions and boxes are read.
MeshSpec Triangle(const std::string& name, Vector3 lo, Vector3 hi) {
    MeshSpec m;
    m.name = name;
    m.positions = {lo, {hi.x, lo.y, lo.z}, hi};
    m.boxMin = lo;
    m.boxMax = hi;
    m.indices = {0, 1, 2};
    return m;
}

}  // namespace

// No single mesh spans the whole box, so each one must be merged in: y.tga gives the lowest x (-3)
// and highest y (2), z.TGA the lowest z (-4) and highest x (5).
TEST(Mdl2Load, ChainRunsFromTheLastMeshAndTheBoxIsTheUnion) {
    Mdl2Model model;
    ASSERT_TRUE(ReadBytes(
        model, WriteMdl2({Triangle("data\\x.tga", {0, 0, 0}, {1, 1, 1}), Triangle("y.tga", {-3, 0.5f, 0}, {0, 2, 1}),
                          Triangle("c:\\art\\z.TGA", {0, 0, -4}, {5, 1, 0})})));
    ASSERT_EQ(model.meshCount, 3);
    ASSERT_EQ(model.MeshCountInChain(), 3);
    // The folder part of a stored name is dropped, while the case of what remains is kept.
    EXPECT_STREQ(model.Mesh(0)->name, "z.TGA");
    EXPECT_STREQ(model.Mesh(1)->name, "y.tga");
    EXPECT_STREQ(model.Mesh(2)->name, "x.tga");
    EXPECT_EQ(model.Mesh(3), nullptr);
    EXPECT_FLOAT_EQ(model.bboxMin.x, -3);
    EXPECT_FLOAT_EQ(model.bboxMin.y, 0);
    EXPECT_FLOAT_EQ(model.bboxMin.z, -4);
    EXPECT_FLOAT_EQ(model.bboxMax.x, 5);
    EXPECT_FLOAT_EQ(model.bboxMax.y, 2);
    EXPECT_FLOAT_EQ(model.bboxMax.z, 1);
}

// A file without meshes is valid, so Read succeeds. Its box stays inverted, with the minimum far
// above the maximum, and a caller must not take it for a real extent.
TEST(Mdl2Load, NoMeshesGivesTheEmptyBox) {
    Mdl2Model model;
    EXPECT_TRUE(ReadBytes(model, WriteMdl2({})));
    EXPECT_EQ(model.meshes, nullptr);
    EXPECT_FLOAT_EQ(model.bboxMin.x, 1e15f);
    EXPECT_FLOAT_EQ(model.bboxMax.z, -1e15f);
}

TEST(Mdl2Load, IndicesKeepTheirLowBitsAndAllFramesAreKept) {
    MeshSpec m;
    m.name = "m.tga";
    m.frames = 3;
    // Each x equals its own place in the list, so one value read back tells both frame and vertex:
    // 4465 * 2 + 7 is vertex 7 of frame 2. 4465 is also the smallest vertex count for which the
    // cut index 4464 below still names a vertex.
    for (int k = 0; k < 4465 * 3; ++k) m.positions.push_back({static_cast<float>(k), 0, 0});
    // Length 2 makes a normalised normal (z = 1) tell apart from one kept as stored (z = 2).
    m.normals = std::vector<Vector3>(m.positions.size(), Vector3{0, 0, 2});
    m.indices = {0, 70000, 1};  // 70000 keeps its low 16 bits: 4464
    // Colours are given per vertex and shared by the frames, so ColourBytes is 4 * 4465 = 17860,
    // without a factor of three.
    m.colours = std::vector<uint32_t>(4465, 0xFF102030);
    Mdl2Model model;
    ASSERT_TRUE(ReadBytes(model, WriteMdl2({m})));
    const Mdl2Mesh& mesh = *model.meshes;
    EXPECT_EQ(mesh.indices[1], 4464);
    ASSERT_EQ(mesh.positions.size(), 4465u * 3);
    EXPECT_FLOAT_EQ(mesh.positions[4465 * 2 + 7].x, 4465 * 2 + 7);
    EXPECT_FLOAT_EQ(mesh.normals[0].z, 1.0f);         // frame 0 normalised
    EXPECT_FLOAT_EQ(mesh.normals[4465 + 1].z, 2.0f);  // later frames as stored
    EXPECT_EQ(mesh.colours[3], 0xFF102030u);
    EXPECT_EQ(mesh.ColourBytes(), 4 * 4465);
}

// Counts come from the file: every bad one gives the empty model, false and a line in the log.
TEST(Mdl2Load, BadCountsGiveTheEmptyModel) {
    // The counts written in place of the true ones: vertices, indices, UV sets and frames.
    // extraBytes is how many zero bytes follow the mesh, so a case can choose whether the data or
    // the count itself is at fault.
    struct Case {
        const char* what;
        int32_t v, i, u, f;
        size_t extraBytes;
    };
    // Too many vertices alone do not fail a file, since a complete mesh of that size is skipped.
    // The first case therefore ends four bytes short of 65537 * 28. In the overflow case 65535 *
    // 0x7FFFFFFF is far beyond 32 bits, so a product taken in 32 bits would wrap and could pass
    // for a small size.
    const Case cases[] = {
        {"more than 65536 vertices, cut short", 65537, 0, 0, 1, 65537 * 28 - 4},
        {"more than four UV sets", 1, 0, 5, 1, 64},
        {"negative vertices", -1, 0, 0, 1, 0},
        {"negative indices", 1, -3, 0, 1, 32},
        {"frames overflowing 32 bits", 65535, 0, 0, 0x7FFFFFFF, 1000},
        {"vertices without frames", 3, 0, 0, 0, 100},
        {"more data than the file holds", 100, 0, 0, 1, 40},
    };
    for (const Case& c : cases) {
        MeshSpec m = Triangle("t.tga", {0, 0, 0}, {1, 1, 1});
        m.overrideCounts = true;
        m.v = c.v;
        m.i = c.i;
        m.u = c.u;
        m.f = c.f;
        // With the lists emptied, the claimed counts have no vertex or index data behind them
        // except the zero bytes appended below.
        m.positions.clear();
        m.indices.clear();
        // A good mesh comes first, so the checks below also show that meshes already read are
        // thrown away when a later one is bad.
        std::string bytes = WriteMdl2({Triangle("ok.tga", {0, 0, 0}, {1, 1, 1}), m}) + std::string(c.extraBytes, '\0');
        // A fresh log for each case keeps a line from an earlier case from satisfying this one.
        CapturedLog log;
        Mdl2Model model;
        EXPECT_FALSE(ReadBytes(model, bytes)) << c.what;
        EXPECT_EQ(model.meshes, nullptr) << c.what;
        EXPECT_EQ(model.meshCount, 0) << c.what;
        EXPECT_NE(log.written.find("MDL2"), std::string::npos) << c.what;
    }
}

// 16-bit indices address 65,536 vertices: a mesh of exactly that many loads, its last vertex reachable.
TEST(Mdl2Load, AMeshOf65536VerticesLoads) {
    // Only the list of positions grows. The indices are replaced below so that one of them is
    // 65535, the highest value 16 bits hold and the last of 65536 vertices.
    MeshSpec m = Triangle("t.tga", {0, 0, 0}, {1, 1, 1});
    m.positions.resize(65536);
    for (size_t k = 0; k < m.positions.size(); ++k) m.positions[k] = {static_cast<float>(k), 0, 0};
    m.indices = {0, 1, 65535};
    Mdl2Model model;
    ASSERT_TRUE(ReadBytes(model, WriteMdl2({m})));
    ASSERT_EQ(model.meshCount, 1);
    EXPECT_EQ(model.meshes[0].vertexCount, 65536);
    EXPECT_EQ(model.meshes[0].indices[2], 65535);
    EXPECT_FLOAT_EQ(model.meshes[0].positions[65535].x, 65535.0f);
}

// A whole mesh of more vertices than 16-bit indices reach is left out with a log line; the meshes before and
// after it stay.
TEST(Mdl2Load, AMeshBeyond65536VerticesIsLeftOutAndTheOthersStay) {
    MeshSpec big = Triangle("big.tga", {0, 0, 0}, {100, 100, 100});
    // One vertex past the limit, with all its data present. The box keeps its corner at 100, so a
    // union that wrongly counted this mesh would show 100 where 3 is expected.
    big.positions.resize(65537);
    big.indices = {0, 1, 2};
    CapturedLog log;
    Mdl2Model model;
    ASSERT_TRUE(ReadBytes(model, WriteMdl2({Triangle("first.tga", {0, 0, 0}, {1, 1, 1}), big,
                                            Triangle("last.tga", {-2, 0, 0}, {1, 3, 1})})));
    ASSERT_EQ(model.meshCount, 2);
    ASSERT_EQ(model.MeshCountInChain(), 2);
    EXPECT_STREQ(model.Mesh(0)->name, "last.tga");
    EXPECT_STREQ(model.Mesh(1)->name, "first.tga");
    // Intact indices in the mesh after the skipped one show that the reader stepped over exactly
    // the skipped mesh's data.
    EXPECT_EQ(model.Mesh(0)->indices[2], 2);
    // The box is the meshes' kept.
    EXPECT_FLOAT_EQ(model.bboxMin.x, -2);
    EXPECT_FLOAT_EQ(model.bboxMax.y, 3);
    EXPECT_NE(log.written.find("\"big.tga\" has 65537 vertices"), std::string::npos) << log.written;
}

TEST(Mdl2Load, AnIndexNamingNoVertexOrAWrongMagicGivesTheEmptyModel) {
    MeshSpec m = Triangle("t.tga", {0, 0, 0}, {1, 1, 1});
    // 65539 cut to 16 bits is 3, while the valid indices are 0 to 2. The range check has to hold
    // for the cut value, as that is what is kept.
    m.indices = {0, 1, 65536 + 3};  // low bits 3, and there are three vertices
    CapturedLog log;
    Mdl2Model model;
    EXPECT_FALSE(ReadBytes(model, WriteMdl2({m})));
    EXPECT_EQ(model.meshes, nullptr);
    EXPECT_NE(log.written.find("names no vertex"), std::string::npos);

    std::string bytes = WriteMdl2({Triangle("t.tga", {0, 0, 0}, {1, 1, 1})});
    // Changes the fourth byte of the magic and leaves the rest of the file as it was. The same
    // model object is read into again after its earlier failure.
    bytes[3] = '3';
    EXPECT_FALSE(ReadBytes(model, bytes));
    EXPECT_EQ(model.meshes, nullptr);
    EXPECT_FALSE(ReadBytes(model, bytes.substr(0, 20)));  // a cut header
}

// The seeds cover no meshes, one mesh with a UV set and two meshes. Each is read first, so that a
// fuzz run starts from input that gets past the header checks. A seed that fails marks the test as
// failed but does not stop the writing.
TEST(Mdl2FuzzSeeds, ModelsTheLoaderReads) {
    MeshSpec textured = Triangle("tex\\a.tga", {0, 0, 0}, {1, 1, 1});
    // One UV set is a flat list of u, v pairs, so three vertices need six numbers.
    textured.uvSets = {{0, 0, 1, 0, 1, 1}};
    std::vector<std::string> seeds = {WriteMdl2({}), WriteMdl2({textured}),
                                      WriteMdl2({Rectangle("a.tga", 0, 0, 4, 4), Rectangle("b.tga", 1, 1, 2, 2)})};
    for (const std::string& seed : seeds) {
        Mdl2Model model;
        EXPECT_TRUE(ReadBytes(model, seed));
    }
    WriteFuzzSeeds("Mdl2Fuzz", seeds);
}

TEST(Mdl2Load, LoadTakesTexturesFromTheModelFolderAndFlagsFromTheMaterialFile) {
    ScratchDirectory scratch;
    // This mesh name carries a folder from elsewhere. The loader must drop it and look beside the
    // model instead, which the entry for models\Wall.tga proves below.
    ScratchDirectory::Write("models/hut.mdl", WriteMdl2({Triangle("c:\\work\\Wall.tga", {0, 0, 0}, {1, 1, 1}),
                                                         Triangle("roof.tga", {0, 0, 0}, {1, 1, 1})}));
    // The material file shares the model's base name. It lists only the roof, so the wall must end
    // with no flags at all.
    ScratchDirectory::Write("models/hut.mat", "roof.tga blendFunc src_alpha one_minus_src_alpha\n");
    ScratchDirectory::Write("flat.mdl", WriteMdl2({Triangle("floor.tga", {0, 0, 0}, {1, 1, 1})}));
    {
        Mdl2Model model;
        ASSERT_TRUE(LoadMdl2(&model, "models\\hut.mdl"));
        EXPECT_EQ(model.fileName, "models\\hut.mdl");
        // The cache gives the same entry for the same name, so comparing pointers proves which
        // path the loader asked for. Each Get here is paired with a Release below.
        TextureEntry* wall = textureCache.Get(0, "models\\Wall.tga");
        TextureEntry* roof = textureCache.Get(0, "models\\roof.tga");
        EXPECT_EQ(model.Mesh(1)->material.texture, wall);
        EXPECT_EQ(model.Mesh(0)->material.texture, roof);
        EXPECT_NE(model.Mesh(0)->material.flags & 0x80000000u, 0u);
        EXPECT_EQ(model.Mesh(1)->material.flags, 0u);
        EXPECT_TRUE(model.HasBlendedMaterial());
        textureCache.Release(wall);
        textureCache.Release(roof);
    }
    {
        Mdl2Model model;
        ASSERT_TRUE(LoadMdl2(&model, "flat.mdl"));
        // A model path without a folder still gets the separator, so the texture's name starts
        // with a backslash.
        TextureEntry* floor = textureCache.Get(0, "\\floor.tga");
        EXPECT_EQ(model.meshes->material.texture, floor);
        textureCache.Release(floor);
    }
    Mdl2Model missing;
    EXPECT_FALSE(LoadMdl2(&missing, "models\\none.mdl"));
    // The name is recorded even when the load fails, and the mesh list stays empty.
    EXPECT_EQ(missing.fileName, "models\\none.mdl");
    EXPECT_EQ(missing.meshes, nullptr);
}

// The chain runs backwards, so the buffer itself holds mesh "2" and its next holds mesh "1". At
// 0.5, position 0 of mesh "2" goes from 0 to 1 and gives 0.5, while position 2 of mesh "1" goes
// from 2 to 6 and gives 4. The same buffer is used throughout, so each call must replace what the
// last one left.
TEST(Mdl2FrameBuffer, LerpBlendsPositionsAndBoxesAlongTheChain) {
    Mdl2Model a, b;
    ASSERT_TRUE(ReadBytes(a, WriteMdl2({Triangle("1", {0, 0, 0}, {2, 2, 2}), Triangle("2", {0, 0, 0}, {1, 1, 1})})));
    ASSERT_TRUE(ReadBytes(b, WriteMdl2({Triangle("1", {4, 4, 4}, {6, 6, 6}), Triangle("2", {1, 1, 1}, {3, 3, 3})})));
    Mdl2FrameBuffer buffer;
    buffer.Lerp(a.meshes, b.meshes, 0);
    EXPECT_FLOAT_EQ(buffer.positions[2].x, 1);
    buffer.Lerp(a.meshes, b.meshes, 1);
    EXPECT_FLOAT_EQ(buffer.positions[2].x, 3);
    EXPECT_FLOAT_EQ(buffer.bboxMax.x, 3);
    buffer.Lerp(a.meshes, b.meshes, 0.5f);
    EXPECT_FLOAT_EQ(buffer.positions[0].x, 0.5f);
    EXPECT_FLOAT_EQ(buffer.bboxMin.y, 0.5f);
    ASSERT_NE(buffer.next, nullptr);
    EXPECT_FLOAT_EQ(buffer.next->positions[2].z, 4);
    EXPECT_EQ(buffer.next->next, nullptr);

    // A shorter second frame leaves the first frame's positions where it has none.
    Mdl2Model single;
    ASSERT_TRUE(ReadBytes(single, WriteMdl2({Triangle("1", {9, 9, 9}, {9, 9, 9})})));
    // Meshes pair by their place in the chain, not by name: the lone mesh "1" is blended with mesh
    // "2" of the first model. The second link has no partner and keeps its own 2.
    buffer.Lerp(a.meshes, single.meshes, 1);
    EXPECT_FLOAT_EQ(buffer.positions[0].x, 9);
    EXPECT_FLOAT_EQ(buffer.next->positions[2].x, 2);

    // Copying a shorter chain must also cut off the links left from a longer one.
    buffer.CopyFrom(single.meshes);
    EXPECT_EQ(buffer.next, nullptr);
    EXPECT_FLOAT_EQ(buffer.bboxMin.x, 9);
}

// The mask may hold one %d or %x with a zero flag and a modest width, and %% stands for a percent
// sign. Other forms come back unchanged: %s and %n would make printf treat the number as a
// pointer, a second %d would read an argument that was not passed, and a huge width would swell
// the result. A mask without a conversion ignores the number.
TEST(NumberedName, TakesOneIntegerConversionOrTheTextAsItStands) {
    struct Case {
        const char* mask;
        int i;
        const char* expected;
    } cases[] = {
        {"w%02d", 3, "w03"},          {"f%d.mdl", 12, "f12.mdl"},
        {"100%%_%3d", 7, "100%_  7"}, {"%x", 255, "ff"},
        {"plain", 4, "plain"},        {"%s", 1, "%s"},
        {"%d%d", 1, "%d%d"},          {"%n", 1, "%n"},
        {"%.5d", 1, "%.5d"},          {"%999999d", 1, "%999999d"},
        {"end%", 1, "end%"},
    };
    CapturedLog log;
    for (const Case& c : cases) EXPECT_EQ(FormatNumberedName(c.mask, c.i), c.expected) << c.mask;
    EXPECT_NE(log.written.find("%s"), std::string::npos);
}

TEST(Mdl2Ray, ReportsTheNearestHitWithinTheDistance) {
    // Two squares across the x axis at x = 2 and x = 5 (model y and z span them).
    auto square = [](const char* name, float x) {
        MeshSpec m;
        m.name = name;
        // The corners run around the square, and the two triangles share the diagonal from corner
        // 0 to corner 2, where y equals z. The ray below passes at y = 0.2, z = 0.1, clear of that
        // shared edge.
        m.positions = {{x, -1, -1}, {x, 1, -1}, {x, 1, 1}, {x, -1, 1}};
        m.boxMin = {x, -1, -1};
        m.boxMax = {x, 1, 1};
        m.indices = {0, 1, 2, 0, 2, 3};
        return m;
    };
    Mdl2Model model;
    ASSERT_TRUE(ReadBytes(model, WriteMdl2({square("far", 5), square("near", 2)})));  // chain: near, far
    Matrix4x3 shift = Matrix4x3::Identity();
    // The shift puts the squares at x = 12 and x = 15 in the world. The ray is given in world
    // space and starts at x = 10, so the near hit lies 2 units along it.
    shift.t = {10, 0, 0};
    Vector3 start{10, 0.2f, 0.1f}, end{30, 0.2f, 0.1f}, hit;
    ASSERT_TRUE(model.IntersectRay(shift, start, end, &hit, nullptr, nullptr));
    EXPECT_NEAR(hit.x, 12, 1e-4);
    // The hit point is optional; a caller may ask only whether something is in the way.
    EXPECT_TRUE(model.IntersectRay(shift, start, end, nullptr, nullptr, nullptr));

    // The limit goes both in and out. At 1.5 the near square, 2 away, is out of reach and the
    // value stays as it was; at 10 the hit counts and the limit becomes its distance, 2.
    float limit = 1.5f;
    EXPECT_FALSE(model.IntersectRay(shift, start, end, &hit, &limit, nullptr));
    EXPECT_FLOAT_EQ(limit, 1.5f);
    limit = 10;
    ASSERT_TRUE(model.IntersectRay(shift, start, end, &hit, &limit, nullptr));
    EXPECT_NEAR(limit, 2, 1e-4);

    // A frame buffer moves mesh 0 (the near square) away: the far one answers.
    Mdl2FrameBuffer moved;
    moved.CopyFrom(model.meshes);
    // Only the first link's positions move, from y between -1 and 1 to between 9 and 11. The
    // model's own vertices are unchanged, so the hit at 15 shows that the ray test reads the
    // buffer.
    for (Vector3& p : moved.positions) p.y += 10;
    ASSERT_TRUE(model.IntersectRay(shift, start, end, &hit, nullptr, &moved));
    EXPECT_NEAR(hit.x, 15, 1e-4);
    EXPECT_FALSE(model.IntersectRay(shift, {10, 3, 0}, {30, 3, 0}, &hit, nullptr, nullptr));
}

// The matrix doubles x, turns y and z into each other and shifts, so a plain transpose would not
// undo it. Points are row vectors and are changed in place: (4, 5, 6) becomes (9, 8, -2), and the
// inverse must bring it back.
TEST(Mdl2Ray, InvertAffineUndoesTheMatrix) {
    Matrix4x3 m = Matrix4x3::Identity();
    m.m[0][0] = 2;
    m.m[1][2] = -1;
    m.m[2][1] = 1;
    m.m[1][1] = 0;
    m.m[2][2] = 0;
    m.t = {1, 2, 3};
    Matrix4x3 inverse;
    ASSERT_TRUE(InvertAffine(m, &inverse));
    Vector3 p{4, 5, 6};
    Matrix4x3::TransformPoint(m, p);
    Matrix4x3::TransformPoint(inverse, p);
    EXPECT_NEAR(p.x, 4, 1e-5);
    EXPECT_NEAR(p.y, 5, 1e-5);
    EXPECT_NEAR(p.z, 6, 1e-5);
    Matrix4x3 singular;
    EXPECT_FALSE(InvertAffine(singular, &inverse));
    // The earlier inversion left -0.5 here, so zero shows that a failed inversion overwrites its
    // output rather than leaving the old result.
    EXPECT_FLOAT_EQ(inverse.t.x, 0);
}

TEST(ModelCache, SharesByNameWithoutCaseAndDeletesAtTheLastRelease) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("m/a.mdl", WriteMdl2({Triangle("t.tga", {0, 0, 0}, {1, 1, 1})}));
    // The cache is shared by the whole process, so the count is compared with its starting value
    // rather than with zero.
    int before = modelCache.Count();
    Mdl2Model* first = modelCache.Get("m\\a.mdl");
    Mdl2Model* second = modelCache.Get("M\\A.MDL");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount, 2);
    ASSERT_NE(first->meshes, nullptr);
    // Every Get needs its own Release. After the second one the model is deleted, so neither
    // pointer may be used from there on.
    modelCache.Release(first);
    modelCache.Release(second);
    EXPECT_EQ(modelCache.Count(), before);

    // A missing file yields an empty model, not null, and it is counted like any other. Two Gets,
    // differing only in case, therefore take two Releases before the entry goes.
    Mdl2Model* missing = modelCache.Get("m\\none.mdl");
    EXPECT_EQ(missing->meshes, nullptr);  // cached empty
    EXPECT_EQ(modelCache.Get("m\\NONE.mdl"), missing);
    modelCache.Release(missing);
    modelCache.Release(missing);
    modelCache.Release(nullptr);
    EXPECT_EQ(modelCache.Count(), before);
}

// The crate of data/models, as tools/make_crate_mdl2.py writes it.
TEST(Mdl2Load, TheCrateOfTheDataFolderReads) {
    const char* root = std::getenv("VELT_SOURCE_DIR");
    // This must stop the test before the path is built, because making a std::string from a null
    // pointer is undefined.
    ASSERT_NE(root, nullptr);
    std::ifstream in(std::string(root) + "/data/models/crate.mdl", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration. A file that cannot be opened gives an empty string here, not an error.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Mdl2Model model;
    ASSERT_TRUE(ReadBytes(model, bytes));
    ASSERT_EQ(model.meshCount, 2);
    EXPECT_STREQ(model.Mesh(0)->name, "crate_top.tga");
    EXPECT_EQ(model.Mesh(1)->vertexCount, 16);
    EXPECT_EQ(model.Mesh(1)->indexCount, 24);
    EXPECT_FLOAT_EQ(model.bboxMin.x, -0.5f);
    EXPECT_FLOAT_EQ(model.bboxMax.z, 1.0f);
    // Straight down onto the lid.
    Vector3 hit;
    // The ray runs from z = 5 to z = -5 and has to report the lid at 1, which is also the top of
    // the box.
    ASSERT_TRUE(model.IntersectRay(Matrix4x3::Identity(), {0.1f, 0.2f, 5}, {0.1f, 0.2f, -5}, &hit, nullptr, nullptr));
    EXPECT_NEAR(hit.z, 1.0f, 1e-6);
}
