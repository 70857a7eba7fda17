// The object factory and the object save text of GoList.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/CaseFold.h"
#include "device_api/RenderDevice.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/WholeFile.h"
#include "graphics/DisplayMode.h"
#include "objects/Chest.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"

namespace {

// Keeps a table from class names to constructors and uses it to make objects from files, from save
// text and from saved-state records, and to write objects back as text. CreateObject is the path
// they share: LoadObject and RestoreObject both call it without adding, then put the saved values
// on the new object themselves. LoadObject reads the properties before the object enters the list,
// while RestoreObject adds it first. Links between restored objects wait until every record has
// had its turn.
struct FactoryClass {
    std::string name;
    ObjectConstructor construct;
};

// The object model's own creatable classes are always there; the subsystems above add theirs at start-up.
std::vector<FactoryClass>& FactoryTable() {
    // Built at the first call, so a class can be registered from start-up code of any order and
    // still find the table there.
    static std::vector<FactoryClass> table{{"object3d", ConstructObject<Object3D>}, {"chest", ConstructObject<Chest>}};
    return table;
}

// The centre and size of the progress frame of the loaders.
constexpr int kProgressWidth = 160;
constexpr int kProgressHeight = 20;
constexpr int kProgressRaise = 20;

}  // namespace

void RegisterObjectClass(const char* className, ObjectConstructor construct) {
    if (!className || !construct) return;
    for (FactoryClass& entry : FactoryTable()) {
        if (EqualNoCase(entry.name, className)) {
            // A name already present, in whatever case, gets the new constructor in place:
            // registering "Chest" replaces the one for "chest", and the table never holds a name
            // twice.
            entry.construct = construct;
            return;
        }
    }
    FactoryTable().push_back({className, construct});
}

ObjectConstructor FindObjectClass(const char* className) {
    if (!className) return nullptr;
    for (const FactoryClass& entry : FactoryTable())
        if (EqualNoCase(entry.name, className)) return entry.construct;
    return nullptr;
}

std::vector<std::string> ObjectClassNames() {
    std::vector<std::string> names;
    for (const FactoryClass& entry : FactoryTable()) names.push_back(entry.name);
    return names;
}

// Without a class name the text after the last dot of the file picks the class: "box.chest" is
// made by "chest". Null comes back when there is no dot or no such class. When add is false the
// caller owns the result.
GameObject* GoList::CreateObject(const char* file, const char* className, bool add) {
    std::string extension;
    if (!className) {
        const char* dot = file ? std::strrchr(file, '.') : nullptr;
        if (!dot) return nullptr;
        extension = dot + 1;
        className = extension.c_str();
    }
    ObjectConstructor construct = FindObjectClass(className);
    if (!construct) return nullptr;
    // Held until it is handed on: a fatal load error must not leave it behind.
    std::unique_ptr<GameObject> object(construct());
    // Load runs with the location already set; an object that isn't added loses it again below.
    object->location = location;
    object->Load(file, false);
    if (add)
        Add(object.get(), -1);
    else
        object->location = nullptr;
    return object.release();
}

void GoList::SaveObject(std::string& out, const GameObject& object) {
    out += "(obj \"";
    if (object.ClassFile()) out += object.ClassFile();
    out += "\"\n";
    object.SaveProperties(out);
    out += ")\n";
}

std::string GoList::SaveText() const {
    std::string text;
    for (int s = 0; s < slotsEnd; ++s) {
        const GameObject* object = slots[s].object;
        // Empty slots and disabled objects leave no text, so loading it doesn't bring them back.
        if (object && !object->Disabled()) SaveObject(text, *object);
    }
    return text;
}

bool GoList::SaveAll(const char* path) const {
    if (!path) return false;
    return SaveTextFile(path, SaveText());
}

