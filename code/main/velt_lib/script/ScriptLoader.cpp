/*
 * Turns script files into the text the interpreter runs, replacing macro calls that stand at the
 * start of a line. LoadMacros first reads the definitions into a MacroList, with each body joined
 * into one line. LoadLuaFile then takes a script line by line, and ExpandCallLine looks up the
 * first word, splits the arguments and fills in the body. A line that is no proper call passes
 * through as it is. One line in gives one line out, so the interpreter's error line numbers match
 * the source.
 */
#include "script/ScriptLoader.h"

#include <cstring>

#include "foundation/DataFile.h"
#include "foundation/Log.h"
#include "foundation/TextMode.h"

namespace {

// Line ends and tabs count as separators too. Zero does not, because the tokenizers treat it as
// the end of the text.
bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }

// Each of these is a token by itself. An operator such as "=" is not, so "x=1" is read as one
// word.
bool IsPunctuation(char c) { return c == '(' || c == ')' || c == ',' || c == '.' || c == '{' || c == '}'; }

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits a text into lines as the stream's line reader does (CR LF becomes LF), but of any length: a long
// line is passed on whole rather than cut.
class LineReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit LineReader(std::string_view all) : text(all) {}

    // "a\r\nb" gives "a\n" and then "b": a last line without a line end stays without one, and a
    // text that ends in a line end gives no empty line after it.
    bool Next(std::string* line) {
        if (pos >= text.size()) return false;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            line->assign(text.substr(pos));
            pos = text.size();
        } else {
            size_t stop = end;
            if (stop > pos && text[stop - 1] == '\r') --stop;
            line->assign(text.substr(pos, stop - pos));
            line->push_back('\n');
            pos = end + 1;
        }
        ++number;
        return true;
    }
    // The number of the line last returned, counted from 1; 0 before the first.
    int LineNumber() const { return number; }

private:
    std::string_view text;
    size_t pos = 0;
    int number = 0;
};

// Reads from the current position to the end. A failed read gives an empty text rather than a
// partly filled one.
std::string ReadRest(DataStream& stream) {
    std::string all;
    int remaining = stream.Size() - stream.Tell();
    if (remaining <= 0) return all;
    all.resize(static_cast<size_t>(remaining));
    stream.Read(all.data(), remaining);
    if (stream.GetError() != kStreamOk) all.clear();
    return all;
}

size_t SkipBlanks(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
}

const char* PathText(const char* path) { return path ? path : "?"; }

// kTooLong is kept apart from the other two refusals because it alone is logged; the others are
// normal for script text.
enum class CallResult { kNotACall, kMalformed, kTooLong, kExpanded };

// Expands a macro call at the start of the line into out. A line that is not a well-formed call, or whose
// expansion would pass the format's limits, is left to the caller unchanged.
CallResult ExpandCallLine(std::string_view line, const MacroList& macros, std::string* out, const ScriptMacro** found) {
    // Writes the looked-up macro to found before the call is checked, so the caller can name it
    // when the result is kTooLong.
    std::string token;
    size_t pos = MacroTokenize(&token, line, SkipBlanks(line));
    if (pos == std::string_view::npos) return CallResult::kNotACall;
    const ScriptMacro* macro = macros.Find(token);
    *found = macro;
    if (!macro) return CallResult::kNotACall;
    // A macro name used as a plain word (an assignment, a call on the next line) is ordinary script text.
    pos = MacroTokenize(&token, line, pos);
    if (pos == std::string_view::npos || token != "(") return CallResult::kNotACall;

    std::vector<std::string> args;
    std::string piece;
    bool tooLong = false;
    // Takes an argument and then its separator in turn. "M()" ends at once with no arguments,
    // "M(a,)" gives one, and "M(,a)" is malformed. The closing bracket must be on the same line.
    for (;;) {
        pos = SplitMacroArgs(&piece, line, pos);
        if (pos == std::string_view::npos || piece == ",") return CallResult::kMalformed;
        if (piece == ")") break;
        // Only noted here, so that a call which is also malformed is reported as malformed.
        if (piece.size() > kMaxMacroArg) tooLong = true;
        args.push_back(piece);
        pos = SplitMacroArgs(&piece, line, pos);
        if (pos == std::string_view::npos) return CallResult::kMalformed;
        if (piece == ")") break;
        if (piece != ",") return CallResult::kMalformed;
    }
    if (tooLong) return CallResult::kTooLong;

    // The values go into a copy, since the list is shared by all calls.
    ScriptMacro call = *macro;
    // Missing arguments become nil and surplus ones are ignored: with parameters a and b, "M(1)"
    // sets a to 1 and b to nil.
    for (size_t i = 0; i < call.params.size(); ++i) call.params[i].value = i < args.size() ? args[i] : "nil";
    out->clear();
    ExpandMacro(call, out);
    // One character is kept free for the line end added next.
    if (out->size() > kMaxScriptLine - 1) return CallResult::kTooLong;
    out->push_back('\n');
    return CallResult::kExpanded;
}

}  // namespace

