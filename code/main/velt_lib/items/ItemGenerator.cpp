/*
 * Builds random items from a tree of weighted definitions. Loading reads the nested lists
 * recursively; a child first takes over its parent's settings and then reads its own, so the order
 * of entries matters. A pick descends from the root, drawing among the children that match level,
 * type and file, and leaves the level to use in the chosen template. That template then rolls
 * values, property, quantity and price into an ItemRoll, which is applied to a newly made item or
 * to an existing one. Prices are worked out here as well, from the modifiers held by the root.
 */
#include "items/ItemGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "foundation/WholeFile.h"
#include "items/Item.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

ItemGenerator itemGenerator;
// A copy of the generator's member of the same name, written by LoadDefinitions; between loads it
// keeps its value, whatever happens to the member.
int32_t identifyPrice = 0;

namespace {

// An optional second number: absent gives fallback, present but not an atom 0.
float OptionalNumber(ParconCursor& c, float fallback) {
    // The test looks one element past the cursor without moving it, so an absent number can be
    // told from one that reads as 0.
    const bool present = c.list && c.index + 1 < c.list->Count();
    return present ? c.NextFloat(false, 0) : fallback;
}

int32_t OptionalInt(ParconCursor& c, int32_t fallback) {
    const bool present = c.list && c.index + 1 < c.list->Count();
    return present ? c.NextInt(false, 0) : fallback;
}

bool NextIsAtom(const ParconCursor& c) { return c.HasNextValue(); }

// The lower bound is applied last, so it wins if the bounds are ever crossed.
float ClampInto(float x, float lo, float hi) { return std::max(lo, std::min(x, hi)); }

}  // namespace

// Rounds down to a step that grows with the price: 1234 has step 50 and gives 1200, 10001 has step
// 100 and gives 10000. A positive price never drops below 5, so 3 becomes 5 and not 0; zero and
// negative prices pass through unchanged.
int32_t RoundPrice(int32_t price) {
    if (price <= 0) return price;
    const int32_t step = price >= 10001 ? 100 : price > 1000 ? 50 : price > 100 ? 10 : 5;
    const int32_t rounded = price - price % step;
    return rounded < 5 ? 5 : rounded;
}

// Draws a value from a toward b that does not go past c. The exponent d sets the spread: 0 or less
// gives a itself, small values stay close to a, 1 is even, larger ones lean toward b. When c does
// not lie on b's side of a, or a equals b, the result is c.
float DispersedValue(float a, float b, float c, float d) {
    if (d <= 0) return a;
    const float span = b - a;
    const float room = c - a;
    float f = 0;
    if (span > 0) {
        if (room <= 0) return c;
        // Cuts the draw's range instead of clamping the result, so values do not pile up at c.
        // With a = 10, b = 20, c = 15 and d = 2, f is 0.5 and its root about 0.707; u = 0.707 then
        // gives 15 and u = 1 gives 10.
        if (room < span) f = 1 - room / span;
    } else if (span < 0) {
        if (room >= 0) return c;
        if (room > span) f = 1 - room / span;
    } else {
        return c;
    }
    if (f != 0) f = std::pow(f, 1 / d);
    const float u = RandomFloat(f, 1);
    return a + span * (1 - std::pow(u, d));
}

// Spreads x to one side only per call, with e the exponent downward and f the one upward. A side
// is open when both its end and its limit lie beyond x; with neither open x comes back as it is.
float DispersedLevel(float lo, float hi, float loLimit, float hiLimit, float x, float e, float f) {
    const bool down = lo < x && loLimit < x;
    const bool up = hi > x && hiLimit > x;
    bool goUp = up;
    // With both sides open the chance of going up is f / (e + f), so the side with the wider
    // spread is also taken more often.
    if (down && up) goUp = RandomFloat(0, e + f) > e;
    // Starting from the nearer limit brings an x that lies outside the limits back in before it is
    // spread.
    if (goUp) return DispersedValue(std::max(x, loLimit), hi, hiLimit, f);
    if (down) return DispersedValue(std::min(x, hiLimit), lo, loLimit, e);
    return x;
}

