// osmesa_core_context.h - a real OpenGL 3.3 core-profile context without a window (OSMesa), with
// one minimal GLSL 330 program, for drawing vertex arrays the way a modern program does: a vertex
// array object, buffers, one glDrawElements call.
#ifndef QUILLBROOK_TESTS_OSMESA_CORE_CONTEXT_H
#define QUILLBROOK_TESTS_OSMESA_CORE_CONTEXT_H

#include <GL/osmesa.h>

#include <vector>

// What one draw call takes: positions with 2 or 3 floats a vertex, optional texture coordinates,
// indices, and GL_TRIANGLES or GL_LINES.
struct CoreDraw {
    GLenum mode = GL_TRIANGLES;
    const float* positions = nullptr;
    int components = 2;
    const float* texCoords = nullptr;  // null: untextured
    unsigned vertexCount = 0;
    const unsigned* indices = nullptr;
    unsigned indexCount = 0;
    float mvp[16] = {};  // column-major, applied to (x, y, z, 1)
    float color[4] = {1, 1, 1, 1};
    GLuint texture = 0;  // multiplied into the colour when texCoords are given
};

class CoreContext {
  public:
    // Creates and makes current a width x height RGBA 3.3 core-profile context, viewport over
    // the whole buffer, and compiles the program. ok() tells whether everything worked; error()
    // says what did not.
    CoreContext(int width, int height);
    ~CoreContext();
    CoreContext(const CoreContext&) = delete;
    CoreContext& operator=(const CoreContext&) = delete;

    bool ok() const { return ok_; }
    const char* error() const { return error_; }
    bool makeCurrent();
    // Uploads width x height RGBA bytes (bottom row first) as a 2D texture.
    GLuint texture(const unsigned char* rgba, int width, int height, GLint internalFormat,
                   GLint filter);
    // Uploads the arrays into fresh buffers of one vertex array object and draws them with one
    // glDrawElements call; false when GL reported an error.
    bool draw(const CoreDraw& d);
    // glFinish, then the colour buffer as RGB, row 0 = bottom row.
    std::vector<unsigned char> readRGB() const;

  private:
    OSMesaContext ctx_ = nullptr;
    std::vector<unsigned char> buffer_;
    int width_, height_;
    unsigned program_ = 0;
    bool ok_ = false;
    const char* error_ = "not created";
};

#endif
