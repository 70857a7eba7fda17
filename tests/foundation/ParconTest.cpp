/*
 * Checks the Parcon parser, which turns text into a tree of lists and atoms, and ParconCursor,
 * which steps through one list of that tree. Files mostly come from a map in memory through
 * MemoryFileOpener; a Parcon made without an opener reads through the data layer, from a scratch
 * folder. Dump writes a tree as one string, so a whole parse is compared at once, and FatalText
 * does the same for the error of a failing call. The cursor tests share a fixture that keeps the
 * parser, and with it the tree, while cursors walk it. The last test checks the inputs for the
 * fuzz target and hands them on to be written.
 */
#include "foundation/Parcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <string>

#include "foundation/Exception.h"
#include "platform/window/Window.h"
#include "support/CapturedLog.h"
#include "support/DecimalCommaLocale.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

using Files = std::map<std::string, std::string>;

// The tree as text: lists in parentheses, atoms in single quotes (line feeds shown as \n), ~ for an atom
// without text.
std::string Dump(const ParconList* list) {
    // Keeps a missing list apart from an empty one, which gives "()".
    if (!list) return "null";
    std::string out = "(";
    for (int i = 0; i < list->Count(); ++i) {
        const ParconNode& node = (*list)[i];
        if (i) out += ' ';
        if (node.type == kParconList) {
            out += Dump(node.list);
        } else if (!node.text) {
            out += '~';
        } else {
            out += '\'';
            // Quotes and backslashes are copied as they are, so an atom holding a backslash and an
            // n looks the same here as one holding a line feed.
            for (const char* p = node.text; *p; ++p) out += *p == '\n' ? std::string("\\n") : std::string(1, *p);
            out += '\'';
        }
    }
    return out + ")";
}

std::string ParseToDump(const Files& files, const char* main = "main") {
    // The opener gets the address of the map, so the map has to outlive the parsing.
    Parcon parcon(MemoryFileOpener(&files));
    EXPECT_TRUE(parcon.Parse(main, true));
    return Dump(parcon.root);
}

// The text of the engine exception a call throws, empty when it throws none.
template <typename F>
std::string FatalText(F&& call) {
    try {
        call();
    } catch (const Exception& e) {
        // The code is checked here for each caller. The message comes back as UTF-8, although the
        // Parcon constants are in Windows-1250. An exception with an empty message looks like no
        // exception to the caller, which is why the quit test below catches its own.
        EXPECT_EQ(e.code, kErrorPlain);
        return e.message;
    }
    return {};
}

TEST(Parcon, BuildsTreesFromTokens) {
    struct Case {
        std::string text;
        std::string tree;
    };
    // Longer than the 1019 characters kept of a line.
    const std::string longWord(1500, 'x');
    // The root's first atom is '__root__', and "[" opens a list whose name has no text (~). Either
    // closing bracket ends either kind of list, and lists still open at the end of the text are
    // closed there. A closing bracket too many ends the parse: "(a)) (b)" loses (b). A quoted
    // bracket standing alone works as a bracket, and a quote left open runs to the end of its
    // line, line feed included. "#" starts a comment at the start of a token but not inside one,
    // so a#b stays whole.
    const Case cases[] = {
        {"(speed 1.5) # a comment", "('__root__' ('speed' '1.5'))"},
        {"[1 2 3]", "('__root__' (~ '1' '2' '3'))"},
        {"()", "('__root__' ())"},
        {"(a (b c) d", "('__root__' ('a' ('b' 'c') 'd'))"},
        {"(a)) (b)", "('__root__' ('a'))"},
        {"(a] [b)", "('__root__' ('a') (~ 'b'))"},
        {"\"x\\\"y\" \"p\\q\"", "('__root__' 'x\"y' 'p\\q')"},
        {"(a \"rest of line\n(b)", "('__root__' ('a' 'rest of line\\n' ('b')))"},
        {"\"(\" x \")\" y", "('__root__' ('x') 'y')"},
        {"a#b #c d\ne", "('__root__' 'a#b' 'e')"},
        {"abc(def)x\"y", "('__root__' 'abc' ('def') 'x\"y')"},
        {"(a\r\nb)\r\n", "('__root__' ('a' 'b'))"},
        {"\"\" \"a b\"", "('__root__' '' 'a b')"},
        {"a\v\fb\tc", "('__root__' 'a' 'b' 'c')"},
        {"\xB3\xF3"
         "d\xBC",
         "('__root__' '\xB3\xF3"
         "d\xBC')"},
        {"((x) y)", "('__root__' (('x') 'y'))"},
        {"<<missing>> (a)", "('__root__' ('a'))"},
        {"", "('__root__')"},
        // A line keeps its first 1019 characters; the rest of it is lost.
        {longWord + "\ny", "('__root__' '" + longWord.substr(0, 1019) + "' 'y')"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseToDump({{"main", c.text}}), c.tree) << "text: " << c.text;
}

TEST(Parcon, NestsDeeplyWithoutRecursion) {
    // Far more nesting than a recursive parser's stack would take.
    std::string text;
    // A line feed after each 500 brackets keeps the lines below the 1019 characters at which they
    // would be cut.
    for (int i = 0; i < 200000; ++i) text += (i % 500 == 499) ? "(\n" : "(";
    Files files{{"main", text}};
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("main", true));
    int depth = 0;
    // Follows the last element down in a loop, since a recursive walk would need as much stack as
    // the parser avoids. It stops at an atom or at a list without elements.
    for (const ParconList* list = parcon.root; list && list->Count() > 0; ++depth) {
        const ParconNode& last = (*list)[list->Count() - 1];
        list = last.type == kParconList ? last.list : nullptr;
    }
    EXPECT_EQ(depth, 200000);  // the root and every list but the innermost, which is empty
}

