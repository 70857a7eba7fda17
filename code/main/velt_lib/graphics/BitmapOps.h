#pragma once
// Operations on the engine's image records (device_api/Bitmap.h): laying out, creating, converting,
// scaling, copying and filling bitmaps.

#include <cstddef>
#include <cstdint>

#include "device_api/Bitmap.h"

class PixelConverter;

// The largest block a bitmap may need (palette and all levels); larger images are refused.
inline constexpr uint64_t kMaxBitmapBytes = 0x7FFFFFFF;

// Fills the descriptor as CreateBitmap does and answers the block size it needs, or 0 (descriptor all
// zero) for a zero or too large size.
uint64_t LayoutBitmap(Bitmap* pBitmap, const PixelFormat& format, uint32_t width, uint32_t height, uint32_t levels);
// Points the palette (palette format: the block's first 1024 bytes) and the levels into block, the levels
// one after another in the order LayoutBitmap gave them.
void PlaceBitmapLevels(Bitmap* pBitmap, void* block);

// Fills the descriptor for width x height and up to levels mip levels (0 counts as 1; the chain ends at a
// level 1 pixel (block) wide or high). With allocate, also allocates the block for the palette and the
// levels with std::malloc (release it with std::free) and answers it; otherwise, or when width or height
// is 0 or the memory is short, answers null.
void* CreateBitmap(Bitmap* pBitmap, const PixelFormat& format, uint32_t width, uint32_t height, uint32_t levels,
                   bool allocate);

// Fills level 0 of dst from level 0 of src, resized by nearest neighbour. Without a converter both must
// have channel or palette formats of one pixel size. False, and nothing written, when a size is 0 or the
// formats do not allow it.
bool ScaleBitmap(Bitmap* pDst, const Bitmap* pSrc, const PixelConverter* pConverter);

void CopyPixels8(void* dst, const void* src, uint32_t count);
void CopyPixels16(void* dst, const void* src, uint32_t count);
void CopyPixels24(void* dst, const void* src, uint32_t count);
void CopyPixels32(void* dst, const void* src, uint32_t count);
// 16 bits write the value's low two bytes, 24 bits its low three (byte 0 first), 32 bits all of it.
void FillPixels16(void* dst, uint32_t value, uint32_t count);
void FillPixels24(void* dst, uint32_t value, uint32_t count);
void FillPixels32(void* dst, uint32_t value, uint32_t count);

// A new bitmap of one level in one engine allocation (descriptor first, pixels behind it; FreeMemory
// releases it) holding src converted to format and scaled to width x height (0: the source's size).
// Null when src cannot be converted to format (a palette or block destination, a block source).
Bitmap* ConvertBitmap(const Bitmap* pSrc, const PixelFormat& format, uint32_t width, uint32_t height);
// A new bitmap of one level, pixels zero, in one engine allocation (descriptor, pixels, then extraBytes zero
// bytes for the caller); FreeMemory releases it. Null for a zero or too large size.
Bitmap* NewBitmap(const PixelFormat& format, uint32_t width, uint32_t height, size_t extraBytes = 0);
// Copies src with its top left at (x, y) of dst, clipped to dst; both must have one pixel size of 2, 3 or
// 4 bytes, else nothing is copied.
void CopyBitmapRect(Bitmap* pDst, const Bitmap* pSrc, int32_t x, int32_t y);
// Fills a rectangle of dst, clipped, with a raw pixel value (2, 3 or 4 bytes per pixel only).
void FillBitmapRect(Bitmap* pDst, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value);
// The part of the rectangle (x, y, width, height) inside a bitmap of sx x sy, as SubBitmap takes it; false,
// and the rectangle unchanged, when nothing is left.
bool ClipRect(int32_t* pX, int32_t* pY, int32_t* pWidth, int32_t* pHeight, uint32_t sx, uint32_t sy);
// Makes out a view (owning nothing) of the clipped rectangle of src; 0 x 0 when nothing is left.
Bitmap* SubBitmap(Bitmap* pOut, const Bitmap* pSrc, int32_t x, int32_t y, int32_t width, int32_t height);
