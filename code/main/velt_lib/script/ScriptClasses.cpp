/*
 * Builds tables of script-callable methods from short text rows and carries a script call from the
 * Lua stack to a C++ callback and back. AddClass parses rows into methods with typed slots,
 * FindMethod searches them through a per-class memo, and CallScriptMethod fills the parameter
 * slots, runs the callback and pushes the result slots. The slots belong to the method, not to the
 * call, so they are cleared around each call while their defaults stay. The generation counter,
 * raised when classes or methods are added or freed, tells the memos to forget what they found.
 */
#include "script/ScriptClasses.h"

#include <cstdio>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHost.h"

ScriptClassRegistry scriptClasses;

ScriptCell ScriptCell::Int(int32_t v) {
    ScriptCell cell;
    cell.intValue = v;
    return cell;
}

ScriptCell ScriptCell::Float(float v) {
    ScriptCell cell;
    cell.floatValue = v;
    return cell;
}

// Null and "" stay distinct: null leaves hasText false, so GetString later answers null, while ""
// is a text of length 0.
ScriptCell ScriptCell::String(const char* v) {
    ScriptCell cell;
    if (v) {
        cell.text = v;
        cell.hasText = true;
    }
    return cell;
}

ScriptCell ScriptCell::Vec(const Vector3& v) {
    ScriptCell cell;
    cell.vector = v;
    return cell;
}

// Colours share intValue with integers, so the top bit becomes the sign: 0xFF000000 is stored as
// -16777216, and the cast back in GetColor restores the same bits.
ScriptCell ScriptCell::Color(uint32_t v) { return Int(static_cast<int32_t>(v)); }

// ---- values ----

bool ScriptValue::Hold(int16_t wanted, int16_t slotType) {
    // Clearing comes before the type check, so a setter of the wrong type also drops what the slot
    // held: SetInt on a string slot leaves it empty. Since the old text is gone by the time a
    // setter copies, the pointer given to SetString must not be one GetString returned from the
    // same slot.
    Clear(false);
    if (slotType != wanted) return false;
    valueType = wanted;
    return true;
}

void ScriptValue::SetInt(int32_t v) {
    if (Hold(kScriptInt, type)) value.intValue = v;
}
void ScriptValue::SetFloat(float v) {
    if (Hold(kScriptFloat, type)) value.floatValue = v;
}
void ScriptValue::SetString(const char* v) {
    if (!Hold(kScriptString, type)) return;
    value.hasText = v != nullptr;
    value.text = v ? v : "";
}
void ScriptValue::SetVector(const Vector3& v) {
    if (Hold(kScriptVector, type)) value.vector = v;
}
void ScriptValue::SetColor(uint32_t v) {
    if (Hold(kScriptColor, type)) value.intValue = static_cast<int32_t>(v);
}

namespace {
// -1 equals no value type, so for an alternative that does not exist Hold refuses, and the setter
// only empties the slot.
int16_t AltType(const ScriptValue& value, int k) {
    if (k < 0 || k >= static_cast<int>(value.alternatives.size())) return -1;
    return value.alternatives[static_cast<size_t>(k)].type;
}
}  // namespace

void ScriptValue::SetIntAlt(int k, int32_t v) {
    if (Hold(kScriptInt, AltType(*this, k))) value.intValue = v;
}
void ScriptValue::SetFloatAlt(int k, float v) {
    if (Hold(kScriptFloat, AltType(*this, k))) value.floatValue = v;
}
void ScriptValue::SetStringAlt(int k, const char* v) {
    if (!Hold(kScriptString, AltType(*this, k))) return;
    value.hasText = v != nullptr;
    value.text = v ? v : "";
}
void ScriptValue::SetVectorAlt(int k, const Vector3& v) {
    if (Hold(kScriptVector, AltType(*this, k))) value.vector = v;
}
void ScriptValue::SetColorAlt(int k, uint32_t v) {
    if (Hold(kScriptColor, AltType(*this, k))) value.intValue = static_cast<int32_t>(v);
}

// A held value wins over defaults. When the declared type is the one asked for, its own default
// decides alone and the alternatives are not searched. For "v|s" holding a text, GetString gives
// the text and GetVector gives null, which is how a callback can tell the two apart.
const ScriptCell* ScriptValue::Lookup(int16_t wanted) const {
    if (valueType == wanted) return &value;
    if (type == wanted) return ownDefault ? &defaultValue : nullptr;
    for (const ScriptValueAlt& alt : alternatives)
        if (alt.type == wanted) return alt.hasDefault ? &alt.defaultValue : nullptr;
    return nullptr;
}

