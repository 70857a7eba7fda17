#pragma once
// The game's random numbers: once the game has started, a fixed table of fractions read from
// "data\config\random.bin", walked round-robin from an offset taken at loading; before that, or without
// the file, the runtime generator.

#include <cstdint>
#include <vector>

// The runtime generator: 15-bit results (0..kRandMax) like the original platform's, which the particle
// systems and others rely on; seeded once at start-up.
constexpr int kRandMax = 32767;
void SeedRand(uint32_t seed);
int Rand();

class RandomTable {
public:
    RandomTable() = default;
    ~RandomTable() { Free(); }

    // Replaces the table with the file's little-endian floats (size / 4 of them), read from the disk (not
    // from archives), and shifts them by the current time. A missing or empty file leaves the table empty.
    void Load(const char* path);
    void Free();
    // Every value becomes the fraction of value + seconds, so each run walks the table from elsewhere.
    void Reseed(double seconds);
    // A table of given values for tools and tests (no shift applied); the next value is the first.
    void SetValues(std::vector<float> newValues);

    // From a to b, the nearest integer (an exact half rounds down); a when b <= a, 0 when empty.
    int NextInt(int a, int b);
    float NextFloat(float a, float b);

    int Count() const { return static_cast<int>(values.size()); }
    int Index() const { return index; }

private:
    float Next();

    std::vector<float> values;
    int index = -1;  // the value to use next; -1 until a table is loaded
};

extern RandomTable randomTable;

// An integer from a to b, both included; 0 when b < a without a table (a with one).
int RandomInt(int a, int b);
// A number from a to b.
float RandomFloat(float a, float b);
