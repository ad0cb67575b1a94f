#include "app/render/GlDevice.h"

#include <cmath>
#include <stdexcept>

namespace Vantage::Desktop {

namespace {

const char* LIT_VS = R"(
attribute vec3 a_position;
attribute vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
varying vec3 v_normal;
void main() {
    v_normal = mat3(u_model[0].xyz, u_model[1].xyz, u_model[2].xyz) * a_normal;
    gl_Position = u_viewProjection * u_model * vec4(a_position, 1.0);
}
)";

const char* LIT_FS = R"(
precision mediump float;
uniform vec4 u_color;
uniform vec4 u_emission;
varying vec3 v_normal;
void main() {
    vec3 n = normalize(v_normal);
    // A soft key light from above-front and a fill from the side, so faces of a cube read apart.
    float key = max(dot(n, normalize(vec3(-0.3, 1.0, -0.6))), 0.0);
    float fill = max(dot(n, normalize(vec3(1.0, 0.2, -0.3))), 0.0);
    vec3 lit = u_color.rgb * (0.45 + 0.45 * key + 0.2 * fill) + u_emission.rgb;
    gl_FragColor = vec4(min(lit, vec3(1.0)), u_color.a);
}
)";

const char* FLAT_VS = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

const char* FLAT_FS = R"(
precision mediump float;
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform float u_useTexture;
varying vec2 v_uv;
void main() {
    vec4 t = mix(vec4(1.0), texture2D(u_texture, v_uv), u_useTexture);
    gl_FragColor = u_color * t;
}
)";

GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}

MeshBuffers Upload(const std::vector<float>& data) {
    MeshBuffers m;
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    m.count = static_cast<GLsizei>(data.size() / 6);
    return m;
}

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

GLuint BuildProgram(const char* vs, const char* fs, const char* secondAttribute) {
    GLuint p = glCreateProgram();
    glAttachShader(p, Compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, Compile(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, secondAttribute);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("program does not link: ") + log);
    }
    return p;
}

GlDevice::GlDevice() {
    m_litProgram = BuildProgram(LIT_VS, LIT_FS, "a_normal");
    m_flatProgram = BuildProgram(FLAT_VS, FLAT_FS, "a_uv");
    glGenBuffers(1, &m_quadBuffer);
    glGenBuffers(1, &m_lineBuffer);

    std::vector<float> cube;
    using V = Engine::Vec3;
    Face(cube, V{1, 0, 0}, V{0, 0, 1}, V{0, 1, 0});
    Face(cube, V{-1, 0, 0}, V{0, 0, -1}, V{0, 1, 0});
    Face(cube, V{0, 1, 0}, V{1, 0, 0}, V{0, 0, 1});
    Face(cube, V{0, -1, 0}, V{1, 0, 0}, V{0, 0, -1});
    Face(cube, V{0, 0, 1}, V{-1, 0, 0}, V{0, 1, 0});
    Face(cube, V{0, 0, -1}, V{1, 0, 0}, V{0, 1, 0});
    m_cube = Upload(cube);
    std::vector<float> quad;
    Face(quad, V{0, 0, -1}, V{1, 0, 0}, V{0, 1, 0});
    for (size_t i = 0; i < quad.size(); i += 6)
        quad[i + 2] = 0; // a quad in the xy plane facing the camera
    m_quad = Upload(quad);
    // A coarse sphere (latitude/longitude), radius 0.5.
    std::vector<float> sphere;
    const int rings = 12, segs = 16;
    auto at = [&](int r, int s) {
        float th = static_cast<float>(M_PI) * r / rings, ph = 2 * static_cast<float>(M_PI) * s / segs;
        return V{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            V p[4] = {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)};
            for (int i : {0, 1, 2, 0, 2, 3})
                sphere.insert(sphere.end(),
                              {p[i].x * 0.5f, p[i].y * 0.5f, p[i].z * 0.5f, p[i].x, p[i].y, p[i].z});
        }
    m_sphere = Upload(sphere);
}

GlDevice::~GlDevice() {
    for (GLuint b : {m_cube.vertices, m_quad.vertices, m_sphere.vertices, m_quadBuffer, m_lineBuffer})
        glDeleteBuffers(1, &b);
    glDeleteProgram(m_litProgram);
    glDeleteProgram(m_flatProgram);
}

void GlDevice::DrawMesh(const MeshBuffers& mesh, const Engine::Mat4& model,
                        const Engine::Mat4& viewProjection, const Engine::Rgba& color,
                        const Engine::Rgba& emission) {
    glUseProgram(m_litProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_litProgram, "u_model"), 1, GL_FALSE, model.m.data());
    glUniformMatrix4fv(glGetUniformLocation(m_litProgram, "u_viewProjection"), 1, GL_FALSE,
                       viewProjection.m.data());
    glUniform4f(glGetUniformLocation(m_litProgram, "u_color"), color.r, color.g, color.b, color.a);
    glUniform4f(glGetUniformLocation(m_litProgram, "u_emission"), emission.r, emission.g, emission.b, 1);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
}

void GlDevice::DrawQuad(float x, float y, float w, float h, int screenW, int screenH,
                        const Engine::Rgba& color, GLuint texture) {
    if (screenW <= 0 || screenH <= 0)
        return;
    auto cx = [&](float px) { return px / static_cast<float>(screenW) * 2 - 1; };
    auto cy = [&](float py) { return py / static_cast<float>(screenH) * 2 - 1; };
    const float x0 = cx(x), x1 = cx(x + w), y0 = cy(y), y1 = cy(y + h);
    const float data[] = {x0, y0, 0, 1, x1, y0, 1, 1, x1, y1, 1, 0, x0, y0, 0, 1, x1, y1, 1, 0, x0, y1, 0, 0};
    glUseProgram(m_flatProgram);
    glUniform4f(glGetUniformLocation(m_flatProgram, "u_color"), color.r, color.g, color.b, color.a);
    glUniform1f(glGetUniformLocation(m_flatProgram, "u_useTexture"), texture ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(glGetUniformLocation(m_flatProgram, "u_texture"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void GlDevice::DrawLines(const std::vector<Engine::Vec3>& points, const Engine::Mat4& viewProjection,
                         float width, const Engine::Rgba& color) {
    if (points.size() < 2)
        return;
    std::vector<float> data;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Engine::Vec3 a = viewProjection.MultiplyPoint(points[i]),
                     b = viewProjection.MultiplyPoint(points[i + 1]);
        float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-6f)
            continue;
        float nx = -dy / len * width, ny = dx / len * width;
        float quad[] = {a.x - nx, a.y - ny, 0, 0, b.x - nx, b.y - ny, 0, 0, b.x + nx, b.y + ny, 0, 0,
                        a.x - nx, a.y - ny, 0, 0, b.x + nx, b.y + ny, 0, 0, a.x + nx, a.y + ny, 0, 0};
        data.insert(data.end(), std::begin(quad), std::end(quad));
    }
    if (data.empty())
        return;
    glUseProgram(m_flatProgram);
    glUniform4f(glGetUniformLocation(m_flatProgram, "u_color"), color.r, color.g, color.b, color.a);
    glUniform1f(glGetUniformLocation(m_flatProgram, "u_useTexture"), 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 4));
}

} // namespace Vantage::Desktop
