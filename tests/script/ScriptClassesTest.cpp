#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Exception.h"

#include "script/ScriptClasses.h"
#include "support/ScriptTestFixture.h"

namespace {

// What the last callback saw, as text: one entry per parameter, "type:value".
std::string seen;

std::string Describe(const ScriptValues& p) {
    std::string text;
    for (int i = 0; i < static_cast<int>(p.size()); ++i) {
        if (i) text += " ";
        text += std::to_string(GetArgType(p, i)) + ":";
        switch (p[static_cast<size_t>(i)].type) {
        case kScriptInt: text += std::to_string(GetArgInt(p, i)); break;
        case kScriptFloat: text += std::to_string(GetArgFloat(p, i)); break;
        case kScriptColor: text += std::to_string(GetArgColor(p, i)); break;
        case kScriptVector:
            if (const Vector3* v = GetArgVector(p, i))
                text += std::to_string(v->x) + "," + std::to_string(v->z);
            else
                text += GetArgString(p, i) ? std::string("s=") + GetArgString(p, i) : "none";
            break;
        default: text += GetArgString(p, i) ? GetArgString(p, i) : "null"; break;
        }
    }
    return text;
}

void Record(void*, ScriptValues& p, ScriptValues&) { seen = Describe(p); }
// Sets int 7 into every result: only an int result holds it.
void SetSeven(void*, ScriptValues&, ScriptValues& r) {
    for (int i = 0; i < static_cast<int>(r.size()); ++i) SetResultInt(r, i, 7);
}
void MakeVector(void*, ScriptValues&, ScriptValues& r) { SetResultVector(r, 0, Vector3{1, 2, 3}); }

ScriptClass* testClass = nullptr;

const ScriptMethodRow kTestMethods[] = {
    {"place", Record, "v|s"},      {"optionalText", Record, "s?"},     {"withDefault", Record, "i=1"},
    {"intOrFloat", Record, "i|f"}, {"needsInt", Record, "f i"},        {"vectorOnly", Record, "v"},
    {"colour", Record, "c"},       {"results", SetSeven, "", "f i s"}, {"vector", MakeVector, "", "v"},
};
// Added after the sort: the next lookup sorts again.
const ScriptMethodRow kLateMethods[] = {{"late", Record, "i"}};

void BuildTestClass() {
    testClass = scriptClasses.AddClass(kTestMethods);
    ScriptClassRegistry::AddMethods(testClass, kLateMethods);
}

// call(method, args...): the dispatch of "go" without objects.
int Call(lua4::State* state) {
    ScriptMethod* method = ScriptClassRegistry::FindMethod(testClass, lua4::ToString(state, 1));
    if (!method) return 0;
    char name[64];  // a script error leaves this frame without unwinding it
    std::snprintf(name, sizeof name, "go -> %s", method->name.c_str());
    return CallScriptMethod(state, method, nullptr, 2, name);
}

class ScriptClassesTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        if (!testClass) BuildTestClass();
        lua4::PushHostFunction(luaState, Call, "call");
        lua4::SetGlobal(luaState, "call");
        seen.clear();
    }
};

}  // namespace

TEST_F(ScriptClassesTest, ArgumentsByTypeAlternativeAndDefault) {
    struct Case {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"call(\"PLACE\", {x = 1, y = 2, z = 3})", "7:1.000000,3.000000"},  // any case finds "place"
        {"call(\"place\", \"gate\")", "4:s=gate"},                          // the string alternative: no vector
        {"call(\"optionalText\")", "0:null"},                               // type 0 accepts a missing argument
        {"call(\"optionalText\", nil)", "0:null"},
        {"call(\"optionalText\", 12)", "4:12"},  // a number converts to a string
        {"call(\"withDefault\")", "0:1"},        // the default, without an error
        {"call(\"withDefault\", 5)", "2:5"},
        {"call(\"intOrFloat\", 2.7)", "2:2"},  // the declared type is tried first
        {"call(\"needsInt\", 1.5, 2.9)", "3:1.500000 2:2"},
        {"call(\"needsInt\", 0, -2.9)", "3:0.000000 2:-2"},  // truncated toward zero
        {"call(\"needsInt\", 0, 1e300)", "3:0.000000 2:2147483647"},
        {"call(\"late\", \"4\")", "2:4"},  // registered after the sort; a numeric string is a number
    };
    for (const Case& c : cases) {
        seen = "not called";
        ASSERT_EQ(Run(c.call), 0) << c.call;
        EXPECT_EQ(seen, c.expected) << c.call;
    }
}

