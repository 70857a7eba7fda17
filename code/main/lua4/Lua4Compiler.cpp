#include "lua4/Lua4Compiler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace lua4 {

std::string FormatNumber40(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.16g", value);
    return buffer;
}

std::string SyntaxError40(std::string_view message, std::string_view token, int line, std::string_view chunkName) {
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%.*s;\n  last token read: `%.*s' at line %d in %.80s",
                  static_cast<int>(std::min<size_t>(message.size(), 99)), message.data(),
                  static_cast<int>(std::min<size_t>(token.size(), 30)), token.data(), line,
                  ChunkId40(chunkName, 80).c_str());
    return buffer;
}

std::string ChunkId40(std::string_view source, size_t bufferSize) {
    std::string out;
    if (bufferSize < 20) bufferSize = 20;
    if (!source.empty() && source[0] == '=') {
        out.assign(source.substr(1, bufferSize - 1));
    } else if (!source.empty() && source[0] == '@') {
        std::string_view name = source.substr(1);
        size_t room = bufferSize - sizeof("file `...%s'");
        if (name.size() > room) {
            name = name.substr(name.size() - room);
            out = "file `..." + std::string(name.substr(0, 99)) + "'";
        } else {
            out = "file `" + std::string(name.substr(0, 99)) + "'";
        }
    } else {
        size_t len = source.find('\n');
        if (len == std::string_view::npos) len = source.size();
        size_t room = bufferSize - sizeof("string \"%.*s...\"");
        if (len > room) len = room;
        if (len < source.size())
            out = "string \"" + std::string(source.substr(0, len)) + "...\"";
        else
            out = "string \"" + std::string(source.substr(0, 99)) + "\"";
    }
    if (out.size() > bufferSize - 1) out.resize(bufferSize - 1);
    return out;
}

namespace {

enum Token : int {
    kAnd = 257,
    kBreak,
    kDo,
    kElse,
    kElseif,
    kEnd,
    kFor,
    kFunction,
    kIf,
    kIn,
    kLocal,
    kNil,
    kNot,
    kOr,
    kRepeat,
    kReturn,
    kThen,
    kUntil,
    kWhile,
    kConcat,
    kDots,
    kEq,
    kGe,
    kLe,
    kNe,
    kNumber,
    kName,
    kString,
    kEos,
    kLexError
};

// Appends byte c to a 5.1 string literal; a physical line break keeps the line count of the text.
void AddEscaped(std::string& literal, int c, bool physicalNewline) {
    switch (c) {
    case '"': literal += "\\\""; return;
    case '\\': literal += "\\\\"; return;
    case '\n': literal += physicalNewline ? "\\\n" : "\\n"; return;
    default: break;
    }
    if (c < 32 || c == 127) {
        literal += '\\';
        literal += static_cast<char>('0' + c / 100);
        literal += static_cast<char>('0' + c / 10 % 10);
        literal += static_cast<char>('0' + c % 10);
    } else {
        literal += static_cast<char>(c);
    }
}

const char* const reservedWords[] = {"and",      "break",  "do",   "else",  "elseif", "end", "for",
                                     "function", "if",     "in",   "local", "nil",    "not", "or",
                                     "repeat",   "return", "then", "until", "while"};

struct Lexeme {
    int type = kEos;
    int line = 1;      // line where the token starts
    int endLine = 1;   // line where the lexer stood after it (the 4.0 error line)
    std::string text;  // names: the name; numbers/strings: what the 4.0 lexer buffered; errors: the message
    std::string emit;  // strings: a 5.1 literal keeping the physical line breaks; numbers: 5.1 text
    double number = 0;
};

class Lexer {
public:
    explicit Lexer(std::string_view src) : src(src) {
        // 4.0's lexer skips a first line that starts with `#' (a "#!" line) in every chunk; its line break stays.
        if (Cur() == '#') {
            while (Cur() != -1 && Cur() != '\n') ++pos;
        }
    }

    void Run(std::vector<Lexeme>& tokens, std::set<std::string>& names) {
        for (;;) {
            Lexeme t = Next();
            if (t.type == kName) names.insert(t.text);
            bool stop = t.type == kEos || t.type == kLexError;
            tokens.push_back(std::move(t));
            if (stop) break;
        }
    }

private:
    std::string_view src;
    size_t pos = 0;
    int line = 1;

    int Cur() const { return pos < src.size() ? static_cast<unsigned char>(src[pos]) : -1; }
    int Peek(size_t k = 1) const { return pos + k < src.size() ? static_cast<unsigned char>(src[pos + k]) : -1; }

    Lexeme Error(const char* message, std::string buffered) {
        Lexeme t;
        t.type = kLexError;
        t.line = t.endLine = line;
        t.emit = message;
        t.text = std::move(buffered);
        return t;
    }

    Lexeme Next() {
        for (;;) {
            int c = Cur();
            Lexeme t;
            t.line = line;
            switch (c) {
            case -1:
                t.type = kEos;
                t.text = "<eof>";
                t.endLine = line;
                return t;
            case '\n':
                ++line;
                ++pos;
                continue;
            case ' ':
            case '\t':
            case '\r': ++pos; continue;
            case '-':
                if (Peek() != '-') return Single(t, c);
                while (Cur() != -1 && Cur() != '\n') ++pos;
                continue;
            case '[':
                if (Peek() != '[') return Single(t, c);
                return LongString(t);
            case '=':
                if (Peek() == '=') return Double(t, kEq, "==");
                return Single(t, c);
            case '<':
                if (Peek() == '=') return Double(t, kLe, "<=");
                return Single(t, c);
            case '>':
                if (Peek() == '=') return Double(t, kGe, ">=");
                return Single(t, c);
            case '~':
                if (Peek() == '=') return Double(t, kNe, "~=");
                return Single(t, c);
            case '"':
            case '\'': return QuotedString(t, c);
            case '.':
                if (Peek() == '.') {
                    if (Peek(2) == '.') {
                        pos += 3;
                        t.type = kDots;
                        t.text = "...";
                        t.endLine = line;
                        return t;
                    }
                    return Double(t, kConcat, "..");
                }
                if (Peek() >= 0 && std::isdigit(Peek())) return Number(t);
                return Single(t, c);
            case '$': ++pos; return Error("unexpected `$' (pragmas are no longer supported)", "$");
            default:
                if (std::isdigit(c)) return Number(t);
                if (std::isalpha(c) || c == '_') return Name(t);
                if (std::iscntrl(c)) {  // a form feed or vertical tab too: 4.0 skips only ' ', tab and CR
                    char shown[8];
                    std::snprintf(shown, sizeof(shown), "0x%02X", c);
                    ++pos;
                    return Error("invalid control char", shown);
                }
                return Single(t, c);
            }
        }
    }

    Lexeme Single(Lexeme& t, int c) {
        ++pos;
        t.type = c;
        t.text = std::string(1, static_cast<char>(c));
        t.endLine = line;
        return t;
    }

    Lexeme Double(Lexeme& t, int type, const char* text) {
        pos += 2;
        t.type = type;
        t.text = text;
        t.endLine = line;
        return t;
    }

    Lexeme Name(Lexeme& t) {
        size_t start = pos;
        while (Cur() != -1 && (std::isalnum(Cur()) || Cur() == '_')) ++pos;
        t.text.assign(src.substr(start, pos - start));
        t.type = kName;
        for (int i = 0; i < static_cast<int>(std::size(reservedWords)); ++i) {
            if (t.text == reservedWords[i]) t.type = kAnd + i;
        }
        t.endLine = line;
        return t;
    }

