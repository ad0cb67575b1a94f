// The lit shader of every mesh: the renderer builds it, and the window benchmark's floor draws its cubes
// with the same one, so that both do the same fragment work.
#pragma once

namespace Vantage::Render {

inline constexpr const char* LIT_VS = R"(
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

inline constexpr const char* LIT_FS = R"(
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

} // namespace Vantage::Render
