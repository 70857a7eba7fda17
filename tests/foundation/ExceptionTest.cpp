/*
 * Checks the codes and texts that Fatal, Assert and ThrowError put into an Exception, the lookup
 * of built-in texts, and the memory wrappers at their limits. Catch runs a callable and returns a
 * copy of what it threw, so the checks run after unwinding.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Memory.h"

namespace {

template <typename F>
Exception Catch(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no exception thrown";
    // ADD_FAILURE does not leave the function, so a value is still needed; -1 matches none of the
    // expected codes.
    return Exception(-1, "");
}

TEST(ExceptionTest, TextsAndCodes) {
    std::string longText(2000, 'x');
    // Index 1022 is the last character kept: 1023 characters and the terminator make 1024 bytes,
    // so the 'z' is cut off.
    longText[1022] = 'y';
    longText[1023] = 'z';
    Exception e = Catch([&] { Fatal("%s", longText.c_str()); });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(std::strlen(e.message), 1023u);
    EXPECT_EQ(e.message[1022], 'y');

    e = Catch([] { Fatal(nullptr); });
    EXPECT_EQ(e.code, 0);
    EXPECT_STREQ(e.message, "");

    e = Catch([] { Assert("x > 0", "Thing.cpp", 42); });
    EXPECT_EQ(e.code, 1);
    EXPECT_STREQ(e.message, "Assertion failed!\nThing.cpp(42) : x > 0");

    e = Catch([] { ThrowError(3, "%d apples", 7); });
    EXPECT_EQ(e.code, 3);
    EXPECT_STREQ(e.message, "7 apples");
}

TEST(ExceptionTest, BuiltinTexts) {
    struct Case {
        const char* section;
        const char* key;
        const char* text;
    } cases[] = {
        {"Errors", "outofmemory", "Not enough memory!"},
        {"ERRORS", "InitializationFailed", "Generic initialization error."},
        {"Errors", "KeyBadDisplayMode", "Could not set video mode."},
        {"Errors", "NoSuchKey", "NoSuchKey"},
        {"Other", "OutOfMemory", "OutOfMemory"},
    };
    // Section and key match in any letter case; an unknown section or key gives the key itself
    // back.
    for (const Case& c : cases) EXPECT_STREQ(GetBuiltinText(c.section, c.key), c.text) << c.section << "/" << c.key;
}

TEST(MemoryTest, WrappersThrowInsteadOfReturningNull) {
    void* p = AllocMemory(16);
    ASSERT_NE(p, nullptr);
    p = ReallocMemory(p, 64);
    ASSERT_NE(p, nullptr);
    ReallocMemory(p, 0);  // may answer null without throwing; the block is gone either way

    void* q = ReallocMemory(nullptr, 32);  // behaves as an allocation
    ASSERT_NE(q, nullptr);
    FreeMemory(q);
    FreeMemory(nullptr);

#if !defined(__SANITIZE_ADDRESS__)
    // Half the address range cannot be served, but AddressSanitizer would by default abort on such
    // a request instead of letting it fail.
    Exception e = Catch([] { AllocMemory(static_cast<size_t>(-1) / 2); });
    EXPECT_EQ(e.code, 3);
    EXPECT_STREQ(e.message, "Not enough memory!");
#endif
}

}  // namespace
