// The drawing device of the desktop player: an OpenGL ES 2 context's programs and meshes, kept to the
// GLES 2 subset so that a WebGL build stays possible.
#pragma once

#include "engine/math/Mat4.h"
#include "engine/math/Rgba.h"

#include <GLES2/gl2.h>

#include <string>
#include <vector>

namespace Vantage::Desktop {

struct MeshBuffers {
    GLuint vertices = 0; // interleaved position (3) + normal (3)
    GLsizei count = 0;
};

class GlDevice {
public:
    GlDevice();
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Lit, coloured meshes.
    void DrawMesh(const MeshBuffers& mesh, const Engine::Mat4& model, const Engine::Mat4& viewProjection,
                  const Engine::Rgba& color, const Engine::Rgba& emission);
    // Flat 2-D quads in pixel coordinates (origin bottom-left), optionally textured.
    void DrawQuad(float x, float y, float w, float h, int screenW, int screenH, const Engine::Rgba& color,
                  GLuint texture = 0);
    // Lines as thin quads in clip space from world points.
    void DrawLines(const std::vector<Engine::Vec3>& points, const Engine::Mat4& viewProjection, float width,
                   const Engine::Rgba& color);

    const MeshBuffers& Cube() const { return m_cube; }
    const MeshBuffers& Quad() const { return m_quad; }
    const MeshBuffers& Sphere() const { return m_sphere; }

private:
    GLuint m_litProgram = 0;
    GLuint m_flatProgram = 0;
    GLuint m_quadBuffer = 0;
    GLuint m_lineBuffer = 0;
    MeshBuffers m_cube, m_quad, m_sphere;
};

// Compiles a program whose attributes 0 and 1 are a_position and `secondAttribute`, or throws
// std::runtime_error with the driver's message.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* secondAttribute);

} // namespace Vantage::Desktop
