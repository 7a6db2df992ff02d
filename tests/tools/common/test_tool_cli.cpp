// The number reader the tools' options share: the bounds (the lower one excluded, the upper one
// included), and the texts that are not one number.
#include <gtest/gtest.h>

#include <cfloat>

#include "tool_cli.h"

namespace {

TEST(ToolParseReal, TakesOnlyWholeNumbersWithinTheBounds) {
    struct Case {
        const char* text;
        double above, atMost;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"0.5", 0.0, 10.0, true, 0.5},
        {"10", 0.0, 10.0, true, 10.0},
        {"1e-300", 0.0, 10.0, true, 1e-300},
        {"0", 0.0, 10.0, false, 0},
        {"-1", 0.0, 10.0, false, 0},
        {"10.000001", 0.0, 10.0, false, 0},
        {"3.4028234e38", 0.0, FLT_MAX, true, 3.4028234e38},
        {"3.5e38", 0.0, FLT_MAX, false, 0},
        {"1e999", 0.0, DBL_MAX, false, 0},  // beyond a double
        {"1e-999", -1.0, 1.0, false, 0},    // below a double's smallest step
        {"nan", -DBL_MAX, DBL_MAX, false, 0},
        {"inf", 0.0, DBL_MAX, false, 0},
        {"", 0.0, 10.0, false, 0},
        {"abc", 0.0, 10.0, false, 0},
        {"1x", 0.0, 10.0, false, 0},
        {"1 ", 0.0, 10.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double got = -7.0;
        EXPECT_EQ(toolParseReal(c.text, c.above, c.atMost, &got), c.taken);
        EXPECT_EQ(got, c.taken ? c.value : -7.0);
    }
}

}  // namespace