// k tilts the spread: above 1 it favours higher results, below 1 lower ones. With s = 0.5 and k =
// 2 the exponents are 0.25 down and 1 up, so four draws in five go up. It is a divisor, so it must
// not be 0.
float ClampedDispersion(float lo, float hi, float loLimit, float hiLimit, float x, float s, float k) {
    return DispersedLevel(lo, hi, loLimit, hiLimit, x, s / k, s * k);
}

// ---- nodes ----

void ItemGenNode::Clear() {
    children.clear();
    pParent = nullptr;
    typeName.clear();
    itemType = 0;
    probability = 0;
    dispersion[0] = dispersion[1] = 0;
    maxFactor = 1.0f;
    dispFactor = 0;
}

// Adds to the tree without clearing it first, so a second load appends its children to those
// already there. A missing path or a failed parse leaves the tree as it was. The parsed text lives
// only for the duration of this call.
void ItemGenNode::LoadFile(const char* path, const Parcon::FileOpener& opener) {
    std::unique_ptr<Parcon> parcon = opener ? std::make_unique<Parcon>(opener) : std::make_unique<Parcon>();
    if (!path || !parcon->Parse(path, false) || !parcon->root) return;
    ParconCursor cursor(parcon->root);
    LoadList(cursor);
}

void ItemGenNode::LoadList(ParconCursor& cursor) {
    while (cursor.Next()) {
        if (!cursor.IsList()) continue;
        // Each entry gets a cursor of its own, so a key that reads too few or too many values
        // cannot shift the entries after it.
        ParconCursor key(cursor.GetList());
        LoadKey(key);
    }
}

// The probability is left out on purpose of the copy's meaning: it weighs a node against its
// siblings, so each child states its own.
void ItemGenNode::InheritFrom(const ItemGenNode& parent) {
    typeName = parent.typeName;
    itemType = parent.itemType;
    dispersion[0] = parent.dispersion[0];
    dispersion[1] = parent.dispersion[1];
    maxFactor = parent.maxFactor;
    dispFactor = parent.dispFactor;
    specialProbability = parent.specialProbability;
}

// Takes ownership of the child and fills it from the cursor. The settings are copied at this
// moment, so a key written in the parent after this child's list no longer reaches the child.
void ItemGenNode::LoadChild(ParconCursor& cursor, std::unique_ptr<ItemGenNode> child) {
    // The tree is walked recursively: a file nested deeper than any real one is cut there.
    int depth = 0;
    for (const ItemGenNode* node = this; node; node = node->pParent) ++depth;
    if (depth > kMaxDepth) {
        if (appLog)
            appLog->Printf("Random item definitions nested deeper than %d levels: the rest is skipped\n", kMaxDepth);
        return;
    }
    // Set before the child's list is read, because the depth count of its own children climbs
    // through this link.
    child->pParent = this;
    child->InheritFrom(*this);
    if (NextIsAtom(cursor)) {
        const char* name = cursor.NextString(true, "");
        // Type names grow along the path: a child "b" under "a" becomes "a_b", and the joined name
        // is what gets looked up. A child without a name keeps the inherited name and type.
        child->typeName = child->typeName.empty() ? std::string(name) : child->typeName + "_" + name;
        child->itemType = ItemTypeFromName(child->typeName.c_str(), false);
    }
    child->LoadList(cursor);
    children.push_back(std::move(child));
}

