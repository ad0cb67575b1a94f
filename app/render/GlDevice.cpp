/*
 * Draws lit meshes, flat backdrops, lines and interface quads with OpenGL. Meshes, backdrops and
 * lines are drawn at once, while quads collect in m_batch and m_runs until FlushQuads sends them
 * in one buffer. The constructor starts the lit and batch programs and uploads the shapes;
 * FinishSetUp, or repeated FinishSetUpPart calls, must complete before those programs are used.
 * The draw methods share attribute slots 0 to 2, so each sets up the slots it needs and slot 2 is
 * switched off after use. A GL context must be current throughout.
 */
#include "app/render/GlDevice.h"
#include "app/render/LitShader.h"

#include <cmath>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace Vantage::Render {

namespace {

// Quads of the user interface gathered into one buffer: the colour travels with each vertex.
const char* BATCH_VS = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// One program serves both plain and textured quads: with u_useTexture at 0 the mix yields white,
// so the vertex colour passes through unchanged. With u_dither at 0 the noise has no effect.
const char* BATCH_FS = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_useTexture;
uniform float u_dither;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    vec4 t = mix(vec4(1.0), texture2D(u_texture, v_uv), u_useTexture);
    vec4 c = v_color * t;
    // Interleaved gradient noise in [-0.5, 0.5): even, without a visible pattern, the same every frame.
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))) - 0.5;
    // One step of colour; six of alpha, because a translucent black over a dark backdrop moves the
    // result by only (backdrop x alpha step).
    c += u_dither * n * vec4(1.0, 1.0, 1.0, 6.0) / 255.0;
    gl_FragColor = c;
}
)";

// One colour, no lighting: backdrops.
const char* SOLID_VS = R"(
attribute vec3 a_position;
uniform mat4 u_viewProjection;
void main() {
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

const char* SOLID_FS = R"(
precision mediump float;
uniform vec4 u_color;
void main() {
    gl_FragColor = u_color;
}
)";

// Does not ask for the compile status, because that query can make the driver finish compiling on
// the spot. CheckCompiled asks later.
GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

void CheckCompiled(GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
}

// Expects 6 floats per vertex, position then normal, and derives the vertex count from that: the
// cube's 216 floats make 36 vertices. The buffer is left bound.
MeshBuffers Upload(const std::vector<float>& data) {
    MeshBuffers m;
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    m.count = static_cast<GLsizei>(data.size() / 6);
    return m;
}

// Appends 6 vertices with a shared normal, which gives flat shading. n, u and v must be unit
// length and at right angles for the face to fit the unit cube.
void Face(std::vector<float>& out, Engine::Vec3 n, Engine::Vec3 u, Engine::Vec3 v) {
    // Two triangles of the unit cube's face with normal n, spanned by u and v (half extents 0.5).
    Engine::Vec3 c = n * 0.5f;
    Engine::Vec3 corners[4] = {c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f, c + u * 0.5f + v * 0.5f,
                               c - u * 0.5f + v * 0.5f};
    int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        out.insert(out.end(), {corners[i].x, corners[i].y, corners[i].z, n.x, n.y, n.z});
    }
}

} // namespace

// Submits the compile and link work without checking any result; FinishProgram does that. Passing
// null for an attribute name leaves its slot unnamed.
PendingProgram StartProgram(const char* vs, const char* fs, const char* secondAttribute,
                            const char* thirdAttribute) {
    PendingProgram p;
    p.program = glCreateProgram();
    p.vertexShader = Compile(GL_VERTEX_SHADER, vs);
    p.fragmentShader = Compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p.program, p.vertexShader);
    glAttachShader(p.program, p.fragmentShader);
    // Locations take effect only at the next link, so they must be bound before glLinkProgram. The
    // draw methods rely on these fixed numbers instead of looking the attributes up.
    glBindAttribLocation(p.program, 0, "a_position");
    if (secondAttribute)
        glBindAttribLocation(p.program, 1, secondAttribute);
    if (thirdAttribute)
        glBindAttribLocation(p.program, 2, thirdAttribute);
    glLinkProgram(p.program);
    return p;
}

GLuint FinishProgram(const PendingProgram& p) {
    // Compile errors are checked before the link status, because a shader that failed to compile
    // also fails the link and its own log says why.
    CheckCompiled(p.vertexShader);
    CheckCompiled(p.fragmentShader);
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("program does not link: ") + log);
    }
    return p.program;
}

