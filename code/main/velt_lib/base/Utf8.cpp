/*
 * Decodes UTF-8 into 16-bit units and encodes single units back. Both decoders step through text
 * with ReadUtf8Sequence, which reports the value, the bytes used and how sound the sequence is;
 * Utf8ToUtf16 accepts complete sequences, while DecodeUtf8Strict asks for well-formed ones.
 */
#include "base/Utf8.h"

#include <cstdint>

namespace {

// Stops at 5, so the leads 0xF8 to 0xFF all count as five-byte ones.
int LeadingOnes(unsigned char c) {
    int n = 0;
    while (n < 5 && (c & (0x80 >> n))) ++n;
    return n;
}

}  // namespace

Utf8Sequence ReadUtf8Sequence(const unsigned char* p, size_t available) {
    Utf8Sequence s;
    if (available == 0) return s;
    unsigned char lead = p[0];
    int n = LeadingOnes(lead);
    if (n == 0) {
        s.value = lead;
        s.length = 1;
        s.complete = s.wellFormed = true;
        return s;
    }
    int k = 1;
    while (k < n && static_cast<size_t>(k) < available && (p[k] & 0x80)) ++k;
    s.length = k;
    if (k < n) return s;
    s.complete = true;
    // Drops the length bits of the lead. For C3 A9, n is 2, the lead leaves 3, and (3 << 6) | 0x29
    // gives 0xE9.
    uint32_t value = lead & (0x7Fu >> n);
    bool continuations = true;
    for (int j = 1; j < n; ++j) {
        value = (value << 6) | (p[j] & 0x3Fu);
        continuations = continuations && (p[j] & 0xC0) == 0x80;
    }
    s.value = value;
    // Indexed by n: a smaller value is over-long, as C0 80 is for 0.
    static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    s.wellFormed = continuations && n >= 2 && n <= 4 && value >= kSmallest[n] && value <= 0x10FFFF &&
                   !(value >= 0xD800 && value <= 0xDFFF);
    return s;
}

int Utf8ToUtf16(const char* text, uint16_t* out, int maxCount) {
    int i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p && (maxCount < 0 || i < maxCount)) {
        Utf8Sequence s = ReadUtf8Sequence(p, SIZE_MAX);
        if (s.complete) out[i++] = static_cast<uint16_t>(s.value);
        // At least 1 here, so the loop always advances.
        p += s.length;
    }
    out[i] = 0;
    return i;
}

int Utf8SequenceLength(const char* text) {
    if (!text || !*text) return 0;
    return ReadUtf8Sequence(reinterpret_cast<const unsigned char*>(text), SIZE_MAX).length;
}

int DecodeUtf8Strict(const char* text, size_t size, uint16_t* out, int maxCount) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t end = 0;
    while (end < size && p[end]) ++end;
    int n = 0;
    for (size_t i = 0; i < end && n < maxCount;) {
        Utf8Sequence s = ReadUtf8Sequence(p + i, end - i);
        if (!s.wellFormed) {
            // One byte only, so a good sequence starting just after a bad lead is still found.
            ++i;
            continue;
        }
        // A character beyond 16 bits writes nothing but is still stepped over whole.
        if (s.value <= 0xFFFF) out[n++] = static_cast<uint16_t>(s.value);
        i += static_cast<size_t>(s.length);
    }
    return n;
}

void AppendUtf8(std::string& out, uint16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