TEST(Parcon, ReadsIncludesInPlaceAndNamesTheirFiles) {
    // The "<<gone>>" form may name a missing file and then adds nothing. The bracket in closer
    // ends the (w ...) that main opened, so "after" and then main's own "v" land in the root.
    const Files files{
        {"main", "(x <inc> y)\n(z <<opt>> <<gone>>)\n(w <closer> v"},
        {"inc", "1 (2)"},
        {"opt", "o"},
        {"closer", "end) after"},
    };
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("main", true));
    EXPECT_EQ(Dump(parcon.root), "('__root__' ('x' '1' ('2') 'y') ('z' 'o') ('w' 'end') 'after' 'v')");

    // Index 0 of the root is '__root__', so the lists of the file start at 1.
    const ParconList* x = (*parcon.root)[1].list;
    EXPECT_STREQ((*parcon.root)[0].sourceFile, "main");
    EXPECT_STREQ((*x)[1].sourceFile, "inc");
    EXPECT_STREQ((*x)[2].sourceFile, "inc");  // the list (2) ended in inc
    EXPECT_STREQ((*x)[3].sourceFile, "main");
    EXPECT_STREQ((*parcon.root)[1].sourceFile, "main");
    EXPECT_STREQ((*parcon.root)[3].sourceFile, "closer");  // (w ... ended inside the include
}

TEST(Parcon, ReportsMissingFilesAndTooDeepIncludes) {
    // A file including itself ends at the same depth limit as a long chain.
    Files files{{"main", "(a <missing.txt>)"}, {"self", "<self>"}};
    for (int level = 0; level <= 5; ++level)
        files["n" + std::to_string(level)] = level < 5 ? "<n" + std::to_string(level + 1) + ">" : "leaf";
    files["deep"] = "<n0>";  // n0..n5: six levels below the main file

    // A new parser for each call, so an error thrown halfway leaves nothing behind for the next
    // one.
    auto parse = [&](const char* name, bool report) {
        Parcon parcon(MemoryFileOpener(&files));
        return parcon.Parse(name, report);
    };
    EXPECT_EQ(FatalText([&] { parse("main", true); }), "Błąd w Parcon: Nie mogę znaleźć pliku missing.txt!");
    EXPECT_EQ(FatalText([&] { parse("absent", true); }), "Błąd w Parcon: Nie mogę znaleźć pliku absent!");
    // Without reporting, a missing main file is a false result instead of an exception.
    EXPECT_FALSE(parse("absent", false));
    EXPECT_EQ(FatalText([&] { parse("deep", true); }),
              "Błąd w Parcon: Przy dołączaniu plików maksymalna liczba zagłebień to 5!");
    EXPECT_EQ(FatalText([&] { parse("self", true); }),
              "Błąd w Parcon: Przy dołączaniu plików maksymalna liczba zagłebień to 5!");
    EXPECT_TRUE(parse("n0", true));  // five levels below the main file are allowed

    Parcon parcon(MemoryFileOpener(&files));
    EXPECT_FALSE(parcon.Parse("absent", false));
    EXPECT_EQ(parcon.root, nullptr);
}