// Searches from the back, so of two macros with the same name the later one wins.
const ScriptMacro* MacroList::Find(std::string_view name) const {
    for (auto it = macros.rbegin(); it != macros.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

ScriptMacro& MacroList::Add(std::string name) {
    ScriptMacro& macro = macros.emplace_back();
    macro.name = std::move(name);
    // Together with the " end" that LoadMacros adds, this makes the expansion a block of its own,
    // so its locals stay inside.
    macro.body = "do ";
    return macro;
}

// Puts the next token into dest and answers the position after it, or npos with dest empty when
// the text or a "//" comment ends the line. "Foo(a, 1)" gives "Foo", "(", "a", ",", "1" and ")"
// over six calls.
size_t MacroTokenize(std::string* dest, std::string_view text, size_t pos) {
    dest->clear();
    while (pos < text.size() && IsSeparator(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos >= text.size() || text[pos] == '\0') return std::string_view::npos;
    if (text.compare(pos, 2, "//") == 0) return std::string_view::npos;
    char c = text[pos];
    if (IsPunctuation(c)) {
        dest->push_back(c);
        return pos + 1;
    }
    // The token keeps its outer quotes, and a doubled quote inside becomes one. Without a closing
    // quote the token runs to the end of the text.
    if (c == '"') {
        dest->push_back('"');
        ++pos;
        while (pos < text.size() && text[pos] != '\0') {
            if (text[pos] == '"') {
                if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    dest->push_back('"');
                    pos += 2;
                    continue;
                }
                dest->push_back('"');
                return pos + 1;
            }
            dest->push_back(text[pos++]);
        }
        return pos;
    }
    while (pos < text.size()) {
        c = text[pos];
        if (c == '\0' || IsSeparator(static_cast<unsigned char>(c)) || IsPunctuation(c)) break;
        dest->push_back(c);
        ++pos;
    }
    return pos;
}

// Answers either a lone "," or ")" or a whole argument, and so differs from MacroTokenize in
// keeping blanks and nested calls together. "f(1,2), 3)" gives "f(1,2)", ",", "3" and ")". Only
// round brackets nest, so "{1,2}" comes out as "{1", "," and "2}".
size_t SplitMacroArgs(std::string* dest, std::string_view text, size_t pos) {
    dest->clear();
    while (pos < text.size() && IsSeparator(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos >= text.size() || text[pos] == '\0') return std::string_view::npos;
    if (text[pos] == ',' || text[pos] == ')') {
        dest->push_back(text[pos]);
        return pos + 1;
    }
    int depth = 0;
    while (pos < text.size() && text[pos] != '\0') {
        char c = text[pos];
        // Tested before the depth changes, so a bracket that closes a nested call stays part of
        // the argument.
        if (depth == 0 && (c == ',' || c == ')')) break;
        if (c == '(') ++depth;
        if (c == ')') --depth;
        dest->push_back(c);
        ++pos;
    }
    return pos;
}

// Replaces each "!name" by the parameter's value: "do x = !a + !b end" with 1 and nil becomes "do
// x = 1 + nil end". "!!" gives a single "!", and "!=" is kept as it stands. Inserted values are
// not scanned again, so a "!" in an argument survives.
void ExpandMacro(const ScriptMacro& macro, std::string* out) {
    const std::string& body = macro.body;
    for (size_t i = 0; i < body.size();) {
        char c = body[i];
        if (c != '!') {
            out->push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < body.size() && body[i + 1] == '!') {
            out->push_back('!');
            i += 2;
            continue;
        }
        if (i + 1 < body.size() && body[i + 1] == '=') {
            out->append("!=");
            i += 2;
            continue;
        }
        // Stepping past the "!" first makes sure the loop advances even when no name follows. The
        // longest name is taken, so "!ab" never means "!a" followed by b; a name that matches no
        // parameter leaves nothing behind.
        size_t start = ++i;
        while (i < body.size() && IsNameChar(body[i])) ++i;
        std::string_view name(body.data() + start, i - start);
        for (const ScriptMacroParam& param : macro.params) {
            if (!name.empty() && param.name == name) {
                out->append(param.value);
                break;
            }
        }
    }
}

// Null when the file does not open, which callers treat like a file without macros.
std::unique_ptr<MacroList> LoadMacros(const char* path) {
    DataFile file;
    file.Open(path, 'r');
    if (file.GetError() != kStreamOk) return nullptr;
    return LoadMacros(file, path);
}

// Reads blocks made of a "function name(parameters)" line, body lines and a line starting with
// "endf". The open flag tells whether the current line belongs to a body or must start a new
// macro.
std::unique_ptr<MacroList> LoadMacros(DataStream& stream, const char* path) {
    auto list = std::make_unique<MacroList>();
    std::string all = ReadRest(stream);
    LineReader lines(all);
    std::string line;
    std::string token;
    bool open = false;

    // A macro the format cannot hold is dropped with a note, and reading stops there like at any other
    // line that does not fit.
    auto refuse = [&](const char* what) {
        appLog->Printf("Macro file %s, line %d: %s; later macros are not read\n", PathText(path), lines.LineNumber(),
                       what);
        list->RemoveLast();
    };

    while (lines.Next(&line)) {
        std::string_view rest(line);
        rest.remove_prefix(SkipBlanks(rest));
        // Whole-line comments are dropped inside bodies too: once the body is a single line, a
        // "--" would turn everything after it into a comment.
        if (rest.starts_with("--") || rest.starts_with("//")) continue;
        size_t pos = MacroTokenize(&token, line, 0);

        if (open) {
            ScriptMacro& macro = list->Last();
            if (token == "function") break;
            if (token == "endf") {
                macro.body += " end";
                open = false;
            } else {
                // Joining the lines with spaces is what lets a call expand to one line.
                if (line.back() == '\n') line.back() = ' ';
                macro.body += line;
            }
            // Checked after each line; the added "do " and " end" count towards the limit.
            if (macro.body.size() > kMaxMacroBody) {
                refuse("macro body longer than 1023 characters");
                break;
            }
            continue;
        }

        // Blank lines between macros are allowed; other text there ends the reading.
        if (pos == std::string_view::npos) continue;
        if (token != "function") break;
        pos = MacroTokenize(&token, line, pos);
        if (pos == std::string_view::npos) break;
        if (token.size() > kMaxMacroName) {
            // Not done through refuse: nothing has been added for this name yet, so RemoveLast
            // would drop the macro before it.
            appLog->Printf("Macro file %s, line %d: macro name longer than 31 characters; later macros are not read\n",
                           PathText(path), lines.LineNumber());
            break;
        }
        ScriptMacro& macro = list->Add(token);
        open = true;
        pos = MacroTokenize(&token, line, pos);
        if (pos == std::string_view::npos || token != "(") break;
        bool headerDone = false;
        bool stop = false;
        // Reads a parameter and then its separator, all from the header's own line. "()" is
        // accepted as an empty list.
        while (!headerDone && !stop) {
            pos = MacroTokenize(&token, line, pos);
            if (pos == std::string_view::npos || token == ",") {
                stop = true;
            } else if (token == ")") {
                headerDone = true;
            } else if (token.size() > kMaxMacroName) {
                refuse("parameter name longer than 31 characters");
                stop = true;
            } else {
                // The value stays empty in the list; ExpandCallLine fills it in its copy for each
                // call.
                macro.params.push_back({token, {}});
                pos = MacroTokenize(&token, line, pos);
                if (pos == std::string_view::npos)
                    stop = true;
                else if (token == ")")
                    headerDone = true;
                else if (token != ",")
                    stop = true;
            }
        }
        if (stop) break;
    }
    if (list->Empty()) return nullptr;
    return list;
}

std::string LoadLuaFile(DataStream& stream, const MacroList* macros, const char* path) {
    // At least three bytes must remain for a UTF-8 byte order mark. When found, it is left out of
    // the text and switches the program's text mode if that is not yet set; otherwise the stream
    // goes back to where it was.
    if (stream.Size() - stream.Tell() > 2) {
        int start = stream.Tell();
        unsigned char mark[3] = {};
        stream.Read(mark, 3);
        if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
            if (utf8TextMode != 1) {
                if (path)
                    appLog->Printf("UTF8 (LoadLuaFile on loading file \"%s\")\n", path);
                else
                    appLog->Printf("UTF8 (LoadLuaFile)\n");
                SetUtf8TextMode();
            }
        } else {
            stream.Seek(start);
        }
    }
    std::string all = ReadRest(stream);
    // Without macros the text is returned untouched, CR LF included; with macros the line reader
    // turns CR LF into LF.
    if (!macros || macros->Empty()) return all;

    std::string text;
    // Leaves an eighth more room for expansions: 8000 bytes reserve 9000.
    text.reserve(all.size() + all.size() / 8);
    LineReader lines(all);
    std::string line;
    std::string expanded;
    while (lines.Next(&line)) {
        const ScriptMacro* macro = nullptr;
        switch (ExpandCallLine(line, *macros, &expanded, &macro)) {
        // This continue goes on with the next source line, so the original call is not added after
        // its expansion.
        case CallResult::kExpanded: text += expanded; continue;
        case CallResult::kTooLong:
            appLog->Printf("File %s, line %d: call of macro %s not expanded: it passes the line or argument size\n",
                           PathText(path), lines.LineNumber(), macro->name.c_str());
            break;
        case CallResult::kNotACall:
        case CallResult::kMalformed: break;
        }
        text += line;
    }
    return text;
}

// When the file does not open, the caller's text is left as it was.
bool LoadLuaFileByName(const char* path, const MacroList* macros, std::string* text) {
    DataFile file;
    file.Open(path, 'r');
    if (file.GetError() != kStreamOk) return false;
    *text = LoadLuaFile(file, macros, path);
    return true;
}
