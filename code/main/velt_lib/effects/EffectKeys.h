#pragma once
// The keys that many kinds of effect file read alike, as rows of a kind's key table: a kind lists the ones
// it has (each row reads into the field of its name) next to its own keys.

#include <algorithm>

#include "effects/SpriteTrail.h"
#include "foundation/Parcon.h"

// A size or step of an effect file: a finite number within a million either way.
inline float ReadEffectLength(ParconCursor& values) { return std::clamp(ReadFinite(values), -1e6f, 1e6f); }

template <class Effect>
inline constexpr ParconKey<Effect> kEffectLifeTimeKey{
    "lifeTime", [](Effect& fx, ParconCursor& values) { fx.lifeTime = ReadFinite(values); }};
// A life of the whole effect, counted down; below 0 it lays nothing new.
template <class Effect>
inline constexpr ParconKey<Effect> kEffectGlobalLifeTimeKey{"globalLifeTime", [](Effect& fx, ParconCursor& values) {
                                                                fx.globalLifeTime = ReadFinite(values);
                                                                fx.hasGlobalLifeTime = 1;
                                                            }};
template <class Effect>
inline constexpr ParconKey<Effect> kEffectSizeKey{
    "size", [](Effect& fx, ParconCursor& values) { fx.size = ReadEffectLength(values); }};
template <class Effect>
inline constexpr ParconKey<Effect> kEffectStepKey{
    "step", [](Effect& fx, ParconCursor& values) { fx.step = ReadEffectLength(values); }};
template <class Effect>
inline constexpr ParconKey<Effect> kEffectDistanceKey{
    "distance", [](Effect& fx, ParconCursor& values) { fx.distance = ReadFinite(values); }};
template <class Effect>
inline constexpr ParconKey<Effect> kEffectColorKey{
    "color", [](Effect& fx, ParconCursor& values) { fx.color = ReadEffectColor(values); }};
template <class Effect>
inline constexpr ParconKey<Effect> kEffectSourceColorKey{
    "sourceColor", [](Effect& fx, ParconCursor& values) { fx.sourceColor = ReadEffectColor(values); }};
template <class Effect>
inline constexpr ParconKey<Effect> kEffectDestColorKey{
    "destColor", [](Effect& fx, ParconCursor& values) { fx.destColor = ReadEffectColor(values); }};
template <class Effect>
inline constexpr ParconKey<Effect> kEffectMoveWithModelKey{
    "moveWithModel", [](Effect& fx, ParconCursor& values) { fx.moveWithModel = values.NextInt(true, 0) != 0; }};
template <class Effect>
inline constexpr ParconKey<Effect> kEffectImmortalKey{"immortal",
                                                      [](Effect& fx, ParconCursor& /*values*/) { fx.MakeImmortal(); }};
