// Walking-path save text over arbitrary bytes: loaded, its next points chosen and points removed, saved and
// loaded again with the same points; the current and previous points always name a point or none.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "actors/WalkingPath.h"
#include "foundation/Parcon.h"

namespace {

void Load(WalkingPath& path, const std::string& text) {
    std::map<std::string, std::string> files{{"p", text}};
    Parcon parcon(MemoryFileOpener(&files));
    if (parcon.Parse("p", false)) path.Load(parcon.root);
}

bool Valid(const WalkingPath& path) {
    return path.current >= -1 && path.current < path.Count() && path.previous >= -1 && path.previous < path.Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WalkingPath path;
    Load(path, std::string(reinterpret_cast<const char*>(data), size));
    if (!Valid(path)) std::abort();
    std::string text;
    path.Save(text, 2);
    WalkingPath back;
    Load(back, text);
    if (back.Count() != path.Count() || back.current != path.current || !Valid(back)) std::abort();
    for (int i = 0; i < path.Count(); ++i)
        if (back.PointAt(i)->anim != path.PointAt(i)->anim &&
            path.PointAt(i)->anim.find_first_of("\\\n\r") == std::string::npos)
            std::abort();
    for (int i = 0; i < 4 && path.Count() > 0; ++i) {
        if (!path.NextPoint()) std::abort();
        path.LeavePoint();
        if (!Valid(path)) std::abort();
    }
    while (path.Count() > 0) {
        path.RemovePoint(size % 2 ? 0 : path.Count() - 1);
        if (!Valid(path)) std::abort();
    }
    return 0;
}
