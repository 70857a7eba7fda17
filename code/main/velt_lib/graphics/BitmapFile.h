#pragma once
// Image files: the readers of BMP, TGA, VQM and JPEG, the TGA writer, and the loader that makes a
// self-contained bitmap from a file.
//
// A reader is called twice. Without a block it clears the bitmap, fills its format and size, leaves the
// stream where it was and answers the bytes the caller must provide for the palette and all levels; 0
// means the stream holds no image of this kind (or none that can be read), and the stream is then left
// where it was too. Called again from the same position with a block of that size, it fills the bitmap
// with its palette and levels inside the block and answers the same size (0 when the data turn out bad;
// the caller frees the block). The image is the whole stream: positions in the file are absolute. Rows are
// always top row first, padded to 8 bytes; a palette takes the block's first 1024 bytes.

#include <cstddef>
#include <cstdint>

#include "graphics/BitmapOps.h"

class DataStream;

using BitmapReader = uint32_t (*)(DataStream* stream, Bitmap* pBitmap, void* block);

uint32_t ReadBmp(DataStream* stream, Bitmap* pBitmap, void* block);
uint32_t ReadTga(DataStream* stream, Bitmap* pBitmap, void* block);
uint32_t ReadVqm(DataStream* stream, Bitmap* pBitmap, void* block);
uint32_t ReadJpeg(DataStream* stream, Bitmap* pBitmap, void* block);

// Writes level `level` of the bitmap as a TGA file: 8-bit palette form for palette bitmaps at 8 bits, else
// true colour at 16 (1-5-5-5), 24 or 32 bits (bits 0: the bitmap's own depth). False for a missing or empty
// level, a block format, a conversion that is not possible, or when the stream reports an error after
// the writes (a short write).
bool WriteTga(DataStream* stream, const Bitmap* pBitmap, uint32_t level, uint32_t bits);

// Runs a reader's two calls on the stream: answers an engine allocation (FreeMemory releases it) of
// headroom bytes followed by the image's block, with the bitmap's pointers into it, or null when the
// reader declines either call.
void* ReadImage(DataStream* stream, BitmapReader reader, Bitmap* pBitmap, size_t headroom);

// Reads a VQM, BMP or TGA file (tried in this order) into one engine allocation: the descriptor first,
// its data behind it; FreeMemory releases it. Fatal errors "Could not open ..." and "Could not load
// bitmap file ...".
Bitmap* LoadBitmapFile(const char* path);
