// The 4.0 string library: str* functions, format, strfind and gsub with 4.0's pattern matching.

#include "lua4/Lua4Internal.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace lua4 {

namespace {

// Turns a script's position, counted from 1 or from the end when negative, into one counted from
// 1. With length 5, -1 gives 5, -5 gives 1 and -6 gives 0. Zero and positions past the end come
// back as they are, so callers clamp or reject them.
long PosRelative(long pos, size_t length) {
    if (pos >= 0) return pos;
    if (static_cast<size_t>(-pos) > length) return 0;
    return static_cast<long>(length) + pos + 1;
}

int StrLen(lua_State* L) {
    size_t length = 0;
    CheckLString(L, 1, &length);
    lua_pushnumber(L, static_cast<double>(length));
    return 1;
}

// strsub("hello", -3) gets start 5 - 3 + 1 = 3 and end 5 from the default -1, hence "llo".
// Positions outside the string are clamped, not refused, and a start past the end gives the empty
// string.
int StrSub(lua_State* L) {
    size_t length = 0;
    const char* s = CheckLString(L, 1, &length);
    long start = PosRelative(ToLong(CheckNumber(L, 2)), length);
    long end = PosRelative(ToLong(OptNumber(L, 3, -1)), length);
    if (start < 1) start = 1;
    if (end > static_cast<long>(length)) end = static_cast<long>(length);
    if (start <= end)
        lua_pushlstring(L, s + start - 1, static_cast<size_t>(end - start + 1));
    else
        lua_pushstring(L, "");
    return 1;
}

int ChangeCase(lua_State* L, bool upper) {
    size_t length = 0;
    const char* s = CheckLString(L, 1, &length);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (size_t i = 0; i < length; ++i) {
        // The ctype functions are defined only for EOF and unsigned char values, so a byte above
        // 127 must not reach them as a negative char.
        unsigned char c = static_cast<unsigned char>(s[i]);
        luaL_addchar(&b, static_cast<char>(upper ? std::toupper(c) : std::tolower(c)));
    }
    luaL_pushresult(&b);
    return 1;
}

int StrLower(lua_State* L) { return ChangeCase(L, false); }
int StrUpper(lua_State* L) { return ChangeCase(L, true); }

// The longest string strrep makes.
constexpr size_t kMaxRepeatedBytes = size_t{1} << 28;

// The limit is tested by division, so that n * length is never computed and cannot overflow: a
// string of 1024 bytes may be repeated 262144 times. A count of zero or less gives the empty
// string.
int StrRep(lua_State* L) {
    size_t length = 0;
    const char* s = CheckLString(L, 1, &length);
    int n = ToInt(CheckNumber(L, 2));
    // A result no script can mean (a count typed wrong) is refused before it takes the machine's memory.
    if (n > 0 && length > 0 && static_cast<size_t>(n) > kMaxRepeatedBytes / length) RaiseError(L, "string too large");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (; n > 0; --n) {
        // An empty string passes the size check with a count of any size, so the loop can run for
        // a very long time without adding a byte. The call stands inside the loop for that reason.
        CheckInterrupt(L);
        luaL_addlstring(&b, s, length);
    }
    luaL_pushresult(&b);
    return 1;
}

int StrByte(lua_State* L) {
    size_t length = 0;
    const char* s = CheckLString(L, 1, &length);
    long pos = PosRelative(ToLong(OptNumber(L, 2, 1)), length);
    // Unlike strsub, a position outside the string is an error. That includes the default position
    // 1 on an empty string.
    if (pos <= 0 || static_cast<size_t>(pos) > length) ArgError(L, 2, "out of range");
    lua_pushnumber(L, static_cast<unsigned char>(s[pos - 1]));
    return 1;
}

int StrChar(lua_State* L) {
    // The argument count is taken before the buffer is set up, because a luaL_Buffer may leave
    // pieces of its own on the Lua stack.
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        int c = ToInt(CheckNumber(L, i));
        // The cast changes a value that does not fit a byte: 256 becomes 0 and -1 becomes 255, so
        // the comparison fails and the argument is refused.
        if (static_cast<unsigned char>(c) != c) ArgError(L, i, "invalid value");
        luaL_addchar(&b, static_cast<char>(c));
    }
    luaL_pushresult(&b);
    return 1;
}

// ---- pattern matching ----