int32_t ScriptValue::GetInt() const {
    const ScriptCell* cell = Lookup(kScriptInt);
    return cell ? cell->intValue : 0;
}
float ScriptValue::GetFloat() const {
    const ScriptCell* cell = Lookup(kScriptFloat);
    return cell ? cell->floatValue : 0.0f;
}
const char* ScriptValue::GetString() const {
    const ScriptCell* cell = Lookup(kScriptString);
    return cell && cell->hasText ? cell->text.c_str() : nullptr;
}
const Vector3* ScriptValue::GetVector() const {
    const ScriptCell* cell = Lookup(kScriptVector);
    return cell ? &cell->vector : nullptr;
}
uint32_t ScriptValue::GetColor() const {
    const ScriptCell* cell = Lookup(kScriptColor);
    return cell ? static_cast<uint32_t>(cell->intValue) : 0;
}

// The alternatives keep their types and lose only their defaults. After this a parameter declared
// "i=0" has nothing to fall back on, so leaving the argument out raises the argument error.
void ScriptValue::FreeDefaults() {
    ownDefault = false;
    hasDefault = false;
    defaultValue = ScriptCell();
    for (ScriptValueAlt& alt : alternatives) {
        alt.hasDefault = false;
        alt.defaultValue = ScriptCell();
    }
}

// ---- the registry ----

ScriptClass* ScriptClassRegistry::AddClass(std::span<const ScriptMethodRow> rows) {
    // The registry owns the class through a unique_ptr, so the pointer returned stays valid while
    // more classes are added and until FreeAll.
    ScriptClass* scriptClass = classes.emplace_back(std::make_unique<ScriptClass>()).get();
    ++generation;
    AddMethods(scriptClass, rows);
    SortMethods(scriptClass);
    return scriptClass;
}

namespace {

// An unknown letter gives kScriptNone, which the callers turn into the fatal error of BadRow.
int16_t TypeOfLetter(char letter) {
    switch (letter) {
    case 'i': return kScriptInt;
    case 'f': return kScriptFloat;
    case 's': return kScriptString;
    case 'v': return kScriptVector;
    case 'c': return kScriptColor;
    default: return kScriptNone;
    }
}

// The word is a view into the middle of a list and has no terminating 0, so it is printed with an
// explicit length.
[[noreturn]] void BadRow(const ScriptMethodRow& row, std::string_view word) {
    Fatal("The script method \"%s\" has a parameter or result \"%.*s\" that does not read", row.name,
          static_cast<int>(word.size()), word.data());
}

// The default of the declared type, written after "=".
ScriptCell ReadDefault(const ScriptMethodRow& row, std::string_view word, int16_t type, std::string_view text) {
    // The view is copied to gain a terminating 0. The pointer is never null, so "s=" gives a
    // default that has a text, the empty one.
    if (type == kScriptString) return ScriptCell::String(std::string(text).c_str());
    const char* first = text.data();
    const char* last = first + text.size();
    if (type == kScriptFloat) {
        float value = 0;
        auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last) BadRow(row, word);
        return ScriptCell::Float(value);
    }
    if (type == kScriptInt || type == kScriptColor) {
        int64_t value = 0;
        // from_chars does not accept the 0x prefix, so it is skipped by hand; only a lowercase x
        // counts.
        const bool hex = text.size() > 2 && text[0] == '0' && text[1] == 'x';
        auto [end, error] = std::from_chars(first + (hex ? 2 : 0), last, value, hex ? 16 : 10);
        // The whole text must be used up, so "i=" and "i=5x" are fatal. The range spans signed and
        // unsigned 32 bits so that a colour with its top bit set can be written: 0xFFFFFFFF is
        // 4294967295, which passes and becomes -1 as an int.
        if (error != std::errc() || end != last || value < INT32_MIN || value > UINT32_MAX) BadRow(row, word);
        return type == kScriptInt ? ScriptCell::Int(static_cast<int32_t>(value))
                                  : ScriptCell::Color(static_cast<uint32_t>(value));
    }
    // Vectors have no written form for a default, so "v=" followed by anything is fatal.
    BadRow(row, word);
}

