#pragma once
// Writing Parcon text that reads back as it was written: texts are words when they can be, else quoted
// with their double quotes escaped; numbers are written in the "C" locale whatever the process's is.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Appends the text as one Parcon token: a bare word when it holds nothing the parser splits or reads
// specially, else a quoted string. Line ends become blanks (a token is one line); a backslash before the
// closing quote becomes a slash, and a text in angle brackets gets a blank after them, since neither can be
// written as it stands.
void AppendParconText(std::string& out, const char* text, bool alwaysQuoted = false);
// The text that AppendParconText's token reads back as: the text itself, or with those changes made. A list
// kept sorted by names it reads stores them in this form, so that writing and reading it again keeps order.
std::string ParconTextAsReadBack(const char* text);
// Appends the number with that many decimals, "." as the separator.
void AppendParconFixed(std::string& out, double value, int decimals);
// The number AppendParconFixed's text reads back as, a float as the reader reads numbers: what a copy of a value
// kept beside the text it was written to must hold, so that the copy and a read of the text agree.
float ParconFixedAsReadBack(double value, int decimals);
void AppendParconInt(std::string& out, int64_t value);
// The integer in base 36 (0-9, then lower-case letters), "-" for a negative.
void AppendParconBase36(std::string& out, int64_t value);

// Writes nested lists into a text, one list a line indented by its depth: a list holding only values closes on
// its own line, one holding lists (or opened as a block) opens a line of its own and closes on another. The
// sections of a saved game are written through it, each by the owner of its data.
class ParconWriter {
public:
    // Lists begun at the top of this writer stand at depth (a record written inside another writer's list).
    explicit ParconWriter(std::string& out, int depth = 0) : out(out), base(depth < 0 ? 0 : depth) {}
    ParconWriter(const ParconWriter&) = delete;
    ParconWriter& operator=(const ParconWriter&) = delete;

    // Opens "(key" on a new line at the depth of the lists open; a block ends its first line at once.
    // Inline so that a literal key is copied as a piece of known length.
    [[gnu::always_inline]] void Begin(const char* key, bool block = false) {
        Open();
        out.append(key, std::strlen(key));
        if (block) BreakLine();
    }
    // Closes the innermost open list.
    void End();
    // One value of the list open, after a blank: a text (quoted when it must be), a whole number, a number
    // with that many decimals, a word written as it stands.
    void Text(const char* text) {
        Value();
        AppendParconText(out, text);
    }
    void Text(const std::string& text) { Text(text.c_str()); }
    // A text quoted whatever it holds.
    void Quoted(const std::string& text) {
        Value();
        AppendParconText(out, text.c_str(), true);
    }
    void Int(int64_t value) {
        Value();
        AppendParconInt(out, value);
    }
    void Fixed(double value, int decimals) {
        Value();
        AppendParconFixed(out, value, decimals);
    }
    void Word(std::string_view word) {
        Value();
        out += word;
    }
    // A whole number in base 36 (AppendParconBase36).
    void Base36(int64_t value) {
        Value();
        AppendParconBase36(out, value);
    }
    // Lists written by a writer of the older form (a text and a depth), inside the list open.
    // A whole number on a line of its own at the start of the line, inside the list open (a long list of
    // numbers, one a line).
    void IntLine(int64_t value) {
        BreakLine();
        AppendParconInt(out, value);
        out += '\n';
    }
    template <class Write>
    void Nested(Write write) {
        BreakLine();
        write(out, base + depth);
    }
    std::string& Out() { return out; }
    // Ends the first line of the list open (none open: nothing): what follows it goes on lines of its own, and
    // it closes on a line of its own.
    void BreakLine();
    // The lists begun at the top level so far.
    int TopLists() const { return topLists; }

private:
    void Value() { out += ' '; }
    // Begins a list: its line and indent, and "(".
    void Open();

    // Whether the first line of the list open at that depth (from 0) has ended; lists deeper than its bits
    // count as ended.
    bool Broken(int at) const { return at >= 64 || (broken >> at) & 1; }

    std::string& out;
    int base = 0;   // the depth of the lists begun at the top
    int depth = 0;  // the lists open
    uint64_t broken = 0;
    int topLists = 0;
};
