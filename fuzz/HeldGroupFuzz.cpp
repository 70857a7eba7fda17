// Group files under arbitrary text loaded as the editor's held group, the way Ctrl + l and the script
// function LoadGroup load them, from a file in a temporary game folder; the held group is then moved,
// turned, placed, saved, split and dropped by a second load. A missing value is the parser's fatal error
// (the engine exception); whatever is written stays in the temporary folder, which is the run's working
// folder: give -artifact_prefix an absolute folder to keep what the run finds.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFolder.h"
#include "foundation/Exception.h"
#include "location/Location.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/EditorGroups.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ObjectGroup.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"

namespace {

void WriteGroupFile(const uint8_t* data, size_t size) {
    // Removed before it is written again: on a disk's file system truncating a written file flushes it.
    std::remove("held.gr");
    FILE* file = std::fopen("held.gr", "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        InstallPlacedObjectHooks();
        // The game folder is a folder of the run's own, removed when the run ends.
        static std::string folder = (FuzzFolderRoot() / "velt_held_group_XXXXXX").string();
        if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0 || mkdir("m", 0700) != 0) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        // The model the seeds' entries name: a post 2 x 2 across and 20 high.
        const std::string post = mdl2test::WriteMdl2(
            {mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1), mdl2test::Rectangle("post.tga", -1, 0, 1, 20, 1)});
        FILE* file = std::fopen("m/post.mdl", "wb");
        if (!file || std::fwrite(post.data(), 1, post.size(), file) != post.size()) std::abort();
        std::fclose(file);
        return true;
    }();
    (void)ready;
    WriteGroupFile(data, size);
    std::remove("saved.gr");  // no run reads what an earlier one saved
    Location location;
    location.CreateGrid(8, 8, 10, 10, 0.5f);
    SetCurrentLocation(&location);
    EditorGroups groups(location);
    try {
        if (ObjectGroup* group = groups.Load("held.gr")) {
            LocationObject* held = location.Placed().heldObject;
            if (!held || held->group != group) std::abort();
            groups.MoveHeldTo({7, 0, -12});
            groups.RotateHeld(8 | 4 | 2);
            groups.RotateHeld(-1);
            const TerrainCell* cell = location.Grid().CellAtPoint(7, -12);
            if (cell) groups.PlaceHeld(cell->row * (2 * location.Grid().NumRectsX() + 1) + cell->column, size & 1);
            groups.Save("saved.gr", held->locationId);
            groups.RequestSave(held);
            // The second load drops the first group with all its members.
            groups.Load("saved.gr");
            if (LocationObject* again = location.Placed().heldObject) groups.Ungroup(again, size & 2);
        }
        DiscardHeldObject(location);
    } catch (const Exception&) {}
    SetCurrentLocation(nullptr);
    return 0;
}