// Five levels of files that each include the next many times on every line: within the depth limit, but
// millions of entries from a few kilobytes. One parse takes only so much through its includes, here or in the
// game's configuration file, and the error names the file parsed.
TEST(Parcon, IncludesBringInOnlySoMuchInOneParse) {
    // Each file has one entry of its own and perLine includes of the next level, so the files read
    // multiply by perLine at each level.
    auto fanOut = [](int perLine, const std::string& prefix) {
        Files files;
        for (int level = 0; level <= 5; ++level) {
            std::string text = "(entry " + std::to_string(level) + ")\n";
            if (level < 5)
                for (int i = 0; i < perLine; ++i) text += "<" + prefix + std::to_string(level + 1) + "> ";
            files[prefix + std::to_string(level)] = text + "\n";
        }
        return files;
    };
    // The first three levels alone ask for 20 + 400 + 8000 = 8420 files, over the limit of 4096.
    const Files wide = fanOut(20, "f");
    const std::string text = FatalText([&] {
        Parcon parcon(MemoryFileOpener(&wide));
        parcon.Parse("f0", true);
    });
    // Compares just the start of the message, so what follows it may change.
    EXPECT_EQ(text.rfind("Parcon error: the includes of f0 bring in more than 4096 files", 0), 0u) << text;

    // What real files do (a few includes, some of them twice) is untouched.
    const Files narrow = fanOut(3, "n");
    Parcon parcon(MemoryFileOpener(&narrow));
    ASSERT_TRUE(parcon.Parse("n0", true));
    // The '__root__' atom, the entry of n0, and one entry for each of the 363 files included: 365.
    EXPECT_EQ(parcon.root->Count(), 1 + 1 + 3 + 9 + 27 + 81 + 243);

    // The same through the data layer, as the game's configuration file is read at start.
    ScratchDirectory scratch;
    for (int level = 0; level <= 5; ++level) {
        std::string body = "(key 1)\n";
        if (level < 5)
            for (int i = 0; i < 20; ++i) body += "<data\\config\\part" + std::to_string(level + 1) + ".txt> ";
        ScratchDirectory::Write(
            level == 0 ? "data/config/config.txt" : "data/config/part" + std::to_string(level) + ".txt", body + "\n");
    }
    const std::string config = FatalText([] {
        // Without an opener the names go through the data layer, which finds the files written
        // above with "/" under their names with "\".
        Parcon game;
        game.Parse("data\\config\\config.txt", true);
    });
    EXPECT_NE(config.find("the includes of data\\config\\config.txt"), std::string::npos) << config;
}

// A line longer than the line buffer loses its end with the brackets there: the log names the file and line,
// and the lists the line opened end with it instead of swallowing the entries after it.
TEST(Parcon, ACutLineIsLoggedAndClosesWhatItOpened) {
    // 4 MiB, thousands of times the length kept of a line.
    const std::string huge(4 << 20, 'x');
    const Files files{
        {"main", "(obj 1 (name \"a\"))\n(obj 2 (name \"" + huge +
                     "\") (hp 5))\n(obj 3 (name \"c\"))\n"
                     "(multi\n  (inner \"" +
                     huge + "\")\n  (after 1))\n<inc> (last)\n"},
        {"inc", "(included \"" + huge + "\"\n(next)"},
    };
    CapturedLog log;
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("main", true));
    // The 14 characters before the x's count towards the 1019, so 1005 of them are left.
    const std::string kept(1019 - std::string("(obj 2 (name \"").size(), 'x');
    // A cut line closes just the lists it opened itself: (multi ...) was opened on an earlier line
    // and still takes in (after 1). In inc the cut also closes (included ...), so (next) stands
    // beside it and not inside.
    EXPECT_EQ(Dump(parcon.root),
              "('__root__' ('obj' '1' ('name' 'a')) ('obj' '2' ('name' '" + kept +
                  "')) ('obj' '3' ('name' 'c')) ('multi' ('inner' '" +
                  std::string(1019 - std::string("  (inner \"").size(), 'x') + "') ('after' '1')) ('included' '" +
                  std::string(1019 - std::string("(included \"").size(), 'x') + "') ('next') ('last'))");
    EXPECT_NE(log.written.find("line 2 of \"main\" is longer than 1019 characters"), std::string::npos) << log.written;
    EXPECT_NE(log.written.find("line 5 of \"main\""), std::string::npos);
    EXPECT_NE(log.written.find("line 1 of \"inc\""), std::string::npos);
}