TEST_F(ScriptClassesTest, ColourArgumentIsTheUserdataOfTheColourTag) {
    lua4::PushUserTag(luaState, reinterpret_cast<void*>(static_cast<uintptr_t>(0xFF102030u)), colorTag);
    lua4::SetGlobal(luaState, "red");
    ASSERT_EQ(Run("call(\"colour\", red)"), 0);
    EXPECT_EQ(seen, "8:" + std::to_string(0xFF102030u));
}

TEST_F(ScriptClassesTest, WrongArgumentsAreErrorsOfTheMethodCall) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"call(\"needsInt\", 1)", "bad argument #3 to \"go -> needsInt\" (number expected)"},
        {"call(\"place\", {x = 1})", "bad argument #2 to \"go -> place\" (vector expected)"},
        {"call(\"vectorOnly\", 1, 2, 3)", "bad argument #2 to \"go -> vectorOnly\" (vector expected)"},
        {"call(\"colour\", 5)", "bad argument #2 to \"go -> colour\" (RGBA color expected)"},
        {"call(\"optionalText\", {})", "bad argument #2 to \"go -> optionalText\" (string expected)"},
    };
    for (const Case& c : cases) {
        seen = "not called";
        EXPECT_NE(Run(c.call), 0) << c.call;
        EXPECT_EQ(seen, "not called") << c.call;
        EXPECT_NE(ErrorLog().find(c.message), std::string::npos) << c.call << "\n" << ErrorLog();
    }
}

TEST_F(ScriptClassesTest, ResultsUnsetOrOfAnotherTypeAreNil) {
    ASSERT_EQ(Run("a, b, c = call(\"results\")\nv = call(\"vector\")\nvy = v.y\n"), 0);
    ExpectGlobals({{"a", "nil"}, {"b", "7"}, {"c", "nil"}, {"vy", "2"}});
}

// The table grows with its methods: no class has a ceiling at 96.
TEST(ScriptClassRegistry, ManyMethodsAllFound) {
    ScriptClassRegistry registry;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("m" + std::to_string(i));
    std::vector<ScriptMethodRow> rows;
    for (const std::string& name : names) rows.push_back({name.c_str(), Record});
    ScriptClass* big = registry.AddClass(rows);
    EXPECT_EQ(big->Count(), 300);
    for (int i = 0; i < 300; ++i) {
        std::string name = "M" + std::to_string(i);
        ScriptMethod* method = ScriptClassRegistry::FindMethod(big, name.c_str());
        ASSERT_NE(method, nullptr) << name;
        EXPECT_EQ(method->name, "m" + std::to_string(i));
    }
    EXPECT_EQ(ScriptClassRegistry::FindMethod(big, "m300"), nullptr);
}

// Lookups are remembered by the name as spelled: a name missing before methods are added is found after,
// each spelling finds the same method, and a flood of unknown names forgets nothing that exists.
TEST(ScriptClassRegistry, RememberedLookupsFollowTheClassesChanges) {
    ScriptClassRegistry registry;
    const ScriptMethodRow first[] = {{"walk", Record}};
    ScriptClass* scriptClass = registry.AddClass(first);
    EXPECT_EQ(ScriptClassRegistry::FindMethod(scriptClass, "Run"), nullptr);
    const ScriptMethodRow later[] = {{"run", Record}};
    ScriptClassRegistry::AddMethods(scriptClass, later);
    ScriptMethod* run = ScriptClassRegistry::FindMethod(scriptClass, "Run");
    ASSERT_NE(run, nullptr) << "a remembered miss is forgotten once methods are added";
    EXPECT_EQ(ScriptClassRegistry::FindMethod(scriptClass, "RUN"), run);
    EXPECT_EQ(ScriptClassRegistry::FindMethod(scriptClass, "run"), run);
    for (int i = 0; i < 2000; ++i) {
        const std::string unknown = "nothing" + std::to_string(i);
        EXPECT_EQ(ScriptClassRegistry::FindMethod(scriptClass, unknown.c_str()), nullptr);
    }
    EXPECT_EQ(ScriptClassRegistry::FindMethod(scriptClass, "Run"), run);
    EXPECT_EQ(ScriptClassRegistry::FindMethod(scriptClass, "WALK")->name, "walk");
    // One buffer, another name: the text decides, not where it lies.
    char buffer[8] = "run";
    EXPECT_EQ(ScriptClassRegistry::FindMethod(scriptClass, buffer), run);
    std::snprintf(buffer, sizeof buffer, "walk");
    ASSERT_NE(ScriptClassRegistry::FindMethod(scriptClass, buffer), nullptr);
    EXPECT_EQ(ScriptClassRegistry::FindMethod(scriptClass, buffer)->name, "walk");
}

