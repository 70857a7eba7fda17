// Every function a game's scripts can call, called with arguments no script should give: nothing, numbers
// out of every range (huge, infinite, not a number, past 32 and 64 bits, fractions), texts where numbers go
// (empty, a path out of the game folder, a long one, a number's text), tables, functions and another kind's
// userdata, in every place at once and after a sound first argument. Each call either does something or
// refuses with a script error; none may crash, hang, read or write memory it does not own (the sanitizer
// builds run the same sweep), or throw anything but the engine's own fatal error for a file that is not
// there. Only the functions that end the process or wait for a person are left out.

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <set>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "app/EngineHooks.h"
#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
#include "script/ScriptHost.h"
#include "support/DeviceFixture.h"
#include "support/ScriptTestFixture.h"
#include "support/TravelFixture.h"

namespace {

// The functions' names, sorted, taken before the sweep defines any of its own; the kinds of bad arguments;
// the shapes a call takes with one of them (v: the bad value). Sweep(from) makes every call from the
// from-th on in a protected call, each counted in sweepAt (its function in sweepName, its kind in sweepKind)
// before it is made.
constexpr const char* kSweep = R"(
sweepNames = {}
foreach(globals(), function(name, value)
    if type(value) == "function" then
        tinsert(sweepNames, name)
    end
end)
sort(sweepNames)
sweepKinds = {
    {name = "nil"}, {name = "-1", v = -1}, {name = "0", v = 0}, {name = "0.5", v = 0.5},
    {name = "1e308", v = 1e308}, {name = "-1e308", v = -1e308}, {name = "inf", v = 1 / 0},
    {name = "-inf", v = -1 / 0}, {name = "nan", v = 0 / 0}, {name = "2^31", v = 2147483648},
    {name = "-2^31-1", v = -2147483649}, {name = "2^32", v = 4294967296}, {name = "1e19", v = 1e19},
    {name = "-1e19", v = -1e19}, {name = "text 1e308", v = "1e308"}, {name = "text -1e19", v = "-1e19"},
    {name = "empty text", v = ""}, {name = "path out", v = "..\\..\\..\\..\\..\\sweep_out"},
    {name = "long text", v = strrep("x", 5000)}, {name = "table", v = {}},
    {name = "bad vector", v = {x = 1 / 0, y = 0 / 0, z = -1e308}}, {name = "function", v = function() end},
    {name = "another kind's userdata", v = _STDERR},
}
function SweepArgs(shape, v)
    local args = {n = 8}
    local i = 1
    while i <= 8 do
        args[i] = v
        i = i + 1
    end
    if shape == 2 then
        args[1] = 1
    elseif shape == 3 then
        args[1] = "a"
    elseif shape == 4 then
        args = {n = 0}
    end
    return args
end
sweepShapes = 3
sweepAt = 0
function Sweep(from)
    local at = 0
    local n = 1
    while sweepNames[n] do
        local name = sweepNames[n]
        local f = getglobal(name)
        local k = 1
        while sweepKinds[k] do
            local shape = 1
            while shape <= sweepShapes + (k == 1 and 1 or 0) do
                at = at + 1
                if at >= from then
                    sweepAt, sweepName, sweepKind = at, name, sweepKinds[k].name
                    call(f, SweepArgs(shape, sweepKinds[k].v), "x", function() end)
                end
                shape = shape + 1
            end
            k = k + 1
        end
        n = n + 1
    end
    sweepDone = at
end
)";

// Ends the process, waits for a person at the keyboard, or puts another table in the globals' place (the
// sweep's own among them).
const std::set<std::string> kLeftOut = {"exit", "read", "MsgBox", "globals"};

// On the device: draw as many frames as they are asked for (a signal ends them, as the program's tests check).
const std::set<std::string> kFrameLoops = {"ClearScene"};