// One parameter: its type, its alternatives, "?" and a default.
void AddParam(ScriptMethod& method, const ScriptMethodRow& row, std::string_view word) {
    // Reads the word from left to right, with at on the next unread character; the order type,
    // alternatives, "?", "=" is fixed. "v|s?" gives type vector and the alternatives string and
    // none. "i?=0" gives type int, the alternative none and the default 0. A word is never empty
    // here, as Words drops empty ones, so word[0] exists.
    ScriptValue& value = method.params.emplace_back();
    value.type = TypeOfLetter(word[0]);
    if (value.type == kScriptNone) BadRow(row, word);
    size_t at = 1;
    while (at + 1 < word.size() && word[at] == '|') {
        ScriptValueAlt& alt = value.alternatives.emplace_back();
        alt.type = TypeOfLetter(word[at + 1]);
        if (alt.type == kScriptNone) BadRow(row, word);
        at += 2;
    }
    if (at < word.size() && word[at] == '?') {
        value.alternatives.emplace_back();  // no type: the argument may be missing or nil
        ++at;
    }
    if (at < word.size() && word[at] == '=') {
        value.defaultValue = ReadDefault(row, word, value.type, word.substr(at + 1));
        // ownDefault lets Lookup use the default; hasDefault lets CallScriptMethod accept a
        // parameter that took no argument.
        value.ownDefault = value.hasDefault = true;
        at = word.size();
    }
    // Anything left over is fatal: "i|" stops at the bar, because an alternative needs a letter
    // after it.
    if (at != word.size()) BadRow(row, word);
}

// The words of a list, separated by spaces.
std::vector<std::string_view> Words(const char* list) {
    // The views point into list, so they must not outlive it. Runs of spaces give no empty words,
    // and a null list gives none at all. As a space always ends a word, a string default cannot
    // contain one.
    std::vector<std::string_view> words;
    std::string_view text = list ? list : "";
    while (!text.empty()) {
        const size_t end = text.find(' ');
        if (end != 0) words.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return words;
}

}  // namespace

void ScriptClassRegistry::AddMethods(ScriptClass* scriptClass, std::span<const ScriptMethodRow> rows) {
    if (!scriptClass) return;
    for (const ScriptMethodRow& row : rows) {
        auto method = std::make_unique<ScriptMethod>();
        method->name = row.name;
        method->callback = row.callback;
        for (std::string_view word : Words(row.params)) AddParam(*method, row, word);
        for (std::string_view word : Words(row.results)) {
            ScriptValue& value = method->results.emplace_back();
            // A result is a single type letter: alternatives, "?" and defaults are refused here,
            // so PushResult can choose by the declared type alone.
            value.type = word.size() == 1 ? TypeOfLetter(word[0]) : int16_t{kScriptNone};
            if (value.type == kScriptNone) BadRow(row, word);
        }
        scriptClass->methods.push_back(std::move(method));
        scriptClass->sorted = false;
        // A memo may have remembered this name as not found; the new generation makes it search
        // again.
        ++generation;
    }
}

void ScriptClassRegistry::SortMethods(ScriptClass* scriptClass) {
    if (!scriptClass) return;
    // Must order by the same comparison that FindMethod searches with. Being stable, it keeps
    // names that differ only in case in the order they were added, and the search finds the first
    // of them, so the earliest added wins. Only the owning pointers move; a ScriptMethod pointer
    // already given out stays valid.
    std::stable_sort(scriptClass->methods.begin(), scriptClass->methods.end(),
                     [](const auto& a, const auto& b) { return CompareNoCase(a->name, b->name) < 0; });
    scriptClass->sorted = true;
}

ScriptMethod* ScriptClassRegistry::FindMethod(ScriptClass* scriptClass, const char* name) {
    if (!scriptClass || !name) return nullptr;
    if (!scriptClass->sorted) SortMethods(scriptClass);
    // The search runs only when the memo does not know the name as spelled; a null result is
    // remembered too.
    return scriptClass->lookedUp.Find(name, [scriptClass](const char* key) -> ScriptMethod* {
        auto& methods = scriptClass->methods;
        // lower_bound gives the first method not ordered before the key, which may be a different
        // name or the end, so the name is compared once more.
        auto it = std::lower_bound(methods.begin(), methods.end(), key, [](const auto& method, const char* k) {
            return CompareNoCase(method->name, k) < 0;
        });
        return it == methods.end() || CompareNoCase((*it)->name, key) != 0 ? nullptr : it->get();
    });
}

ScriptValue* ScriptClassRegistry::GetParam(ScriptMethod* method, int i) {
    if (!method || i < 0 || i >= static_cast<int>(method->params.size())) return nullptr;
    return &method->params[static_cast<size_t>(i)];
}