    Lexeme Number(Lexeme& t) {
        size_t start = pos;
        while (Cur() != -1 && std::isdigit(Cur())) ++pos;
        if (Cur() == '.') {
            ++pos;
            if (Cur() == '.') {
                ++pos;
                return Error("ambiguous syntax (decimal point x string concatenation)",
                             std::string(src.substr(start, pos - start)));
            }
        }
        while (Cur() != -1 && std::isdigit(Cur())) ++pos;
        if (Cur() == 'e' || Cur() == 'E') {
            ++pos;
            if (Cur() == '+' || Cur() == '-') ++pos;
            while (Cur() != -1 && std::isdigit(Cur())) ++pos;
        }
        t.text.assign(src.substr(start, pos - start));
        char* end = nullptr;
        double value = std::strtod(t.text.c_str(), &end);
        if (end == t.text.c_str() || *end != '\0') return Error("malformed number", t.text);
        t.type = kNumber;
        t.number = value;
        if (std::isinf(value)) {
            t.emit = "1e309";
        } else {
            char buffer[40];
            std::snprintf(buffer, sizeof(buffer), "%.17g", value);
            t.emit = buffer;
        }
        t.endLine = line;
        return t;
    }

    Lexeme QuotedString(Lexeme& t, int delimiter) {
        t.text += static_cast<char>(delimiter);
        t.emit = "\"";
        ++pos;
        while (Cur() != delimiter) {
            int c = Cur();
            if (c == -1 || c == '\n') return Error("unfinished string", t.text);
            if (c == '\\') {
                ++pos;
                c = Cur();
                bool physical = false;
                switch (c) {
                case 'a':
                    c = '\a';
                    ++pos;
                    break;
                case 'b':
                    c = '\b';
                    ++pos;
                    break;
                case 'f':
                    c = '\f';
                    ++pos;
                    break;
                case 'n':
                    c = '\n';
                    ++pos;
                    break;
                case 'r':
                    c = '\r';
                    ++pos;
                    break;
                case 't':
                    c = '\t';
                    ++pos;
                    break;
                case 'v':
                    c = '\v';
                    ++pos;
                    break;
                case '\n':
                    ++line;
                    ++pos;
                    physical = true;
                    break;
                case -1: return Error("unfinished string", t.text);
                default:
                    if (std::isdigit(c)) {
                        int value = 0;
                        for (int i = 0; i < 3 && Cur() != -1 && std::isdigit(Cur()); ++i) {
                            value = value * 10 + (Cur() - '0');
                            ++pos;
                        }
                        if (value > 255) return Error("escape sequence too large", t.text);
                        c = value;
                    } else {
                        ++pos;  // any other character stands for itself
                    }
                }
                t.text += static_cast<char>(c);
                AddEscaped(t.emit, c, physical);
                continue;
            }
            t.text += static_cast<char>(c);
            AddEscaped(t.emit, c, false);
            ++pos;
        }
        ++pos;
        t.text += static_cast<char>(delimiter);
        t.emit += '"';
        t.type = kString;
        t.endLine = line;
        return t;
    }

    Lexeme LongString(Lexeme& t) {
        int level = 1;
        t.text = "[[";
        t.emit = "\"";
        pos += 2;
        for (;;) {
            int c = Cur();
            if (c == -1) return Error("unfinished long string", t.text);
            if (c == '[' && Peek() == '[') {
                ++level;
                t.text += "[[";
                t.emit += "[[";
                pos += 2;
            } else if (c == ']' && Peek() == ']') {
                pos += 2;
                if (--level == 0) break;
                t.text += "]]";
                t.emit += "]]";
            } else {
                if (c == '\n') ++line;
                t.text += static_cast<char>(c);
                AddEscaped(t.emit, c, c == '\n');
                ++pos;
            }
        }
        t.text += "]]";
        t.emit += '"';
        t.type = kString;
        t.endLine = line;
        return t;
    }
};

struct SyntaxError {
    std::string message;
};

struct LocalVar {
    std::string name;
    std::string emitted;
    bool assigned = false;
};

struct FuncState {
    FuncState* parent = nullptr;
    std::vector<LocalVar*> actives;
    std::vector<std::pair<std::string, std::string>> upvalues;  // source name, wrapper parameter
    std::vector<std::string> captures;                          // what the wrapper is called with
    int loops = 0;
    int hidden40 = 0;  // the active loops' own locals in 4.0 (a numeric for's limit and step...)
    int hidden51 = 0;  // and in the 5.1 text
    int temps40 = 0;   // the values 4.0 would hold on the function's stack above its locals
};

// Output in pieces: a slot is an empty piece that a construct fills once it knows what it needs
// (a wrapper for upvalues, a conversion of a comparison to 1/nil).
class Output {
public:
    Output() { parts.emplace_back(); }

    void To(int target) {
        while (line < target) {
            parts.back() += '\n';
            ++line;
        }
    }
    void Put(std::string_view text) {
        std::string& current = parts.back();
        if (current.empty() || current.back() != '\n') current += ' ';
        current += text;
        for (char c : text) {
            if (c == '\n') ++line;
        }
    }
    size_t Slot() {
        parts.emplace_back();
        size_t slot = parts.size() - 1;
        parts.emplace_back();
        return slot;
    }
    void Prefix(size_t slot, std::string_view text) { parts[slot] = " " + std::string(text) + " " + parts[slot]; }
    // Takes out everything written from the slot on (the slot itself emptied); answers it, and the line
    // it started on in startLine.
    std::string Cut(size_t slot, int& startLine) {
        std::string text;
        for (size_t i = slot; i < parts.size(); ++i) text += parts[i];
        parts.resize(slot + 1);
        parts[slot].clear();
        line -= static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        startLine = line;
        return text;
    }
    // Drops everything written from the slot on (the slot itself emptied); answers how many lines it held.
    int Truncate(size_t slot) {
        int startLine = 0;
        std::string text = Cut(slot, startLine);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    std::string Join() const {
        std::string result;
        size_t total = 0;
        for (const std::string& p : parts) total += p.size();
        result.reserve(total);
        for (const std::string& p : parts) result += p;
        return result;
    }

private:
    std::vector<std::string> parts;
    int line = 1;
};

enum class Ctx { kValue, kTest };

struct ExprInfo {
    size_t slot = 0;
    bool isBool = false;  // a 5.1 boolean (comparison, not): needs conversion to 1/nil as a value
    bool isCall = false;
    bool isVar = false;
    bool isAndOr = false;
    bool isNumber = false;   // a constant 5.1 folds (a numeral, or arithmetic on numerals)
    bool isLiteral = false;  // a number as written, negated or in parentheses: 4.0 folds only these
    std::string data;        // a constant a data constructor can hold (see TableData), or empty
    int dataDepth = 0;       // for a constant table: how deep its constructors nest
    double number = 0;
    LocalVar* local = nullptr;
    std::string shown;       // how 4.0 names the value in errors ("local x", "global x", "field x"), or empty
    bool notNaN = false;     // a literal or a truth value (1 or nil): never a NaN
    bool notNumber = false;  // a string, nil, table or function literal: never a number
    std::string pure;        // a local or upvalue as emitted: read again at no cost, with no effect
    int slots40 = 0;         // the slots of 4.0's stack it holds: 0 (a name), 1 (a value), 2 (table and key)
    bool grouped = false;    // emitted in parentheses already: more around it change nothing
};

constexpr int kUnaryPriority = 7;

struct BinOp {
    int left;
    int right;
    const char* text;
    enum Kind { kArith, kCompare, kConcat, kLogic } kind;
};

bool FindBinOp(int token, BinOp& op) {
    switch (token) {
    case '+': op = {5, 5, "+", BinOp::kArith}; return true;
    case '-': op = {5, 5, "-", BinOp::kArith}; return true;
    case '*': op = {6, 6, "*", BinOp::kArith}; return true;
    case '/': op = {6, 6, "/", BinOp::kArith}; return true;
    case '^': op = {9, 8, "^", BinOp::kArith}; return true;
    case kConcat: op = {4, 3, "..", BinOp::kConcat}; return true;
    case kEq: op = {2, 2, "==", BinOp::kCompare}; return true;
    case kNe: op = {2, 2, "~=", BinOp::kCompare}; return true;
    case '<': op = {2, 2, "<", BinOp::kCompare}; return true;
    case kLe: op = {2, 2, "<=", BinOp::kCompare}; return true;
    case '>': op = {2, 2, ">", BinOp::kCompare}; return true;
    case kGe: op = {2, 2, ">=", BinOp::kCompare}; return true;
    case kAnd: op = {1, 1, "and", BinOp::kLogic}; return true;
    case kOr: op = {1, 1, "or", BinOp::kLogic}; return true;
    default: return false;
    }
}

class Parser {
public:
    Parser(std::vector<Lexeme>& tokens, std::string prefix, std::string_view chunkName)
        : tokens(tokens), p(std::move(prefix)), chunkName(chunkName) {}

