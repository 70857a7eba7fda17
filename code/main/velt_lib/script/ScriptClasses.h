#pragma once
// The script-visible classes: one method table per class of the game-object tree, each method with a name,
// a callback and typed parameters and results. Scripts reach them through "go" (object, method, args...):
// the object's class chain finds the method, CallScriptMethod turns the script's arguments into the
// parameter values, runs the callback and turns the results back into script values.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Math3D.h"
#include "lua4/Lua4.h"

// Value types as the method tables declare them.
enum ScriptValueType : int16_t {
    kScriptNone = 0,  // as an alternative: the argument may be missing or nil
    kScriptInt = 2,
    kScriptFloat = 3,
    kScriptString = 4,
    kScriptVector = 7,
    kScriptColor = 8,  // a packed 0xAARRGGBB colour, the scripts' RGBA userdata
};

// One held value or default. Which member counts is told by the type of the slot that holds it.
struct ScriptCell {
    int32_t intValue = 0;  // integers and colours
    float floatValue = 0;
    Vector3 vector;
    std::string text;
    bool hasText = false;  // a string cell may hold no text (a null default)

    static ScriptCell Int(int32_t v);
    static ScriptCell Float(float v);
    static ScriptCell String(const char* v);  // null: a default of no text
    static ScriptCell Vec(const Vector3& v);
    static ScriptCell Color(uint32_t v);
};

struct ScriptValueAlt {
    int16_t type = kScriptNone;
    bool hasDefault = false;
    ScriptCell defaultValue;
};

// One parameter or result slot of a method.
class ScriptValue {
public:
    int16_t type = kScriptNone;  // declared type
    int valueType = 0;           // the type of what is held: 0 nothing, else the declared or an alternative's
    bool hasDefault = false;     // a default was given for the value or one of its alternatives
    bool ownDefault = false;     // the declared type's own default is set
    ScriptCell value;
    ScriptCell defaultValue;
    std::vector<ScriptValueAlt> alternatives;

    int GetType() const { return valueType; }
    // Setters hold a copy only when the declared type is theirs; otherwise the value stays empty.
    void SetInt(int32_t v);
    void SetFloat(float v);
    void SetString(const char* v);
    void SetVector(const Vector3& v);
    void SetColor(uint32_t v);
    // The same for alternative k, which must exist and have the setter's type.
    void SetIntAlt(int k, int32_t v);
    void SetFloatAlt(int k, float v);
    void SetStringAlt(int k, const char* v);
    void SetVectorAlt(int k, const Vector3& v);
    void SetColorAlt(int k, uint32_t v);
    // The held value of the getter's type; else the declared type's default, else the first alternative's
    // of the getter's type; else 0 or null. Strings and vectors are borrowed until the value is cleared.
    int32_t GetInt() const;
    float GetFloat() const;
    const char* GetString() const;
    const Vector3* GetVector() const;
    uint32_t GetColor() const;
    // Forgets the held value; with freeDefault also every default. Inline: every method call clears its
    // values twice.
    void Clear(bool freeDefault) {
        valueType = 0;
        value.text.clear();
        value.hasText = false;
        if (freeDefault) FreeDefaults();
    }

private:
    void FreeDefaults();
    const ScriptCell* Lookup(int16_t wanted) const;
    bool Hold(int16_t wanted, int16_t slotType);
};

using ScriptValues = std::vector<ScriptValue>;

// The function behind a method: the object the script named, its parameter and result values.
using MethodCallback = void (*)(void* object, ScriptValues& params, ScriptValues& results);

struct ScriptMethod {
    std::string name;
    MethodCallback callback = nullptr;
    ScriptValues params;
    ScriptValues results;
};

// One method as one row of its class's table: the name the scripts call, the function, the parameters
// and the results. params lists the parameters, separated by spaces: each is a type letter (i int,
// f float, s string, v vector, c colour), then its alternatives ("v|s": a vector, or a position's name),
// then "?" when it may be left out, then "=value" for a default of its type ("i=0", "f=0.2", "s=" an
// empty text). results lists the result types the same way; empty for none.
struct ScriptMethodRow {
    const char* name;
    MethodCallback callback;
    const char* params = "";
    const char* results = "";
};

// One class's table. It grows with its methods: no class has a fixed ceiling.
// Names already looked up, spelled as the scripts spelled them, with what they found (null: nothing): a
// script calls the same few methods every frame, and the search ignoring case through a chain of classes is
// the dear part. Forgotten whenever the registry's classes change; kept small whatever the scripts ask.
class ScriptMethodMemo {
public:
    template <class Search>
    ScriptMethod* Find(const char* name, Search&& search);

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // The last lookups by the text's address: a script's name is one interned string, so the same call
    // passes the same address. The text is compared too, as an address may be reused for another name.
    struct Recent {
        const char* address = nullptr;
        std::string name;
        ScriptMethod* method = nullptr;
    };
    static constexpr size_t kMaxNames = 512;
    static constexpr size_t kRecent = 64;
    std::unordered_map<std::string, ScriptMethod*, NameHash, std::equal_to<>> found;
    Recent recent[kRecent];
    uint32_t generation = 0;
};