void GoList::DrawProgress(int percent) const {
    if (!objectHooks.drawProgressBar) return;
    int width = renderDevice ? renderDevice->width : 0;
    int height = renderDevice ? renderDevice->height : 0;
    objectHooks.drawProgressBar(percent, width / 2, height / 2 - kProgressRaise, kProgressWidth, kProgressHeight,
                                nullptr);
}

void GoList::LoadAll(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Parse(path, false)) return;
    LoadAllFrom(parcon.root);
}

void GoList::LoadAllFrom(const ParconList* root) {
    if (!root) return;
    DrawProgress(0);
    // Element 0 is not an object, so the work runs over 1..n; with n at 0 the loop, and its
    // division by n, is never entered.
    int n = root->Count() - 1;
    int shown = 0;
    for (int k = 1; k <= n; ++k) {
        // Widened to 64 bits so that k * 100 cannot overflow. With n = 300, k = 1 and 2 give 0 and
        // k = 3 gives 1, so the bar is redrawn only on every third element.
        int percent = static_cast<int>(static_cast<int64_t>(k) * 100 / n);
        if (percent != shown) {
            DrawProgress(percent);
            shown = percent;
        }
        const ParconNode& node = (*root)[k];
        if (node.type != kParconList) continue;
        ParconCursor cursor(node.list);
        const char* listName = cursor.ListName();
        if (!listName || std::strcmp(listName, "obj") != 0) continue;
        // A file of more objects than the list holds stops at the first one too many, naming the file.
        if (slotsEnd >= kMaxObjects && std::none_of(slots.get(), slots.get() + kMaxObjects,
                                                    [](const GoSlot& slot) { return slot.object == nullptr; }))
            FatalCantAdd("MAIN", node.list->sourceFile);
        // A null result is ignored: an object that can't be made is passed over and the rest still
        // load.
        LoadObject(cursor);
    }
}

GameObject* GoList::LoadObject(ParconCursor& cursor) {
    const char* classFile = cursor.NextString(true, nullptr);
    std::unique_ptr<GameObject> object(CreateObject(classFile, nullptr, false));
    if (!object) return nullptr;
    // CreateObject cleared the location because it didn't add the object; it is set again before
    // the properties are read.
    object->location = location;
    while (cursor.Next()) {
        if (!cursor.IsList()) continue;
        ParconCursor property(cursor.GetList());
        object->LoadSavedProperty(property);
    }
    // Runs once the saved properties are in and before the object joins the list; without a
    // visitedFraction hook the fraction is 0.
    if ((object->kind & kKindItem) && objectHooks.rerollLoadedItem)
        objectHooks.rerollLoadedItem(object.get(), objectHooks.visitedFraction ? objectHooks.visitedFraction() : 0.0f);
    Add(object.get(), -1);
    return object.release();
}

void GoList::RestoreObjects(const LocationState& state) {
    const StateRecords& records = state.dynamicRecords;
    DrawProgress(0);
    int n = static_cast<int>(records.size());
    int shown = 0;
    for (int i = 1; i <= n; ++i) {
        int percent = static_cast<int>(static_cast<int64_t>(i) * 100 / n);
        if (percent != shown) {
            DrawProgress(percent);
            shown = percent;
        }
        StateRecord& record = *records[static_cast<size_t>(i - 1)];
        // Stored even when null, which is how the second pass knows to skip a record that made no
        // object.
        record.pObject = RestoreObject(record);
    }
    for (const auto& record : records)
        if (record->pObject) record->pObject->RestoreLinks(*record, state);
}

GameObject* GoList::RestoreObject(const StateRecord& record) {
    GameObject* object = CreateObject(record.classFile ? record.classFile->c_str() : nullptr, nullptr, false);
    if (!object) {
        if (appLog)
            appLog->Printf("A saved object is left out: \"%s\" makes no object\n",
                           record.classFile ? record.classFile->c_str() : "");
        return nullptr;
    }
    Add(object, -1);
    // The object is in the list by now, so its state is restored onto a listed object.
    object->RestoreState(record);
    return object;
}
