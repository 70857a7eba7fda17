// The object manager with a full location (4096 objects), side by side with what it replaces: a name lookup
// through the sorted index against a linear case-insensitive scan of the objects, and the update pass
// against a plain loop calling the same Update on the same objects.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/CaseFold.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"

namespace {

class Counter : public GameObject {
public:
    void Update() override { ++ticks; }
    int ticks = 0;
};

struct Fixture {
    GoList list;
    std::vector<Counter*> objects;
    std::vector<std::string> names;  // the names looked up, in a scrambled order, in other letters

    Fixture() {
        for (int i = 0; i < GoList::kMaxObjects; ++i) {
            auto* object = new Counter();
            object->SetName(("Object_" + std::to_string(i * 7919 % 100003)).c_str());
            list.Add(object);
            objects.push_back(object);
        }
        for (int i = 0; i < GoList::kMaxObjects; ++i) {
            std::string name = objects[static_cast<size_t>(i * 2654435761u % GoList::kMaxObjects)]->name;
            for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            names.push_back(name);
        }
        list.FindId("");  // the one sort after the adds
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_FindIdIndex(benchmark::State& state) {
    Fixture& f = Shared();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.list.FindId(f.names[i].c_str()));
        i = (i + 1) % f.names.size();
    }
}
BENCHMARK(BM_FindIdIndex);

void BM_FindIdLinearScan(benchmark::State& state) {
    Fixture& f = Shared();
    size_t i = 0;
    for (auto _ : state) {
        GameObjectId id;
        for (const Counter* object : f.objects) {
            if (EqualNoCase(object->name, f.names[i])) {
                id = object->id;
                break;
            }
        }
        benchmark::DoNotOptimize(id);
        i = (i + 1) % f.names.size();
    }
}
BENCHMARK(BM_FindIdLinearScan);

void BM_UpdateAll(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) f.list.UpdateAll(false);
}
BENCHMARK(BM_UpdateAll);

void BM_UpdatePlainLoop(benchmark::State& state) {
    Fixture& f = Shared();
    std::vector<GameObject*> plain(f.objects.begin(), f.objects.end());
    for (auto _ : state)
        for (GameObject* object : plain) object->Update();
}
BENCHMARK(BM_UpdatePlainLoop);

}  // namespace