constexpr int kMaxCaptures = 32;
constexpr int kMaxMatchDepth = 200;  // guards the machine stack against hostile patterns
// Stands in a capture's len from its `(' until its `)' is reached. Real lengths are never
// negative, so the two cannot be confused.
constexpr long kCapUnfinished = -1;
constexpr char kEsc = '%';
// strfind searches for a pattern without one of these as plain text. `)' and `]' are absent, so on
// their own they do not start the matcher.
const char* const kSpecials = "^$*+?.([%-";

// The state of one match attempt, shared by the mutually recursive functions below. Only capture
// entries below level are valid; a branch that fails must put level and len back before it
// returns, since the caller goes on to try another branch.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    lua_State* L;
    int level;
    int depth;
    struct {
        const char* init;
        long len;
    } capture[kMaxCaptures];
};

// Takes the digit's character code and returns the array index: '1' becomes 0, while '0' becomes
// -1 and is refused. A capture that is still open is refused too, as it has no length yet.
int CheckCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished) RaiseError(ms->L, "invalid capture index");
    return l;
}

// Searches from the newest capture down, so a `)' closes the innermost one still open. In "((a)b)"
// the first `)' closes capture 1 and the second finds 1 closed and takes 0.
int CaptureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--) {
        if (ms->capture[level].len == kCapUnfinished) return level;
    }
    RaiseError(ms->L, "invalid pattern capture");
}

// Returns the position just after one pattern item (a character, an escape or a set), which is
// where a repetition mark would stand.
const char* ClassEnd(MatchState* ms, const char* p) {
    switch (*p++) {
    case kEsc:
        if (*p == '\0') RaiseError(ms->L, "malformed pattern (ends with `%%')");
        return p + 1;
    case '[':
        if (*p == '^') p++;
        // The body runs before `]' is looked for, so a `]' directly after `[' or `[^' belongs to
        // the set: "[]a]" holds `]' and `a'.
        do {
            if (*p == '\0') RaiseError(ms->L, "malformed pattern (missing `]')");
            if (*(p++) == kEsc && *p != '\0') p++;
        } while (*p != ']');
        return p + 1;
    default: return p;
    }
}

bool SingleClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;
    // Not a class letter, so the escaped character stands for itself, as in `%.'.
    default: return cl == c;
    }
    // An upper-case class letter inverts the test: `%d' accepts digits, `%D' what is not a digit.
    return std::islower(cl) ? res : !res;
}

