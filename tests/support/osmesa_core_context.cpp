// osmesa_core_context.cpp - OSMesa core-profile context and its one shader program.
#define GL_GLEXT_PROTOTYPES 1
#include "osmesa_core_context.h"
#include "osmesa_context.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Draws indexed geometry into main memory through an OSMesa core-profile context and one fixed
// shader program. The constructor makes the context current and then builds the program, and
// draw() needs both. draw(), texture() and readRGB() act on whichever context is current, so
// makeCurrent() must come first after another context was in use. draw() makes and deletes its own
// vertex array and buffers, while textures and pixels stay, and nothing here clears the picture
// between calls.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
uniform mat4 mvp;
out vec2 uv;
void main() {
    uv = texCoord;
    gl_Position = mvp * vec4(position, 1.0);
}
)";

// The texel is scaled by color channel by channel: 0.5 times a texel of 0.8 gives 0.4, and a white
// color leaves the picture as it is.
const char* const kFragmentShader = R"(#version 330 core
in vec2 uv;
uniform vec4 color;
uniform sampler2D picture;
uniform int textured;
out vec4 fragment;
void main() {
    fragment = textured != 0 ? color * texture(picture, uv) : color;
}
)";

// Needs a current context. Returns 0 on failure, which is never the name of a shader, so the
// constructor can test the result directly.
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint done = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &done);
    if (!done) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

CoreContext::CoreContext(int width, int height)
    : buffer_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4),
      width_(width),
      height_(height) {
    // Name and value pairs, ended by a single 0. The 0 after OSMESA_DEPTH_BITS is a value, not the
    // end: there is no depth buffer, so later draws cover earlier ones.
    const int attributes[] = {OSMESA_FORMAT,
                              OSMESA_RGBA,
                              OSMESA_DEPTH_BITS,
                              0,
                              OSMESA_PROFILE,
                              OSMESA_CORE_PROFILE,
                              OSMESA_CONTEXT_MAJOR_VERSION,
                              3,
                              OSMESA_CONTEXT_MINOR_VERSION,
                              3,
                              0};
    ctx_ = OSMesaCreateContextAttribs(attributes, nullptr);
    // The order matters: glGetString only gives a name once a context is current.
    if (!ctx_ || !makeCurrent() || !glGetString(GL_RENDERER)) {
        error_ = "no core-profile context";
        return;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        error_ = "a shader did not compile";
        return;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        error_ = "the program did not link";
        return;
    }
    glViewport(0, 0, width, height);
    ok_ = glGetError() == GL_NO_ERROR;
    error_ = ok_ ? "" : "GL error while setting up";
}

CoreContext::~CoreContext() {
    // Runs before the members are destroyed, so buffer_ outlives the context that draws into it.
    if (ctx_) OSMesaDestroyContext(ctx_);
}

bool CoreContext::makeCurrent() {
    return ctx_ && OSMesaMakeCurrent(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, width_, height_);
}

GLuint CoreContext::texture(const unsigned char* rgba, int width, int height, GLint internalFormat,
                            GLint filter) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba);
    // Only level 0 is uploaded, so filter must be one without mipmaps (GL_NEAREST or GL_LINEAR);
    // GL's default minifying filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    return name;
}

bool CoreContext::draw(const CoreDraw& d) {
    GLuint vao = 0, buffers[3] = {0, 0, 0};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(3, buffers);
    const GLsizeiptr floats = static_cast<GLsizeiptr>(d.vertexCount) * d.components;
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, floats * sizeof(float), d.positions, GL_STATIC_DRAW);
    // Takes its data from the buffer bound at this moment, so the bind must come first. With 2
    // components GL fills in z = 0.
    glVertexAttribPointer(0, d.components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    if (d.texCoords) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertexCount) * 2 * sizeof(float), d.texCoords,
                     GL_STATIC_DRAW);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(1);
    }
    // This binding is stored in the vertex array object, which must therefore be bound already.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indexCount) * sizeof(unsigned), d.indices,
                 GL_STATIC_DRAW);
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "mvp"), 1, GL_FALSE, d.mvp);
    glUniform4fv(glGetUniformLocation(program_, "color"), 1, d.color);
    glUniform1i(glGetUniformLocation(program_, "textured"), d.texCoords ? 1 : 0);
    // A sampler takes the number of a texture unit, not a texture name: 0 matches GL_TEXTURE0
    // below.
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glDrawElements(d.mode, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT, nullptr);
    // Also reports an error recorded earlier and not yet fetched, for example in texture().
    const bool fine = glGetError() == GL_NO_ERROR;
    glBindVertexArray(0);
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &vao);
    return fine;
}

std::vector<unsigned char> CoreContext::readRGB() const { return readRGBPixels(width_, height_); }