bool ItemGenNode::LoadKey(ParconCursor& cursor) {
    static constexpr ParconKey<ItemGenNode> kKeys[] = {
        {"parent", [](ItemGenNode& o, ParconCursor& c) { o.LoadChild(c, std::make_unique<ItemGenNode>()); }},
        {"child", [](ItemGenNode& o, ParconCursor& c) { o.LoadChild(c, std::make_unique<ItemGenLeaf>()); }},
        {"probability", [](ItemGenNode& o, ParconCursor& c) { o.probability = c.NextFloat(true, 0); }},
        {"dispersion",
         [](ItemGenNode& o, ParconCursor& c) {
             o.dispersion[0] = c.NextFloat(true, 0);
             o.dispersion[1] = c.NextFloat(true, 0);
         }},
        {"maxFactor", [](ItemGenNode& o, ParconCursor& c) { o.maxFactor = c.NextFloat(true, 0); }},
        {"dispFactor", [](ItemGenNode& o, ParconCursor& c) { o.dispFactor = c.NextFloat(true, 0); }},
        {"specialProbability", [](ItemGenNode& o, ParconCursor& c) { o.specialProbability = c.NextFloat(true, 0); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    return ReadParconKey(kKeys, *this, cursor.ListName(), cursor);
}

// Draws one matching template from this subtree, or gives null. A template that has children acts
// only as a group and is not picked itself. There is no way back up: if the drawn child finds
// nothing beneath it, the whole pick is null even though a sibling might have matched.
ItemGenLeaf* ItemGenNode::PickWeighted(float level, uint32_t type, const char* file) {
    if (children.empty()) {
        if (!(flags & kTemplate)) return nullptr;
        float clamped = level;
        if (!MatchesFilter(clamped, type, file)) return nullptr;
        // Kept for PickAndRoll, since a template asked for by name may have had the level moved
        // into its own interval.
        chosenLevel = clamped;
        return static_cast<ItemGenLeaf*>(this);
    }
    // The selection lives in the children's scratch flags: a pick allocates nothing.
    float sum = 0;
    ItemGenNode* last = nullptr;
    for (const std::unique_ptr<ItemGenNode>& child : children) {
        // The flags stay valid through the draw below because the recursion writes only to deeper
        // levels. For the same reason two picks on one tree must not overlap.
        child->selected = child->MatchesFilter(level, type, file) ? 1 : 0;
        if (!child->selected) continue;
        sum += child->probability;
        last = child.get();
    }
    if (!last) return nullptr;
    const float r = RandomFloat(0, sum);
    float running = 0;
    for (const std::unique_ptr<ItemGenNode>& child : children) {
        if (!child->selected) continue;
        running += child->probability;
        // With weights 1, 3 and 4 and a draw of 3.5 the running total goes 1, 4, so the second
        // child is taken.
        if (running >= r) return child->PickWeighted(level, type, file);
    }
    // Rounding can leave the running total a hair below the draw: the last one is meant.
    return last->PickWeighted(level, type, file);
}

void ItemGenNode::DumpText(std::string& out, int indent) const {
    out.append(static_cast<size_t>(indent), ' ');
    out += ItemTypeToName(itemType, false);
    out += '\n';
    for (const std::unique_ptr<ItemGenNode>& child : children) child->DumpText(out, indent + 2);
}

bool ItemGenNode::SaveDump(const char* path) const {
    if (!path) return false;
    std::string text;
    DumpText(text, 0);
    return SaveTextFile(path, text);
}

// ---- templates ----

void ItemGenLeaf::Clear() {
    for (Special& special : specials) special.weight = 0;
    specialKind = kSpecialNone;
    require.characteristic = kCharNone;
}

// Under a plain group the template keeps its own defaults; only a template parent has these fields
// to hand down. The file is not copied, so each template names its own.
void ItemGenLeaf::InheritFrom(const ItemGenNode& parent) {
    ItemGenNode::InheritFrom(parent);
    const auto* leaf = dynamic_cast<const ItemGenLeaf*>(&parent);
    if (!leaf) return;
    std::copy(std::begin(leaf->specials), std::end(leaf->specials), specials);
    specialKind = leaf->specialKind;
    std::copy_n(leaf->value, 2, value);
    std::copy_n(leaf->value2, 2, value2);
    require = leaf->require;
    std::copy_n(leaf->price, 2, price);
    std::copy_n(leaf->occur, 2, occur);
    std::copy_n(leaf->durability, 2, durability);
    std::copy_n(leaf->limit, 2, limit);
    std::copy_n(leaf->quantity, 2, quantity);
    priceByDur = leaf->priceByDur;
}

bool ItemGenLeaf::LoadKey(ParconCursor& cursor) {
    static constexpr ParconKey<ItemGenLeaf> kKeys[] = {
        {"special",
         [](ItemGenLeaf& o, ParconCursor& c) {
             const int32_t property = PropertyFromName(c.NextString(true, ""));
             const float from = static_cast<float>(c.NextInt(true, 0));
             const float to = static_cast<float>(c.NextInt(true, 0));
             const float weight = OptionalNumber(c, 1.0f);
             // The values are read before the name is checked, and an unknown name is then
             // ignored, which also keeps the array index in range. Naming a property again
             // replaces its range and weight.
             if (property >= 0 && property < kPropCount) o.specials[property] = {from, to, weight};
         }},
        {"property",
         [](ItemGenLeaf& o, ParconCursor& c) {
             o.specialKind = SpecialKindFromName(c.NextString(true, ""));
             o.value[0] = c.NextInt(true, 0);
             // A single number makes a fixed value. The second pair is optional too, and when it
             // is absent the inherited one stays.
             o.value[1] = OptionalInt(c, o.value[0]);
             if (c.list && c.index + 1 < c.list->Count()) {
                 o.value2[0] = c.NextInt(false, 0);
                 o.value2[1] = OptionalInt(c, o.value2[0]);
             }
         }},
        {"require",
         [](ItemGenLeaf& o, ParconCursor& c) {
             o.require.characteristic = CharacteristicFromName(c.NextString(true, ""));
             o.require.from = c.NextInt(true, 0);
             o.require.to = OptionalInt(c, o.require.from);
             o.require.threshold = OptionalNumber(c, 0);
         }},
        {"occur",
         [](ItemGenLeaf& o, ParconCursor& c) {
             const float a = c.NextFloat(true, 0);
             const float b = c.NextFloat(true, 0);
             // The two numbers are fractions of the interval held so far, not absolute levels: 0.5
             // and 1 inside an inherited 0.2 to 0.6 give 0.4 to 0.6. A second entry in the same
             // list therefore narrows the result of the first.
             const float lo = o.occur[0], width = o.occur[1] - o.occur[0];
             o.occur[0] = lo + a * width;
             o.occur[1] = lo + b * width;
         }},
        {"durablity",
         [](ItemGenLeaf& o, ParconCursor& c) {
             o.durability[0] = c.NextFloat(true, 0);
             o.durability[1] = OptionalNumber(c, o.durability[0]);
         }},
        {"limit",
         [](ItemGenLeaf& o, ParconCursor& c) {
             o.limit[0] = c.NextFloat(true, 0);
             o.limit[1] = c.NextFloat(true, 0);
         }},
        {"price",
         [](ItemGenLeaf& o, ParconCursor& c) {
             const int32_t from = c.NextInt(true, 0);
             o.price[0] = static_cast<float>(from);
             o.price[1] = static_cast<float>(OptionalInt(c, from));
         }},
        {"quantity",
         [](ItemGenLeaf& o, ParconCursor& c) {
             o.quantity[0] = c.NextInt(true, 0);
             o.quantity[1] = c.NextInt(true, 0);
         }},
        {"file", [](ItemGenLeaf& o, ParconCursor& c) { o.file = c.NextString(true, ""); }},
        {"priceByDur", [](ItemGenLeaf& o, ParconCursor& c) { o.priceByDur = c.NextFloat(true, 0); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    // The template's own keys are tried first; whatever they do not know goes to the common ones.
    if (ReadParconKey(kKeys, *this, cursor.ListName(), cursor)) return true;
    return ItemGenNode::LoadKey(cursor);
}

// Tests the template against level, type and file. Being asked for by name, through its file or,
// for a template without one, through an exact subtype, lifts the level restriction: the level is
// moved into the interval instead of being refused, so 0.8 becomes 0.5 for an interval of 0.3 to
// 0.5.
bool ItemGenLeaf::MatchesFilter(float& level, uint32_t type, const char* askedFile) const {
    bool byName = false;
    if (askedFile && *askedFile) {
        if (!file.empty()) {
            if (!EqualNoCase(askedFile, file)) return false;
            byName = true;
        } else {
            byName = ItemSubtypeBits(type) != 0 && type == itemType;
        }
    }
    if (byName)
        level = ClampInto(level, occur[0], occur[1]);
    else if (!(occur[0] <= level && level <= occur[1]))
        return false;
    return MatchesType(type);
}

void ItemGenLeaf::DumpText(std::string& out, int indent) const {
    if (!file.empty()) {
        out.append(static_cast<size_t>(indent), ' ');
        out += '<';
        out += file;
        out += ">   ";
    }
    // The base writes the indent again, so the type name stands further right, after the file
    // name.
    ItemGenNode::DumpText(out, indent);
}

float ItemGenLeaf::PlaceInInterval(float level) const {
    const float width = occur[1] - occur[0];
    // An interval without width has one place: its start.
    return width != 0 ? (level - occur[0]) / width : 0.0f;
}

// Fills the roll from the level's place t in the interval. Q and the template's maxFactor tilt the
// draws upward, M raises the chance and size of the special property, and T is the Q from which
// that property is certain; a negative T turns this off. A level outside the interval leaves the
// roll untouched.
void ItemGenLeaf::Roll(ItemRoll& roll, float level, float Q, float T, float M) const {
    float filterLevel = level;
    if (!MatchesFilter(filterLevel, 0, nullptr)) return;
    const float q2 = Q * maxFactor;
    const float t = PlaceInInterval(level);

    // The quality q is spread around the point that t marks between the limits and stays within
    // them; with a dispFactor of 0 it is exactly that point.
    const float q =
        ClampedDispersion(limit[0], limit[1], limit[0], limit[1], limit[0] + (limit[1] - limit[0]) * t, dispFactor, q2);
    float qs = q;

    roll.specialKind = kSpecialNone;
    if (specialKind != kSpecialNone) {
        roll.specialKind = specialKind;
        // The second pair is an offset on top of the rolled value, so its maximum is taken off the
        // first range to keep the sum within value[1]. With 10 to 20 and offsets 2 to 4, w1 is 6:
        // q = 1 gives 16 and 20, q = 0.5 gives 13 and 16.
        const double w1 = (static_cast<double>(value[1]) - value[0]) - value2[1];
        const double w2 = static_cast<double>(value2[1]) - value2[0];
        const int32_t r1 = NearestDown(w1 * q);
        // The quality is recomputed from the rounded step, so requirement and price follow the
        // value the item really has.
        if (w1 != 0) qs = static_cast<float>(r1 / w1);
        roll.value = TruncToInt(static_cast<double>(value[0]) + r1);
        roll.value2 = TruncToInt(static_cast<double>(roll.value) + value2[0] + w2 * q);
    }

    roll.requireChar = kCharNone;
    if (require.characteristic != kCharNone && require.threshold <= qs) {
        roll.requireChar = require.characteristic;
        roll.requireValue = TruncToInt(require.from + (static_cast<double>(require.to) - require.from) * qs);
    }

    // A draw of its own around t, so durability can turn out high on an item of low quality.
    if (durability[1] != 0)
        roll.maxDurability =
            NearestDown(ClampedDispersion(durability[0], durability[1], durability[0], durability[1],
                                          durability[0] + (durability[1] - durability[0]) * t, dispFactor, q2));

    const float probability = T >= 0 && Q >= T ? 1.0f : specialProbability;
    roll.propertyKind = kPropNone;
    if (probability >= 0.9999f || RandomFloat(0, 1) < M * probability) {
        float total = 0;
        for (const Special& special : specials)
            if (special.weight > 0) total += special.weight;
        if (total > 0) {
            const float r = RandomFloat(0, total);
            float running = 0;
            int chosen = -1;
            for (int i = 0; i < kPropCount; ++i) {
                if (specials[i].weight <= 0) continue;
                running += specials[i].weight;
                // The last property with a weight stays chosen if rounding leaves the running
                // total below the draw. A positive total guarantees at least one, so the index is
                // never -1 after the loop.
                chosen = i;
                if (running >= r) break;
            }
            const Special& special = specials[chosen];
            roll.propertyKind = chosen;
            // The limits narrow the property's range as well: 10 to 50 with limits 0.25 to 0.75
            // leaves 20 to 40, and t = 0.5 centres the draw on 30.
            const float lo = special.from + (special.to - special.from) * limit[0];
            const float w = (special.to - special.from) * (limit[1] - limit[0]);
            roll.propertyValue = NearestDown(ClampedDispersion(lo, lo + w, lo, lo + w, lo + w * t, dispFactor, q2 * M));
        }
    }

    if (quantity[1] > 0) {
        // The window the quantity is drawn from slides up and widens with t: 0 to 0.05 of the
        // range at t = 0, 0.4 to 0.6 at 0.5, 0.65 to 1 at 1.
        const double a = 0.95 - 0.3 * t;
        const double low = t * a;
        const double high = low + 1 - a;
        double span = static_cast<double>(quantity[1]) - quantity[0];
        // Can carry the amount past quantity[1]: level 0.5 and Q = 2 make the range three times as
        // wide.
        if (q2 > 1) span = (1 + static_cast<double>(level)) * Q * span;
        roll.quantity = RandomInt(TruncToInt(quantity[0] + low * span), TruncToInt(quantity[0] + high * span));
    }

    roll.price = TruncToInt(price[0] + (static_cast<double>(price[1]) - price[0]) * qs);
    // priceByDur is the durability at which the listed price holds: a price of 100 with priceByDur
    // 50 and durability 60 becomes 120.
    if (priceByDur != 0 && roll.maxDurability != 0)
        roll.price = TruncToInt(roll.price * (static_cast<double>(roll.maxDurability) / priceByDur));

    roll.itemType = static_cast<int32_t>(itemType);
}

// ---- the root ----

void ItemGenerator::Clear() {
    std::fill(std::begin(priceModifier), std::end(priceModifier), 0);
    identifyPrice = 0;
    ItemGenNode::Clear();
}

bool ItemGenerator::LoadKey(ParconCursor& cursor) {
    static constexpr ParconKey<ItemGenerator> kKeys[] = {
        {"priceModifier",
         [](ItemGenerator& o, ParconCursor& c) {
             const int32_t property = PropertyFromName(c.NextString(true, ""));
             const int32_t modifier = c.NextInt(true, 0);
             if (property >= 0 && property < kPropCount) o.priceModifier[property] = modifier;
         }},
        {"identifyPrice", [](ItemGenerator& o, ParconCursor& c) { o.identifyPrice = c.NextInt(true, 0); }},
        {"mainDispFactor", [](ItemGenerator& o, ParconCursor& c) { o.mainDispFactor = c.NextFloat(true, 0); }},
        {"mainDispRange", [](ItemGenerator& o, ParconCursor& c) { o.mainDispRange = c.NextFloat(true, 0); }},
        {"mainDispRangeLimMin",
         [](ItemGenerator& o, ParconCursor& c) { o.mainDispRangeLimMin = c.NextFloat(true, 0); }},
        {"mainDispRangeLimMax",
         [](ItemGenerator& o, ParconCursor& c) { o.mainDispRangeLimMax = c.NextFloat(true, 0); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    if (ReadParconKey(kKeys, *this, cursor.ListName(), cursor)) return true;
    return ItemGenNode::LoadKey(cursor);
}

// The global is written even when the file could not be read, and then receives the member's
// current value.
void ItemGenerator::LoadDefinitions(const char* path, const Parcon::FileOpener& opener) {
    LoadFile(path, opener);
    ::identifyPrice = identifyPrice;
}

ItemGenLeaf* ItemGenerator::PickAndRoll(ItemRoll& roll, float level, float Q, uint32_t type, const char* file, float T,
                                        float M) {
    ItemGenLeaf* leaf = PickWeighted(level, type, file);
    // A pick can end in a group with nothing suitable in it, so one fresh draw is made before
    // giving up.
    if (!leaf) leaf = PickWeighted(level, type, file);
    // Uses the level stored by the pick; the one passed in may lie outside the interval, and Roll
    // would then do nothing.
    if (leaf) leaf->Roll(roll, leaf->chosenLevel, Q, T, M);
    return leaf;
}

// Makes a new item, or gives null when no template fits, the template has no file, or the file
// does not yield an item. The level is first spread by up to mainDispRange to either side within
// the two range limits, evenly tilted since k is 1.
Item* ItemGenerator::Generate(float level, LocationView* location, float Q, uint32_t type, const char* file, float T,
                              float M) {
    const float lvl = ClampedDispersion(level - mainDispRange, level + mainDispRange, mainDispRangeLimMin,
                                        mainDispRangeLimMax, level, mainDispFactor, 1);
    ItemRoll roll;
    ItemGenLeaf* leaf = PickAndRoll(roll, lvl, Q, type, file, T, M);
    if (!leaf || leaf->file.empty()) return nullptr;
    GameObject* object = nullptr;
    if (location && location->Objects()) {
        object = location->Objects()->CreateObject(leaf->file.c_str(), nullptr, false);
    } else if (const char* dot = std::strrchr(leaf->file.c_str(), '.')) {
        // No location to make it in: the factory's class for the extension, loaded the same way.
        if (ObjectConstructor construct = FindObjectClass(dot + 1)) {
            // Held by a smart pointer while loading, so an exception there does not leak the
            // object.
            std::unique_ptr<GameObject> made(construct());
            made->Load(leaf->file.c_str(), false);
            object = made.release();
        }
    }
    auto* item = dynamic_cast<Item*>(object);
    // Both the class and the kind flag must say item; anything else that was made is destroyed
    // here.
    if (!item || !(item->kind & kKindItem)) {
        delete object;
        return nullptr;
    }
    item->ApplyRoll(roll);
    return item;
}

// Gives an existing item new values in place. Its own type and file steer the pick, so a template
// with that file accepts a level outside its interval by clamping it. Unlike Generate it does not
// spread the level first, and on failure the item is unchanged.
bool ItemGenerator::Reroll(Item* item, float level, float Q, float T, float M) {
    if (!item) return false;
    ItemRoll roll;
    if (!PickAndRoll(roll, level, Q, item->ItemType(), item->ClassFile(), T, M)) return false;
    item->ApplyRoll(roll);
    return true;
}

// Adds modifier times property value times the item's factor, then rounds: 1000 with modifier 20,
// value 7 and factor 1 is 1140, rounded to 1100. An unidentified item is priced without its
// property unless always is set.
int32_t ItemGenerator::PriceWithProperty(const Item& item, int32_t basePrice, bool always) const {
    int32_t result = basePrice;
    if ((!item.Unidentified() || always) && item.PropertyKind() >= 0 && item.PropertyKind() < kPropCount)
        result = TruncToInt(basePrice + static_cast<double>(priceModifier[item.PropertyKind()]) * item.PropertyValue() *
                                            item.specialPriceFactor);
    return RoundPrice(result);
}
