#include "foundation/Console.h"
#include "gameflow/GameHooks.h"
#include "support/ScriptTestFixture.h"

TEST_F(ScriptTest, GameUpdateRunsUpdateThenTheTaskPass) {
    ASSERT_EQ(
        Run("log = \"\"\n"
            "function Update() log = log .. \"u\" end\n"
            "function T() while 1 do log = log .. \"t\" if strlen(log) > 3 then error(\"stop\") end NextTask() end end\n"
            "CreateTask(\"T\")\n"),
        0);
    GameUpdate();
    GameUpdate();
    EXPECT_EQ(console->GetState(), Console::kScriptError);
    GameUpdate();  // nothing runs after a script error
    EXPECT_EQ(Global("log"), "utut");
}

TEST_F(ScriptTest, GameInitGivesTheMainScriptTheCollisionObjectFunctions) {
    ScratchDirectory::Write("data/lua_scripts/_main.lua",
                            "state = CDOGetState(\"none\")\nknown = type(CDOLoad) == \"function\"\n");
    GameInit();
    ExpectGlobals({{"state", "nil"}, {"known", "1"}});
    GameShutdown();
}