ScriptValue* ScriptClassRegistry::GetResult(ScriptMethod* method, int i) {
    if (!method || i < 0 || i >= static_cast<int>(method->results.size())) return nullptr;
    return &method->results[static_cast<size_t>(i)];
}

void ScriptClassRegistry::FreeAll() {
    // Every class and method pointer given out dangles from here on. The classes' own memos go
    // with them; the new generation is for a memo that outlives them.
    classes.clear();
    ++generation;
}

// ---- accessors ----

namespace {
const ScriptValue* At(const ScriptValues& values, int i) {
    return i >= 0 && i < static_cast<int>(values.size()) ? &values[static_cast<size_t>(i)] : nullptr;
}
ScriptValue* At(ScriptValues& values, int i) {
    return i >= 0 && i < static_cast<int>(values.size()) ? &values[static_cast<size_t>(i)] : nullptr;
}
}  // namespace

// 0 means nothing is held, even when a default exists: for "i=5" with no argument this answers 0
// while GetArgInt answers 5.
int GetArgType(const ScriptValues& values, int i) {
    const ScriptValue* v = At(values, i);
    return v ? v->GetType() : 0;
}
int32_t GetArgInt(const ScriptValues& values, int i) {
    const ScriptValue* v = At(values, i);
    return v ? v->GetInt() : 0;
}
float GetArgFloat(const ScriptValues& values, int i) {
    const ScriptValue* v = At(values, i);
    return v ? v->GetFloat() : 0.0f;
}
const char* GetArgString(const ScriptValues& values, int i) {
    const ScriptValue* v = At(values, i);
    return v ? v->GetString() : nullptr;
}
// A row cannot give a vector default, so a callback must expect null when the parameter is
// optional or an alternative was taken.
const Vector3* GetArgVector(const ScriptValues& values, int i) {
    const ScriptValue* v = At(values, i);
    return v ? v->GetVector() : nullptr;
}
uint32_t GetArgColor(const ScriptValues& values, int i) {
    const ScriptValue* v = At(values, i);
    return v ? v->GetColor() : 0;
}
// A setter that does not match the result's declared type leaves it empty, and the script receives
// nil in its place.
void SetResultInt(ScriptValues& values, int i, int32_t value) {
    if (ScriptValue* v = At(values, i)) v->SetInt(value);
}
void SetResultFloat(ScriptValues& values, int i, float value) {
    if (ScriptValue* v = At(values, i)) v->SetFloat(value);
}
void SetResultString(ScriptValues& values, int i, const char* value) {
    if (ScriptValue* v = At(values, i)) v->SetString(value);
}
void SetResultVector(ScriptValues& values, int i, const Vector3& value) {
    if (ScriptValue* v = At(values, i)) v->SetVector(value);
}

// ---- the call protocol ----

int32_t TruncateScriptNumber(double v) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
    // values outside the range. 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

namespace {

// Reads the argument at index as the type into value (with alternative k, or the declared type when k < 0);
// false when it does not fit. Type 0 fits a missing or nil argument and holds nothing.
bool TakeArgument(lua4::State* state, int index, int top, int16_t type, ScriptValue& value, int k) {
    // Indexes above top hold no argument, so each type checks present before it looks at the
    // stack.
    bool present = index <= top;
    switch (type) {
    case kScriptNone: return !present || lua4::IsNil(state, index);
    case kScriptInt:
    case kScriptFloat: {
        if (!present || !lua4::IsNumber(state, index)) return false;
        double v = lua4::ToNumber(state, index);
        if (type == kScriptInt) {
            k < 0 ? value.SetInt(TruncateScriptNumber(v)) : value.SetIntAlt(k, TruncateScriptNumber(v));
        } else {
            k < 0 ? value.SetFloat(static_cast<float>(v)) : value.SetFloatAlt(k, static_cast<float>(v));
        }
        return true;
    }
    case kScriptString: {
        if (!present || !lua4::IsString(state, index)) return false;
        const char* text = lua4::ToString(state, index);
        k < 0 ? value.SetString(text) : value.SetStringAlt(k, text);
        return true;
    }
    case kScriptVector: {
        // Only a table: the top passed keeps three loose numbers from counting.
        double v[3];
        if (!present || !lua4::IsTable(state, index) || !GetVectorArg(state, v, index, index)) return false;
        k < 0 ? value.SetVector(ToVector3(v)) : value.SetVectorAlt(k, ToVector3(v));
        return true;
    }
    case kScriptColor: {
        if (!present || !lua4::IsUserdata(state, index) || lua4::Tag(state, index) != colorTag) return false;
        // The userdata pointer is not an address: its low 32 bits are the colour itself, so it is
        // never dereferenced.
        auto colour = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua4::ToUserdata(state, index)));
        k < 0 ? value.SetColor(colour) : value.SetColorAlt(k, colour);
        return true;
    }
    default: return false;
    }
}