GLuint BuildProgram(const char* vs, const char* fs, const char* secondAttribute, const char* thirdAttribute) {
    return FinishProgram(StartProgram(vs, fs, secondAttribute, thirdAttribute));
}

GlDevice::GlDevice(bool finishLater) {
    // Both programs are started before the geometry is built, which gives a driver that compiles
    // in the background time to work before the first status query.
    m_pendingLit = StartProgram(LIT_VS, LIT_FS, "a_normal", nullptr);
    m_pendingBatch = StartProgram(BATCH_VS, BATCH_FS, "a_uv", "a_color");
    glGenBuffers(1, &m_lineBuffer);
    glGenBuffers(1, &m_batchBuffer);
    glGenBuffers(1, &m_solidBuffer);
    // Room for 64 quads of 6 vertices with 8 floats each. More quads simply make the vector grow.
    m_batch.reserve(64 * 6 * 8);
    m_runs.reserve(64);

    std::vector<float> cube;
    using V = Engine::Vec3;
    // In every one of these calls the cross product of u and v is -n, so all faces wind the same
    // way. Keep that relation when changing a face.
    Face(cube, V{1, 0, 0}, V{0, 0, 1}, V{0, 1, 0});
    Face(cube, V{-1, 0, 0}, V{0, 0, -1}, V{0, 1, 0});
    Face(cube, V{0, 1, 0}, V{1, 0, 0}, V{0, 0, 1});
    Face(cube, V{0, -1, 0}, V{1, 0, 0}, V{0, 0, -1});
    Face(cube, V{0, 0, 1}, V{-1, 0, 0}, V{0, 1, 0});
    Face(cube, V{0, 0, -1}, V{1, 0, 0}, V{0, 1, 0});
    m_cube = Upload(cube);
    std::vector<float> quad;
    Face(quad, V{0, 0, -1}, V{1, 0, 0}, V{0, 1, 0});
    // Face puts this side at z = -0.5. Each vertex takes 6 floats with z third, so this flattens
    // the positions and leaves the normals alone.
    for (size_t i = 0; i < quad.size(); i += 6)
        quad[i + 2] = 0; // a quad in the xy plane facing the camera
    m_quad = Upload(quad);
    // A coarse sphere (latitude/longitude), radius 0.5.
    std::vector<float> sphere;
    const int rings = 12, segs = 16;
    // Returns a point on the unit sphere, which is also the normal there; the position is that
    // point halved.
    auto at = [&](int r, int s) {
        float th = static_cast<float>(M_PI) * r / rings, ph = 2 * static_cast<float>(M_PI) * s / segs;
        return V{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            // Each cell is split into two triangles. At the poles two corners coincide, so one of
            // the two has no area. The last segment reaches the full circle and closes the seam.
            V p[4] = {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)};
            for (int i : {0, 1, 2, 0, 2, 3})
                sphere.insert(sphere.end(),
                              {p[i].x * 0.5f, p[i].y * 0.5f, p[i].z * 0.5f, p[i].x, p[i].y, p[i].z});
        }
    m_sphere = Upload(sphere);
    if (!finishLater)
        FinishSetUp();
}

void GlDevice::FinishSetUp() {
    while (!FinishSetUpPart()) {
    }
}

// Finishes at most one program per call, so a caller can spread the waiting over several frames.
// Returns true once nothing is pending, and further calls then just return true.
bool GlDevice::FinishSetUpPart() {
    // Uniform locations are looked up once per program.
    if (m_pendingLit) {
        // The pending entry is emptied before the check runs, so a program that throws is not
        // tried again by the next call.
        m_litProgram = FinishProgram(*std::exchange(m_pendingLit, std::nullopt));
        m_lit = {glGetUniformLocation(m_litProgram, "u_model"),
                 glGetUniformLocation(m_litProgram, "u_viewProjection"),
                 glGetUniformLocation(m_litProgram, "u_color"),
                 glGetUniformLocation(m_litProgram, "u_emission")};
        return !m_pendingBatch;
    }
    if (m_pendingBatch) {
        m_batchProgram = FinishProgram(*std::exchange(m_pendingBatch, std::nullopt));
        m_batchUniforms = {glGetUniformLocation(m_batchProgram, "u_texture"),
                           glGetUniformLocation(m_batchProgram, "u_useTexture"),
                           glGetUniformLocation(m_batchProgram, "u_dither")};
        // A uniform can be set only while its program is in use, and it keeps its value
        // afterwards. Pointing the sampler at unit 0 once is therefore enough for every flush.
        glUseProgram(m_batchProgram);
        glUniform1i(m_batchUniforms.texture, 0);
        glUseProgram(0);
    }
    return true;
}

