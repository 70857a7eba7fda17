#pragma once
// A fading strip through points its owner appends over time (an actor's weapon trail), drawn as one
// untextured, vertex-coloured triangle strip: consecutive pairs of points make its quads. Every point
// fades to transparent over the life it was appended with and is dropped then. FxWShaftEx ("fxwshaftEx")
// is a trail that appends a pair of points across its direction each time it is placed, leaving a ribbon
// of a given width behind an effect moved along a path.

#include <cstdint>
#include <deque>

#include "effects/Fx.h"

class PointTrail : public Fx {
public:
    // The shared vertex buffer holds this many; points beyond it are kept but not drawn.
    static constexpr int kMaxDrawnPoints = 0x8000;

    struct Point {
        Vector3 position;
        uint32_t color = 0;
        uint8_t startAlpha = 0;
        float timeLeft = 0;
        float life = 0;
    };

    PointTrail* Clone() const override;
    void Render(int pass, uint32_t tint) override;
    void DrawBounds() override;
    bool IsTransparent() const override { return true; }
    bool IsVisible() override;
    bool Advance() override;
    void MoveBy(const Vector3& offset) override { Translate(offset); }
    bool IsRunning() const override { return running != 0; }

    // Colours of the first and second point of each segment and the life of points appended from now on.
    void SetColors(uint32_t left, uint32_t right, float pointLife);
    void AddPoint(const Vector3& position, uint32_t color);
    void AddSegment(const Vector3& a, const Vector3& b);
    void Translate(const Vector3& offset);
    void Clear();

    int PointCount() const { return static_cast<int>(points.size()); }
    const Point& PointAt(int i) const { return points[static_cast<size_t>(i)]; }
    const Vector3& BoxMin() const { return boxMin; }
    const Vector3& BoxMax() const { return boxMax; }

protected:
    void CopyTrail(const PointTrail& prototype);

    Vector3 boxMin{1e7f, 1e7f, 1e7f};
    Vector3 boxMax{-1e7f, -1e7f, -1e7f};
    uint32_t leftColor = 0;
    uint32_t rightColor = 0;
    std::deque<Point> points;  // oldest first
    float pointLife = 0;
    uint8_t running = 0;
};

class FxWShaftEx : public PointTrail {
public:
    FxWShaftEx* Clone() const override;
    // A missing file is fatal; "lifeTime" and "width" missing stay 0.
    void Load(const char* fileName) override;
    bool IsVisible() override { return true; }
    Vector3 GetPosition() const override { return position; }
    Vector3 GetDirection() const override { return direction; }
    // Appends the pair of points across the direction at p.
    void SetPosition(const Vector3& p) override;
    // A direction of zero length keeps the one before.
    void SetDirection(const Vector3& d) override;
    // The whole ribbon moves rigidly.
    void MoveTo(const Vector3& p) override;
    void MoveBy(const Vector3& offset) override { Translate(offset); }
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& p, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return started != 0; }
    void MakeImmortal() override { immortal = 1; }

    uint32_t colorLeft = 0x00000001;
    uint32_t colorRight = 0x00000001;
    float lifeTime = 0;
    float width = 0;

private:
    Vector3 direction;
    Vector3 position;
    uint8_t started = 0;
};