    void SetStackLimit(const char* limit) { stackLimit = limit; }
    void KeepPieces(std::vector<std::string>* list) { pieces = list; }

    std::string Compile() {
        std::string prelude = Prelude();
        size_t preludeSlot = out.Slot();
        FuncState main;
        fs = &main;
        Chunk();
        if (Tok() != kEos) Fail("<eof> expected");
        // The helpers take 5.1 locals and registers of the main chunk. Where the script needs them, its
        // main chunk is a function the prelude returns, which holds the helpers as upvalues: it has as many
        // as any function, for two levels of 5.1's nesting.
        returnsMain = mainLocals + kNumCompiledHelpers > kMaxLocals ||
                      mainLocals + mainWidest + kNumCompiledHelpers + kRegisterReserve > kMaxRegisters;
        if (returnsMain) {
            out.Prefix(preludeSlot, prelude + " return function()");
            out.Put("end");
        } else {
            out.Prefix(preludeSlot, prelude);
        }
        return out.Join();
    }

    bool ReturnsMain() const { return returnsMain; }

private:
    std::vector<Lexeme>& tokens;
    std::string p;
    std::string_view chunkName;
    size_t index = 0;
    Output out;
    FuncState* fs = nullptr;
    std::deque<LocalVar> localStore;
    int forCount = 0;
    int depth = 0;
    int pieceDepth = 0;    // the depth where the text 5.1 reads as one chunk begins (see FunctionBody)
    int constructors = 0;  // open table constructors (two levels each), which 4.0 bounds by its stack
    const char* stackLimit = nullptr;
    std::vector<std::string>* pieces = nullptr;
    // What the main chunk needs of 5.1: its most locals at once, and its longest list of values (call
    // arguments, values or variables of an assignment), which take as many registers.
    int mainLocals = 0;
    int mainWidest = 0;
    bool returnsMain = false;
    static constexpr int kMaxRegisters = 249;
    static constexpr int kRegisterReserve = 32;  // the other temporaries of an expression

    std::string Prelude() const {
        std::string prelude = "local";
        for (int i = 0; i < kNumCompiledHelpers; ++i) prelude += (i ? ", " : " ") + Helper(i);
        return prelude + " = ...;";
    }

    void NoteWidth(int width) {
        if (!fs->parent && width > mainWidest) mainWidest = width;
    }

    // Bounds the parser's recursion, so a hostile text cannot exhaust the machine stack: by depth, and by
    // the stack a task has left. 4.0 had no bound of its own here (its stack of 250 slots stops any
    // expression that holds values), so the bound is far above what a 4.0 script reaches, and reads as
    // 4.0's nearest failure. The 5.1 parser reading the output nests no deeper, in smaller frames, and may
    // use the reserve below the limit.
    struct Nesting {
        explicit Nesting(Parser& parser) : p(parser) {
            char probe;
            if (++p.depth - 2 * p.constructors > kMaxNesting || (p.stackLimit && &probe < p.stackLimit))
                p.Fail("function or expression too complex");
        }
        ~Nesting() { --p.depth; }
        Parser& p;
    };
    static constexpr int kMaxNesting = 1000;
    // A function that starts this much deeper than its piece of text begins is a piece of its own: 5.1's
    // parser nests only 200 levels.
    static constexpr int kPieceDepth = 60;
    static constexpr int kMaxLocals = 200;        // 4.0's, and 5.1's for the text it is given
    static constexpr int kMaxStack40 = 250;       // 4.0's stack of a function: locals and temporaries
    static constexpr size_t kMaxUpvalues = 32;    // 4.0's (the wrapper takes them as parameters in 5.1)
    static constexpr int kMaxConstructors = 249;  // nested constructors in 4.0's stack of 250
    // Constant constructors nested this deep become data read by a helper: 5.1 nests its own constructors
    // no deeper than its registers and parser allow (about 120).
    static constexpr int kDataDepth = 32;
    // A concatenation of more operands is joined in parts, so that 5.1 has registers for them.
    static constexpr int kConcatPart = 120;
    static constexpr double kMaxIntegerConstant = (1 << 25) - 1;

    std::string Helper(int which) const { return p + "h" + std::to_string(which); }
    const Lexeme& Cur() const { return tokens[index]; }
    int Tok() const { return tokens[index].type; }
    int Line() const { return tokens[index].line; }
    const Lexeme& LookAhead() const { return tokens[index + 1 < tokens.size() ? index + 1 : index]; }

    void Advance() {
        if (Tok() == kEos) return;
        ++index;
        if (Tok() == kLexError) {
            // The 4.0 lexer reads lazily: its errors show once the parser reaches them.
            throw SyntaxError{Format(Cur().emit, Cur().text, Cur().endLine)};
        }
    }

    std::string Format(const std::string& message, const std::string& token, int line) const {
        return SyntaxError40(message, token, line, chunkName);
    }

    static std::string TokenText(const Lexeme& t) {
        if (t.type < 256) {
            if (std::iscntrl(t.type)) return "char(" + std::to_string(t.type) + ")";
            return std::string(1, static_cast<char>(t.type));
        }
        return t.text;
    }

    [[noreturn]] void Fail(const std::string& message) {
        throw SyntaxError{Format(message, TokenText(Cur()), Cur().endLine)};
    }
    [[noreturn]] void FailWithName(const std::string& message, const std::string& name) {
        throw SyntaxError{Format(message, name, Cur().endLine)};
    }

    static std::string TokenName(int token) {
        if (token < 256) return std::string(1, static_cast<char>(token));
        if (token >= kAnd && token <= kWhile) return reservedWords[token - kAnd];
        switch (token) {
        case kConcat: return "..";
        case kDots: return "...";
        case kEq: return "==";
        case kGe: return ">=";
        case kLe: return "<=";
        case kNe: return "~=";
        case kEos: return "<eof>";
        default: return "";
        }
    }

    void Check(int token) {
        if (Tok() != token) Fail("`" + TokenName(token).substr(0, 20) + "' expected");
        Advance();
    }

    void CheckMatch(int what, int who, int where) {
        if (Tok() != what) {
            if (where == Cur().endLine) Fail("`" + TokenName(what).substr(0, 20) + "' expected");
            Fail("`" + TokenName(what).substr(0, 20) + "' expected (to close `" + TokenName(who).substr(0, 20) +
                 "' at line " + std::to_string(where) + ")");
        }
        Advance();
    }

