/*
 * Holds the behaviour of materials, renderers, lines and particle systems, and the field lists of
 * these and of lights; nothing is drawn here. Mesh renderers start out sharing material objects
 * and swap in their own clone when Material or Materials is called, with m_ownCopy marking the
 * slots already cloned. Particle systems only keep time and count particles: Play resets the
 * counters, OnUpdate advances them, and Stop or switching the object off ends it.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/Fields.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Engine {

// ---- Material ----

void NamedColor::Describe(Fields<NamedColor>& f) {
    f.Field("m_name", &NamedColor::m_name).Field("m_value", &NamedColor::m_value);
}

void NamedFloat::Describe(Fields<NamedFloat>& f) {
    f.Field("m_name", &NamedFloat::m_name).Field("m_value", &NamedFloat::m_value);
}

void Material::SetColor(std::string_view name, const Rgba& c) {
    // The main colour lives in its own member, so it must be caught before the search; an entry of
    // that name in m_colors would not be found by GetColor.
    if (name == MAIN_COLOR) {
        m_color = c;
        return;
    }
    for (auto& nc : m_colors)
        if (nc.m_name == name) {
            nc.m_value = c;
            return;
        }
    m_colors.push_back(NamedColor{std::string(name), c});
}

Rgba Material::GetColor(std::string_view name) const {
    if (name == MAIN_COLOR)
        return m_color;
    for (auto& nc : m_colors)
        if (nc.m_name == name)
            return nc.m_value;
    // Black can also be a stored value; HasProperty tells the two cases apart.
    return Rgba::Black();
}

// Floats are a separate list from colours, so one name may exist in both.
void Material::SetFloat(std::string_view name, float v) {
    for (auto& nf : m_floats)
        if (nf.m_name == name) {
            nf.m_value = v;
            return;
        }
    m_floats.push_back(NamedFloat{std::string(name), v});
}

float Material::GetFloat(std::string_view name) const {
    for (auto& nf : m_floats)
        if (nf.m_name == name)
            return nf.m_value;
    return 0;
}

// True for a colour or a float of that name, without telling which.
bool Material::HasProperty(std::string_view name) const {
    if (name == MAIN_COLOR)
        return true;
    return std::any_of(m_colors.begin(), m_colors.end(),
                       [&](const NamedColor& c) { return c.m_name == name; }) ||
           std::any_of(m_floats.begin(), m_floats.end(),
                       [&](const NamedFloat& c) { return c.m_name == name; });
}

void Material::EnableKeyword(std::string_view keyword) {
    // Keeps a keyword from being added twice.
    if (!IsKeywordEnabled(keyword))
        m_keywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    // Removes every occurrence, so a list that was filled with duplicates is handled too; an
    // absent keyword changes nothing.
    m_keywords.erase(std::remove(m_keywords.begin(), m_keywords.end(), keyword), m_keywords.end());
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(m_keywords.begin(), m_keywords.end(), keyword) != m_keywords.end();
}

// Copies member by member: a property added to Material must be added here as well, or clones will
// carry its default value.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    m->m_shader = m_shader;
    m->m_color = m_color;
    m->m_colors = m_colors;
    m->m_floats = m_floats;
    m->m_keywords = m_keywords;
    return m;
}

void Material::Describe(Fields<Material>& f) {
    f.Field("m_shader", &Material::m_shader)
        .Field("m_color", &Material::m_color)
        .Field("m_colors", &Material::m_colors)
        .Field("m_floats", &Material::m_floats)
        .Field("m_keywords", &Material::m_keywords);
}

// ---- Renderers ----

void Renderer::Describe(Fields<Renderer>& f) {
    f.Field("m_sortingOrder", &Renderer::m_sortingOrder);
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>> materials) {
    m_materials = std::move(materials);
    // The new materials all count as shared, so the next Material or Materials call clones them
    // afresh.
    m_ownCopy.clear();
}

std::shared_ptr<Engine::Material> MeshRenderer::SharedMaterial() const {
    return m_materials.empty() ? nullptr : m_materials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Engine::Material> material) {
    if (m_materials.empty())
        m_materials.push_back(std::move(material));
    else
        m_materials.front() = std::move(material);
    // The new material in slot 0 is shared again. Without this, Material would hand it out
    // uncloned and edits would reach its other users. The other slots keep their flags.
    if (!m_ownCopy.empty())
        m_ownCopy[0] = false;
}

// The first call replaces slot 0 with a clone, and later calls return that same clone, so edits
// stay with this renderer. For reading alone, SharedMaterial avoids the copy.
std::shared_ptr<Engine::Material> MeshRenderer::Material() {
    if (m_materials.empty())
        return nullptr;
    // The flags may be fewer than the materials, as after SetSharedMaterials; added ones start as
    // not yet cloned.
    if (m_ownCopy.size() < m_materials.size())
        m_ownCopy.resize(m_materials.size(), false);
    // An empty slot stays unmarked, so a material put there later is still cloned.
    if (!m_ownCopy[0] && m_materials[0]) {
        m_materials[0] = m_materials[0]->Clone();
        m_ownCopy[0] = true;
    }
    return m_materials[0];
}

std::vector<std::shared_ptr<Engine::Material>> MeshRenderer::Materials() {
    if (m_ownCopy.size() < m_materials.size())
        m_ownCopy.resize(m_materials.size(), false);
    for (size_t i = 0; i < m_materials.size(); ++i)
        if (!m_ownCopy[i] && m_materials[i]) {
            m_materials[i] = m_materials[i]->Clone();
            m_ownCopy[i] = true;
        }
    // The list is a copy but its pointers are the renderer's own materials: editing a material
    // takes effect, replacing an element of the list does not.
    return m_materials;
}

void MeshRenderer::Describe(Fields<MeshRenderer>& f) {
    // Base adds the fields Renderer describes. m_ownCopy is left out, being bookkeeping of the
    // running game.
    f.Base<Renderer>()
        .Field("m_mesh", &MeshRenderer::m_mesh)
        .Field("m_materials", &MeshRenderer::m_materials);
}

// ---- SpriteRenderer ----

void SpriteRenderer::Describe(Fields<SpriteRenderer>& f) {
    f.Base<Renderer>()
        .Field("m_color", &SpriteRenderer::m_color)
        .Field("m_sprite", &SpriteRenderer::m_sprite)
        .Field("m_flipX", &SpriteRenderer::m_flipX)
        .Field("m_flipY", &SpriteRenderer::m_flipY);
}

// ---- LineRenderer ----

void LineRenderer::SetPositionCount(int count) {
    // Checked before the cast below, which would turn a negative count into a huge size. Growing
    // keeps the existing points, and shrinking drops them from the end.
    if (count < 0)
        throw std::invalid_argument("line point count " + std::to_string(count) + " is negative");
    m_positions.resize(static_cast<size_t>(count));
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    // Setting a point never extends the line; SetPositionCount has to make room first.
    if (index < 0 || index >= PositionCount())
        throw std::out_of_range("line point " + std::to_string(index) + " of " +
                                std::to_string(PositionCount()));
    m_positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount())
        throw std::out_of_range("line point " + std::to_string(index) + " of " +
                                std::to_string(PositionCount()));
    return m_positions[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (m_useWorldSpace)
        return m_positions;
    std::vector<Vec3> out;
    out.reserve(m_positions.size());
    // Local points are transformed on each call, so the line follows its object.
    for (auto& p : m_positions)
        out.push_back(Owner().TransformPoint(p));
    return out;
}

void LineRenderer::Describe(Fields<LineRenderer>& f) {
    f.Base<Renderer>()
        .Field("m_positions", &LineRenderer::m_positions)
        .Field("m_useWorldSpace", &LineRenderer::m_useWorldSpace)
        .Field("m_widthCurve", &LineRenderer::m_widthCurve)
        .Field("m_widthMultiplier", &LineRenderer::m_widthMultiplier)
        .Field("m_color", &LineRenderer::m_color)
        .Field("m_material", &LineRenderer::m_material)
        .Field("m_loop", &LineRenderer::m_loop);
}

// ---- ParticleSystem ----

void ParticleSystem::Play() {
    // Restarts a system that is already playing, and one that was paused: time and count begin
    // again at zero.
    m_playing = true;
    m_time = 0;
    m_emitCarry = 0;
    m_emitted = 0;
}

void ParticleSystem::Stop() {
    // Time and count keep their values and can still be read until the next Play.
    m_playing = false;
}

void ParticleSystem::Emit(int count) {
    // Counts even while the system is not playing. Zero and negative counts are ignored, so the
    // total cannot be lowered.
    if (count > 0)
        m_emitted += count;
}

void ParticleSystem::OnEnable() {
    if (m_playOnAwake)
        Play();
}

void ParticleSystem::OnDisable() {
    // Without m_playOnAwake the system stays stopped when its object is switched on again, until
    // Play is called.
    m_playing = false;
}

void ParticleSystem::OnUpdate() {
    if (!m_playing)
        return;
    const float dt = GetWorld().DeltaTime();
    float active = dt;
    // Only the part of the frame before the end emits. With a duration of 5, a time of 4.9 and a
    // step of 0.2, active is 0.1, so a rate of 10 adds about 1 particle instead of 2. The max
    // covers a duration that is already behind m_time.
    if (!m_loop && m_time + dt >= m_duration)
        active = std::max(0.0f, m_duration - m_time);
    m_time += dt;
    // The fraction is carried to the next frame. At rate 10 and 60 frames a second each frame adds
    // about 0.17, so rounding down every frame without the carry would never emit anything. A
    // negative rate counts as zero.
    m_emitCarry += static_cast<double>(std::max(m_rate, 0.0f)) * active;
    const double whole = std::floor(m_emitCarry);
    m_emitted += static_cast<long long>(whole);
    m_emitCarry -= whole;
    // Tested after emitting, so the last partial frame is counted. m_time may end slightly past
    // m_duration, and for a looping system it keeps growing without wrapping.
    if (!m_loop && m_time >= m_duration)
        m_playing = false;
}

void ParticleSystem::Describe(Fields<ParticleSystem>& f) {
    // Only the settings are listed; the playing flag, time and counters belong to the running game
    // and are set by Play.
    f.Field("m_playOnAwake", &ParticleSystem::m_playOnAwake)
        .Field("m_duration", &ParticleSystem::m_duration)
        .Field("m_loop", &ParticleSystem::m_loop)
        .Field("m_color", &ParticleSystem::m_color)
        .Field("m_rate", &ParticleSystem::m_rate);
}

void Light::Describe(Fields<Light>& f) {
    f.Field("m_type", &Light::m_type)
        .Field("m_color", &Light::m_color)
        .Field("m_intensity", &Light::m_intensity)
        .Field("m_range", &Light::m_range);
}

} // namespace Engine
