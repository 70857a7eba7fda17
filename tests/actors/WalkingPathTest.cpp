// Walking paths: choosing the next point, removing points around the current one, and the save text read
// back through the parser, names with blanks, quotes and brackets included.

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <set>
#include <string>

#include "actors/WalkingPath.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "support/DecimalCommaLocale.h"

namespace {

// The points lie on the x axis at 0, 1, 2 and so on, so each has its own place. Neither current
// nor previous is set here; a test that needs them sets them itself.
WalkingPath PathOf(int n, int randomPoints) {
    WalkingPath path;
    for (int i = 0; i < n; ++i) path.AddPoint({static_cast<float>(i), 0, 0}, {0, 0, -1}, -1);
    path.randomPoints = randomPoints;
    return path;
}

// The path read back from its own save text.
void Reload(const WalkingPath& from, WalkingPath& into) {
    // Save adds to the text it is given and writes only what stands inside the list, so the
    // opening goes in before the call and the closing bracket after it.
    std::string text = "(path\n";
    from.Save(text, 2);
    text += ")\n";
    std::map<std::string, std::string> files{{"path.txt", text}};
    Parcon parser(MemoryFileOpener(&files));
    // A failed ASSERT returns from this helper only: the calling test goes on with the path not
    // loaded, and its own checks then run on that.
    ASSERT_TRUE(parser.Parse("path.txt", false));
    ParconCursor root(parser.root);
    ASSERT_TRUE(root.Next());
    into.Load(root.GetList());
}

TEST(WalkingPathTest, NextPointFollowsOrderOrChanceAndNeverThePointJustLeft) {
    struct Case {
        int n, randomPoints, previous;
        std::set<int> allowed;
    } cases[] = {
        {1, 1, -1, {0}}, {1, 0, 0, {0}}, {3, 1, 1, {0, 2}}, {3, 0, 2, {0}}, {3, 0, 0, {1}}, {3, 1, -1, {0, 1, 2}},
    };
    // A previous of -1 means no point was left before. In order, previous 2 of 3 points wraps to 0
    // and previous 0 gives 1; by chance, previous 1 leaves 0 and 2. A lone point is given again
    // even when it was just left.
    for (const Case& c : cases) {
        std::set<int> seen;
        // The set of points seen must equal the allowed one, so each allowed point has to turn up.
        // With an even choice among three, 60 rounds miss one about once in ten billion runs.
        for (int round = 0; round < 60; ++round) {
            // NextPoint changes the path, so each round starts from a new one with the same
            // previous point.
            WalkingPath path = PathOf(c.n, c.randomPoints);
            path.previous = c.previous;
            WalkingPoint* point = path.NextPoint();
            ASSERT_EQ(point, path.PointAt(path.current));
            seen.insert(path.current);
        }
        EXPECT_EQ(seen, c.allowed) << c.n << " points, random " << c.randomPoints << ", previous " << c.previous;
    }
    WalkingPath empty;
    EXPECT_EQ(empty.NextPoint(), nullptr);
}

TEST(WalkingPathTest, RemovingPointsKeepsTheCurrentPointOrLeavesNone) {
    WalkingPath path = PathOf(4, 0);
    path.current = 2;
    WalkingPoint* current = path.PointAt(2);
    // The result is the current index after the removal: point 0 goes, so index 2 becomes 1 while
    // the address of the current point stays the same.
    EXPECT_EQ(path.RemovePoint(0), 1);
    EXPECT_EQ(path.PointAt(path.current), current);
    EXPECT_EQ(path.RemovePoint(7), 1);  // outside: nothing
    // Index 1 is now the current point itself, so its removal leaves none, and two of the four
    // points remain.
    EXPECT_EQ(path.RemovePoint(1), -1);
    EXPECT_EQ(path.Count(), 2);
    path.LeavePoint();  // no current point: nothing to leave
    EXPECT_EQ(path.current, -1);
}

TEST(WalkingPathTest, SaveTextReadsBackWithOddAnimationNamesInAnyLocale) {
    // The locale holds for the whole process, so the flag records whether it was changed and has
    // to be put back at the end.
    const bool comma = UseDecimalCommaLocale();
    WalkingPath path = PathOf(3, 0);
    path.PointAt(0)->SetAnim("look (left) \"slowly\"");
    path.PointAt(1)->SetAnim(std::string(400, 'x').c_str());  // cut to fit one save line
    EXPECT_EQ(path.PointAt(1)->anim.size(), WalkingPoint::kMaxAnimName);
    path.PointAt(1)->SetAnim("plain");
    path.PointAt(1)->setDir = 1;
    path.PointAt(1)->dir = {0.5f, 0, -0.25f};
    path.PointAt(2)->waitMin = 3.0f;  // above waitMax: kept as it is
    // These fractions are exact in binary, so a difference after reading comes from the text: a
    // lost digit or a decimal comma.
    path.PointAt(2)->pos = {-12.5f, 4.25f, 1000.125f};
    path.current = 2;
    path.previous = 1;

    WalkingPath back;
    Reload(path, back);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.PointAt(0)->anim, "look (left) \"slowly\"");
    EXPECT_EQ(back.PointAt(1)->anim, "plain");
    EXPECT_EQ(back.PointAt(1)->setDir, 1);
    EXPECT_FLOAT_EQ(back.PointAt(1)->dir.z, -0.25f);
    EXPECT_FLOAT_EQ(back.PointAt(2)->waitMin, 3.0f);
    EXPECT_FLOAT_EQ(back.PointAt(2)->waitMax, 1.5f);
    EXPECT_FLOAT_EQ(back.PointAt(2)->pos.z, 1000.125f);
    EXPECT_EQ(back.randomPoints, 0);
    EXPECT_EQ(back.current, 2);
    EXPECT_EQ(back.previous, 1);
    if (comma) std::setlocale(LC_NUMERIC, "C");
}