GlDevice::~GlDevice() {
    for (GLuint b :
         {m_cube.vertices, m_quad.vertices, m_sphere.vertices, m_lineBuffer, m_batchBuffer, m_solidBuffer})
        glDeleteBuffers(1, &b);
    for (GLuint p : {m_litProgram, m_batchProgram, m_solidProgram})
        if (p)
            glDeleteProgram(p);
    // Covers a device destroyed before its set-up was finished, when these programs have not yet
    // moved to the members deleted above.
    for (const std::optional<PendingProgram>& p : {m_pendingLit, m_pendingBatch})
        if (p)
            glDeleteProgram(p->program);
}

void GlDevice::DrawMesh(const MeshBuffers& mesh, const Engine::Mat4& model,
                        const Engine::Mat4& viewProjection, const Engine::Rgba& color,
                        const Engine::Rgba& emission) {
    glUseProgram(m_litProgram);
    // The matrices are passed without transposing, so Mat4 must hold its elements column by
    // column.
    glUniformMatrix4fv(m_lit.model, 1, GL_FALSE, model.m.data());
    glUniformMatrix4fv(m_lit.viewProjection, 1, GL_FALSE, viewProjection.m.data());
    glUniform4f(m_lit.color, color.r, color.g, color.b, color.a);
    glUniform4f(m_lit.emission, emission.r, emission.g, emission.b, 1);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
    ++m_drawCalls;
}

void GlDevice::AddQuad(float x, float y, float w, float h, int screenW, int screenH,
                       const Engine::Rgba& color, GLuint texture) {
    AddBatchQuad(x, y, w, h, screenW, screenH, color, color, texture, false);
}

void GlDevice::AddGradientQuad(float x, float y, float w, float h, int screenW, int screenH,
                               const Engine::Rgba& top, const Engine::Rgba& bottom) {
    AddBatchQuad(x, y, w, h, screenW, screenH, top, bottom, 0, true);
}

// Converts pixels to clip space, with y growing upwards: on a screen 1080 wide, x = 270 becomes
// -0.5. The texture's v runs the other way, 1 at the bottom edge and 0 at the top, so an image
// stored top row first appears upright.
void GlDevice::AddBatchQuad(float x, float y, float w, float h, int screenW, int screenH,
                            const Engine::Rgba& top, const Engine::Rgba& bottom, GLuint texture,
                            bool dither) {
    // Avoids dividing by zero when the screen has no size; the quad is dropped.
    if (screenW <= 0 || screenH <= 0)
        return;
    auto cx = [&](float px) { return px / static_cast<float>(screenW) * 2 - 1; };
    auto cy = [&](float py) { return py / static_cast<float>(screenH) * 2 - 1; };
    const float x0 = cx(x), x1 = cx(x + w), y0 = cy(y), y1 = cy(y + h);
    const float r = bottom.r, g = bottom.g, b = bottom.b, a = bottom.a; // y0: the bottom edge
    const float R = top.r, G = top.g, B = top.b, A = top.a;             // y1: the top edge
    const float data[] = {x0, y0, 0, 1, r, g, b, a, x1, y0, 1, 1, r, g, b, a, x1, y1, 1, 0, R, G, B, A,
                          x0, y0, 0, 1, r, g, b, a, x1, y1, 1, 0, R, G, B, A, x0, y1, 0, 0, R, G, B, A};
    const GLsizei first = static_cast<GLsizei>(m_batch.size() / 8);
    m_batch.insert(m_batch.end(), std::begin(data), std::end(data));
    // Only the latest run may be extended, which keeps quads in the order they were added so later
    // ones cover earlier ones. Textures A, A, B, A make three runs, not two.
    if (!m_runs.empty() && m_runs.back().texture == texture && m_runs.back().dither == dither)
        m_runs.back().count += 6;
    else
        m_runs.push_back(QuadRun{texture, dither, first, 6});
}

// The interface program's vertices in the bound buffer: position, uv and colour, 8 floats each.
void GlDevice::BindBatchVertices() {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(4 * sizeof(float)));
}