// The quit signal stops a parse of any size: the program is closing.
TEST(ParconDeathTest, AQuitSignalStopsTheParse) {
    // The many empty lines give the parse plenty of input left to read when the signal is already
    // there.
    const Files files{{"main", std::string(100000, '\n') + "(a)"}};
    // The block runs in a process of its own, so neither the handler nor the signal reaches the
    // other tests. The handler has to be installed before the raise, or SIGTERM would end the
    // process by itself and the exit code would not be seen.
    EXPECT_EXIT(
        {
            platform::InstallQuitSignals();
            std::raise(SIGTERM);
            int code = 1;
            try {
                Parcon parcon(MemoryFileOpener(&files));
                parcon.Parse("main", true);
            } catch (const Exception& e) {
                // 0 is the expected stop, a plain error without a message; 2 is some other error,
                // and the 1 set at the start stays when the parse runs to its end.
                code = e.code == kErrorPlain && e.message[0] == '\0' ? 0 : 2;
            }
            std::_Exit(code);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Parcon, OpensGameFilesThroughTheDataLayer) {
    ScratchDirectory scratch;
    // The folders and files differ in case from the names asked for below, which have to be found
    // all the same.
    ScratchDirectory::Write("Data/Config/Main.txt", "(cfg <data\\config\\PART.txt> b)\r\n");
    ScratchDirectory::Write("Data/Config/part.txt", "a");
    Parcon parcon;
    ASSERT_TRUE(parcon.Parse("data\\config\\main.txt", true));
    EXPECT_EQ(Dump(parcon.root), "('__root__' ('cfg' 'a' 'b'))");
    // The name is kept as the include wrote it, not as the file is called on disk.
    EXPECT_STREQ((*(*parcon.root)[1].list)[1].sourceFile, "data\\config\\PART.txt");
    EXPECT_FALSE(Parcon().Parse("data\\config\\none.txt", false));
}

TEST(Parcon, RefusesOverLongFileNamesInsteadOfCuttingThem) {
    // The two names share their first 127 characters, so cutting the longer one would open the
    // wrong file and show "cut".
    const std::string name127(127, 'n');
    const std::string name128 = name127 + "X";
    Files files{
        {name127, "cut"},  // what a cut name would have opened
        {name128, "whole"},
        {"required", "<" + name128 + ">"},
        {"optional", "<<" + name128 + ">> kept"},
        {"fits", "<" + name127 + ">"},
    };
    EXPECT_EQ(ParseToDump(files, "fits"), "('__root__' 'cut')");
    CapturedLog log;
    // A refused name counts as a missing file: the optional include is skipped with one log line,
    // the required one further down is an error that shows the name in full.
    EXPECT_EQ(ParseToDump(files, "optional"), "('__root__' 'kept')");
    EXPECT_EQ(log.written, "Parcon: file name of 128 characters refused (at most 127)\n");
    EXPECT_EQ(FatalText([&] {
                  Parcon parcon(MemoryFileOpener(&files));
                  parcon.Parse("required", true);
              }),
              "Błąd w Parcon: Nie mogę znaleźć pliku " + name128 + "!");
    Parcon parcon(MemoryFileOpener(&files));
    // The name handed to Parse has the same limit as one in an include.
    EXPECT_FALSE(parcon.Parse(name128.c_str(), false));
}

TEST(Parcon, KeepsTheMessagesInWindows1250) {
    const std::pair<const char*, const char*> messages[] = {
        {kParconFileNotFound, "Błąd w Parcon: Nie mogę znaleźć pliku %s!"},
        {kParconIncludesTooDeep, "Błąd w Parcon: Przy dołączaniu plików maksymalna liczba zagłebień to %d!"},
        {kParconMissingData,
         "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\nPlik: %s\nWartość: %s\n"
         "Nazwa listy: %s"},
        {kParconUnnamedList, "bez nazwy"},
    };
    // Converted before comparing, as the constants hold one byte for each Polish letter and the
    // literals here are UTF-8.
    for (const auto& [bytes, utf8] : messages) EXPECT_EQ(Windows1250ToUtf8(bytes), utf8);
    // Checks the raw bytes too, 0xB3 and 0xB9 for the two Polish letters. The literal is split
    // because "d" would otherwise be read as one more hexadecimal digit.
    EXPECT_EQ(std::string(kParconFileNotFound).substr(0, 4),
              "B\xB3\xB9"
              "d");
    // 0x81 has no character in Windows-1250 and becomes the control code of the same number; 0x80
    // and 0xFF are the ends of the upper half.
    EXPECT_EQ(Windows1250ToUtf8("\x80\x81\x8A\x9F\xA0\xFF"), "\u20AC\u0081\u0160\u017A\u00A0\u02D9");
}

class ParconCursorTest : public ::testing::Test {
protected:
    // Gives the first list of the text, or null with a failed check when there is none. One parser
    // serves each text in turn, so the tests finish with the cursors of one list before they ask
    // for the next.
    const ParconList* ParseList(const std::string& text) {
        files["data.txt"] = text;
        EXPECT_TRUE(parcon.Parse("data.txt", true));
        EXPECT_GE(parcon.root->Count(), 2);
        return parcon.root->Count() >= 2 ? (*parcon.root)[1].list : nullptr;
    }

    // Declared before the parser, which holds its address through the opener: members are
    // destroyed in reverse order, so the map goes last.
    Files files;
    Parcon parcon{MemoryFileOpener(&files)};
};

TEST_F(ParconCursorTest, ReadsValuesInOrderAndStopsOnMissingRequiredOnes) {
    const ParconList* pos = ParseList("(pos 1 2)");
    // A cursor starts on the name at index 0, and the Next functions step forward before they
    // read, so the first NextFloat gives 1.
    ParconCursor cursor(pos);
    EXPECT_STREQ(cursor.ListName(), "pos");
    EXPECT_EQ(cursor.NextFloat(true, 0), 1.0f);
    EXPECT_EQ(cursor.NextFloat(true, 0), 2.0f);
    // Index 2 was the last value, so the required read fails, and the message shows the 2 read
    // before it.
    EXPECT_EQ(FatalText([&] { cursor.NextFloat(true, 0); }),
              "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\n"
              "Plik: data.txt\nWartość: 2\nNazwa listy: pos");

    ParconCursor optional(pos);
    optional.Next();
    optional.Next();
    // Past the end an optional read gives its default and leaves the index where it was, so it can
    // be repeated.
    EXPECT_EQ(optional.NextFloat(false, 7), 7.0f);
    EXPECT_EQ(optional.NextInt(false, 9), 9);
    EXPECT_STREQ(optional.NextString(false, "d"), "d");
    EXPECT_EQ(optional.index, 2);
}

TEST_F(ParconCursorTest, GivesTheDefaultForAListAndMovesPastIt) {
    ParconCursor cursor(ParseList("(a (b) c 12x -3.5e1)"));
    // The list (b) fills the place of the value: even a required read gives the default here,
    // without an error, and the next read goes on with "c".
    EXPECT_STREQ(cursor.NextString(true, "default"), "default");
    EXPECT_EQ(cursor.index, 1);
    EXPECT_STREQ(cursor.NextString(true, "default"), "c");
    // Reading stops at the first character that does not belong to the number, so 12x gives 12.
    EXPECT_EQ(cursor.NextInt(true, 0), 12);
    EXPECT_EQ(cursor.NextFloat(true, 0), -35.0f);
    // Only decimal numbers: names and the hexadecimal form read as 0.
    ParconCursor words(ParseList("(n inf nan 0x1p4 -infinity)"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(words.NextFloat(true, 9), 0.0f) << i;

    ParconCursor lists(ParseList("(a (b) c)"));
    EXPECT_FALSE(lists.IsList());  // on the name
    // Looks one element ahead: there is one, but it is a list and not a value.
    EXPECT_TRUE(lists.HasNextValue() == false);
    lists.Next();
    EXPECT_TRUE(lists.IsList());
    ASSERT_NE(lists.GetList(), nullptr);
    EXPECT_STREQ(ParconCursor(lists.GetList()).ListName(), "b");
    EXPECT_TRUE(lists.HasNextValue());
    lists.Next();
    EXPECT_EQ(lists.GetList(), nullptr);
    EXPECT_FALSE(lists.HasNextValue());
    // At the end Next fails without moving, so the index stays on "c".
    EXPECT_FALSE(lists.Next());
    EXPECT_EQ(lists.index, 2);
}

TEST_F(ParconCursorTest, ReportsAMissingValueOfAnEmptyOrUnnamedList) {
    // "()" has no element at all: the message names the list's own file and shows no value.
    ParconCursor empty(ParseList("()"));
    // A list has no name when it is empty, when it was opened with "[", or when its first element
    // is a list; the three cases are checked in turn.
    EXPECT_EQ(empty.ListName(), nullptr);
    EXPECT_FALSE(empty.Next());
    EXPECT_FALSE(empty.IsList());
    EXPECT_FALSE(empty.IsInt());
    EXPECT_EQ(empty.NextInt(false, 4), 4);
    EXPECT_EQ(FatalText([&] { empty.NextInt(true, 0); }),
              "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\n"
              "Plik: data.txt\nWartość: (null)\nNazwa listy: bez nazwy");

    ParconCursor unnamed(ParseList("[ ]"));
    EXPECT_EQ(FatalText([&] { unnamed.NextString(true, nullptr); }),
              "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\n"
              "Plik: data.txt\nWartość: (null)\nNazwa listy: bez nazwy");

    ParconCursor listNamed(ParseList("((x))"));
    EXPECT_EQ(listNamed.ListName(), nullptr);

    // A cursor on no list at all behaves like one on an empty list.
    ParconCursor none(nullptr);
    EXPECT_FALSE(none.Next());
    EXPECT_EQ(none.NextFloat(false, 1.5f), 1.5f);
    EXPECT_FALSE(FatalText([&] { none.NextFloat(true, 0); }).empty());
}

TEST_F(ParconCursorTest, ReadsNumbersWithADecimalPointWhateverTheLocale) {
    const ParconList* values = ParseList("(v 1.25 -2.5e2 12abc abc 4294967295 .5 1e39)");
    // The numbers are converted when the cursor reads them, not by the parser, so one tree serves
    // both runs, before and after the change of locale.
    auto readAll = [&] {
        ParconCursor cursor(values);
        EXPECT_EQ(cursor.NextFloat(true, 0), 1.25f);
        EXPECT_EQ(cursor.NextFloat(true, 0), -250.0f);
        EXPECT_EQ(cursor.NextInt(true, 0), 12);
        EXPECT_EQ(cursor.NextFloat(true, 7), 0.0f);  // an atom without a number reads as 0, not the default
        EXPECT_EQ(cursor.NextInt(true, 0), -1);      // colours written unsigned wrap as the 32-bit runtime did
        EXPECT_EQ(cursor.NextFloat(true, 0), 0.5f);
        // The largest float is about 3.4e38.
        EXPECT_TRUE(std::isinf(cursor.NextFloat(true, 0)));  // beyond float: narrowed to infinity
    };
    readAll();
    if (!UseDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    // Makes sure the comma is really in force, as the second run would otherwise prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    readAll();
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(ParconCursorTest, TestsNumberForms) {
    struct Case {
        const char* atom;
        bool isInt;
        bool isNumber;
    };
    // IsInt takes digits alone and IsNumber also one point; signs and exponents fail both,
    // although the read functions accept them. Nothing asks for a digit to be there, so the empty
    // atom passes both tests and "." passes as a number.
    const Case cases[] = {
        {"0042", true, true},    {"\"\"", true, true}, {"-1", false, false},  {"1.5", false, true}, {"15", true, true},
        {"1.2.3", false, false}, {".", false, true},   {"1e5", false, false}, {"+1", false, false}, {"x", false, false},
    };
    for (const Case& c : cases) {
        ParconCursor cursor(ParseList(std::string("(n ") + c.atom + ")"));
        cursor.Next();
        EXPECT_EQ(cursor.IsInt(), c.isInt) << c.atom;
        EXPECT_EQ(cursor.IsNumber(), c.isNumber) << c.atom;
    }
    ParconCursor unnamed(ParseList("[5]"));
    EXPECT_FALSE(unnamed.IsInt());  // the name element has no text
    EXPECT_FALSE(unnamed.IsNumber());
}

}  // namespace

namespace {

// Inputs of fuzz/ParconFuzz.cpp: files "a", "b", ... separated by NUL bytes, "a" being the main file.
TEST(ParconFuzzSeeds, ParseAsExpectedAndAreWritten) {
    using namespace std::string_literals;
    struct Seed {
        std::string input;
        bool fatal;
    };
    // The s suffix keeps the zero bytes that separate the files. The chain up to <f> is five
    // levels and allowed, <g> makes it six. Four includes to a line add up to 4 + 16 + 64 + 256 +
    // 1024 = 1364 files, below the limit of 4096; eight pass it on the fourth level, with 8 + 64 +
    // 512 + 4096 = 4680.
    const std::vector<Seed> seeds = {
        {"(speed 1.5) # comment\n[1 2 3]\n()\n(pos 1 2)\n", false},
        {"(x <b> y)\n(z <<c>> <<zz>>)\0 1 (2)\0o"s, false},
        {"<b>\0<c>\0<d>\0<e>\0<f>\0leaf (end)"s, false},
        {"<b>\0<c>\0<d>\0<e>\0<f>\0<g>\0too deep"s, true},
        {"\"x\\\"y\" \"p\\q\" \"unclosed\n(a (b c) d", false},
        {"(a)) (b)", false},
        {"(cfg (name \"Hero\") (hp 100) (pos 1.5 -2 3e2) [a b] (list (nested (deeper 0042))))\r\n"
         "(\"(\" quoted brackets \")\" \"<b>\")\0(inner]"s,
         false},
        {"(a <missing>)", true},
        {"((x) y) (col 4294967295) (f .5 1.2.3 +1)", false},
        // A cut line closes what it opened; includes fanning out stop at the limit.
        {"(obj 1 (name \"" + std::string(1500, 'x') + "\") (hp 5))\n(obj 2)", false},
        {"<b> <b> <b> <b>\0<c> <c> <c> <c>\0<d> <d> <d> <d>\0<e> <e> <e> <e>\0<f> <f> <f> <f>\0(leaf)"s, false},
        {"<b> <b> <b> <b> <b> <b> <b> <b>\0<c> <c> <c> <c> <c> <c> <c> <c>\0<d> <d> <d> <d> <d> <d> <d> <d>\0"
         "<e> <e> <e> <e> <e> <e> <e> <e>\0<f> <f> <f> <f> <f> <f> <f> <f>\0(leaf)"s,
         true},
    };
    std::vector<std::string> inputs;
    for (const Seed& seed : seeds) {
        Files files;
        size_t start = 0;
        // Cuts the input at its zero bytes: "<b>", zero, "<c>" gives a = "<b>" and b = "<c>". The
        // "<=" lets an empty input still make one empty file "a", and a last piece without a zero
        // after it ends at the end of the input.
        for (char name = 'a'; start <= seed.input.size(); ++name) {
            const size_t end = std::min(seed.input.find('\0', start), seed.input.size());
            files[std::string(1, name)] = seed.input.substr(start, end - start);
            start = end + 1;
        }
        const std::string fatal = FatalText([&] {
            Parcon parcon(MemoryFileOpener(&files));
            // Not reached to its end when the parse throws, so it checks just the inputs that
            // succeed.
            EXPECT_TRUE(parcon.Parse("a", true));
        });
        EXPECT_EQ(!fatal.empty(), seed.fatal) << seed.input << "\n" << fatal;
        // Inputs that end in an error are kept as seeds as well.
        inputs.push_back(seed.input);
    }
    WriteFuzzSeeds("ParconFuzz", inputs);
}

}  // namespace
