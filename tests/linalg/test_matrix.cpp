// One-based vectors and matrices, Gauss-Jordan inversion with full pivoting, the printer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "matrix.h"

namespace {

using Rows = std::vector<std::vector<double>>;

Matrix make(const Rows& rows) {
    const int n = static_cast<int>(rows.size()), m = static_cast<int>(rows[0].size());
    Matrix a = allocMatrix(1, n, 1, m);
    for (int r = 1; r <= n; ++r)
        for (int k = 1; k <= m; ++k) a[r][k] = rows[r - 1][k - 1];
    return a;
}

Rows read(Matrix a, int n, int m) {
    Rows out(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(m)));
    for (int r = 1; r <= n; ++r)
        for (int k = 1; k <= m; ++k) out[r - 1][k - 1] = a[r][k];
    return out;
}

void expectNear(const Rows& got, const Rows& want, double tol) {
    for (std::size_t r = 0; r < want.size(); ++r)
        for (std::size_t k = 0; k < want[r].size(); ++k)
            EXPECT_NEAR(got[r][k], want[r][k], tol) << "(" << r + 1 << "," << k + 1 << ")";
}

TEST(Matrix, VectorsAreUsableAtTheirBoundsAndMatricesStartZero) {
    int* v = allocIntVector(-3, 4);
    ASSERT_NE(v, nullptr);
    v[-3] = 7;
    v[4] = 9;
    EXPECT_EQ(v[-3] + v[4], 16);
    freeIntVector(v, -3, 4);
    double* d = allocDoubleVector(1, 3);
    ASSERT_NE(d, nullptr);
    d[3] = 1.5;
    freeDoubleVector(d, 1, 3);

    Matrix m = allocMatrix(1, 2, 1, 3);
    ASSERT_NE(m, nullptr);
    expectNear(read(m, 2, 3), {{0, 0, 0}, {0, 0, 0}}, 0);
    freeMatrix(m, 1, 2, 1, 3);
    EXPECT_EQ(allocMatrix(1, 0, 1, 3), nullptr);  // empty bounds
    freeMatrix(nullptr, 1, 2, 1, 3);              // releasing nothing is harmless
}

TEST(GaussJordan, IdentityStaysIdentityAndBUnchanged) {
    Matrix a = make({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    Matrix b = make({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    EXPECT_EQ(gaussJordanInvert(a, 3, b, 3), 1);
    expectNear(read(a, 3, 3), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0);
    expectNear(read(b, 3, 3), {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0);
    freeMatrix(a, 1, 3, 1, 3);
    freeMatrix(b, 1, 3, 1, 3);
}

// Equal magnitudes 100 at (1,2) and (2,3): the later one is the first pivot, so rows 2 and 3
// are exchanged; then (1,2) and (1,1). Columns are unscrambled at the end.
TEST(GaussJordan, FullPivotingWithTiesGivesTheInverse) {
    Matrix a = make({{0, 100, 0}, {0, 0, 100}, {1, 1, 1}});
    Matrix b = allocMatrix(1, 3, 1, 3);
    EXPECT_EQ(gaussJordanInvert(a, 3, b, 3), 1);
    expectNear(read(a, 3, 3), {{-0.01, -0.01, 1}, {0.01, 0, 0}, {0, 0.01, 0}}, 1e-15);
    expectNear(read(b, 3, 3), {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0);
    freeMatrix(a, 1, 3, 1, 3);
    freeMatrix(b, 1, 3, 1, 3);
}

// The part-reduced state of a singular matrix depends on every pivot choice: with all three
// vertices at (100, 100) the first pivot is (2,3) (the last 100 scanned), the second finds only
// zeros and picks (3,2), which fails the 1e-20 test.
TEST(GaussJordan, SingularMatrixStopsWhereThePivotOrderSays) {
    Matrix a = make({{100, 100, 100}, {100, 100, 100}, {1, 1, 1}});
    Matrix b = allocMatrix(1, 3, 1, 3);
    EXPECT_EQ(gaussJordanInvert(a, 3, b, 3), 0);
    expectNear(read(a, 3, 3), {{0, 0, -1}, {0, 0, -0.01}, {1, 1, 0.01}}, 1e-15);
    freeMatrix(a, 1, 3, 1, 3);
    freeMatrix(b, 1, 3, 1, 3);
}

TEST(GaussJordan, SingularAndSmallCases) {
    {  // all zero: the last element is picked, fails the test, nothing changes
        Matrix a = make({{0, 0}, {0, 0}});
        Matrix b = make({{1, 2}, {3, 4}});
        EXPECT_EQ(gaussJordanInvert(a, 2, b, 2), 0);
        expectNear(read(a, 2, 2), {{0, 0}, {0, 0}}, 0);
        expectNear(read(b, 2, 2), {{1, 2}, {3, 4}}, 0);
        freeMatrix(a, 1, 2, 1, 2);
        freeMatrix(b, 1, 2, 1, 2);
    }
    {  // three equal rows fail at the second step
        Matrix a = make({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
        EXPECT_EQ(gaussJordanInvert(a, 3, nullptr, 0), 0);
        freeMatrix(a, 1, 3, 1, 3);
    }
    {  // 1 x 1, with b never touched when m is 0 (a null b proves it)
        struct {
            double x;
            int result;
        } cases[] = {{4, 1}, {-0.5, 1}, {1e-20, 1}, {9e-21, 0}};
        for (const auto& c : cases) {
            Matrix a = make({{c.x}});
            EXPECT_EQ(gaussJordanInvert(a, 1, nullptr, 0), c.result) << c.x;
            if (c.result) {
                EXPECT_DOUBLE_EQ(a[1][1], 1 / c.x);
            }
            freeMatrix(a, 1, 1, 1, 1);
        }
    }
}

TEST(Invert3x3, RegularInvertsAndSingularLeavesTheArray) {
    double p[3][3] = {{2, 0, 0}, {0, 4, 0}, {1, 0, 1}};
    EXPECT_EQ(invert3x3(p), 1);
    const double want[3][3] = {{0.5, 0, 0}, {0, 0.25, 0}, {-0.5, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[r][k], want[r][k], 1e-15);
    double s[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
    EXPECT_EQ(invert3x3(s), 0);
    const double same[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s[r][k], same[r][k]);
}

TEST(PrintMatrix, WritesToTheStreamThenToStandardOutput) {
    Matrix m = make({{1, -2.5}, {1234.5678, 0}});
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStdout();
    printMatrix(f, m, 1, 2, 1, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    std::rewind(f);
    char buf[256] = {};
    const std::size_t len = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const std::string want = "  1.000  -2.500 \n1234.568   0.000 \n";
    EXPECT_EQ(std::string(buf, len), want);
    EXPECT_EQ(out, want);
    freeMatrix(m, 1, 2, 1, 2);
}

TEST(Matrix, OneLiners) {
    struct {
        double x, truncated, absolute;
    } cases[] = {{2.7, 2, 2.7}, {-2.7, -2, 2.7}, {0.0, 0, 0.0}, {-0.0, 0, -0.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(truncateToInt(c.x), c.truncated) << c.x;
        EXPECT_EQ(absoluteValue(c.x), c.absolute) << c.x;
    }
    EXPECT_TRUE(std::signbit(absoluteValue(-0.0)));  // -0.0 does not compare below 0.0
}

}  // namespace