// A row reads as the chain of slots it stands for: types, alternatives, a missing argument and defaults
// of each type; a list that does not read is fatal, naming the method.
TEST(ScriptClassRegistry, RowsReadTheirParameterAndResultLists) {
    ScriptClassRegistry registry;
    const ScriptMethodRow rows[] = {{"m", Record, "v|s|i f? i=-3 f=0.5 s= s=abc c=0xff00ff00", "i v"}};
    ScriptMethod* method = registry.AddClass(rows)->methods[0].get();
    ASSERT_EQ(method->params.size(), 7u);
    const ScriptValue& place = method->params[0];
    EXPECT_EQ(place.type, kScriptVector);
    ASSERT_EQ(place.alternatives.size(), 2u);
    EXPECT_EQ(place.alternatives[0].type, kScriptString);
    EXPECT_EQ(place.alternatives[1].type, kScriptInt);
    EXPECT_FALSE(place.hasDefault);
    ASSERT_EQ(method->params[1].alternatives.size(), 1u);
    EXPECT_EQ(method->params[1].alternatives[0].type, kScriptNone);
    EXPECT_EQ(method->params[2].GetInt(), -3);
    EXPECT_FLOAT_EQ(method->params[3].GetFloat(), 0.5f);
    EXPECT_STREQ(method->params[4].GetString(), "");
    EXPECT_STREQ(method->params[5].GetString(), "abc");
    EXPECT_EQ(method->params[6].GetColor(), 0xff00ff00u);
    for (int i = 2; i < 7; ++i) EXPECT_TRUE(method->params[static_cast<size_t>(i)].ownDefault) << i;
    ASSERT_EQ(method->results.size(), 2u);
    EXPECT_EQ(method->results[0].type, kScriptInt);
    EXPECT_EQ(method->results[1].type, kScriptVector);

    for (const char* bad : {"x", "i|", "i=", "i=1.5", "f=one", "v=1", "i?x", "ii"}) {
        const ScriptMethodRow badRow[] = {{"bad", Record, bad}};
        try {
            registry.AddClass(badRow);
            ADD_FAILURE() << bad << " was read";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.message).find("\"bad\""), std::string::npos) << e.message;
        }
    }
    const ScriptMethodRow badResult[] = {{"bad", Record, "", "iv"}};
    EXPECT_THROW(registry.AddClass(badResult), Exception);
}

TEST(ScriptValue, SettersAndGettersFollowTheDeclaredType) {
    ScriptValue v;
    v.type = kScriptVector;
    v.alternatives.push_back({kScriptString, true, ScriptCell::String("dflt")});
    v.hasDefault = true;
    v.SetInt(3);  // not the declared type: empty
    EXPECT_EQ(v.GetType(), 0);
    EXPECT_EQ(v.GetVector(), nullptr);    // no own default
    EXPECT_STREQ(v.GetString(), "dflt");  // the alternative's default
    v.SetStringAlt(0, "held");
    EXPECT_EQ(v.GetType(), kScriptString);
    EXPECT_STREQ(v.GetString(), "held");
    v.SetIntAlt(0, 1);  // alternative 0 is no int
    EXPECT_EQ(v.GetType(), 0);
    v.SetStringAlt(5, "x");  // no such alternative
    EXPECT_EQ(v.GetType(), 0);
    v.Clear(true);
    EXPECT_FALSE(v.hasDefault);
    EXPECT_EQ(v.GetString(), nullptr);
}