// Here p points at the `[' and ec at the closing `]'. A hit returns sig, which `^' has turned to
// false, and running out of items returns the opposite.
bool MatchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEsc) {
            p++;
            if (SingleClass(c, static_cast<unsigned char>(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return sig;
        } else if (static_cast<unsigned char>(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool SingleMatch(int c, const char* p, const char* ep) {
    switch (*p) {
    case '.': return true;
    case kEsc: return SingleClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// Here p points at the two delimiters after `%b'. The count starts at 1 for the opener at s; over
// "(a(b)c)" it goes 1, 2, 1, 0 and the match ends after the last `)'.
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
    if (*p == 0 || *(p + 1) == 0) RaiseError(ms->L, "unbalanced pattern");
    if (s >= ms->srcEnd || *s != *p) return nullptr;
    int b = *p, e = *(p + 1), cont = 1;
    while (++s < ms->srcEnd) {
        // The closer is tested first, so when both delimiters are the same character the next one
        // ends the match instead of nesting.
        if (*s == e) {
            if (--cont == 0) return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr;
}

// Greedy repetition: counts how many characters fit the item, then tries the rest of the pattern
// from the longest run down to none. For "a*ab" on "aab", i is 2 and the rest fails at "b"; with i
// at 1 the rest matches "ab".
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    long i = 0;
    while (s + i < ms->srcEnd && SingleMatch(static_cast<unsigned char>(s[i]), p, ep)) i++;
    while (i >= 0) {
        const char* res = Match(ms, s + i, ep + 1);
        if (res) return res;
        i--;
    }
    return nullptr;
}

// The counterpart of MaxExpand: tries the rest of the pattern first and takes one more character
// only when that fails, so the shortest run wins.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = Match(ms, s, ep + 1);
        if (res) return res;
        if (s < ms->srcEnd && SingleMatch(static_cast<unsigned char>(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

// The capture is recorded before the rest of the pattern is matched, because the `)' and any back
// reference are met inside that nested Match. If the rest fails, level drops again and the entry
// is free for the next branch.
const char* StartCapture(MatchState* ms, const char* s, const char* p, long what) {
    int level = ms->level;
    if (level >= kMaxCaptures) RaiseError(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = Match(ms, s, p);
    if (!res) ms->level--;
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
    int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    // Reopened, so that another branch can close the same capture at a different place.
    if (!res) ms->capture[l].len = kCapUnfinished;
    return res;
}

// A back reference such as `%1' matches the same bytes the capture took. The remaining length is
// compared first, to keep memcmp inside the subject.
const char* MatchCapture(MatchState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    size_t len = static_cast<size_t>(ms->capture[l].len);
    if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

// Matches p at s and returns the end of the match or null. Plain items advance s and p and loop
// through init; only captures and repetitions recurse through Match, so a long run of single
// characters uses one level of depth.
const char* MatchBody(MatchState* ms, const char* s, const char* p) {
init:
    switch (*p) {
    case '(': return StartCapture(ms, s, p + 1, kCapUnfinished);  // `()' captures an empty string
    case ')': return EndCapture(ms, s, p + 1);
    case kEsc:
        if (*(p + 1) == 'b') {
            s = MatchBalance(ms, s, p + 2);
            if (!s) return nullptr;
            // Skips `%b' and its two delimiters.
            p += 4;
            goto init;
        }
        if (std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
            s = MatchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));
            if (!s) return nullptr;
            p += 2;
            goto init;
        }
        goto dflt;
    case '\0': return s;
    case '$':
        // `$' is an anchor only as the pattern's last character; elsewhere it is matched as
        // itself.
        if (*(p + 1) == '\0') return s == ms->srcEnd ? s : nullptr;
        goto dflt;
    default:
    dflt : {
        const char* ep = ClassEnd(ms, p);
        // The bounds test comes first, so an item never matches at the end of the subject. m stays
        // false there, and only items that may match nothing can still succeed.
        bool m = s < ms->srcEnd && SingleMatch(static_cast<unsigned char>(*s), p, ep);
        switch (*ep) {
        case '?': {
            if (m) {
                const char* res = Match(ms, s + 1, ep + 1);
                if (res) return res;
            }
            p = ep + 1;
            goto init;
        }
        case '*': return MaxExpand(ms, s, p, ep);
        // The first character is already matched by m, so the expansion starts at s + 1 and may
        // take none.
        case '+': return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-': return MinExpand(ms, s, p, ep);
        default:
            if (!m) return nullptr;
            s++;
            p = ep;
            goto init;
        }
    }
    }
}

const char* Match(MatchState* ms, const char* s, const char* p) {
    if (++ms->depth > kMaxMatchDepth) RaiseError(ms->L, "pattern too complex");
    const char* res = MatchBody(ms, s, p);
    ms->depth--;
    return res;
}

void PushOneCapture(MatchState* ms, int i) {
    long l = ms->capture[i].len;
    // A pattern such as "(a" reaches its end with the capture open, and Match still succeeds; the
    // mistake is reported here.
    if (l == kCapUnfinished) RaiseError(ms->L, "unfinished capture");
    lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
}

// 4.0 pushes only the captures: a pattern without any gives nothing.
int PushCaptures(MatchState* ms) {
    if (!lua_checkstack(ms->L, ms->level + LUA_MINSTACK)) RaiseError(ms->L, "too many captures");
    for (int i = 0; i < ms->level; i++) PushOneCapture(ms, i);
    return ms->level;
}

// Finds the first byte with memchr, then compares the others. After the two adjustments l2 counts
// the bytes behind the first and l1 the possible starts: for "ab" in "aab" these are 1 and 2. The
// first `a' fails, l1 drops to 1, and the second gives offset 1.
const char* FindPlain(const char* s1, size_t l1, const char* s2, size_t l2) {
    if (l2 == 0) return s1;
    if (l2 > l1) return nullptr;
    const char* init;
    l2--;
    l1 = l1 - l2;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        init++;
        if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
        l1 -= static_cast<size_t>(init - s1);
        s1 = init;
    }
    return nullptr;
}

int StrFind(lua_State* L) {
    size_t l1 = 0, l2 = 0;
    const char* s = CheckLString(L, 1, &l1);
    const char* p = CheckLString(L, 2, &l2);
    long init = PosRelative(ToLong(OptNumber(L, 3, 1)), l1) - 1;
    // One position past the last byte is allowed, so an empty pattern can still be found at the
    // end. Position 0 becomes -1 here and is an error.
    if (init < 0 || static_cast<size_t>(init) > l1) ArgError(L, 3, "out of range");
    // The mere presence of a fourth argument, whatever its value, selects the plain search.
    if (lua_gettop(L) > 3 || std::strpbrk(p, kSpecials) == nullptr) {
        const char* s2 = FindPlain(s + init, l1 - static_cast<size_t>(init), p, l2);
        if (s2) {
            lua_pushnumber(L, static_cast<double>(s2 - s + 1));
            lua_pushnumber(L, static_cast<double>(s2 - s + static_cast<long>(l2)));
            return 2;
        }
    } else {
        MatchState ms;
        int anchor = (*p == '^') ? (p++, 1) : 0;
        const char* s1 = s + init;
        ms.L = L;
        ms.srcInit = s;
        ms.srcEnd = s + l1;
        do {
            ms.level = 0;
            ms.depth = 0;
            const char* res = Match(&ms, s1, p);
            if (res) {
                lua_pushnumber(L, static_cast<double>(s1 - s + 1));
                // res points just past the match, so as an offset from s it is already the
                // position of the last character counted from 1. An empty match gives an end one
                // less than its start.
                lua_pushnumber(L, static_cast<double>(res - s));
                return PushCaptures(&ms) + 2;
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

// Appends what replaces the current match. In a string, `%1' to `%9' insert captures and `%'
// before another character inserts that character: with captures "k" and "v", "%2=%1" gives "v=k".
// Naming a capture the pattern lacks raises an error.
void AddReplacement(MatchState* ms, luaL_Buffer* b) {
    lua_State* L = ms->L;
    if (IsStringOrNumber(L, 3)) {
        size_t l = 0;
        const char* news = ToString40(L, 3, &l);
        for (size_t i = 0; i < l; i++) {
            if (news[i] != kEsc) {
                luaL_addchar(b, news[i]);
            } else {
                i++;
                if (i >= l || !std::isdigit(static_cast<unsigned char>(news[i]))) {
                    if (i < l) luaL_addchar(b, news[i]);
                } else {
                    int level = CheckCapture(ms, static_cast<unsigned char>(news[i]));
                    luaL_addlstring(b, ms->capture[level].init, static_cast<size_t>(ms->capture[level].len));
                }
            }
        }
    } else {
        lua_pushvalue(L, 3);
        int n = PushCaptures(ms);
        lua_call(L, n, 1);
        if (IsStringOrNumber(L, -1)) {
            ToString40(L, -1, nullptr);
            luaL_addvalue(b);  // a result that is not a string adds nothing
        } else {
            lua_pop(L, 1);
        }
    }
}

int Gsub(lua_State* L) {
    // A replacement function may call gsub again, and each such level puts another luaL_Buffer and
    // MatchState on the machine stack.
    CheckMachineStack(L);
    size_t srcl = 0;
    const char* src = CheckLString(L, 1, &srcl);
    const char* p = CheckLString(L, 2, nullptr);
    // The default allows one match at each position and one at the end: an empty pattern on "abc"
    // matches 4 times.
    int maxS = ToInt(OptNumber(L, 4, static_cast<double>(srcl + 1)));
    int anchor = (*p == '^') ? (p++, 1) : 0;
    int n = 0;
    // Must come before luaL_buffinit, since pieces the buffer leaves on the stack would count in
    // lua_gettop.
    if (!(lua_gettop(L) >= 3 && (IsStringOrNumber(L, 3) || lua_isfunction(L, 3))))
        ArgError(L, 3, "string or function expected");
    MatchState ms;
    ms.L = L;
    ms.srcInit = src;
    ms.srcEnd = src + srcl;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (n < maxS) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = Match(&ms, src, p);
        if (e) {
            n++;
            AddReplacement(&ms, &b);
        }
        // A match that took characters is skipped as a whole. After an empty match or none, one
        // character is copied instead; without that step the loop would stay at the same place. So
        // "abc" with an empty pattern and "-" gives "-a-b-c-".
        if (e && e > src)
            src = e;
        else if (src < ms.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor) break;
    }
    // Copies what is left when the replacement limit or the anchor ended the loop early.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushnumber(L, n);
    return 2;
}

// ---- format ----

void AddQuoted(lua_State* L, luaL_Buffer* b, int arg) {
    size_t l = 0;
    const char* s = CheckLString(L, arg, &l);
    luaL_addchar(b, '"');
    while (l--) {
        switch (*s) {
        case '"':
        case '\\':
        case '\n':
            luaL_addchar(b, '\\');
            luaL_addchar(b, *s);
            break;
        // Three digits are written, so that a digit following the zero byte is not read as part of
        // the escape.
        case '\0': luaL_addlstring(b, "\\000", 4); break;
        default: luaL_addchar(b, *s); break;
        }
        s++;
    }
    luaL_addchar(b, '"');
}

int Format(lua_State* L) {
    int arg = 1;
    const char* fmt = CheckLString(L, arg, nullptr);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (*fmt) {
        if (*fmt != '%') {
            luaL_addchar(&b, *fmt++);
            continue;
        }
        if (*++fmt == '%') {
            luaL_addchar(&b, *fmt++);
            continue;
        }
        const char* initf = fmt;
        if (std::isdigit(static_cast<unsigned char>(*initf)) && initf[1] == '$') {
            // `%2$s' sets arg to 2 and the increment below makes it 3, as the format string itself
            // is argument 1. Later items without a number go on from there.
            arg = *initf - '0';
            initf += 2;
        }
        arg++;
        const char* q = initf;
        while (*q && std::strchr("-+ #0", *q)) q++;
        const char* widthStart = q;
        while (std::isdigit(static_cast<unsigned char>(*q))) q++;
        size_t widthLength = static_cast<size_t>(q - widthStart);
        size_t precisionLength = 0;
        if (*q == '.') {
            q++;
            const char* precisionStart = q;
            while (std::isdigit(static_cast<unsigned char>(*q))) q++;
            precisionLength = static_cast<size_t>(q - precisionStart);
        }
        char form[32];
        // At most 29 characters may stand between `%' and the conversion letter: with both of
        // those and the terminator they fill form. Two digits each for width and precision keep
        // numbers inside item; the longest, a `%.99f' of about 1e308, needs some 410 bytes.
        if (widthLength > 2 || precisionLength > 2 || static_cast<size_t>(q - initf) > sizeof(form) - 3)
            RaiseError(L, "invalid format (width or precision too long)");
        form[0] = '%';
        std::memcpy(form + 1, initf, static_cast<size_t>(q - initf) + 1);
        form[q - initf + 2] = '\0';
        fmt = q;
        char item[512];
        // Only flags, width and precision were skipped, so a length modifier as in `%ld' lands in
        // the default case. This keeps the type handed to snprintf in step with the conversion.
        switch (*fmt++) {
        case 'c':
        case 'd':
        case 'i': std::snprintf(item, sizeof(item), form, ToInt(CheckNumber(L, arg))); break;
        case 'o':
        case 'u':
        case 'x':
        case 'X': std::snprintf(item, sizeof(item), form, ToUnsigned(CheckNumber(L, arg))); break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': std::snprintf(item, sizeof(item), form, CheckNumber(L, arg)); break;
        // continue goes on with the format loop, past the luaL_addstring below, because item was
        // not filled.
        case 'q': AddQuoted(L, &b, arg); continue;
        case 's': {
            size_t l = 0;
            const char* s = CheckLString(L, arg, &l);
            // A width has at most two digits, so a string of 100 bytes or more needs no padding.
            // It is added directly and is not bound by the size of item.
            if (precisionLength == 0 && l >= 100) {
                lua_pushvalue(L, arg);
                luaL_addvalue(&b);
                continue;
            }
            std::snprintf(item, sizeof(item), form, s);
            break;
        }
        default: RaiseError(L, "invalid option in `format'");
        }
        luaL_addstring(&b, item);
    }
    luaL_pushresult(&b);
    return 1;
}

struct LibEntry {
    const char* name;
    lua_CFunction function;
};

// `ascii' and `strbyte' are two names for one function.
const LibEntry stringFunctions[] = {
    {"strlen", StrLen},   {"strsub", StrSub},   {"strlower", StrLower}, {"strupper", StrUpper},
    {"strchar", StrChar}, {"strrep", StrRep},   {"ascii", StrByte},     {"strbyte", StrByte},
    {"format", Format},   {"strfind", StrFind}, {"gsub", Gsub},
};

}  // namespace

void OpenStringLib(State* S) {
    for (const LibEntry& entry : stringFunctions) SetLibFunction(S->L, S, entry.name, entry.function);
}

}  // namespace lua4