TEST(WalkingPathTest, ARandomPathWithoutACurrentPointWritesOnlyItsPoints) {
    WalkingPath path = PathOf(2, 1);
    std::string text;
    path.Save(text, 0);
    EXPECT_EQ(text.find("randomPoints"), std::string::npos);
    EXPECT_EQ(text.find("actPoint"), std::string::npos);
    WalkingPath back;
    // Both values are set before the load to tell two rules apart: a missing randomPoints keeps
    // the old value, while a missing actPoint clears current, though index 1 would be valid among
    // the two points read.
    back.randomPoints = 0;
    back.current = 1;
    Reload(path, back);
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.randomPoints, 0);  // not written, so not changed by the read
    EXPECT_EQ(back.current, -1);
    EXPECT_EQ(back.previous, -1);
}

TEST(WalkingPathTest, ACurrentPointThatNamesNoPointIsDroppedOnLoad) {
    const char* texts[] = {"(path (point (pos 1 2 3)) (actPoint 5 0))", "(path (point (pos 1 2 3)) (actPoint -7 9))",
                           "(path (actPoint 0 0))", "(path (point) (actPoint 3 3))"};
    for (const char* text : texts) {
        std::map<std::string, std::string> files{{"p.txt", text}};
        Parcon parser(MemoryFileOpener(&files));
        ASSERT_TRUE(parser.Parse("p.txt", false));
        ParconCursor root(parser.root);
        ASSERT_TRUE(root.Next());
        WalkingPath path;
        path.Load(root.GetList());
        EXPECT_TRUE(path.current == -1 || path.current < path.Count()) << text;
        EXPECT_TRUE(path.previous == -1 || path.previous < path.Count()) << text;
        // NextPoint gives null for a path without points, so only the others must still find one
        // after the bad index is dropped.
        if (path.Count() > 0) {
            EXPECT_NE(path.NextPoint(), nullptr) << text;
        }
    }
}

// Every value of a path's keys is required: one missing is the parser's fatal error, naming the list and the file.
TEST(WalkingPathTest, AMissingValueStopsTheLoadNamingTheFile) {
    const struct {
        const char* text;
        const char* list;
    } cases[] = {
        {"(path (point (pos 1 2)))", "pos"},       {"(path (point (dir 0 0)))", "dir"},
        {"(path (point (setDir)))", "setDir"},     {"(path (point (anim)))", "anim"},
        {"(path (point (waitMin)))", "waitMin"},   {"(path (point (waitMax)))", "waitMax"},
        {"(path (randomPoints))", "randomPoints"}, {"(path (point (pos 1 2 3)) (actPoint 0))", "actPoint"},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> files{{"p.txt", c.text}};
        Parcon parser(MemoryFileOpener(&files));
        // The parse itself succeeds with a value missing; the error comes only when Load asks for
        // that value.
        ASSERT_TRUE(parser.Parse("p.txt", false));
        ParconCursor root(parser.root);
        ASSERT_TRUE(root.Next());
        WalkingPath path;
        // It stays empty if Load throws nothing, and then both searches below fail.
        std::string fatal;
        try {
            path.Load(root.GetList());
        } catch (const Exception& e) {
            fatal = e.message;
        }
        EXPECT_NE(fatal.find("p.txt"), std::string::npos) << c.text << ": " << fatal;
        EXPECT_NE(fatal.find(c.list), std::string::npos) << c.text << ": " << fatal;
    }
}

}  // namespace