    bool Optional(int token) {
        if (Tok() != token) return false;
        Advance();
        return true;
    }

    std::string CheckName() {
        if (Tok() != kName) Fail("<name> expected");
        std::string name = Cur().text;
        Advance();
        return name;
    }

    static bool BlockFollow(int token) {
        return token == kElse || token == kElseif || token == kEnd || token == kUntil || token == kEos;
    }

    // Names 4.0 allows that 5.1 reserves.
    static bool Is51Keyword(const std::string& name) { return name == "true" || name == "false"; }

    std::string FieldText(const std::string& name) const {
        if (Is51Keyword(name)) return "[\"" + name + "\"]";
        return "." + name;
    }

    // 4.0 keeps every value an expression needs on the function's stack of 250 slots, locals below, and
    // stops the chunk where one more would not fit, at the token the parser stands on.
    void Push40(int n) {
        fs->temps40 += n;
        if (n > 0 && static_cast<int>(fs->actives.size()) + fs->hidden40 + fs->temps40 > kMaxStack40)
            Fail("function or expression too complex");
    }
    void ToStack40(ExprInfo& e) {
        Push40(1 - e.slots40);
        e.slots40 = 1;
    }

    // 4.0 counts each local as it is declared (n of them pending in the statement); the 5.1 text may
    // spend more on a loop's own variables and must stay within 5.1's limit too.
    void CheckLocalLimit(int new40, int new51) {
        int active = static_cast<int>(fs->actives.size());
        if (!fs->parent && active + fs->hidden51 + new51 > mainLocals) mainLocals = active + fs->hidden51 + new51;
        if (active + fs->hidden40 + new40 > kMaxLocals || active + fs->hidden51 + new51 > kMaxLocals)
            Fail("too many local variables (limit=" + std::to_string(kMaxLocals) + ")");
    }

    void EnterLocal(const std::string& name, LocalVar*& out) {
        localStore.push_back({name, Is51Keyword(name) ? p + "l_" + name : name, false});
        out = &localStore.back();
    }

    LocalVar* FindLocal(FuncState* f, const std::string& name) const {
        for (auto it = f->actives.rbegin(); it != f->actives.rend(); ++it) {
            if ((*it)->name == name) return *it;
        }
        return nullptr;
    }

    std::string GlobalText(const std::string& name, FuncState* from) const {
        bool shadowed = Is51Keyword(name);
        for (FuncState* f = from; f && !shadowed; f = f->parent) {
            for (LocalVar* v : f->actives) {
                if (v->emitted == name) shadowed = true;
            }
        }
        if (shadowed) return Helper(kHelperGlobals) + "[\"" + name + "\"]";
        return name;
    }

    // A plain name: a local of this function, or a global; a local of an enclosing function is an error in 4.0.
    std::string SingleVar(const std::string& name, LocalVar*& local) {
        local = FindLocal(fs, name);
        if (local) return local->emitted;
        for (FuncState* f = fs->parent; f; f = f->parent) {
            if (FindLocal(f, name)) FailWithName("cannot access a variable in outer scope", name);
        }
        return GlobalText(name, fs);
    }

    std::string UpValue(const std::string& name) {
        if (FindLocal(fs, name)) FailWithName("upvalue must be global or local to immediately outer scope", name);
        if (!fs->parent) FailWithName("cannot access upvalue in main", name);
        for (auto& [source, param] : fs->upvalues) {
            if (source == name) return param;
        }
        if (fs->upvalues.size() + 1 > kMaxUpvalues)
            Fail("too many upvalues (limit=" + std::to_string(kMaxUpvalues) + ")");
        std::string param = p + "u" + std::to_string(fs->upvalues.size()) + "_" + name;
        LocalVar* outer = FindLocal(fs->parent, name);
        fs->upvalues.emplace_back(name, param);
        fs->captures.push_back(outer ? outer->emitted : GlobalText(name, fs->parent));
        return param;
    }

    void ToValue(ExprInfo& e) {
        if (!e.isBool) return;
        out.Prefix(e.slot, "(");
        out.Put("and 1 or nil)");
        e.isBool = false;
    }

    // ---- statements ----

    void Chunk() {
        bool last = false;
        while (!last && !BlockFollow(Tok())) {
            last = Statement();
            if (Tok() == ';') {
                out.To(Line());
                out.Put(";");
                Advance();
            }
        }
    }

    void Block() {
        size_t saved = fs->actives.size();
        Chunk();
        fs->actives.resize(saved);
    }

    void PutToken(std::string_view text) {
        out.To(Line());
        out.Put(text);
    }

    bool Statement() {
        Nesting nesting(*this);
        fs->temps40 = 0;  // each statement of 4.0 leaves only the locals on the stack
        int line = Line();
        switch (Tok()) {
        case kIf: IfStat(line); return false;
        case kWhile:
            PutToken("while");
            Advance();
            Expr(Ctx::kTest);
            PutToken("do");
            Check(kDo);
            ++fs->loops;
            Block();
            --fs->loops;
            PutToken("end");
            CheckMatch(kEnd, kWhile, line);
            return false;
        case kDo:
            PutToken("do");
            Advance();
            Block();
            PutToken("end");
            CheckMatch(kEnd, kDo, line);
            return false;
        case kFor: ForStat(line); return false;
        case kRepeat:
            // The body's locals end before the condition in 4.0: the inner do-block keeps them out of it.
            PutToken("repeat do");
            Advance();
            ++fs->loops;
            Block();
            --fs->loops;
            PutToken("end until");
            CheckMatch(kUntil, kRepeat, line);
            Expr(Ctx::kTest);
            return false;
        case kFunction: FunctionStat(line); return false;
        case kLocal: LocalStat(); return false;
        case kReturn: ReturnStat(); return true;
        case kBreak:
            if (fs->loops == 0) Fail("no loop to break");
            PutToken("break");
            Advance();
            return true;
        case kName:
        case '%': ExprStat(); return false;
        default: Fail("<statement> expected");
        }
    }

    void IfStat(int line) {
        PutToken("if");
        Advance();
        Expr(Ctx::kTest);
        PutToken("then");
        Check(kThen);
        Block();
        while (Tok() == kElseif) {
            PutToken("elseif");
            Advance();
            Expr(Ctx::kTest);
            PutToken("then");
            Check(kThen);
            Block();
        }
        if (Tok() == kElse) {
            PutToken("else");
            Advance();
            Block();
        }
        PutToken("end");
        CheckMatch(kEnd, kIf, line);
    }

