#pragma once
// A player who looks at the screen before choosing: the player script saves a shot and writes "menu shot
// FILE" to the log while a teleport's destination menu may be up; the test finds a destination row in that
// picture by its colour and appends a click on it to the replay file, as a player's hand would.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TitlePicture.h"
#include "support/ImageFixtures.h"

namespace menu_choice {

// The destination rows' text colour.
constexpr uint32_t kDestinationRow = 0xCCDDFF;

// Each channel of the colour c within the tolerance of rgb's.
inline bool Near(uint32_t c, uint32_t rgb, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs(int(c >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > tolerance) return false;
    return true;
}

// A rectangle of a shot in pixels, right and bottom excluded.
struct Rect {
    int left, top, right, bottom;
};

// A rectangle of the 1024 x 768 design screen on a screen of the given size.
inline Rect Scaled(const Rect& r, int width, int height) {
    return {r.left * width / 1024, r.top * height / 768, r.right * width / 1024, r.bottom * height / 768};
}

// The pixels near the colour within the rectangle (clipped to the picture), and the box they fill (empty when
// none: right <= left).
struct Ink {
    int count = 0;
    Rect box{1 << 30, 1 << 30, -1, -1};
};
inline Ink InkIn(const Bitmap& shot, uint32_t rgb, Rect r, int tolerance = 24) {
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, int(shot.sx)), std::min(r.bottom, int(shot.sy))};
    Ink ink;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Near(fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)), rgb, tolerance)) {
                ++ink.count;
                ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x + 1),
                           std::max(ink.box.bottom, y + 1)};
            }
    return ink;
}

// Pale points (each channel lighter than least) standing out by 25 from what lies 4 pixels to either side, in a
// rectangle of the shot: a snowflake's soft dot, a raindrop's thin streak.
inline int PalePoints(const Bitmap& shot, Rect r, int least) {
    const auto light = [&](int x, int y) {
        const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
        return int(std::min({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}));
    };
    int count = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, int(shot.sy)); ++y)
        for (int x = std::max(r.left, 4); x < std::min(r.right, int(shot.sx) - 4); ++x) {
            const int l = light(x, y);
            count += l > least && l > light(x - 4, y) + 25 && l > light(x + 4, y) + 25;
        }
    return count;
}

// The centre of the topmost row (the lowest, with fromBottom) drawn in the colour (each channel within the
// tolerance) within the rectangle (screen pixels, y down, right and bottom excluded): its pixels within a text
// line's height of the first one found, when there are at least a word's worth of them.
inline bool FindRowFrom(const Bitmap& shot, uint32_t rgb, int left, int top, int right, int bottom, bool fromBottom,
                        int* x, int* y, int tolerance = 12) {
    const auto matches = [&](int px, int py) {
        return Near(fixtures::PixelAt(shot, uint32_t(px), uint32_t(py)), rgb, tolerance);
    };
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, int(shot.sx)), bottom = std::min(bottom, int(shot.sy));
    const auto rowHas = [&](int py) {
        for (int px = left; px < right; ++px)
            if (matches(px, py)) return true;
        return false;
    };
    int first = -1;
    if (fromBottom) {
        for (int py = bottom - 1; py >= top && first < 0; --py)
            if (rowHas(py)) first = py;
    } else {
        for (int py = top; py < bottom && first < 0; ++py)
            if (rowHas(py)) first = py;
    }
    if (first < 0) return false;
    const int from = fromBottom ? std::max(first - 15, top) : first;
    const int to = fromBottom ? first + 1 : std::min(first + 16, bottom);
    long sumX = 0, sumY = 0, count = 0;
    for (int py = from; py < to; ++py)
        for (int px = left; px < right; ++px)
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

inline bool FindRowIn(const Bitmap& shot, uint32_t rgb, int left, int top, int right, int bottom, int* x, int* y,
                      int tolerance = 12) {
    return FindRowFrom(shot, rgb, left, top, right, bottom, false, x, y, tolerance);
}

// The lowest row over the whole picture: a teleport's menu lists the destinations top down.
inline bool FindLastRow(const Bitmap& shot, uint32_t rgb, int* x, int* y) {
    return FindRowFrom(shot, rgb, 0, 0, int(shot.sx), int(shot.sy), true, x, y);
}

// The same over the whole picture.
inline bool FindRow(const Bitmap& shot, uint32_t rgb, int* x, int* y) {
    return FindRowIn(shot, rgb, 0, 0, int(shot.sx), int(shot.sy), x, y);
}

// Each whole line of the log from the mark on, read once past `read`: what follows the mark goes to use.
template <typename Use>
void ForNewLines(const std::string& output, const char* mark, size_t& read, Use use) {
    const size_t length = std::char_traits<char>::length(mark);
    for (size_t at; (at = output.find(mark, read)) != std::string::npos;) {
        const size_t end = output.find('\n', at + length);
        if (end == std::string::npos) break;
        read = end;
        use(output.substr(at + length, end - at - length));
    }
}

// Reads the log as it grows: each new "menu shot FILE" line with a destination row in its picture gets a
// click on that row appended to the replay file. Answers false, so that it can stand as a run's signal
// condition.
struct Chooser {
    std::string replay;
    size_t read = 0;
    int clicks = 0;
    bool operator()(const std::string& output) {
        ForNewLines(output, "menu shot ", read, [this](const std::string& file) {
            const title::BitmapPtr shot = title::LoadRgb(file.c_str());
            int x = 0, y = 0;
            if (!shot || !FindRow(*shot, kDestinationRow, &x, &y)) return;
            std::ofstream(replay, std::ios::app) << "0 click left " << x << ' ' << y << '\n';
            ++clicks;
        });
        return false;
    }
};

// A player's eye on any window: the player script saves a shot and writes a line "pick FILE RRGGBB LEFT TOP
// RIGHT BOTTOM [X Y | right]"; the topmost row of that colour within the rectangle (a little looser than a
// menu's rows: small text is blended into its ground) gets a click appended to the replay file and, when a
// point follows, a second click there (a picture picked up and dropped); "right" makes it a click of the right
// button. Answers false, as Chooser does.
struct Picker {
    std::string replay;
    size_t read = 0;
    int clicks = 0;
    bool operator()(const std::string& output) {
        ForNewLines(output, "\npick ", read, [this](const std::string& request) {
            std::istringstream line(request);
            std::string file;
            uint32_t rgb = 0;
            int left = 0, top = 0, right = 0, bottom = 0, dropX = -1, dropY = -1;
            if (!(line >> file >> std::hex >> rgb >> std::dec >> left >> top >> right >> bottom)) return;
            // After the rectangle: a drop point, or "right" for a click of the right button.
            std::string button = "left", rest;
            if (line >> rest && rest == "right") {
                button = "right";
            } else if (!rest.empty()) {
                std::istringstream(rest) >> dropX;
                line >> dropY;
            }
            const title::BitmapPtr shot = title::LoadRgb(file.c_str());
            int x = 0, y = 0;
            if (!shot || !FindRowIn(*shot, rgb, left, top, right, bottom, &x, &y, 16)) return;
            std::ofstream replayFile(replay, std::ios::app);
            // A hand's click: the mouse there first, the button down and up in frames of their own.
            const auto click = [&](int px, int py) {
                replayFile << "0.2 move " << px << ' ' << py << "\n0.1 down " << button << "\n0.1 up " << button
                           << "\n";
            };
            click(x, y);
            if (dropX >= 0 && dropY >= 0) click(dropX, dropY);
            ++clicks;
        });
        return false;
    }
};

}  // namespace menu_choice