const char* ExpectedText(int16_t type) {
    switch (type) {
    case kScriptInt:
    case kScriptFloat: return "number expected";
    case kScriptString: return "string expected";
    case kScriptVector: return "vector expected";
    case kScriptColor: return "RGBA color expected";
    default: return nullptr;
    }
}

void PushResult(lua4::State* state, const ScriptValue& value, int* count) {
    // Counts the slot before looking at its value, so that an unset result still takes its place:
    // for "i s" with only the text set, the script gets nil and then the text.
    switch (value.type) {
    case kScriptInt:
    case kScriptFloat:
    case kScriptString:
    case kScriptVector:
    case kScriptColor: ++*count; break;
    default: return;  // a result of another type gives nothing
    }
    if (value.GetType() == 0) {
        lua4::PushNil(state);
        return;
    }
    switch (value.type) {
    case kScriptInt: lua4::PushNumber(state, value.value.intValue); break;
    case kScriptFloat: lua4::PushNumber(state, value.value.floatValue); break;
    case kScriptString: lua4::PushString(state, value.GetString()); break;
    case kScriptVector: {
        const Vector3& v = value.value.vector;
        double d[3] = {v.x, v.y, v.z};
        lua4::NewTable(state);
        SetVectorFields(state, d);
        break;
    }
    default:
        lua4::PushUserTag(state, reinterpret_cast<void*>(static_cast<uintptr_t>(value.value.intValue)), colorTag);
        break;
    }
}

}  // namespace

namespace {
// The binding's name for an error: the name and its suffix, joined in the caller's buffer.
const char* JoinedName(const char* bindingName, const char* nameSuffix, char (&buffer)[kMaxArgErrorText + 1]) {
    // The result may point into buffer, which must live as long as the name is used. A joined name
    // that does not fit is cut.
    if (!nameSuffix) return bindingName;
    std::snprintf(buffer, sizeof buffer, "%s%s", bindingName ? bindingName : "", nameSuffix);
    return buffer;
}
}  // namespace

int CallScriptMethod(lua4::State* state, ScriptMethod* method, void* object, int firstArg, const char* bindingName,
                     const char* nameSuffix) {
    // Both lists are cleared first so that no value of an earlier call shows through. method must
    // not be null: the clearing tolerates it, but the lines after it do not.
    ScriptClassRegistry::ClearMethodValues(method, false);
    int top = lua4::GetTop(state);
    for (size_t i = 0; i < method->params.size(); ++i) {
        ScriptValue& param = method->params[i];
        int index = firstArg + static_cast<int>(i);
        const char* reason = ExpectedText(param.type);
        if (!reason) continue;  // a type no argument fills
        // The declared type goes first and then the alternatives in written order, which matters
        // as a text that converts counts as a number: "i|s" given "12" holds the int 12, not the
        // text.
        if (TakeArgument(state, index, top, param.type, param, -1)) continue;
        bool taken = false;
        for (size_t k = 0; k < param.alternatives.size() && !taken; ++k)
            taken = TakeArgument(state, index, top, param.alternatives[k].type, param, static_cast<int>(k));
        // A default also covers an argument of the wrong type: "i=0" given a table goes on with 0.
        // Without one, the reason names only the declared type, so "v|s" reports "vector
        // expected".
        if (!taken && !param.hasDefault) {
            // The error does not return, so the clearing at the end would not be reached. The name
            // is built in a plain array because the jump out runs no destructors.
            ScriptClassRegistry::ClearMethodValues(method, false);
            char name[kMaxArgErrorText + 1];
            ScriptArgErrorAs(state, JoinedName(bindingName, nameSuffix, name), index, reason);
        }
    }
    if (method->callback) method->callback(object, method->params, method->results);
    // A host function may push this many without asking; tables of vectors take a few more.
    constexpr size_t kGuaranteedSlots = 16;
    if (method->results.size() > kGuaranteedSlots)
        lua4::CheckStack(state, static_cast<int>(method->results.size()) + 4);
    int count = 0;
    for (const ScriptValue& result : method->results) PushResult(state, result, &count);
    // Only after the results are pushed, as PushResult reads strings and vectors straight from the
    // slots.
    ScriptClassRegistry::ClearMethodValues(method, false);
    return count;
}
