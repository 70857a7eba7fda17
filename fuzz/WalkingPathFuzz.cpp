// Walking-path save text over arbitrary bytes: loaded, its next points chosen and points removed, saved and
// loaded again with the same points; the current and previous points always name a point or none.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "actors/WalkingPath.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"

namespace {

// A missing include in the input is the parser's engine exception (answered false here); in the path's
// own save text it is a fault.
bool Load(WalkingPath& path, const std::string& text) {
    std::map<std::string, std::string> files{{"p", text}};
    Parcon parcon(MemoryFileOpener(&files));
    try {
        if (parcon.Parse("p", false)) path.Load(parcon.root);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// Texts the writer cannot keep as they are: line ends, a backslash before a quote, "<name>".
bool Lossy(const std::string& text) {
    return text.find_first_of("\\\n\r") != std::string::npos ||
           (!text.empty() && text.front() == '<' && text.back() == '>');
}

bool Valid(const WalkingPath& path) {
    return path.current >= -1 && path.current < path.Count() && path.previous >= -1 && path.previous < path.Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WalkingPath path;
    if (!Load(path, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    if (!Valid(path)) std::abort();
    std::string text;
    path.Save(text, 2);
    WalkingPath back;
    if (!Load(back, text)) std::abort();
    if (back.Count() != path.Count() || back.current != path.current || !Valid(back)) std::abort();
    for (int i = 0; i < path.Count(); ++i)
        if (back.PointAt(i)->anim != path.PointAt(i)->anim && !Lossy(path.PointAt(i)->anim)) std::abort();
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
