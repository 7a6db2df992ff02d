// Helpers shared by the demonstrator's recorder tests.
#ifndef QUILLBROOK_TESTS_APP_TEST_SUPPORT_H
#define QUILLBROOK_TESTS_APP_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "app_state.h"
#include "fake_gl.h"

// UTF-8 text converted to CP949 by the C library, independently of how the program was compiled.
inline std::string cp949(const std::string& utf8) {
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no CP949 converter>";
    std::string in = utf8, out(utf8.size() * 2 + 16, '\0');
    char* ip = in.data();
    char* op = out.data();
    std::size_t il = in.size(), ol = out.size();
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return "<conversion failed>";
    out.resize(out.size() - ol);
    return out;
}

// Resets the recorder and the editing state before each test.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakegl::reset();
        resetAppState();
    }
};

#endif
