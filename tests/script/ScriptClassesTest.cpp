#include <cstdint>
#include <cstdio>
#include <string>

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

void BuildTestClass() {
    ScriptClassRegistry& r = scriptClasses;
    testClass = r.BeginClass();
    r.AddMethod("place", Record);
    r.AddParam(kScriptVector);
    r.AddParamAlt(kScriptString);
    r.AddMethod("optionalText", Record);
    r.AddOptionalParam(kScriptString);
    r.AddMethod("withDefault", Record);
    r.AddParam(kScriptInt, ScriptCell::Int(1));
    r.AddMethod("intOrFloat", Record);
    r.AddParam(kScriptInt);
    r.AddParamAlt(kScriptFloat);
    r.AddMethod("needsInt", Record);
    r.AddParam(kScriptFloat);
    r.AddParam(kScriptInt);
    r.AddMethod("vectorOnly", Record);
    r.AddParam(kScriptVector);
    r.AddMethod("colour", Record);
    r.AddParam(kScriptColor);
    r.AddMethod("results", SetSeven);
    r.AddResult(kScriptFloat);
    r.AddResult(kScriptInt);
    r.AddResult(kScriptString);
    r.AddMethod("vector", MakeVector);
    r.AddResult(kScriptVector);
    ScriptClassRegistry::SortMethods(testClass);
    // Added after the sort: the next lookup sorts again.
    r.AddMethod("late", Record);
    r.AddParam(kScriptInt);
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
    ScriptClass* big = registry.BeginClass();
    for (int i = 0; i < 300; ++i) registry.AddMethod(("m" + std::to_string(i)).c_str(), Record);
    ScriptClassRegistry::SortMethods(big);
    EXPECT_EQ(big->Count(), 300);
    for (int i = 0; i < 300; ++i) {
        std::string name = "M" + std::to_string(i);
        ScriptMethod* method = ScriptClassRegistry::FindMethod(big, name.c_str());
        ASSERT_NE(method, nullptr) << name;
        EXPECT_EQ(method->name, "m" + std::to_string(i));
    }
    EXPECT_EQ(ScriptClassRegistry::FindMethod(big, "m300"), nullptr);
    // Building steps without their cursor do nothing.
    ScriptClassRegistry empty;
    empty.AddMethod("x", Record);
    empty.AddParam(kScriptInt);
    empty.AddResult(kScriptInt);
    EXPECT_EQ(empty.NumClasses(), 0);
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
