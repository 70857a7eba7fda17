/*
 * Converts between the bytes of .box files and ModelBox values. Reading and writing share one
 * layout, an 8-byte header followed by 24 bytes a box, so what a formatter produces its parser
 * takes back. Words are put together and split by shifts, which makes the result independent of
 * the machine's byte order and the data's alignment.
 */
#include "models/ModelBoxFile.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

float Float(const uint8_t* p) {
    // The bits are copied rather than cast, because reading a float through a pointer to another
    // type breaks the aliasing rules.
    uint32_t w = Word(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

ModelBox BoxAt(const uint8_t* p) {
    ModelBox box;
    box.min.Set(Float(p), Float(p + 4), Float(p + 8));
    box.max.Set(Float(p + 12), Float(p + 16), Float(p + 20));
    return box;
}

void PutWord(std::string* out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
}

void PutFloat(std::string* out, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    PutWord(out, w);
}

void PutBox(std::string* out, const ModelBox& box) {
    for (float f : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) PutFloat(out, f);
}

}  // namespace

bool ParseModelBox(const uint8_t* data, size_t size, ModelBox* pBox) {
    if (!data || size < 8 + 24) return false;
    *pBox = BoxAt(data + 8);
    return true;
}

void ParseAnimBoxes(const uint8_t* data, size_t size, std::vector<ModelBox>* pBoxes, uint32_t* pWord) {
    if (!data || size < 8) return;
    size_t count = Word(data);
    *pWord = Word(data + 4);
    // Only whole boxes count: 60 bytes leave 52 after the header, so at most 2 boxes are read and
    // the last 4 bytes are ignored.
    count = std::min(count, (size - 8) / 24);
    pBoxes->reserve(pBoxes->size() + count);
    for (size_t i = 0; i < count; ++i) pBoxes->push_back(BoxAt(data + 8 + 24 * i));
}

std::string FormatModelBox(const ModelBox& box) {
    std::string out;
    PutWord(&out, 0);
    PutWord(&out, 0);
    PutBox(&out, box);
    return out;
}

std::string FormatAnimBoxes(const std::vector<ModelBox>& boxes, uint32_t word) {
    std::string out;
    PutWord(&out, static_cast<uint32_t>(boxes.size()));
    PutWord(&out, word);
    for (const ModelBox& box : boxes) PutBox(&out, box);
    return out;
}

std::string BoxPathOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ".box";
}
