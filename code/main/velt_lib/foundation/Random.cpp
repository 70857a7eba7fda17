#include "foundation/Random.h"

#include <cmath>

#include "foundation/Clock.h"
#include "foundation/FileStream.h"

RandomTable randomTable;

namespace {
// One state per thread, as the original runtime kept it: a worker thread never disturbs the main
// thread's sequence.
thread_local uint32_t randState = 1;
}  // namespace

void SeedRand(uint32_t seed) { randState = seed; }

int Rand() {
    // The linear congruential generator of the original platform's runtime: same range, same sequence.
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFF);
}

void RandomTable::Load(const char* path) {
    Free();
    FileStream file;
    file.Open(path, 'r');
    if (file.GetError() != kStreamOk) return;
    int count = file.Size() / 4;
    if (count == 0) return;
    values.resize(static_cast<size_t>(count));
    for (float& value : values) value = file.ReadF32();
    if (file.GetError() != kStreamOk) {
        Free();
        return;
    }
    index = 0;
    Reseed(GetTime());
}

void RandomTable::Free() {
    values.clear();
    values.shrink_to_fit();
    index = -1;
}

void RandomTable::Reseed(double seconds) {
    float t = static_cast<float>(seconds);
    for (float& value : values) {
        value = value + t;
        value = value - std::floor(value);
        // A non-finite value from the file would stay non-finite; such a table entry is taken as 0.
        if (!std::isfinite(value) || value >= 1.0f || value < 0.0f) value = 0.0f;
    }
}

void RandomTable::SetValues(std::vector<float> newValues) {
    values = std::move(newValues);
    index = values.empty() ? -1 : 0;
}

float RandomTable::Next() {
    float value = values[static_cast<size_t>(index)];
    if (++index >= static_cast<int>(values.size())) index = 0;
    return value;
}

int RandomTable::NextInt(int a, int b) {
    if (b <= a) return a;
    if (values.empty()) return 0;
    double x = a + (static_cast<double>(b) - a) * Next();
    double down = std::floor(x);
    double up = std::ceil(x);
    return static_cast<int>(x - down <= up - x ? down : up);
}

float RandomTable::NextFloat(float a, float b) {
    if (b <= a) return a;
    if (values.empty()) return 0.0f;
    return a + (b - a) * Next();
}

int RandomInt(int a, int b) {
    if (randomTable.Count() > 0) return randomTable.NextInt(a, b);
    if (b < a) return 0;
    if (a == b) return a;
    // 64-bit span: a range as wide as the int type does not overflow.
    int64_t span = static_cast<int64_t>(b) - a + 1;
    return static_cast<int>(a + Rand() % span);
}

float RandomFloat(float a, float b) {
    if (randomTable.Count() > 0) return randomTable.NextFloat(a, b);
    if (b < a) return 0.0f;
    // Two draws give 30 bits, so the result is not limited to 32768 steps.
    double fraction = (static_cast<double>(Rand()) * (kRandMax + 1) + Rand()) / ((kRandMax + 1.0) * (kRandMax + 1.0));
    return static_cast<float>(a + (static_cast<double>(b) - a) * fraction);
}
