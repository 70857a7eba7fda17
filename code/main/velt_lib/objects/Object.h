#pragma once
// The scene object with a script identity: an id the scripts hold, a name, a display name, the definition
// file it came from and a kind word naming the classes of its chain. It fixes how every class reads its
// definition file (Load, LoadProperties, LoadProperty: the most derived class sees each key first) and
// how the engine calls the scripts back.

#include <cstdint>
#include <optional>
#include <string>

#include "base/Handle.h"
#include "objects/SceneObject.h"
#include "script/GuiHandler.h"

class ParconCursor;
struct ParconList;
namespace lua4 {
struct State;
}
struct ScriptClass;
struct ScriptMethod;

// The id of a game object in its location's object manager; files and scripts see the number.
using GameObjectId = Handle<struct GameObjectIdTag>;

// The objects' events call their scripts through the script handler.
using EventHandler = GuiHandler;

class Object : public SceneObject {
public:
    static constexpr int kMaxCodeName = 8;
    static constexpr int kMaxFileBaseName = 15;
    static constexpr int kMaxName = 31;

    Object();
    ~Object() override;

    void Unload() override;
    void Tick() override { Update(); }
    void TickVisible() override { UpdateShadow(); }
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;

    // Reads the definition file (null: an unnamed object with nothing read). A missing file, or a key
    // without its value, is fatal (the parser's message). Answers the loaded flag.
    virtual bool Load(const char* file, bool skipProperties);
    virtual const char* ClassName() const { return "Object"; }
    virtual void LoadProperties(const char* file);
    // One top-level list of the definition file; false for a key the class does not know.
    virtual bool LoadProperty(ParconCursor& cursor);
    virtual void UpdateShadow() {}
    virtual void UpdatePaused() {}
    virtual void RenderObject(int /*pass*/, uint32_t /*tint*/) {}
    virtual void RenderHud() {}
    virtual void OnAnimationAdvanced() {}
    virtual void FireEvent(EventHandler& handler);
    virtual bool CallScriptFunction(const char* functionName);
    // The method of that name in this class's table or a base class's; null when none has it.
    virtual ScriptMethod* FindScriptMethod(const char* methodName);

    // Hands every top-level list of a parsed definition file to LoadProperty; atoms are skipped.
    void LoadPropertiesFrom(const ParconList* root);

    void SetDisplayName(const char* text);
    void SetDescriptionKey(const char* text);
    void SetClassFile(const char* text);
    void SetDefaultDisplayName();
    // The localised description ("descr." and the key, or the name); null when there is none.
    const char* GetLocalDescription() const;
    void SetName(const char* text);
    void SetCodeName(const char* text);
    // The class file with each single backslash doubled, for use inside script source text.
    std::string EscapedClassFile() const;

    const char* DisplayName() const { return displayName ? displayName->c_str() : nullptr; }
    const char* DescriptionKey() const { return descriptionKey ? descriptionKey->c_str() : nullptr; }
    const char* ClassFile() const { return classFile ? classFile->c_str() : nullptr; }

    EventHandler removeHandler;
    GameObjectId id{-1};  // -1 until the object manager takes it
    char codeName[kMaxCodeName + 1] = {};
    char fileBaseName[kMaxFileBaseName + 1] = {};
    char name[kMaxName + 1] = {};
    std::optional<std::string> displayName;
    std::optional<std::string> descriptionKey;
    std::optional<std::string> classFile;
    uint32_t kind = 0;
    uint8_t persistent = 1;
    uint8_t updateFlag = 1, renderFlag = 1, hudFlag = 1;
};

// The localised name ("obDyn." and the name) of an object that need not be loaded; null when none.
const char* GetObjectDisplayName(const char* name);

// Builds the method table of Object once.
void RegisterObjectMethods();
extern ScriptClass* objectScriptClass;

// Copies at most max characters of text into a fixed field of max + 1 characters (null empties it).
void CopyNameField(char* field, int max, const char* text);
