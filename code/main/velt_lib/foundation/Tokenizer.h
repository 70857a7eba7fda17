#pragma once
// The tokenizer of the line-oriented description files (cameras, backgrounds, materials, localised texts,
// particle generators), and the integer reading their loaders and Parcon's cursor share (real numbers:
// TextToDouble in foundation/Paths.h).

#include <cstddef>
#include <cstdint>

// Takes the next token of text into out and returns where the rest of the text begins: after a word, the
// delimiter that ended it; after a quoted string, the character after its closing quote; after a brace, the
// character after it. Returns null (out empty) when text is null or holds no further token.
// Tokens: blanks are bytes 1..32; "//" where a token would begin comments out the rest of the line; a double
// quote starts a string that runs to the next lone double quote ("" stands for one) or the end of the text;
// "{" and "}" stand alone; anything else is a word. Bytes from 0x80 up are ordinary characters.
// out receives at most outSize - 1 characters and is always terminated; a longer token is consumed whole but
// kept cut, so no text can write past the caller's buffer.
const char* NextToken(char* out, size_t outSize, const char* text);

template <size_t N>
inline const char* NextToken(char (&out)[N], const char* text) {
    return NextToken(out, N, text);
}

// The value of the decimal integer at the start of text, as the runtime's atoi read it: leading blanks, an
// optional sign, digits; wraps modulo 2^32 like the 32-bit original, so "4294967295" reads as -1 (colours are
// written so). Null or a text without digits gives 0.
int32_t TextToInt(const char* text);