    void ForStat(int line) {
        out.To(line);
        size_t head = out.Slot();
        Advance();
        std::string name = CheckName();
        size_t saved = fs->actives.size();
        if (Tok() == '=') {
            Advance();
            ExprInfo first = Expr(Ctx::kValue);
            ToStack40(first);
            PutToken(",");
            Check(',');
            ExprInfo last = Expr(Ctx::kValue);
            ToStack40(last);
            bool hasStep = false;
            if (Tok() == ',') {
                hasStep = true;
                PutToken(",");
                Advance();
                ExprInfo step = Expr(Ctx::kValue);
                ToStack40(step);
            } else {
                Push40(1);  // 4.0's default step
            }
            out.To(Line());
            size_t doSlot = out.Slot();
            CheckLocalLimit(3, 4);  // 4.0: the counter, limit and step; 5.1 keeps three of its own
            Check(kDo);
            LocalVar* counter = nullptr;
            EnterLocal(name, counter);
            fs->actives.push_back(counter);
            ++fs->loops;
            fs->hidden40 += 2;
            fs->hidden51 += 3;
            Block();
            fs->hidden40 -= 2;
            fs->hidden51 -= 3;
            --fs->loops;
            out.To(Line());
            size_t endSlot = out.Slot();
            CheckMatch(kEnd, kFor, line);
            const std::string& em = counter->emitted;
            if (!counter->assigned) {
                out.Prefix(head, "for " + em + " =");
                out.Prefix(doSlot, "do");
                out.Prefix(endSlot, "end");
            } else {
                // The 4.0 loop counts with the visible variable itself, so a body that assigns it steers the loop.
                std::string n = std::to_string(forCount++);
                std::string limit = p + "lim" + n, step = p + "stp" + n;
                out.Prefix(head, "do local " + em + ", " + limit + ", " + step + " = " + Helper(kHelperForNum) + "(");
                out.Prefix(doSlot, std::string(hasStep ? "" : ", 1") + ") while (" + step + " > 0 and " + em + " <= " +
                                       limit + ") or (" + step + " <= 0 and " + em + " >= " + limit + ") do do");
                out.Prefix(endSlot,
                           "end " + em + " = " + Helper(kHelperForStep) + "(" + em + ", " + step + ") end end");
            }
        } else if (Tok() == ',') {
            Advance();
            std::string valueName = CheckName();
            Check(kIn);
            LocalVar* key = nullptr;
            LocalVar* value = nullptr;
            EnterLocal(name, key);
            EnterLocal(valueName, value);
            std::string hidden = p + "k" + std::to_string(forCount++);
            out.Prefix(head, "for " + hidden + ", " + value->emitted + " in " + Helper(kHelperForIn) + "(");
            ExprInfo table = Expr(Ctx::kValue);
            ToStack40(table);
            out.Put(")");
            PutToken("do local " + key->emitted + " = " + hidden);
            CheckLocalLimit(4, 6);  // 4.0: table, index, key, value; 5.1: three of its own, the copied key too
            Check(kDo);
            fs->actives.push_back(key);
            fs->actives.push_back(value);
            ++fs->loops;
            fs->hidden40 += 2;
            fs->hidden51 += 4;
            Block();
            fs->hidden40 -= 2;
            fs->hidden51 -= 4;
            --fs->loops;
            PutToken("end");
            CheckMatch(kEnd, kFor, line);
        } else {
            Fail("`=' or `,' expected");
        }
        fs->actives.resize(saved);
    }

    void FunctionStat(int line) {
        out.To(line);
        Advance();
        LocalVar* local = nullptr;
        std::string target = SingleVar(CheckName(), local);
        bool needSelf = false;
        if (Tok() == '.' || Tok() == ':') {
            needSelf = Tok() == ':';
            Advance();
            target += FieldText(CheckName());
        }
        out.Put(target + " =");
        FunctionBody(needSelf, line);
    }

    void LocalStat() {
        PutToken("local");
        Advance();
        std::vector<LocalVar*> vars;
        do {
            LocalVar* v = nullptr;
            EnterLocal(CheckName(), v);
            CheckLocalLimit(static_cast<int>(vars.size()) + 1, static_cast<int>(vars.size()) + 1);
            if (!vars.empty()) out.Put(",");
            out.Put(v->emitted);
            vars.push_back(v);
        } while (Optional(','));
        if (Tok() == '=') {
            PutToken("=");
            Advance();
            ExprList();
        }
        for (LocalVar* v : vars) fs->actives.push_back(v);
    }

    void ReturnStat() {
        PutToken("return");
        Advance();
        // 4.0 takes an expression list or the block's end after `return': `return;' is a syntax error.
        if (BlockFollow(Tok())) return;
        std::vector<ExprInfo> list = ExprList();
        if (list.size() == 1 && list[0].isCall) {
            out.Prefix(list[0].slot, Helper(kHelperPass) + "(");
            out.Put(")");
        }
    }

    void ExprStat() {
        ExprInfo v = PrimaryExp();
        if (v.isCall) return;
        if (!v.isVar) Fail("syntax error");
        if (v.local) v.local->assigned = true;
        int variables = 1;
        while (Tok() == ',') {
            PutToken(",");
            Advance();
            ExprInfo next = PrimaryExp();
            if (!next.isVar) Fail("syntax error");
            if (next.local) next.local->assigned = true;
            ++variables;
        }
        NoteWidth(2 * variables);  // a field takes its table and key
        PutToken("=");
        Check('=');
        ExprList();
    }

    // ---- expressions ----

    std::vector<ExprInfo> ExprList() {
        std::vector<ExprInfo> list;
        list.push_back(Expr(Ctx::kValue));
        while (Tok() == ',') {
            ToStack40(list.back());
            PutToken(",");
            Advance();
            list.push_back(Expr(Ctx::kValue));
        }
        ToStack40(list.back());
        NoteWidth(static_cast<int>(list.size()));
        return list;
    }

    ExprInfo Expr(Ctx ctx) {
        ExprInfo e = SubExpr(0, ctx);
        if (ctx == Ctx::kValue) ToValue(e);
        return e;
    }

