/*
 * Applies render state and blending strings and checks three results: the device calls sent, the
 * message of a refused string, and the global renderStateWord. The fixture puts a recording
 * wrapper around the real device into renderDevice, and Run returns the calls of one string with
 * its message. A call reads "rs state=value" or, for a texture stage, "tss stage state=value". The
 * BlendWords tests do without the fixture and check error codes and the parsing of factor names
 * directly.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Exception.h"
#include "graphics/BlendMode.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "support/DeviceFixture.h"
#include "support/RecordingDevice.h"

namespace {

using Calls = std::vector<std::string>;

// The strings act on the global device: the real one, with its calls written down.
class RenderStatesTest : public devtest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        recorder = new devtest::RecordingDevice(pDevice);
        renderDevice = recorder;
        // The word is global and would otherwise carry over from the test before.
        renderStateWord = kDefaultRenderStateWord;
    }
    void TearDown() override {
        // Cleared before the delete, so the global never points at a destroyed wrapper.
        renderDevice = nullptr;
        delete recorder;  // the wrapper alone: the shared device stays
    }

    // The calls a string sends, and the message when it is refused ("" when accepted).
    std::pair<Calls, std::string> Run(int (*apply)(const char*), const char* text) {
        recorder->calls.clear();
        std::string message;
        try {
            EXPECT_EQ(apply(text), 1);
        } catch (const Exception& e) {
            message = e.message;
        }
        // Calls made before a refusal are returned too, which shows how far a bad string got.
        return {recorder->calls, message};
    }

    devtest::RecordingDevice* recorder = nullptr;
};

const std::string kBadRenderState = "bad argument #1 to \"SetRenderState\"";
const std::string kBadBlending = "bad argument #1 to \"SetBlending\"";

TEST_F(RenderStatesTest, RenderStateTokensSendTheirStatesInOrder) {
    struct Case {
        const char* text;
        Calls calls;
        std::string message;
    };
    // A token is two lower-case letters and a digit, and takes effect as soon as it is read: "zw0
    // xx1 cm1" sends the zw0 state, stops at xx1 and never reaches cm1. The literal with \xA0 is
    // split because the c of "cm0" is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"cm1 zw1 zf1", {"rs 22=2", "rs 14=1", "rs 23=4"}, ""},
        {"zf0 zw0 cm0", {"rs 23=8", "rs 14=0", "rs 22=1"}, ""},
        {"  \t lp0\r\n  ta1 ta0 \n", {"rs 16=0", "tss 0 12=1", "tss 0 12=3"}, ""},
        {"zw1\xA0"
         "cm0",
         {"rs 14=1", "rs 22=1"},
         ""},  // bytes from 0x80 up separate too
        {"tf0", {"tss 0 17=1", "tss 0 16=1", "tss 0 18=2"}, ""},
        {"", {}, ""},
        {" \t\r\n", {}, ""},
        {"zw2", {}, kBadRenderState},
        {"zw", {}, kBadRenderState},
        {"zwx1", {}, kBadRenderState},
        {"ZW1", {}, kBadRenderState},
        {"xx1", {}, kBadRenderState},
        {"zw0 xx1 cm1", {"rs 14=0"}, kBadRenderState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto [calls, message] = Run(SetRenderStateString, c.text);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(RenderStatesTest, CullingIsMirroredInTheStateWord) {
    // Starts with blending bits set, to show that cm0 adds only bit 0x2 and cm1 removes only that
    // bit.
    renderStateWord = 0x80560000;
    Run(SetRenderStateString, "cm0 zw1");
    EXPECT_EQ(renderStateWord, 0x80560002u);
    Run(SetRenderStateString, "cm1");
    EXPECT_EQ(renderStateWord, 0x80560000u);
    Run(SetRenderStateString, "zw0 zf0 lp1 ta1 tf0");
    EXPECT_EQ(renderStateWord, 0x80560000u) << "only culling touches the word";
}

TEST_F(RenderStatesTest, LinearFilteringOnlyOnHardwareAdapters) {
    AdapterInfo hardware, software;
    hardware.level = kAdapterHardware;
    software.level = kAdapterSoftware;
    // Either of the two capability bits is enough to raise the last state from 2 to 3.
    for (uint32_t caps : {0u, 0x20u, 0x20000u}) {
        recorder->textureFilterCaps = caps;
        recorder->pAdapter = &hardware;
        Calls want = {"tss 0 17=2", "tss 0 16=2", caps ? "tss 0 18=3" : "tss 0 18=2"};
        EXPECT_EQ(Run(SetRenderStateString, "tf1").first, want) << "caps " << caps;
    }
    recorder->pAdapter = &software;
    // On a software adapter tf1 is accepted but sends nothing, while tf0 still sends its three
    // states.
    EXPECT_EQ(Run(SetRenderStateString, "tf1").first, Calls{});
    EXPECT_EQ(Run(SetRenderStateString, "tf0").first.size(), 3u);
}

TEST_F(RenderStatesTest, BlendStringsSendFactorsOrTurnBlendingOff) {
    struct Case {
        const char* text;
        Calls calls;
        std::string message;
        uint32_t word;  // renderStateWord after, starting from 0x00210002
    };
    // A pair is stored as 0x80000000 | source << 20 | destination << 16, with the other bits kept:
    // "sa 1-sa" is 5 and 6, so 0x80560002. "1 0" only clears the blend bit and leaves the factors.
    // An unknown or absent factor changes nothing, but a surplus third token is refused after the
    // pair has already been applied.
    const Case cases[] = {
        {"sa 1-sa", {"rs 19=5", "rs 20=6", "rs 27=1"}, "", 0x80560002},
        {"0 1", {"rs 19=1", "rs 20=2", "rs 27=1"}, "", 0x80120002},
        {"1 0", {"rs 27=0"}, "", 0x00210002},
        {"s 1-", {"rs 19=3", "rs 20=4", "rs 27=1"}, "", 0x80340002},
        {" sasat\tdc ", {"rs 19=11", "rs 20=9", "rs 27=1"}, "", 0x80B90002},
        {"sa 1-sa x", {"rs 19=5", "rs 20=6", "rs 27=1"}, kBadBlending, 0x80560002},
        {"sa", {}, kBadBlending, 0x00210002},
        {"", {}, kBadBlending, 0x00210002},
        {"sax 1", {}, kBadBlending, 0x00210002},
        {"sa xx", {}, kBadBlending, 0x00210002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        renderStateWord = 0x00210002;
        auto [calls, message] = Run(SetBlendingString, c.text);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(renderStateWord, c.word);
    }
    // "1 0" leaves the factors of an earlier pair in the word.
    renderStateWord = 0x80560000;
    Run(SetBlendingString, "1 0");
    EXPECT_EQ(renderStateWord, 0x00560000u);
}

TEST(BlendWords, ScriptsLearnWhichPartWasWrong) {
    renderDevice = nullptr;  // without a device only the word changes
    // These functions return an error code where the Set functions throw. A wrong factor is told
    // apart by its position; a missing or surplus one is a syntax error.
    EXPECT_EQ(ApplyBlendingString("x 1"), RenderStringError::kSourceFactor);
    EXPECT_EQ(ApplyBlendingString("1 x"), RenderStringError::kDestinationFactor);
    EXPECT_EQ(ApplyBlendingString("1"), RenderStringError::kSyntax);
    EXPECT_EQ(ApplyBlendingString("1 0 0"), RenderStringError::kSyntax);
    EXPECT_EQ(ApplyRenderStateString("cm0 q"), RenderStringError::kSyntax);
    // The cm0 before the bad token has already set its bit.
    EXPECT_EQ(renderStateWord & kStateTwoSided, kStateTwoSided);
}

TEST(BlendWords, FactorsByWordOrLeadingPart) {
    // A leading part stands for the first word in this order that begins with it: "s" is sc (3),
    // "d" is da (7), "1-" is 1-sc (4), and "sas" can only be sasat (11). Case matters, and extra
    // letters are refused.
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 1},
        {"1", 2},
        {"sc", 3},
        {"1-sc", 4},
        {"sa", 5},
        {"1-sa", 6},
        {"da", 7},
        {"1-da", 8},
        {"dc", 9},
        {"1-dc", 10},
        {"sasat", 11},
        {"s", 3},
        {"d", 7},
        {"1-", 4},
        {"1-s", 4},
        {"1-d", 8},
        {"sas", 11},
        {"sasatx", kNotABlendFactor},
        {"sax", kNotABlendFactor},
        {"SA", kNotABlendFactor},
        {"2", kNotABlendFactor},
    };
    for (auto [word, value] : cases) {
        std::string text = std::string(word) + " trailing";  // only the token's bytes count
        EXPECT_EQ(ParseBlendFactor(text.c_str(), std::strlen(word)), value) << word;
    }
}

TEST(BlendWords, ModeNamesOfModelFiles) {
    // The numbers match those of the short words above, but the rules differ: case is ignored and
    // the name must be complete, so "src" and "one " with its space fail. Null and empty names
    // give the same failure value.
    const std::pair<const char*, int32_t> cases[] = {
        {"zero", 1},
        {"ONE", 2},
        {"src_color", 3},
        {"One_Minus_Src_Color", 4},
        {"src_alpha", 5},
        {"one_minus_src_alpha", 6},
        {"dst_alpha", 7},
        {"one_minus_dst_alpha", 8},
        {"DST_COLOR", 9},
        {"one_minus_dst_color", 10},
        {"src_alpha_saturate", 11},
        {"src", 0x7FFFFFFF},
        {"", 0x7FFFFFFF},
        {nullptr, 0x7FFFFFFF},
        {"one ", 0x7FFFFFFF},
    };
    for (auto [name, value] : cases) EXPECT_EQ(BlendModeFromName(name), value) << (name ? name : "(null)");
}

}  // namespace
