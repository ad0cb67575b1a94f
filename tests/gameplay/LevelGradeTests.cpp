// The grade of a level: the turn played against the shortest turn, at the edges of each grade; a turn
// that is not a number is refused; the stars as the screens show them.
#include "gameplay/progression/LevelGrades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using namespace GVGameplay::LevelGrades;

TEST(LevelGrade, TheTurnPlayedAgainstTheShortestGivesOneToThreeStars) {
    struct Case {
        float played, shortest;
        int grade;
    } const cases[] = {
        {0, 90, 3},    {144, 90, 3}, {145, 90, 2}, {270, 90, 2}, {271, 90, 1},
        {5000, 90, 1}, {30, 0, 3},   {33, 5, 2}, // a level solved by hardly any turn is graded against 20
                                                 // degrees
        {100, NAN, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GradeFor(c.played, c.shortest), c.grade) << c.played << " against " << c.shortest;
    EXPECT_THROW(GradeFor(-1, 90), std::invalid_argument);
    EXPECT_THROW(GradeFor(NAN, 90), std::invalid_argument);
    EXPECT_THROW(GradeFor(INFINITY, 90), std::invalid_argument);
}

TEST(LevelGrade, StarsFilledThenHollowAndNoneWithoutAGrade) {
    EXPECT_EQ(Stars(0), "");
    EXPECT_EQ(Stars(1), "\u2605\u2606\u2606");
    EXPECT_EQ(Stars(3, " "), "\u2605 \u2605 \u2605");
    EXPECT_THROW(Record(0, 4), std::invalid_argument);
    EXPECT_THROW(Record(-1, 2), std::invalid_argument);
}

} // namespace
