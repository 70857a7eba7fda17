// EXTENDED_MODEL creation arguments and placement on a generated location: the input is a definition file,
// a zero byte, then the "init" arguments; its first byte also picks the half-cell and the placement flags.
// The model is made from the arguments, its covered half-cells listed with and without the rules and
// fills, placed in the cells and taken out, placed again on the upper level, copied with a new variant and
// its arguments written and read back. A missing value is the parser's fatal error (the engine exception).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzFolder.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location/LocationPicks.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "models/ExtendedModel.h"
#include "platform/files/PathResolver.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"

namespace {

// The game folder with a plate model beside the post, made the working folder.
void MakeGameFolder() {
    MakeFuzzGameFolder({"defs"});
    mdl2test::MeshSpec plate;
    plate.name = "plate.tga";
    plate.positions = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    plate.boxMin = {-1, -1, 1};
    plate.boxMax = {1, 1, 1};
    plate.indices = {0, 1, 2, 0, 2, 3};
    std::ofstream("m/plate.mdl", std::ios::binary) << mdl2test::WriteMdl2({plate});
}

bool CreateFrom(ExtendedModel& model, const std::string& args) {
    std::map<std::string, std::string> files{{"args", "(init " + args + ")"}};
    Parcon parcon(MemoryFileOpener(&files));
    if (!parcon.Parse("args", false) || !parcon.root || parcon.root->Count() < 2 || !(*parcon.root)[1].list)
        return false;
    ParconCursor cursor((*parcon.root)[1].list);
    return model.CreateFromArgs(cursor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        MakeGameFolder();
        InstallPlacedObjectHooks();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    // Removed before it is written again: on a disk's file system truncating a written file flushes it.
    std::remove("defs/fuzz.txt");
    std::ofstream("defs/fuzz.txt", std::ios::binary | std::ios::trunc) << input.substr(0, split);
    const std::string args = split == std::string::npos ? "\"defs\\fuzz.txt\" 0" : input.substr(split + 1);

    Location location;
    location.CreateGrid(4, 4, 10, 10, 1);
    SetCurrentLocation(&location);
    const int columns = 2 * 4 + 1;
    const int column = data[0] % (columns + 2) - 1, row = (data[0] / 11) % (columns + 2) - 1;
    try {
        auto* model = new ExtendedModel;
        model->SetLocation(&location);
        std::unique_ptr<ExtendedModel> owned(model);
        if (CreateFrom(*model, args)) {
            if (const TerrainCell* cell = location.Grid().CellAt(column, row)) model->SetPosition(cell->centre);
            for (bool ignore : {false, true})
                for (bool fill : {false, true}) {
                    std::vector<CoveredCell> cells;
                    (void)model->GetCoveredCells(column, row, cells, ignore, fill);
                }
            (void)model->ClearsPath();
            (void)model->IsRemovedOutOfTrn();
            const int index = row * columns + column;
            AddPlacedObject(&location, owned.release());
            LocationPicks& picks = location.Picks();
            (void)picks.PlaceObjectInCells(model, index, (data[0] & 0x80) != 0, nullptr);
            picks.ReplaceExtendedModels();
            std::unique_ptr<ExtendedModel> copy(model->NewVariantCopy());
            const std::string written = model->GetCreateArgs();
            ExtendedModel again;
            again.SetLocation(&location);
            (void)CreateFrom(again, written);
            picks.RemoveObjectFromCells(model);
        }
    } catch (const Exception&) {}
    location.Free();
    SetCurrentLocation(nullptr);
    FreeExtModelDefs();
    return 0;
}
