// The drawing device of the window and the page: an OpenGL ES 2 context's programs and meshes, kept to
// the GLES 2 subset that WebGL 1 offers too.
#pragma once

#include "engine/math/Mat4.h"
#include "engine/math/Rgba.h"

#include <GLES2/gl2.h>

#include <optional>
#include <string>
#include <vector>

namespace Vantage::Render {

struct MeshBuffers {
    GLuint vertices = 0; // interleaved position (3) + normal (3)
    GLsizei count = 0;
};

// A program compiled and linked, its results not yet asked for.
struct PendingProgram {
    GLuint program = 0, vertexShader = 0, fragmentShader = 0;
};
PendingProgram StartProgram(const char* vertexSource, const char* fragmentSource, const char* secondAttribute,
                            const char* thirdAttribute);
// The compile and link results of a started program: the program, or std::runtime_error with the
// driver's message.
GLuint FinishProgram(const PendingProgram& program);

class GlDevice {
public:
    // Everything made at once; with finishLater the programs are compiled and linked without waiting for
    // the driver's answers, which FinishSetUp takes, and must have taken before the first draw
    // (WorldRenderer::Draw makes sure of it): a front end that must not stop for long lets the driver
    // compile between two of its frames.
    explicit GlDevice(bool finishLater = false);
    ~GlDevice();
    // The programs' results (their errors thrown as the one-call constructor's) and uniforms; once.
    void FinishSetUp();
    // The same a program a call: true once all are done.
    bool FinishSetUpPart();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Lit, coloured meshes.
    void DrawMesh(const MeshBuffers& mesh, const Engine::Mat4& model, const Engine::Mat4& viewProjection,
                  const Engine::Rgba& color, const Engine::Rgba& emission);
    // Flat 2-D quads in pixel coordinates (origin bottom-left), optionally textured, gathered for one
    // batch: AddQuad collects, FlushQuads uploads them in one buffer and draws them in order, one draw
    // call per run of quads with the same texture.
    void AddQuad(float x, float y, float w, float h, int screenW, int screenH, const Engine::Rgba& color,
                 GLuint texture = 0);
    // An untextured quad fading from `top` at its top edge to `bottom` at its bottom edge, dithered: a
    // little noise below one step of the screen's 8 bits (in colour and in alpha, so that a translucent
    // fade over any backdrop breaks up too) turns the steps of a slow fade into an even grain.
    void AddGradientQuad(float x, float y, float w, float h, int screenW, int screenH,
                         const Engine::Rgba& top, const Engine::Rgba& bottom);
    void FlushQuads();
    // Fills the bound viewport with one colour, without depth or blending (a backdrop that does not
    // cover the view): corners are world points projected by `viewProjection`.
    void DrawSolid(const Engine::Vec3 (&corners)[4], const Engine::Mat4& viewProjection,
                   const Engine::Rgba& color);
    // Lines as thin quads in clip space from world points.
    void DrawLines(const std::vector<Engine::Vec3>& points, const Engine::Mat4& viewProjection, float width,
                   const Engine::Rgba& color);

    const MeshBuffers& Cube() const { return m_cube; }
    const MeshBuffers& Quad() const { return m_quad; }
    const MeshBuffers& Sphere() const { return m_sphere; }

    // Draw calls issued since the last call (for benchmarks and tests).
    int TakeDrawCalls() {
        const int n = m_drawCalls;
        m_drawCalls = 0;
        return n;
    }

private:
    void BindBatchVertices();
    void AddBatchQuad(float x, float y, float w, float h, int screenW, int screenH, const Engine::Rgba& top,
                      const Engine::Rgba& bottom, GLuint texture, bool dither);
    struct LitUniforms {
        GLint model = -1, viewProjection = -1, color = -1, emission = -1;
    } m_lit;
    struct BatchUniforms {
        GLint texture = -1, useTexture = -1, dither = -1;
    } m_batchUniforms;
    struct SolidUniforms {
        GLint viewProjection = -1, color = -1;
    } m_solid;
    struct QuadRun {
        GLuint texture = 0;
        bool dither = false;
        GLsizei first = 0, count = 0;
    };
    std::optional<PendingProgram> m_pendingLit, m_pendingBatch; // until FinishSetUp
    GLuint m_litProgram = 0;
    GLuint m_batchProgram = 0;
    GLuint m_solidProgram = 0;
    GLuint m_batchBuffer = 0;
    GLuint m_solidBuffer = 0;
    std::vector<float> m_batch; // x, y, u, v, r, g, b, a per vertex
    std::vector<QuadRun> m_runs;
    std::vector<float> m_lineData;
    int m_drawCalls = 0;
    GLuint m_lineBuffer = 0;
    MeshBuffers m_cube, m_quad, m_sphere;
};

// Compiles a program whose attributes 0, 1 (and 2) are a_position, `secondAttribute` (and
// `thirdAttribute`), or throws std::runtime_error with the driver's message.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* secondAttribute,
                    const char* thirdAttribute = nullptr);

} // namespace Vantage::Render
