#pragma once
// Reads a fuzz input as a stream of values; past its end every read gives zero.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct FuzzReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // Four bytes, little-endian.
    uint32_t Word() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(Byte()) << (8 * i);
        return bits;
    }
    // Small values most of the time, any int now and then.
    int Int() {
        uint8_t b = Byte();
        return b < 250 ? b % 16 - 4 : static_cast<int>(Word());
    }
    // Any float, NaN and infinities included.
    float Float() {
        uint32_t bits = Word();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // -range..range in steps of range / 128.
    float Signed(float range) { return (static_cast<int>(Byte()) - 128) * range / 128.0f; }
    // Up to 11 bytes of text.
    std::string Text() {
        std::string text;
        for (uint8_t n = Byte() % 12; n > 0; --n) text += static_cast<char>(Byte());
        return text;
    }
};
