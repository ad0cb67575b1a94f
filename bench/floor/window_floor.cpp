// The floor of a window frame: a bare SDL2 + OpenGL ES 2 program at the game's window size that clears
// the window and draws N lit cubes, one draw call each, and prints the same timing line as the game's
// --bench-frames. Nothing of the game is linked: what the game costs above this is its own.
//
//   window_floor [--cubes N] [--frames N] [--width W] [--height H] [--msaa SAMPLES]
//
// With --msaa the cubes are drawn into a multisampled framebuffer and resolved into the window, the way
// the game's window smooths its edges (the same MsaaTarget), so that the floor pays what the game pays
// for it.
#include "app/desktop/FrameTimes.h"
#include "app/desktop/MsaaTarget.h"
#include "app/render/LitShader.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

GLuint Shader(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "window_floor: shader does not compile\n");
        std::exit(1);
    }
    return s;
}

struct M4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column major
};

M4 Mul(const M4& a, const M4& b) {
    M4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k)
                v += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = v;
        }
    return r;
}

// A cube of edge 1 turned about y by `yaw` and x by `pitch`, placed at (x, y, z).
M4 Model(float x, float y, float z, float yaw, float pitch) {
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    M4 ry, rx, t;
    ry.m[0] = cy, ry.m[2] = -sy, ry.m[8] = sy, ry.m[10] = cy;
    rx.m[5] = cp, rx.m[6] = sp, rx.m[9] = -sp, rx.m[10] = cp;
    t.m[12] = x, t.m[13] = y, t.m[14] = z;
    return Mul(t, Mul(rx, ry));
}

M4 Perspective(float fovDegrees, float aspect, float nearZ, float farZ) {
    const float f = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f);
    M4 p;
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farZ + nearZ) / (nearZ - farZ);
    p.m[11] = -1;
    p.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
    p.m[15] = 0;
    return p;
}

std::vector<float> CubeVertices() {
    std::vector<float> v;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : n) {
        // Two axes spanning the face, ordered so that the face winds counter-clockwise seen from outside.
        float u[3] = {f[1] + f[2], 0, f[0]}, w[3];
        if (f[1] != 0)
            u[0] = 1, u[1] = 0, u[2] = 0;
        w[0] = f[1] * u[2] - f[2] * u[1], w[1] = f[2] * u[0] - f[0] * u[2], w[2] = f[0] * u[1] - f[1] * u[0];
        const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i : {0, 1, 2, 0, 2, 3})
            for (int k = 0; k < 6; ++k)
                v.push_back(k < 3 ? 0.5f * (f[k] + s[i][0] * u[k] + s[i][1] * w[k]) : f[k - 3]);
    }
    return v;
}

} // namespace

int main(int argc, char** argv) {
    Vantage::Desktop::FrameTimes times;
    int cubes = 36, frames = 300, width = 540, height = 960, samples = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--cubes"))
            cubes = v;
        else if (!std::strcmp(argv[i], "--frames"))
            frames = v;
        else if (!std::strcmp(argv[i], "--width"))
            width = v;
        else if (!std::strcmp(argv[i], "--height"))
            height = v;
        else if (!std::strcmp(argv[i], "--msaa"))
            samples = v;
        else {
            std::fprintf(
                stderr,
                "usage: window_floor [--cubes N] [--frames N] [--width W] [--height H] [--msaa SAMPLES]\n");
            return 2;
        }
    }
    if (cubes < 0 || cubes > 100000 || frames < 1 || frames > 1000000 || width < 1 || height < 1 ||
        width > 16384 || height > 16384 || samples < 0 || samples > 64) {
        std::fprintf(stderr, "window_floor: a value is out of range\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "window_floor: cannot open the display: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "window_floor: no OpenGL ES 2 window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    std::unique_ptr<Vantage::Desktop::MsaaTarget> msaa;
    if (samples > 0) {
        msaa = std::make_unique<Vantage::Desktop::MsaaTarget>(&SDL_GL_GetProcAddress, samples);
        if (!msaa->Available()) {
            std::fprintf(stderr, "window_floor: no multisampled framebuffer on this context\n");
            return 1;
        }
    }

    GLuint program = glCreateProgram();
    glAttachShader(program, Shader(GL_VERTEX_SHADER, Vantage::Render::LIT_VS));
    glAttachShader(program, Shader(GL_FRAGMENT_SHADER, Vantage::Render::LIT_FS));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_normal");
    glLinkProgram(program);
    const GLint uModel = glGetUniformLocation(program, "u_model");
    const GLint uViewProjection = glGetUniformLocation(program, "u_viewProjection");
    const GLint uColor = glGetUniformLocation(program, "u_color");
    const GLint uEmission = glGetUniformLocation(program, "u_emission");
    const std::vector<float> cube = CubeVertices();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(float)), cube.data(),
                 GL_STATIC_DRAW);

    int dw = width, dh = height;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // The cubes in a block in front of the camera, as many in view as a level shows.
    const int side = std::max(1, static_cast<int>(std::ceil(std::cbrt(static_cast<double>(cubes)))));
    const M4 viewProjection = Mul(Perspective(40, static_cast<float>(dw) / static_cast<float>(dh), 0.3f, 100),
                                  Model(0, 0, -6.0f - 4.25f * static_cast<float>(side), 0.6f, 0.5f));
    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT)
                frame = frames;
        times.BeginDrawing();
        const bool multisampled = msaa && msaa->Begin(dw, dh);
        glViewport(0, 0, dw, dh);
        glClearColor(0.35f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glUseProgram(program);
        glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, viewProjection.m);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        const float turn = 0.01f * static_cast<float>(frame);
        for (int i = 0; i < cubes; ++i) {
            const float x = static_cast<float>(i % side), y = static_cast<float>(i / side % side),
                        z = static_cast<float>(i / (side * side));
            const float half = 0.5f * static_cast<float>(side - 1);
            const M4 model = Mul(Model(0, 0, 0, turn, 0),
                                 Model(1.6f * (x - half), 1.6f * (y - half), 1.6f * (z - half), 0, 0));
            glUniformMatrix4fv(uModel, 1, GL_FALSE, model.m);
            glUniform4f(uColor, 0.3f + 0.1f * static_cast<float>(i % 5), 0.5f, 0.4f, 1);
            glUniform4f(uEmission, 0, 0, 0, 1);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(cube.size() / 6));
        }
        if (multisampled)
            msaa->End();
        glFinish(); // the picture is really drawn, not only queued
        times.EndDrawing();
        SDL_GL_SwapWindow(window);
        times.Presented();
    }
    times.Print(dw, dh, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    msaa.reset(); // its buffers go with the context
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
