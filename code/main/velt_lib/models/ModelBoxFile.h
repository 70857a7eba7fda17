#pragma once
// The .box files beside model descriptions and their animations, little-endian:
// - a model's: two 32-bit words (not used), then the box: min x, y, z, max x, y, z as floats;
// - an animation's: a 32-bit count, a 32-bit word, then count boxes of six floats each, the model's box
//   at equal steps of the animation, first and last included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "models/CoreModel.h"

// From the bytes of a file. False (nothing written) when it is too short to hold a box.
bool ParseModelBox(const uint8_t* data, size_t size, ModelBox* pBox);
// Boxes beyond what the bytes hold are not read: the count is bounded by the size.
void ParseAnimBoxes(const uint8_t* data, size_t size, std::vector<ModelBox>* pBoxes, uint32_t* pWord);

std::string FormatModelBox(const ModelBox& box);
std::string FormatAnimBoxes(const std::vector<ModelBox>& boxes, uint32_t word);

// The box path of a file: up to its last '.', then ".box" (the whole path when it has none).
std::string BoxPathOf(const std::string& path);
