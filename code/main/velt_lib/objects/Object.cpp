/*
 * Holds what game objects have in common: names, localised texts, map icon and the calls into
 * scripts. Load derives the names from the file name, then parses the file and hands its lists one
 * by one to the virtual LoadProperty, so a derived class can take its own keys and pass the rest
 * down. The display name is filled in last, because it depends on the name the properties may have
 * changed.
 */
#include "objects/Object.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Console.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "graphics/DrawHelpers.h"
#include "lua4/Lua4.h"
#include "script/ScriptClasses.h"
#include "script/ScriptHost.h"

// The field needs max + 1 bytes, as the closing zero comes on top. Longer text is cut: with max 4,
// "tower" becomes "towe". Null gives an empty field.
void CopyNameField(char* field, int max, const char* text) {
    size_t n = text ? std::min(std::strlen(text), static_cast<size_t>(max)) : 0;
    if (n) std::memcpy(field, text, n);
    field[n] = '\0';
}

namespace {

// Null clears the member, which differs from storing an empty text: SetDefaultDisplayName fills in
// only a cleared one.
void SetOptional(std::optional<std::string>& member, const char* text) {
    if (text)
        member = text;
    else
        member.reset();
}

// A localised text under prefix + key; null when missing (quiet lookups).
const char* LocalWithPrefix(const char* prefix, const char* key, bool quiet) {
    std::string full = std::string(prefix) + (key ? key : "");
    return localTable.Get(full.c_str(), quiet);
}

}  // namespace

Object::Object() { familyFlags |= kFamilyGameObject; }

Object::~Object() { Object::Unload(); }

void Object::Unload() {
    // The cleared flag makes a repeated call do nothing, such as the destructor's after an
    // explicit Unload.
    if (!loaded) return;
    displayName.reset();
    descriptionKey.reset();
    classFile.reset();
    mapIcon.ReleaseTexture();
    loaded = 0;
}

SceneObject* Object::Clone() const {
    auto* copy = new Object();
    copy->CopyFrom(*this);
    return copy;
}

void Object::CopyFrom(const SceneObject& prototype) {
    SceneObject::CopyFrom(prototype);
    const auto* other = dynamic_cast<const Object*>(&prototype);
    if (!other) return;
    // The id is not taken over, because scripts are called with it and must not confuse the copy
    // with its prototype.
    id = GameObjectId(-1);
    std::memcpy(codeName, other->codeName, sizeof codeName);
    std::memcpy(fileBaseName, other->fileBaseName, sizeof fileBaseName);
    std::memcpy(name, other->name, sizeof name);
    displayName = other->displayName;
    descriptionKey = other->descriptionKey;
    classFile = other->classFile;
    kind = other->kind;
    persistent = other->persistent;
    updateFlag = other->updateFlag;
    renderFlag = other->renderFlag;
    hudFlag = other->hudFlag;
    // A copy of an object that is waiting to be removed is not removed with it.
    removeRequested = 0;
}

bool Object::Load(const char* file, bool skipProperties) {
    // Unload releases classFile, so the file argument must not point into this object's own copy
    // of it.
    Unload();
    BeginLoad();
    if (file) {
        SetClassFile(file);
        std::string_view path(file);
        size_t slash = path.rfind('\\');
        size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
        size_t dot = path.rfind('.');
        // A dot counts as the start of the extension only after the last backslash. For
        // set.1\tower the dot is at 3 and the base starts at 6, so the whole "tower" is kept; for
        // set\tower.go the result is "tower" as well.
        size_t baseEnd = dot != std::string_view::npos && dot >= baseStart ? dot : path.size();
        std::string base(path.substr(baseStart, baseEnd - baseStart));
        CopyNameField(fileBaseName, kMaxFileBaseName, base.c_str());
        CopyNameField(name, kMaxName, fileBaseName);
    } else {
        CopyNameField(name, kMaxName, "unnamed");
    }
    if (!skipProperties) {
        if (file) LoadProperties(file);
        // Comes after the properties, so a text set by "nameVis" wins and the lookup uses the
        // final name.
        SetDefaultDisplayName();
    }
    return loaded != 0;
}

void Object::LoadProperties(const char* file) {
    Parcon parcon;
    parcon.Parse(file, true);
    LoadPropertiesFrom(parcon.root);
}