    ExprInfo SubExpr(int limit, Ctx ctx) {
        Nesting nesting(*this);
        out.To(Line());
        ExprInfo e;
        e.slot = out.Slot();
        if (Tok() == kNot) {
            PutToken("not (");
            Advance();
            ExprInfo operand = SubExpr(kUnaryPriority, Ctx::kTest);
            out.Put(")");
            Push40(1 - operand.slots40);
            e.slots40 = 1;
            e.isBool = true;
        } else if (Tok() == '-') {
            Advance();
            ExprInfo operand = SubExpr(kUnaryPriority, Ctx::kValue);
            ToValue(operand);
            ToStack40(operand);
            e.slots40 = 1;
            if (operand.isLiteral) {
                // 4.0 folds a negated number as written into the constant (an integer), so -0 is plain 0.
                if (operand.number != 0) out.Prefix(operand.slot, "-");
                e.isNumber = e.isLiteral = e.notNaN = true;
                e.number = operand.number == 0 ? 0.0 : -operand.number;
                e.data = NumberData(e.number);
            } else if (operand.isNumber && operand.number == 0) {
                KeepNegativeZero(operand.slot, "-");
            } else {
                out.Prefix(operand.slot, "-");
                e.isNumber = operand.isNumber;
                e.number = -operand.number;
            }
        } else {
            ExprInfo simple = SimpleExp();
            simple.slot = e.slot;
            e = simple;
        }
        BinOp op;
        while (FindBinOp(Tok(), op) && op.left > limit) {
            std::string leftShown = std::move(e.shown);
            bool leftIsNumber = e.isNumber;
            double leftNumber = e.number;
            ExprInfo left;
            left.notNaN = e.notNaN || e.isBool;
            left.notNumber = e.notNumber;
            left.pure = std::move(e.pure);
            e.notNaN = e.notNumber = e.grouped = false;
            e.pure.clear();
            e.shown.clear();
            e.isCall = e.isVar = e.isNumber = e.isLiteral = false;
            e.data.clear();
            e.local = nullptr;
            switch (op.kind) {
            case BinOp::kArith: {
                ToValue(e);
                if (op.text[0] == '^') {
                    // No instruction of 5.1 asks the number tag: `^' calls its "pow" method, as in 4.0.
                    PutToken(",");
                    Advance();
                    ToStack40(e);
                    ExprInfo right = SubExpr(op.right, Ctx::kValue);
                    ToValue(right);
                    ToStack40(right);
                    Push40(-1);
                    out.Prefix(e.slot, Helper(kHelperPow) + "(\"" + leftShown + "\\n" + right.shown + "\",");
                    out.Put(")");
                    e.isAndOr = false;
                    break;
                }
                ExprInfo right;
                double k = 0;
                char emitted = op.text[0];
                if (op.text[0] == '-' && SubtractsConstant(k)) {
                    emitted = '+';
                    // 4.0 adds -k here: a tagged left operand gets the "add" event with -k.
                    PutToken("+");
                    Advance();
                    ToStack40(e);
                    if (Tok() == '-') Advance();
                    right.slot = out.Slot();
                    PutToken(std::to_string(static_cast<long long>(-k)));
                    Advance();
                    Push40(1);
                    right.slots40 = 1;
                    right.isNumber = right.isLiteral = true;
                    right.number = k == 0 ? 0.0 : -k;
                } else {
                    PutToken(op.text);
                    Advance();
                    ToStack40(e);
                    right = SubExpr(op.right, Ctx::kValue);
                    ToValue(right);
                }
                ToStack40(right);
                Push40(-1);
                double folded = 0;
                if (leftIsNumber && right.isNumber && Fold51(emitted, leftNumber, right.number, folded)) {
                    if (folded == 0 && std::signbit(folded)) {
                        KeepNegativeZero(right.slot, "");
                    } else {
                        e.isNumber = true;
                        e.number = folded;
                    }
                }
                e.isAndOr = false;
                break;
            }
            case BinOp::kCompare: {
                ToValue(e);
                int token = Tok();
                out.To(Line());
                size_t opSlot = out.Slot();
                Advance();
                ToStack40(e);
                ExprInfo right = SubExpr(op.right, Ctx::kValue);
                ToValue(right);
                ToStack40(right);
                Push40(-2);  // 4.0 compares and jumps: the result is pushed only where it is used as a value
                e.slots40 = 0;
                right.notNaN = right.notNaN || right.isNumber;
                Compare(token, e.slot, opSlot, left, right);
                e.isBool = true;
                e.notNaN = true;
                e.isAndOr = false;
                break;
            }
            case BinOp::kConcat: {
                // The helper's first argument names the operands for its error message, one per line.
                ToValue(e);
                std::string names = leftShown;
                int operands = 1;
                int total = 1;
                // 4.0 holds every operand of the chain on its stack, each pushed past the `..' after it.
                int pending = e.slots40;
                while (Tok() == kConcat) {
                    if (operands == kConcatPart) {
                        // The operands so far are joined first, and stand as one (nameless) operand after.
                        out.Prefix(e.slot, Helper(kHelperConcat) + "(\"" + names + "\",");
                        out.Put(")");
                        names.clear();
                        operands = 1;
                    }
                    PutToken(",");
                    Advance();
                    Push40(1 - pending);
                    ExprInfo right = SubExpr(op.left, Ctx::kValue);
                    ToValue(right);
                    if (right.isCall) {  // the chain is the helper's arguments: a call ending it keeps one value
                        out.Prefix(right.slot, "(");
                        out.Put(")");
                    }
                    pending = right.slots40;
                    ++total;
                    names += "\\n" + right.shown;
                    NoteWidth(++operands + 1);
                }
                Push40(1 - pending);
                Push40(1 - total);
                e.slots40 = 1;
                out.Prefix(e.slot, Helper(kHelperConcat) + "(\"" + names + "\",");
                out.Put(")");
                e.isAndOr = false;
                break;
            }
            case BinOp::kLogic: {
                // 4.0 gives `and' and `or' one priority, left to right; 5.1 binds `and' tighter.
                if (ctx == Ctx::kValue) ToValue(e);
                if (e.isAndOr) {
                    out.Prefix(e.slot, "(");
                    out.Put(")");
                }
                PutToken(op.text);
                Advance();
                ToStack40(e);  // tested where it stands, and kept as the result or dropped
                Push40(-1);
                e.slots40 = 0;
                ExprInfo right = SubExpr(op.right, ctx);
                if (ctx == Ctx::kValue) {
                    ToValue(right);
                    ToStack40(right);
                    e.slots40 = 1;
                } else {
                    Push40(-right.slots40);
                }
                e.isBool = ctx == Ctx::kTest;
                e.isAndOr = true;
                break;
            }
            }
        }
        return e;
    }

    // 4.0 compiles `a <= b' as `not (b < a)', `a > b' as `b < a' and `a >= b' as `not (a < b)', and names
    // the types of unordered operands as written. 5.1's `a < b' and `not (a < b)' do both; for `<=' and `>'
    // its `a <= b' names them as written and differs only where a NaN makes 4.0's result true, which a
    // second look at the operands settles: inline where they are locals, in a helper where an operand could
    // not be read twice. The operands are evaluated in source order either way.
    void Compare(int token, size_t leftSlot, size_t opSlot, const ExprInfo& left, const ExprInfo& right) {
        if (token == kEq || token == kNe || token == '<') {
            out.Prefix(opSlot, TokenName(token));
            return;
        }
        if (token == kGe) {
            out.Prefix(leftSlot, "not (");
            out.Prefix(opSlot, "<");
            out.Put(")");
            return;
        }
        const char* negate = token == '>' ? "not " : "";
        std::string checks;
        bool helper = false;
        if (!left.notNumber && !right.notNumber) {  // otherwise they are not two numbers, so no NaN
            for (const ExprInfo* operand : {&left, &right}) {
                if (operand->notNaN) continue;
                if (operand->pure.empty()) helper = true;
                checks += " or " + operand->pure + " ~= " + operand->pure;
            }
        }
        if (helper) {
            out.Prefix(leftSlot, negate + Helper(kHelperLessEqual) + "(");
            out.Prefix(opSlot, ",");
            out.Put(")");
        } else {
            out.Prefix(leftSlot, negate + std::string("("));
            out.Prefix(opSlot, "<=");
            out.Put(checks + ")");
        }
    }

    // `- k' ahead, k an integer as written that 4.0 keeps in its add instruction (within its 26 bits).
    bool SubtractsConstant(double& k) const {
        size_t i = index + 1;  // the token after `-'; the list ends with <eof>, so i and i + 1 exist
        bool negative = tokens[i].type == '-';
        if (negative) ++i;
        if (tokens[i].type != kNumber) return false;
        int after = tokens[i + 1].type;
        if (after == '^' || after == '*' || after == '/') return false;  // k is only part of the operand
        double value = negative ? -tokens[i].number : tokens[i].number;
        if (value != std::floor(value) || std::fabs(value) > kMaxIntegerConstant) return false;
        k = value;
        return true;
    }

    // What 5.1 folds two numerals into, as lcode.c does; false where it leaves them alone.
    static bool Fold51(char op, double a, double b, double& result) {
        switch (op) {
        case '+': result = a + b; break;
        case '-': result = a - b; break;
        case '*': result = a * b; break;
        case '/':
            if (b == 0) return false;
            result = a / b;
            break;
        default: return false;
        }
        return !std::isnan(result);
    }

    // 5.1 would fold the expression at `slot' into a -0 constant, which it merges with a 0 of the same
    // function: passed through the pass helper, it is computed when it runs, as in 4.0.
    void KeepNegativeZero(size_t slot, const std::string& before) {
        out.Prefix(slot, before + Helper(kHelperPass) + "(");
        out.Put(")");
    }

