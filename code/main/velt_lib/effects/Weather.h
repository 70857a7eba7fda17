#pragma once
// Screen-wide rain and snow the scripts make and draw: rings of drops and flakes spawned at a set rate over
// a square round the point under the screen centre, falling by a fixed amount per update, then splashing
// (rain) or lying and fading (snow). The game frame steps the ones the scripts made last.

#include <cstdint>
#include <memory>

#include "base/Math3D.h"

struct TextureEntry;

struct RainDrop {
    uint8_t alive = 0;
    Vector3 position;
    Vector3 velocity;  // per update; while splashing y is 0 and z counts down
    float length = 0;
};

class Rain {
public:
    static constexpr int kRingSize = 1600;

    Rain();
    void Reset();
    // False (with a log line, nothing changed) for a rate that is not above 0.
    bool Start(float rate, float spawnHeight, float groundHeight, float speedMin, float speedMax, float lengthMin,
               float lengthMax, const Vector3& direction);
    bool SetRate(float value);
    void Update();
    void Render();

    double startTime = 0, spawned = 0;
    float rate = 1.0f;
    float spawnHeight = 0, groundHeight = 0;
    float speedMin = 0, speedMax = 0;
    float lengthMin = 0, lengthMax = 0;
    Vector3 fallDirection{0, -1, 0};
    uint32_t colour = 0x468cb4e6;
    int liveCount = 0, head = 0;
    std::unique_ptr<RainDrop[]> drops;
};

struct SnowFlake {
    uint8_t alive = 0;
    Vector3 position;
    Vector3 velocity;  // per update; while lying y is 0 and z holds the alpha
    float speed = 0;
};

class Snow {
public:
    static constexpr int kRingSize = 990;

    Snow();
    ~Snow();
    Snow(const Snow&) = delete;
    Snow& operator=(const Snow&) = delete;
    void Init();
    // False (with a log line, nothing changed) for a frequency that is not above 0.
    bool Start(float frequency, float spawnHeight, float groundHeight, float speedMin, float speedMax, float size);
    bool SetFrequency(float value);
    void Update();
    void Render();

    TextureEntry* texture = nullptr;
    double startTime = 0, spawned = 0;
    float frequency = 1.0f;
    float spawnHeight = 0, groundHeight = 0;
    float speedMin = 0, speedMax = 0;
    float size = 0;
    int liveCount = 0, head = 0;
    std::unique_ptr<SnowFlake[]> flakes;
};

// The rain and snow the scripts made last; null when none (or collected).
extern Rain* currentRain;
extern Snow* currentSnow;
// The game frame's step of both.
void UpdateCurrentWeather();
