#pragma once
// A player who looks at the screen before choosing: the player script saves a shot and writes "menu shot
// FILE" to the log while a teleport's destination menu may be up; the test finds a destination row in that
// picture by its colour and appends a click on it to the replay file, as a player's hand would.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "TitlePicture.h"
#include "support/ImageFixtures.h"

namespace menu_choice {

// The destination rows' text colour.
constexpr uint32_t kDestinationRow = 0xCCDDFF;

// The centre of the topmost row drawn in the colour (its pixels within a text line's height of the first
// one found), when the picture shows at least a word of it.
inline bool FindRow(const Bitmap& shot, uint32_t rgb, int* x, int* y) {
    const auto matches = [&](int px, int py) {
        const uint32_t c = fixtures::PixelAt(shot, uint32_t(px), uint32_t(py));
        for (int shift : {16, 8, 0})
            if (std::abs(int(c >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > 12) return false;
        return true;
    };
    int top = -1;
    for (int py = 0; py < title::kHeight && top < 0; ++py)
        for (int px = 0; px < title::kWidth; ++px)
            if (matches(px, py)) {
                top = py;
                break;
            }
    if (top < 0) return false;
    long sumX = 0, sumY = 0, count = 0;
    for (int py = top; py < std::min(top + 16, title::kHeight); ++py)
        for (int px = 0; px < title::kWidth; ++px)
            if (matches(px, py)) {
                sumX += px;
                sumY += py;
                ++count;
            }
    if (count < 8) return false;
    *x = int(sumX / count);
    *y = int(sumY / count);
    return true;
}

// Reads the log as it grows: each new "menu shot FILE" line with a destination row in its picture gets a
// click on that row appended to the replay file. Answers false, so that it can stand as a run's signal
// condition.
struct Chooser {
    std::string replay;
    size_t read = 0;
    int clicks = 0;
    bool operator()(const std::string& output) {
        for (size_t at; (at = output.find("menu shot ", read)) != std::string::npos;) {
            const size_t end = output.find('\n', at);
            if (end == std::string::npos) break;
            read = end;
            const title::BitmapPtr shot = title::LoadRgb(output.substr(at + 10, end - at - 10).c_str());
            int x = 0, y = 0;
            if (!shot || !FindRow(*shot, kDestinationRow, &x, &y)) continue;
            std::ofstream(replay, std::ios::app) << "0 click left " << x << ' ' << y << '\n';
            ++clicks;
        }
        return false;
    }
};

}  // namespace menu_choice