struct ScriptClass {
    std::vector<std::unique_ptr<ScriptMethod>> methods;
    bool sorted = true;
    ScriptMethodMemo lookedUp;
    int Count() const { return static_cast<int>(methods.size()); }
};

class ScriptClassRegistry {
public:
    // Building, during start-up: a new class with its methods, a row each, sorted. A row whose lists do
    // not read as above is fatal, naming the method.
    ScriptClass* AddClass(std::span<const ScriptMethodRow> rows);
    // More methods for a class; it is sorted again at its next lookup.
    static void AddMethods(ScriptClass* scriptClass, std::span<const ScriptMethodRow> rows);
    // Orders the methods by name without regard to case.
    static void SortMethods(ScriptClass* scriptClass);
    // Counts every change to the classes and their methods, so that memos of lookups know when to forget.
    static uint32_t Generation() { return generation; }

    // Binary search without regard to case, sorting first when needed; null when absent.
    static ScriptMethod* FindMethod(ScriptClass* scriptClass, const char* name);
    static ScriptValue* GetParam(ScriptMethod* method, int i);
    static ScriptValue* GetResult(ScriptMethod* method, int i);
    static void ClearValues(ScriptValues& values, bool freeDefaults) {
        for (ScriptValue& value : values) value.Clear(freeDefaults);
    }
    static void ClearMethodValues(ScriptMethod* method, bool freeDefaults) {
        if (!method) return;
        ClearValues(method->params, freeDefaults);
        ClearValues(method->results, freeDefaults);
    }
    void FreeAll();

    int NumClasses() const { return static_cast<int>(classes.size()); }

private:
    static inline uint32_t generation = 1;
    std::vector<std::unique_ptr<ScriptClass>> classes;
};

template <class Search>
ScriptMethod* ScriptMethodMemo::Find(const char* name, Search&& search) {
    if (generation != ScriptClassRegistry::Generation()) {
        found.clear();
        for (Recent& entry : recent) entry = Recent{};
        generation = ScriptClassRegistry::Generation();
    }
    // Strings lie on 16-byte boundaries: the bits above spread neighbours over the slots.
    const uintptr_t bits = reinterpret_cast<uintptr_t>(name);
    Recent& slot = recent[((bits >> 4) ^ (bits >> 10)) % kRecent];
    if (slot.address == name) {
        // Method names are a few characters: compared in place, as a call of the string functions costs more
        // than the whole comparison.
        const char* a = slot.name.c_str();
        const char* b = name;
        while (*a && *a == *b) ++a, ++b;
        if (*a == *b) return slot.method;
    }
    ScriptMethod* method = nullptr;
    if (auto known = found.find(std::string_view(name)); known != found.end()) {
        method = known->second;
    } else {
        method = search(name);
        if (found.size() >= kMaxNames) found.clear();
        found.emplace(name, method);
    }
    slot.address = name;
    slot.name = name;
    slot.method = method;
    return method;
}

extern ScriptClassRegistry scriptClasses;

// The accessors the callbacks use on the i-th value of an array; null or 0 outside the array.
int GetArgType(const ScriptValues& values, int i);
int32_t GetArgInt(const ScriptValues& values, int i);
float GetArgFloat(const ScriptValues& values, int i);
const char* GetArgString(const ScriptValues& values, int i);
const Vector3* GetArgVector(const ScriptValues& values, int i);
uint32_t GetArgColor(const ScriptValues& values, int i);
void SetResultInt(ScriptValues& values, int i, int32_t v);
void SetResultFloat(ScriptValues& values, int i, float v);
void SetResultString(ScriptValues& values, int i, const char* v);
void SetResultVector(ScriptValues& values, int i, const Vector3& v);

// Runs a found method for a script call: parameter i takes the argument firstArg + i by its declared type or
// the first alternative that accepts it; a parameter that takes nothing and has no default raises the
// argument error under bindingName. Then the callback runs and each result is pushed (nil when unset).
// Answers the number of values pushed. The values are cleared before and after. An argument error leaves the
// caller's frame without unwinding it, so the caller must own nothing across this call. The error names the
// binding as bindingName followed by nameSuffix (when given), joined only when an error is raised.
int CallScriptMethod(lua4::State* state, ScriptMethod* method, void* object, int firstArg, const char* bindingName,
                     const char* nameSuffix = nullptr);

// A script number as an int, truncated toward zero; NaN gives 0 and the ends of the range clamp.
int32_t TruncateScriptNumber(double v);
