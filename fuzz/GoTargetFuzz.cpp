// The saved game's "goTarget" block over arbitrary bytes: read, written and read again, the second reading
// giving what the first did.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "actors/Actor.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"

namespace {

// A missing include is the parser's engine exception: an empty target here.
GoTarget ReadBlock(const std::string& text) {
    std::map<std::string, std::string> files{{"t", text}};
    Parcon parcon(MemoryFileOpener(&files));
    GoTarget target;
    try {
        if (!parcon.Parse("t", false)) return target;
    } catch (const Exception&) {
        return GoTarget();
    }
    ParconCursor root(parcon.root);
    while (root.Next()) {
        if (root.IsList()) {
            target.Read(root.GetList());
            break;
        }
    }
    return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GoTarget first = ReadBlock(std::string(reinterpret_cast<const char*>(data), size));
    std::string text;
    first.Write(text, 1, "goTarget");
    const GoTarget second = ReadBlock(text);
    if (second.type != first.type || (first.objId.Value() > 0 && second.objId != first.objId) ||
        (first.stId.Value() > 0 && second.stId != first.stId))
        std::abort();
    // Line ends in the text become blanks: the rest must come back as it was.
    std::string expected = first.str;
    for (char& c : expected)
        if (c == '\n' || c == '\r') c = ' ';
    const bool angled = !expected.empty() && expected.front() == '<' && expected.back() == '>';
    // A text whose written line (quotes escaped) is longer than the reader's line comes back cut: the format's
    // limit, the same for every block of a saved game.
    std::string written;
    AppendParconText(written, first.str.c_str());
    const bool fits = written.size() + 16 < static_cast<size_t>(Parcon::kLineBufferSize);
    if (!expected.empty() && !angled && fits && expected.find('\\') == std::string::npos && second.str != expected)
        std::abort();
    return 0;
}