class ScriptArgumentSweepTest : public ScriptTest {
protected:
    void SetUp() override {
        InstallEngineHooks();
        ScriptTest::SetUp();
    }
    // As the program ends: what the sweep made (windows, pictures, locations) given back before the textures,
    // the device last.
    void TearDown() override {
        quitState = 0;
        GameShutdown();
        textureCache.Clear();
        textureCache.pDevice = nullptr;
        if (renderDevice) ShutdownRenderDevice();
        mainWindow = nullptr;
        ScriptTest::TearDown();
    }
    void SweepAll(std::set<std::string>* fatal, const std::set<std::string>& alsoLeftOut = {});
};

// Runs the sweep to its end; a call that stops with the engine's fatal error is named in fatal.
void ScriptArgumentSweepTest::SweepAll(std::set<std::string>* fatal, const std::set<std::string>& alsoLeftOut) {
    std::string leaveOut = "sweepLeftOut = {}\n";
    for (const auto& names : {kLeftOut, alsoLeftOut})
        for (const std::string& name : names) leaveOut += "sweepLeftOut." + name + " = 1\n";
    ASSERT_EQ(Run(std::string(kSweep) + leaveOut +
                  "n = 1 while sweepNames[n] do if sweepLeftOut[sweepNames[n]] then tremove(sweepNames, n) else n = "
                  "n + 1 end end\n"),
              0)
        << ErrorLog();
    ASSERT_EQ(lua4::DoString(luaState, "sweepCount = getn(sweepNames)"), 0);
    EXPECT_GT(std::stoi(Global("sweepCount")), 300) << "every registered function, not a few";

    // A fatal error (a file that is not there) ends a call as it would end the game: the sweep goes on from
    // the next call.
    int from = 1;
    for (int rounds = 0; rounds < 100000; ++rounds) {
        bool stopped = false;
        try {
            lua4::DoString(luaState, ("Sweep(" + std::to_string(from) + ")").c_str());
        } catch (const Exception&) {
            stopped = true;
        } catch (const std::exception& e) {
            ADD_FAILURE() << Global("sweepName") << " given " << Global("sweepKind") << " threw " << e.what();
            stopped = true;
        }
        if (!stopped) break;
        fatal->insert(Global("sweepName"));
        from = std::stoi(Global("sweepAt")) + 1;
        quitState = 0;
    }
    ASSERT_NE(Global("sweepDone"), "nil") << "stopped at " << Global("sweepName") << " given " << Global("sweepKind");
    EXPECT_EQ(Global("sweepAt"), Global("sweepDone"));
    // The state still runs scripts.
    ASSERT_EQ(lua4::DoString(luaState, "after = 6 * 7"), 0);
    EXPECT_EQ(Global("after"), "42");
}

TEST_F(ScriptArgumentSweepTest, EveryFunctionTakesBadArgumentsWithoutHarm) {
    std::set<std::string> fatal;
    SweepAll(&fatal);
    for (const std::string& name : fatal) std::printf("fatal for some argument: %s\n", name.c_str());
}

// The same with the device up and a location played, its hero in it: the calls get past "nothing to draw
// on" and "no location" to the work itself.
TEST_F(ScriptArgumentSweepTest, OnTheDeviceInAPlayedLocationToo) {
    mainWindow = devtest::SharedWindow();
    ASSERT_NE(mainWindow, nullptr);
    SetDisplayMode(mainWindow, false);
    ASSERT_NE(renderDevice, nullptr);
    textureCache.pDevice = renderDevice;
    RegisterActorClasses();
    RegisterObjectRecords();
    RegisterActorRecords();
    ScratchDirectory::Write("m/post.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1)}));
    travel::TravelWorld::WriteLocation("loc\\a.trn", {}, false);
    ScratchDirectory::Write("data/h.hero", "(model \"m\\\\post.mdl\") (hp 50)\n");
    ASSERT_NE(game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false), nullptr);
    GameObject* hero = game.Current()->Objects()->CreateObject("data\\h.hero", nullptr, true);
    ASSERT_NE(hero, nullptr);
    game.Current()->Camera().tracedId = hero->id.Value();
    std::set<std::string> fatal;
    SweepAll(&fatal, kFrameLoops);
    for (const std::string& name : fatal) std::printf("fatal for some argument: %s\n", name.c_str());
}

}  // namespace
