// The program loads a location a script asks for: a generated location with its terrain, a placed model and
// its light file, read through TerrainLoad before the script ends the program.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "support/GameTexts.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

TEST(LocationProgramTest, AScriptLoadsAGeneratedLocationWithTerrainLoad) {
    const fs::path program = fs::current_path() / "bin" / "veltrane";
    ScratchDirectory game;
    WriteGameTexts();
    ScratchDirectory::Write("data/models/post.mdl",
                            mdl2test::WriteMdl2({mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1)}));
    std::string trn = "(size 4 4 10 0.5)\n(name \"glade\")\n(txr \"grass\" 1 1 1 1)\n";
    for (int i = 0; i < 25; ++i) trn += "(vert " + std::to_string(i) + " 1 0 0 " + std::to_string(i % 3) + " 0)\n";
    trn += "(computeNormals)\n(obj MODEL (init \"data\\models\\post.mdl\") (_name \"post\") (_id 1) (pos 5 0 5))\n";
    trn += "(oVert 12 1 0 0 0 0 0 0 0)\n(rect 0 0 0 -1 0 -1 0 -1 0 -1 0 0 0 0 0)\n(vert 99 1 0 0 0 0)\n";
    ScratchDirectory::Write("data/locations/glade.trn", trn);
    // Vertex colours only: the model finds no block and lights itself.
    ScratchDirectory::Write("data/locations/glade.col", std::string(25 * 4, '\x7f'));
    ScratchDirectory::Write("data/lua_scripts/_main.lua",
                            "function Update() TerrainLoad('data\\\\locations\\\\glade.trn') exit(7) end\n"
                            "function Render() end\n");

    ProgramRun run = RunProgram(
        program, {"-window", "-size", "320", "240"}, {}, SIGTERM,
        [](const std::string&, std::chrono::duration<double> time) { return time > std::chrono::seconds(20); },
        std::chrono::seconds(30));
    EXPECT_FALSE(run.signalled) << run.output;
    EXPECT_EQ(run.exitStatus, 7) << run.output;
    // The one entry outside the grid was named as the load read past it.
    EXPECT_NE(run.output.find("data\\locations\\glade.trn: entry"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the vertex index is outside the grid"), std::string::npos) << run.output;
    EXPECT_EQ(ScratchDirectory::Read("script_error.log"), "");
}

}  // namespace
