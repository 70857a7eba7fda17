#pragma once
// The one UTF-8 decoder. The engine's own text (fonts, localised texts, titles) reads sequences the way
// the original program did: the lead byte's leading ones give the length, continuation bytes are any
// bytes with the high bit, and characters beyond 16 bits keep their low 16 bits. Typed text from the
// system takes only well-formed sequences of 16-bit characters.

#include <cstddef>
#include <cstdint>
#include <string>

struct Utf8Sequence {
    uint32_t value = 0;       // the sequence's bits (when complete)
    int length = 0;           // bytes it takes; when broken, the bytes before the one that broke it
    bool complete = false;    // as many bytes as its lead asks for
    bool wellFormed = false;  // complete, and a form UTF-8 allows: no over-long form, no surrogate half,
                              // at most U+10FFFF, continuation bytes 10xxxxxx
};

// The sequence at p, reading at most available bytes (stops early at a byte without the high bit,
// so a terminated text may pass SIZE_MAX). A lone continuation byte is a one-byte sequence of its low
// six bits; length is 0 only when available is 0.
Utf8Sequence ReadUtf8Sequence(const unsigned char* p, size_t available);

// Decodes UTF-8 into 16-bit units ended by 0 (out must hold maxCount + 1 units; maxCount < 0: no
// limit). A broken sequence is dropped and decoding resumes at the byte that broke it. Returns the
// number of units written.
int Utf8ToUtf16(const char* text, uint16_t* out, int maxCount);
// The byte length of the sequence at text (up to the byte that breaks it); 0 at the end.
int Utf8SequenceLength(const char* text);
// Well-formed 16-bit characters only, from at most size bytes (the text need not be terminated; a 0
// ends it): broken and over-long sequences are skipped a byte at a time, characters beyond 16 bits
// and surrogate halves are left out. Writes at most maxCount units; returns how many.
int DecodeUtf8Strict(const char* text, size_t size, uint16_t* out, int maxCount);
// Appends the UTF-8 form of one 16-bit character (one to three bytes).
void AppendUtf8(std::string& out, uint16_t c);
