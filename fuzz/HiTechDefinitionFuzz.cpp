// A hi-tech item definition over arbitrary bytes after a 24-byte header, with every gadget type name and key
// its "hiTechObject" may hold. A key without its value is the engine exception; anything else (a crash, a
// sanitizer report) is a fault. The item then takes charges from the header, describes, prices, copies and
// saves itself, and a hero uses it on an enemy: start, steps, damage through the gadget, stop and resume.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzReader.h"
#include "ItemFuzz.h"
#include "actors/Actors.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "items/Gadgets.h"
#include "platform/files/PathResolver.h"

namespace {

// A working folder of its own holding the effect file the seeds' effect keys name, so those keys load a class
// (from the game's files, as the engine reads them) and the keys after them are read too.
void WriteEffectFile() {
    static bool written = false;
    if (written) return;
    written = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-hitechfuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories("fx");
    std::ofstream("fx/a.fxanim") << "(lifeTime 1)\n";
    pathResolver.ForgetAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 24;
    if (size < kHeader) return 0;
    InstallItemTexts();
    WriteEffectFile();
    localTable.Add("c._hiTechUsagesCount", "%d/%d uses");
    localTable.Add("c._hiTechEnergyOnRun", "%s energy");  // does not fit its number: left out
    FuzzReader header{data, kHeader};
    const auto maxCharges = static_cast<int32_t>(header.Word());
    const auto charges = static_cast<int32_t>(header.Word());
    const float damage = header.Float();
    const float step = header.Float();
    const float energy = header.Float();
    const uint8_t flags = header.Byte();
    const uint8_t tag = header.Byte();
    const Vector3 point{header.Signed(100), 0, header.Signed(100)};
    itemFuzzFiles["data\\items\\def.fuzz"] = std::string(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);

    Hero carrier;
    carrier.Vitals().SetHp(100);
    Enemy target;
    target.Vitals().SetHp(100);
    target.SetAi(std::make_unique<Ai>(target));
    auto* item = new FuzzItem<HiTech>();
    carrier.Equipment().AddItem(item);
    try {
        item->Load("data\\items\\def.fuzz", false);
    } catch (const Exception&) {}
    item->SetMaxCharges(maxCharges);
    item->SetCharges(charges);
    ExerciseItem(*item);

    const uint32_t tags[] = {0, kEnergyEn1, kEnergyEn2, kEnergyEn3, EnergyTagFromText("fire")};
    GameObject* aimed = (flags & 2) ? &target : nullptr;
    (void)item->CanStartGadget(point, flags & 1, aimed, nullptr);
    if (item->StartGadget(point, flags & 1, aimed, nullptr)) {
        for (int i = 0; i < 4 && item->RunGadget(step); ++i) {
            carrier.Stats().SetEnergyAsIs(energy);
            (void)item->FilterDamage(damage, tags[tag % 5]);
            (void)item->IsEnergyLow(energy, carrier.Stats().ActEnergyMax());
        }
        item->StopGadget(flags & 4);
    }
    item->ResumeRunning();
    (void)item->RunGadget(step);
    (void)item->FilterDamage(damage, tags[tag % 5]);
    item->StopGadget(true);
    if (HiTechGadget* gadget = item->Gadget()) {
        std::unique_ptr<HiTechGadget> copy = gadget->Clone();
        copy->SetLevelFactor(step);
        (void)copy->FilterDamage(damage, tags[tag % 5]);
    }
    carrier.RemoveRunningHiTech(nullptr);
    frameClock.timeScale = 1.0;
    return 0;
}
