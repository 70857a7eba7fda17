/*
 * Loads an image file by trying three format readers in turn, and returns the Bitmap header and
 * its image data in one memory block.
 */
#include "graphics/BitmapFile.h"

#include <new>

#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/Memory.h"

void* ReadImage(DataStream* stream, BitmapReader reader, Bitmap* pBitmap, size_t headroom) {
    uint32_t size = reader(stream, pBitmap, nullptr);
    if (size == 0) return nullptr;
    auto* block = static_cast<uint8_t*>(AllocMemory(headroom + size));
    // The first call, without a buffer, only gave the size; a different result now counts as
    // failure.
    if (reader(stream, pBitmap, block + headroom) != size) {
        FreeMemory(block);
        return nullptr;
    }
    return block;
}

Bitmap* LoadBitmapFile(const char* path) {
    DataFile file;
    file.Open(path, 'r');
    if (file.GetError() != kStreamOk) Fatal("Could not open \"%s\".", path);
    for (BitmapReader reader : {ReadVqm, ReadBmp, ReadTga}) {
        Bitmap bitmap;
        void* block = ReadImage(&file, reader, &bitmap, sizeof(Bitmap));
        if (block) return new (block) Bitmap(bitmap);
        // The next reader must start at the beginning again.
        file.Seek(0);
    }
    Fatal("Could not load bitmap file \"%s\".", path);
}