void Object::LoadPropertiesFrom(const ParconList* root) {
    if (!root) return;
    // Starts at 1, so element 0 is never treated as a property. With four elements of which number
    // 2 is no list, LoadProperty runs for 1 and 3.
    for (int i = 1; i < root->Count(); ++i) {
        const ParconNode& node = (*root)[i];
        if (node.type != kParconList) continue;
        ParconCursor cursor(node.list);
        LoadProperty(cursor);
    }
}

bool Object::LoadProperty(ParconCursor& cursor) {
    static constexpr ParconKey<Object> kKeys[] = {
        {"name", [](Object& o, ParconCursor& c) { CopyNameField(o.name, kMaxName, c.NextString(true, nullptr)); }},
        {"codeName",
         [](Object& o, ParconCursor& c) { CopyNameField(o.codeName, kMaxCodeName, c.NextString(true, nullptr)); }},
        {"persistent", [](Object& o, ParconCursor& c) { o.persistent = c.NextInt(true, 0) != 0; }},
        {"nameVis",
         [](Object& o, ParconCursor& c) {
             const char* textKey = c.NextString(true, nullptr);
             // A missing key clears the display name, and Load then tries the default one. This
             // lookup is not quiet, unlike the one for the default.
             o.SetDisplayName(textKey ? localTable.Get(textKey, false) : nullptr);
         }},
        {"descr", [](Object& o, ParconCursor& c) { o.SetDescriptionKey(c.NextString(true, nullptr)); }},
        {"mapTexture", [](Object& o, ParconCursor& c) { o.mapIcon.SetTexture(c.NextString(true, nullptr)); }},
        {"mapColor",
         [](Object& o, ParconCursor& c) {
             // Read in separate statements because C++ leaves the order of evaluating call
             // arguments open, and the cursor must deliver red, green, blue and alpha in the
             // file's order.
             float r = c.NextFloat(true, 0);
             float g = c.NextFloat(true, 0);
             float b = c.NextFloat(true, 0);
             float a = c.NextFloat(true, 0);
             o.mapIcon.color = PackColor(r, g, b, a);
         }},
    };
    // A key entered twice in the table stops the build.
    static_assert(ParconKeysUnique(kKeys));
    return ReadParconKey(kKeys, *this, cursor.ListName(), cursor);
}

void Object::FireEvent(EventHandler& handler) { handler.CallWithId(id.Value()); }

// The answer tells whether a name was given, not whether the function ran: a missing or failing
// function, or no Lua state, still gives true.
bool Object::CallScriptFunction(const char* functionName) {
    if (!functionName) return false;
    if (!luaState) return true;
    lua4::GetGlobal(luaState, functionName);
    bool missing = lua4::IsNil(luaState, -1);
    lua4::SetTop(luaState, -2);
    if (!missing) {
        lua4::PushNumber(luaState, id.Value());
        if (lua4::CallGlobal(luaState, functionName, 1, 0) != lua4::kOk && console) console->SetScriptError();
    }
    return true;
}

// The search through the script tables ends here; derived classes look in their own table first
// and then call down.
ScriptMethod* Object::FindScriptMethod(const char* methodName) {
    return ScriptClassRegistry::FindMethod(objectScriptClass, methodName);
}

void Object::SetDisplayName(const char* text) { SetOptional(displayName, text); }
void Object::SetDescriptionKey(const char* text) { SetOptional(descriptionKey, text); }
void Object::SetClassFile(const char* text) { SetOptional(classFile, text); }
void Object::SetName(const char* text) { CopyNameField(name, kMaxName, text); }
void Object::SetCodeName(const char* text) { CopyNameField(codeName, kMaxCodeName, text); }

void Object::SetDefaultDisplayName() {
    if (displayName) return;
    // Without a localised text the display name stays unset.
    if (const char* text = GetObjectDisplayName(name)) SetDisplayName(text);
}

const char* Object::GetLocalDescription() const {
    // An object named "tower" without a description key looks up "descr.tower"; the answer is null
    // when there is no such text.
    return LocalWithPrefix("descr.", descriptionKey ? descriptionKey->c_str() : name, true);
}

const char* GetObjectDisplayName(const char* name) { return LocalWithPrefix("obDyn.", name, true); }

std::string Object::EscapedClassFile() const {
    std::string out;
    if (!classFile) return out;
    const std::string& path = *classFile;
    out.reserve(path.size() * 2);
    for (size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] != '\\') continue;
        if (i + 1 < path.size() && path[i + 1] == '\\')
            out += path[++i];  // a pair stays a pair
        else if (i + 1 < path.size())
            out += '\\';  // a lone one is doubled; one at the very end stays single
    }
    return out;
}
