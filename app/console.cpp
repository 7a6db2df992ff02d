// console.cpp - console messages. The build compiles a copy of this file whose Korean string
// literals are CP949 hex escapes (app/cp949_literals.py), so they become CP949 bytes in the
// program whatever the compiler.
#include "console.h"

#include <cstdio>

void printHermitePlacement(int ordinal, int x, int y) {
    std::printf("%d 번째 좌표 입력 x = %d , y = %d\n", ordinal, x, y);
    std::fflush(stdout);
}

void printTrianglePlacement(int ordinal, int x, int y) {
    std::printf("barycentric %d 번째 좌표 입력 x = %d , y = %d\n", ordinal, x, y);
    std::fflush(stdout);
}

void printSplinePlacement(int ordinal, int x, int y) {
    std::printf("Spline %d 번째 좌표 입력 x = %d , y = %d\n", ordinal, x, y);
    std::fflush(stdout);
}

void printBarycentricReport(const double inverse[3][3], const double q[3]) {
    std::printf(" 역 행 렬 값 \n");
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) std::printf("%5.2lf \t", inverse[r][k]);
        std::printf("\n");
    }
    std::printf("\n알파 : %.2lf , 알파2 : %.2lf , 알파3 : %.2lf \n", q[0], q[1], q[2]);
    std::fflush(stdout);
}