    ExprInfo SimpleExp() {
        ExprInfo e;
        int line = Line();
        switch (Tok()) {
        case kNumber:
            PutToken(Cur().emit);
            e.isNumber = e.isLiteral = e.notNaN = true;
            e.number = Cur().number;
            e.data = NumberData(e.number);
            Advance();
            Push40(1);  // 4.0 pushes a constant as it reads it
            e.slots40 = 1;
            return e;
        case kString: {
            PutToken(Cur().emit);
            const std::string& text = Cur().text;  // with its delimiters: "x", 'x' or [[x]]
            size_t delimiter = text[0] == '[' ? 2 : 1;
            e.data = StringData(text.substr(delimiter, text.size() - 2 * delimiter));
            e.notNaN = e.notNumber = true;
            Push40(1);  // 4.0 pushes a string or nil before it reads on, a number after
            e.slots40 = 1;
            Advance();
            return e;
        }
        case kNil:
            PutToken("nil");
            e.notNaN = e.notNumber = true;
            e.data = "z";
            Push40(1);
            e.slots40 = 1;
            Advance();
            return e;
        case '{': {
            size_t slot = out.Slot();
            NewTable(slot, false, e);
            e.notNaN = e.notNumber = true;
            e.slots40 = 1;
            return e;
        }
        case kFunction:
            out.To(line);
            Advance();
            FunctionBody(false, line);
            e.notNaN = e.notNumber = true;
            e.slots40 = 1;
            return e;
        case '(': {
            // Parentheses only group in 4.0: a call inside keeps all its results.
            out.To(line);
            size_t open = out.Slot();
            Advance();
            ExprInfo inner = Expr(Ctx::kValue);
            out.To(Line());
            Check(')');
            e.shown = inner.shown;
            if (inner.isCall) {
                e.slots40 = inner.slots40;
                e.isCall = true;
            } else {
                // Nested parentheses are written once: 5.1 would count each pair as a level of its nesting.
                if (!inner.grouped) {
                    out.Prefix(open, "(");
                    out.Put(")");
                }
                e.grouped = true;
                e.isNumber = inner.isNumber;
                e.isLiteral = inner.isLiteral;
                e.number = inner.number;
                e.notNaN = inner.notNaN;
                e.notNumber = inner.notNumber;
                e.slots40 = inner.slots40;
                if (!inner.pure.empty()) e.pure = "(" + inner.pure + ")";
            }
            return e;
        }
        case kName:
        case '%': return PrimaryExp();
        default: Fail("<expression> expected");
        }
    }

    ExprInfo PrimaryExp() {
        out.To(Line());
        ExprInfo e;
        const int base40 = fs->temps40;  // a call's result takes the place of what the expression pushed
        e.slot = out.Slot();
        if (Tok() == '%') {
            Advance();
            out.To(Line());
            e.pure = UpValue(CheckName());
            out.Put(e.pure);
            Push40(1);
            e.slots40 = 1;
        } else {
            if (Tok() != kName) Fail("<name> expected");
            out.To(Line());
            LocalVar* local = nullptr;
            std::string name = CheckName();
            out.Put(SingleVar(name, local));
            if (local) e.pure = local->emitted;
            e.isVar = true;
            e.local = local;
            e.shown = (local ? "local " : "global ") + name;
        }
        for (;;) {
            switch (Tok()) {
            case '.': {
                Advance();
                ToStack40(e);
                out.To(Line());
                std::string name = CheckName();
                Push40(1);  // the key
                e.slots40 = 2;
                out.Put(FieldText(name));
                e.isVar = true;
                e.isCall = false;
                e.local = nullptr;
                e.pure.clear();
                e.shown = "field " + name;
                continue;
            }
            case '[': {
                PutToken("[");
                Advance();
                ToStack40(e);
                ExprInfo key = Expr(Ctx::kValue);
                ToStack40(key);
                e.slots40 = 2;
                PutToken("]");
                Check(']');
                e.isVar = true;
                e.isCall = false;
                break;
            }
            case ':': {
                Advance();
                ToStack40(e);
                out.To(Line());
                std::string name = CheckName();
                if (Is51Keyword(name)) FailWithName("method name not supported", name);
                out.Put(":" + name);
                Push40(1);  // the object and its method
                FuncArgs();
                Push40(-fs->temps40 + base40 + 1);  // the call leaves its result where the function was
                e.slots40 = 1;
                e.isVar = false;
                e.isCall = true;
                break;
            }
            case '(':
            case '{':
            case kString:
                ToStack40(e);
                FuncArgs();
                Push40(-fs->temps40 + base40 + 1);
                e.slots40 = 1;
                e.isVar = false;
                e.isCall = true;
                break;
            default: e.local = e.isVar && e.local && !e.isCall ? e.local : nullptr; return e;
            }
            e.local = nullptr;
            e.shown.clear();
            e.pure.clear();
        }
    }

    void FuncArgs() {
        switch (Tok()) {
        case '(': {
            // Kept on the callee's line: 5.1 refuses a call whose '(' starts a new line.
            int line = Cur().endLine;
            out.Put("(");
            Advance();
            if (Tok() != ')') ExprList();
            PutToken(")");
            CheckMatch(')', '(', line);
            return;
        }
        case '{': {
            size_t slot = out.Slot();  // on the callee's line, where 5.1 wants the call's `('
            ExprInfo table;
            NewTable(slot, true, table);
            return;
        }
        case kString:
            PutToken(Cur().emit);
            Push40(1);
            Advance();
            return;
        default: Fail("function arguments expected");
        }
    }

    // A new table takes the default table tag, whose methods act on every untagged table. `h{...}' holds
    // one register below the table, where `h({...})' would also cost 5.1 a level of nesting.
    void NewTable(size_t slot, bool asArguments, ExprInfo& e) {
        TableData table = Constructor();
        if (table.constant && table.depth >= kDataDepth) {
            // Deep constant data (as tools write it) is read by a helper from a string: 5.1 could not nest
            // its constructors this deep. The string keeps the line breaks the constructor spanned.
            int lines = out.Truncate(slot);
            std::string literal = "\"";
            for (char c : table.text) AddEscaped(literal, static_cast<unsigned char>(c), false);
            for (int i = 0; i < lines; ++i) AddEscaped(literal, '\n', true);
            literal += '"';
            out.Put((asArguments ? "(" : "") + Helper(kHelperData) + "(" + literal + ")" + (asArguments ? ")" : ""));
        } else {
            out.Prefix(slot, (asArguments ? "(" : "") + Helper(kHelperTable));
            if (asArguments) out.Put(")");
        }
        if (table.constant) {
            e.data = std::move(table.text);
            e.dataDepth = table.depth;
        }
    }

    // A constructor's contents as the data helper reads them: '{' entries '}', an entry being 'L' value
    // (the next list item) or 'R' key value; a value is 'n' hexadecimal bits of the double ';', 's' length
    // ':' bytes, 'z' (nil) or a table.
    struct TableData {
        bool constant = true;
        std::string text = "{";
        int depth = 1;
    };

    static std::string NumberData(double value) {  // the bits in hexadecimal: exact, whatever the locale
        unsigned long long bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        char buffer[40];
        std::snprintf(buffer, sizeof(buffer), "n%llx;", bits);
        return buffer;
    }
    static std::string StringData(const std::string& value) { return "s" + std::to_string(value.size()) + ":" + value; }

    void AddData(TableData& table, const ExprInfo& value) {
        if (value.data.empty() && table.constant) {
            table.constant = false;
            std::string().swap(table.text);
        }
        if (!table.constant) return;
        table.text += value.data;
        if (value.dataDepth + 1 > table.depth) table.depth = value.dataDepth + 1;
    }

