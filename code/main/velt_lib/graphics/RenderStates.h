#pragma once
// The short words drawing code, scripts and data use for the render states that vary per draw call:
// render-state strings ("cm1 zw1 zf1": depth writes, depth test, culling, last pixel, texture addressing
// and filtering) and blend strings ("sa 1-sa": source and destination factor, "1 0" is no blending).
// Blending and culling are mirrored in renderStateWord (graphics/DisplayMode.h), whose layout Material
// flags share.

#include <cstddef>
#include <cstdint>

// State word bits.
inline constexpr uint32_t kStateBlend = 0x80000000u;     // alpha blending on
inline constexpr uint32_t kStateSort = 0x40000000u;      // drawn in the sorted pass (materials only)
inline constexpr uint32_t kStateFactors = 0x00FF0000u;   // source factor << 20 | destination factor << 16
inline constexpr uint32_t kStateTwoSided = 0x00000002u;  // culling off

inline constexpr int32_t kNotABlendFactor = 0x7FFFFFFF;

// The word with blending set for a factor pair: one, zero leaves it as it is (it means no blending);
// any other pair turns blending on with those factors.
uint32_t StateWordWithBlend(uint32_t word, int32_t source, int32_t destination);

// The blend factor a token of length bytes at text names: a word of the table or a leading part of one
// ("0" 1, "1" 2, "sc" 3, "1-sc" 4, "sa" 5, "1-sa" 6, "da" 7, "1-da" 8, "dc" 9, "1-dc" 10, "sasat" 11, the
// first that matches); kNotABlendFactor when none matches.
int32_t ParseBlendFactor(const char* text, size_t length);

// Why a string was refused (the script functions report these as argument errors).
enum class RenderStringError { kNone, kSyntax, kSourceFactor, kDestinationFactor };

// Apply the tokens of a string in order, each at once; at the first bad token they stop and say why
// (what came before stays applied). Without a render device only renderStateWord changes.
RenderStringError ApplyRenderStateString(const char* text);
RenderStringError ApplyBlendingString(const char* text);

// As the Apply forms, but a refused string is fatal ("bad argument #1 to ..."). Answer 1.
int SetRenderStateString(const char* text);
int SetBlendingString(const char* text);

// Culling off for a two-sided drawing, back on (clockwise) for a one-sided one, through the state word's
// cache so the device hears only of a change.
void SetTwoSidedCulling(bool twoSided);
