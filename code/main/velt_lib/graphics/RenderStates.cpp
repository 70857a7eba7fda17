/*
 * Turns short text tokens into render-state and texture-stage calls on renderDevice and mirrors
 * culling and blending in renderStateWord. One tokenizer serves both string forms: a render-state
 * string is a loop over three-character switches, a blend string exactly two factor names. The
 * Apply functions answer an error code, which the Set functions turn into a fatal error.
 * SetTwoSidedCulling decides from the word alone, so a culling change made here has to update its
 * bit as well.
 */
#include "graphics/RenderStates.h"

#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/Exception.h"
#include "graphics/DisplayMode.h"

namespace {

// Separators are the bytes that, read as signed 8-bit numbers, are 32 or less and not 0: control
// characters, the blank and every byte from 0x80 up.
bool IsSeparator(char c) { return c != 0 && static_cast<signed char>(c) <= 32; }

// The next token of text at *pText: its start and length; false at the end of the text.
bool NextStateToken(const char** pText, const char** pToken, size_t* pLength) {
    // The token points into the text and is not terminated, so its length must travel with it.
    // *pText moves only when a token is found, to just behind it, so repeated calls walk the
    // string: " sa 1-sa" gives length 2, then 4, then false.
    const char* p = *pText;
    while (IsSeparator(*p)) ++p;
    if (*p == 0) return false;
    const char* start = p;
    while (*p != 0 && !IsSeparator(*p)) ++p;
    *pToken = start;
    *pLength = static_cast<size_t>(p - start);
    *pText = p;
    return true;
}

void SendRenderState(uint32_t state, uint32_t value) {
    if (renderDevice) renderDevice->SetRenderState(state, value);
}

void SendStageState(uint32_t state, uint32_t value) {
    if (renderDevice) renderDevice->SetTextureStageState(0, state, value);
}

bool ApplyStateToken(const char* token, size_t length) {
    if (length != 3 || (token[2] != '0' && token[2] != '1')) return false;
    bool on = token[2] == '1';
    auto is = [token](const char* name) { return token[0] == name[0] && token[1] == name[1]; };
    if (is("zw")) {
        SendRenderState(kRsZWriteEnable, on ? 1 : 0);
    } else if (is("lp")) {
        SendRenderState(kRsLastPixel, on ? 1 : 0);
    } else if (is("cm")) {
        SendRenderState(kRsCullMode, on ? kCullClockwise : kCullNone);
        // The bit means culling off, so "cm1" clears it. A stale bit would make SetTwoSidedCulling
        // skip a change the device needs.
        renderStateWord = on ? renderStateWord & ~kStateTwoSided : renderStateWord | kStateTwoSided;
    } else if (is("zf")) {
        SendRenderState(kRsZFunc, on ? kCmpLessEqual : kCmpAlways);
    } else if (is("ta")) {
        SendStageState(kTssAddress, on ? kAddressWrap : kAddressClamp);
    } else if (is("tf")) {
        if (!on) {
            SendStageState(kTssMinFilter, kFilterPoint);
            SendStageState(kTssMagFilter, kFilterPoint);
            SendStageState(kTssMipFilter, kMipPoint);
        } else if (renderDevice && renderDevice->pAdapter && renderDevice->pAdapter->level > kAdapterSoftware) {
            // A software adapter keeps point filtering: linear filtering there costs too much.
            SendStageState(kTssMinFilter, kFilterLinear);
            SendStageState(kTssMagFilter, kFilterLinear);
            bool linearMip = (renderDevice->textureFilterCaps & kTextureFilterCapsLinearMip) != 0;
            SendStageState(kTssMipFilter, linearMip ? kMipLinear : kMipPoint);
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

uint32_t StateWordWithBlend(uint32_t word, int32_t source, int32_t destination) {
    if (source == kBlendOne && destination == kBlendZero) return word;
    // The old factors are cleared first, since OR alone would mix them with the new ones. Source 5
    // and destination 6 on an empty word give 0x80560000.
    return (word & ~kStateFactors) | kStateBlend | static_cast<uint32_t>(source & 0xF) << 20 |
           static_cast<uint32_t>(destination & 0xF) << 16;
}

int32_t ParseBlendFactor(const char* text, size_t length) {
    static const char* const kWords[] = {"0", "1", "sc", "1-sc", "sa", "1-sa", "da", "1-da", "dc", "1-dc", "sasat"};
    for (int32_t i = 0; i < 11; ++i) {
        // Comparing only length characters lets a leading part match, so the table's order
        // decides: "s" is "sc" (3), while "sas" passes over "sa" and gives 11. A length of 0 would
        // match "0", but the tokenizer yields no empty token.
        if (std::strncmp(text, kWords[i], length) == 0) return i + 1;
    }
    return kNotABlendFactor;
}

RenderStringError ApplyRenderStateString(const char* text) {
    if (!text) return RenderStringError::kNone;
    const char* token;
    size_t length;
    while (NextStateToken(&text, &token, &length)) {
        if (!ApplyStateToken(token, length)) return RenderStringError::kSyntax;
    }
    return RenderStringError::kNone;
}

RenderStringError ApplyBlendingString(const char* text) {
    if (!text) return RenderStringError::kSyntax;
    const char* token;
    size_t length;
    if (!NextStateToken(&text, &token, &length)) return RenderStringError::kSyntax;
    int32_t source = ParseBlendFactor(token, length);
    if (source == kNotABlendFactor) return RenderStringError::kSourceFactor;
    if (!NextStateToken(&text, &token, &length)) return RenderStringError::kSyntax;
    int32_t destination = ParseBlendFactor(token, length);
    if (destination == kNotABlendFactor) return RenderStringError::kDestinationFactor;
    // Both names are known by now, so a bad factor has changed nothing. The pair 1, 0 clears only
    // the blend bit; the old factors stay in the word.
    if (source == kBlendOne && destination == kBlendZero) {
        SendRenderState(kRsAlphaBlendEnable, 0);
        renderStateWord &= ~kStateBlend;
    } else {
        SendRenderState(kRsSrcBlend, static_cast<uint32_t>(source));
        SendRenderState(kRsDestBlend, static_cast<uint32_t>(destination));
        SendRenderState(kRsAlphaBlendEnable, 1);
        renderStateWord = StateWordWithBlend(renderStateWord, source, destination);
    }
    // A third token is refused after the pair has been applied: "sa 1-sa x" sets the blending and
    // still answers kSyntax.
    if (NextStateToken(&text, &token, &length)) return RenderStringError::kSyntax;
    return RenderStringError::kNone;
}

// A null text counts as an empty string here and answers 1; in SetBlendingString it is fatal,
// because a blend needs its two factors.
int SetRenderStateString(const char* text) {
    if (ApplyRenderStateString(text) != RenderStringError::kNone) {
        Fatal("bad argument #%d to \"%s\"", 1, "SetRenderState");
    }
    return 1;
}

int SetBlendingString(const char* text) {
    if (ApplyBlendingString(text) != RenderStringError::kNone) Fatal("bad argument #%d to \"%s\"", 1, "SetBlending");
    return 1;
}

void SetTwoSidedCulling(bool twoSided) {
    if (twoSided == ((renderStateWord & kStateTwoSided) != 0)) return;
    if (renderDevice) renderDevice->SetRenderState(kRsCullMode, twoSided ? kCullNone : kCullClockwise);
    renderStateWord = twoSided ? renderStateWord | kStateTwoSided : renderStateWord & ~kStateTwoSided;
}