    // 4.0: '{' part [';' part] '}', a part being a list or a record, never mixed.
    TableData Constructor() {
        ++constructors;
        Nesting nesting(*this);
        // Each open constructor holds a slot of 4.0's stack of 250.
        if (constructors > kMaxConstructors) Fail("function or expression too complex");
        Push40(1);  // the new table
        int line = Line();
        PutToken("{");
        Check('{');
        TableData table;
        bool separated = false;  // the first part ended with a comma, which 5.1 takes as the separator
        int firstKind = ConstructorPart(separated, table);
        if (Tok() == ';') {
            // 5.1 refuses `, ;': a part that ended with a comma is already separated from the next.
            if (firstKind == kListPart || firstKind == kRecordPart) {
                if (!separated) PutToken(";");
            }
            Advance();
            int secondKind = ConstructorPart(separated, table);
            if (firstKind == secondKind) Fail("invalid constructor syntax");
        }
        PutToken("}");
        CheckMatch('}', '{', line);
        if (table.constant) table.text += '}';
        --constructors;
        return table;
    }

    // As 4.0 tells the parts apart: a list, a record, or an empty part named by the token that ends it.
    static constexpr int kListPart = 0;
    static constexpr int kRecordPart = 1;

    int ConstructorPart(bool& separated, TableData& table) {
        separated = false;
        if (Tok() == ';' || Tok() == '}') return Tok();
        bool record = Tok() == '[' || (Tok() == kName && LookAhead().type == '=');
        // 4.0 stores a list's items 64 at a time and a record's pairs 32 at a time: until then they wait
        // on its stack.
        int pending = 0;
        constexpr int flush = 64;  // slots: 64 items, or 32 pairs
        for (;;) {
            if (record) {
                ExprInfo key;
                if (Tok() == kName) {
                    out.To(Line());
                    std::string name = CheckName();
                    out.Put(Is51Keyword(name) ? "[\"" + name + "\"]" : name);
                    Push40(1);
                    key.data = StringData(name);
                } else if (Tok() == '[') {
                    PutToken("[");
                    Advance();
                    key = Expr(Ctx::kValue);
                    ToStack40(key);
                    if (key.data == "z" || key.dataDepth > 0) key.data.clear();  // as written, for 5.1's error
                    PutToken("]");
                    Check(']');
                } else {
                    Fail("<name> or `[' expected");
                }
                PutToken("=");
                Check('=');
                ExprInfo value = Expr(Ctx::kValue);
                ToStack40(value);
                pending += 2;
                if (table.constant) table.text += 'R';
                AddData(table, key);
                AddData(table, value);
            } else {
                ExprInfo item = Expr(Ctx::kValue);
                ToStack40(item);
                ++pending;
                if (item.isCall) {  // 4.0 keeps one value of a call in a constructor
                    out.Prefix(item.slot, "(");
                    out.Put(")");
                }
                if (table.constant) table.text += 'L';
                AddData(table, item);
            }
            if (pending == flush) {
                Push40(-pending);
                pending = 0;
            }
            if (Tok() != ',') break;
            PutToken(",");
            Advance();
            if (Tok() == ';' || Tok() == '}') {
                separated = true;
                break;
            }
        }
        Push40(-pending);
        return record ? kRecordPart : kListPart;
    }

    void FunctionBody(bool needSelf, int line) {
        Nesting nesting(*this);
        const int outerPiece = pieceDepth;
        const bool piece = depth - pieceDepth > kPieceDepth;
        if (piece) pieceDepth = depth;
        FuncState child;
        child.parent = fs;
        fs = &child;
        size_t wrapper = out.Slot();
        out.Put("function(");
        Check('(');
        std::string params;
        auto addParam = [&](const std::string& name) {
            CheckLocalLimit(1, 1);
            LocalVar* v = nullptr;
            EnterLocal(name, v);
            child.actives.push_back(v);
            if (!params.empty()) params += ", ";
            params += v->emitted;
        };
        if (needSelf) addParam("self");
        if (Tok() != ')') {
            for (;;) {
                if (Tok() == kDots) {
                    Advance();
                    CheckLocalLimit(1, 1);  // arg
                    if (!params.empty()) params += ", ";
                    params += "...";
                    break;
                }
                if (Tok() != kName) Fail("<name> expected");
                addParam(CheckName());
                if (!Optional(',')) break;
            }
        }
        out.Put(params);
        out.Put(")");
        if (params.size() >= 3 && params.compare(params.size() - 3, 3, "...") == 0) {
            out.Put(Helper(kHelperTable) + "(arg)");  // the table of extra arguments is a new table too
        }
        Check(')');
        Chunk();
        PutToken("end");
        CheckMatch(kEnd, kFunction, line);
        fs = child.parent;
        pieceDepth = outerPiece;
        // 4.0 pushes the upvalues' values, then the closure made from them takes their place.
        int made = std::max(1, static_cast<int>(child.upvalues.size()));
        Push40(made);
        Push40(1 - made);
        // 4.0 upvalues are copies taken when the closure is made: pass them to a maker function.
        std::string names, values;
        for (size_t i = 0; i < child.upvalues.size(); ++i) {
            names += (i ? ", " : "") + child.upvalues[i].second;
            values += (i ? ", " : "") + child.captures[i];
        }
        if (piece) {
            // Nested too deep for one 5.1 chunk: the maker's text becomes a string the piece helper loads
            // (once) as a chunk of its own, its lines where they stood; the string spans the same lines.
            out.Prefix(wrapper, "function(" + names + ") return");
            out.Put("end");
            int startLine = 0;
            std::string text = out.Cut(wrapper, startLine);
            std::string level = "=";  // at level 0, 5.1 would pair a `[[' inside with a `]]'
            while (text.find("]" + level + "]") != std::string::npos) level += '=';
            if (pieces) {  // as the helper loads it
                pieces->push_back(Prelude() + " return" + std::string(static_cast<size_t>(startLine - 1), '\n') + " " +
                                  text + " ");
            }
            out.Put(Helper(kHelperPiece) + "(" + std::to_string(startLine) + ", \"" + Prelude() + " return\", [" +
                    level + "[ " + text + " ]" + level + "]" + (values.empty() ? "" : ", " + values) + ")");
        } else if (!child.upvalues.empty()) {
            out.Prefix(wrapper, "(function(" + names + ") return");
            out.Put("end)(" + values + ")");
        }
    }
};

// A prefix for the compiler's own names that no name of this chunk starts with.
std::string ChoosePrefix(const std::set<std::string>& names) {
    for (int attempt = 0;; ++attempt) {
        std::string prefix = "_4" + (attempt ? std::to_string(attempt) + "_" : std::string());
        bool clash = false;
        for (auto it = names.lower_bound(prefix); it != names.end() && it->compare(0, prefix.size(), prefix) == 0;) {
            clash = true;
            break;
        }
        if (!clash) return prefix;
    }
}

}  // namespace

bool CompileLua40(std::string_view source, std::string_view chunkName, std::string& out, std::string& error,
                  const char* stackLimit, bool* returnsMain, std::vector<std::string>* pieces) {
    std::vector<Lexeme> tokens;
    std::set<std::string> names;
    Lexer(source).Run(tokens, names);
    try {
        Parser parser(tokens, ChoosePrefix(names), chunkName);
        parser.SetStackLimit(stackLimit);
        parser.KeepPieces(pieces);
        if (tokens[0].type == kLexError) {
            throw SyntaxError{};
        }
        out = parser.Compile();
        if (returnsMain) *returnsMain = parser.ReturnsMain();
        return true;
    } catch (const SyntaxError& e) {
        if (e.message.empty()) {
            const Lexeme& t = tokens[0];
            error = SyntaxError40(t.emit, t.text, t.endLine, chunkName);
        } else {
            error = e.message;
        }
        return false;
    }
}

}  // namespace lua4