// Uploads all gathered quads once, then makes one draw call per run. Quads added since the last
// flush stay invisible until this is called.
void GlDevice::FlushQuads() {
    if (m_runs.empty())
        return;
    glUseProgram(m_batchProgram);
    glBindBuffer(GL_ARRAY_BUFFER, m_batchBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_batch.size() * sizeof(float)), m_batch.data(),
                 GL_STREAM_DRAW);
    BindBatchVertices();
    glActiveTexture(GL_TEXTURE0);
    for (const QuadRun& run : m_runs) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glUniform1f(m_batchUniforms.useTexture, run.texture ? 1.0f : 0.0f);
        glUniform1f(m_batchUniforms.dither, run.dither ? 1.0f : 0.0f);
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++m_drawCalls;
    }
    // DrawMesh and DrawSolid do not supply slot 2. Left enabled, it would still read from the
    // batch buffer during their draws.
    glDisableVertexAttribArray(2);
    // Clearing keeps the allocated memory, so the next frame can fill the vectors without growing
    // them again.
    m_batch.clear();
    m_runs.clear();
}

// The corners must follow the outline in order, because the triangles are 0, 1, 2 and 0, 2, 3. A
// crossed order would not cover the quad.
void GlDevice::DrawSolid(const Engine::Vec3 (&corners)[4], const Engine::Mat4& viewProjection,
                         const Engine::Rgba& color) {
    const float data[] = {corners[0].x, corners[0].y, corners[0].z, corners[1].x, corners[1].y, corners[1].z,
                          corners[2].x, corners[2].y, corners[2].z, corners[0].x, corners[0].y, corners[0].z,
                          corners[2].x, corners[2].y, corners[2].z, corners[3].x, corners[3].y, corners[3].z};
    if (!m_solidProgram) {
        // Built on first use: most frames have no backdrop to draw, and a driver may compile slowly.
        m_solidProgram = BuildProgram(SOLID_VS, SOLID_FS, nullptr);
        m_solid = {glGetUniformLocation(m_solidProgram, "u_viewProjection"),
                   glGetUniformLocation(m_solidProgram, "u_color")};
    }
    glUseProgram(m_solidProgram);
    glUniformMatrix4fv(m_solid.viewProjection, 1, GL_FALSE, viewProjection.m.data());
    glUniform4f(m_solid.color, color.r, color.g, color.b, color.a);
    glBindBuffer(GL_ARRAY_BUFFER, m_solidBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    // An earlier mesh or quad draw may have left slot 1 enabled, and this buffer holds positions
    // only.
    glDisableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++m_drawCalls;
}

// Projects the points on the CPU and builds a separate quad for each segment, so corners are not
// joined. The shader sets depth to 0. Lines are drawn immediately, ahead of quads still waiting
// for FlushQuads.
void GlDevice::DrawLines(const std::vector<Engine::Vec3>& points, const Engine::Mat4& viewProjection,
                         float width, const Engine::Rgba& color) {
    if (points.size() < 2)
        return;
    std::vector<float>& data = m_lineData;
    data.clear();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Engine::Vec3 a = viewProjection.MultiplyPoint(points[i]),
                     b = viewProjection.MultiplyPoint(points[i + 1]);
        float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        // Repeated points, or a segment seen end-on, have no direction on screen, and dividing by
        // their length would fail.
        if (len < 1e-6f)
            continue;
        // The offset goes to both sides, so the band is twice width across, in clip units. From
        // (0, 0) to (0.5, 0) with width 0.01, the corners lie at y = -0.01 and 0.01.
        float nx = -dy / len * width, ny = dx / len * width;
        const float corners[6][2] = {{a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny},
                                     {a.x - nx, a.y - ny}, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny}};
        for (const auto& c : corners)
            data.insert(data.end(), {c[0], c[1], 0, 0, color.r, color.g, color.b, color.a});
    }
    if (data.empty())
        return;
    // The interface's program: the colour travels with each vertex, no texture.
    glUseProgram(m_batchProgram);
    // Uniforms keep the values of the last quad run, so both are reset here; otherwise a line
    // could pick up that run's texture or dithering.
    glUniform1f(m_batchUniforms.useTexture, 0.0f);
    glUniform1f(m_batchUniforms.dither, 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    BindBatchVertices();
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 8));
    glDisableVertexAttribArray(2);
    ++m_drawCalls;
}

} // namespace Vantage::Render
