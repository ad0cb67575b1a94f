#include "puzzle/Cube.h"

#include "base/GameplayEvents.h"
#include "engine/assets/Fields.h"
#include "engine/math/Quat.h"
#include "engine/math/Rgba.h"
#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <stdexcept>
#include <string>
#include <utility>

void Cube::Describe(Engine::Fields<Cube>& f) {
    f.Field("m_type", &Cube::m_type)
        .Field("m_rotation", &Cube::m_rotation)
        .Field("m_color1", &Cube::m_color1)
        .Field("m_color2", &Cube::m_color2)
        .Field("m_colourMats", &Cube::m_colourMats)
        .Field("m_tutorialCubes", &Cube::m_tutorialCubes);
    f.Method("SetupCube", &Cube::SetupCube);
}

float Cube::YawOf(Rotation rotation) {
    switch (rotation) {
    case Rotation::LEFT:
        return 0.0f;
    case Rotation::RIGHT:
        return 180.0f;
    case Rotation::UP:
        return 270.0f;
    case Rotation::DOWN:
        return 90.0f;
    }
    throw std::invalid_argument("Cube: unknown rotation " + std::to_string(static_cast<int>(rotation)));
}

int Cube::FirstColourSlot(Indexes type) {
    switch (type) {
    case Indexes::BASIC:
    case Indexes::GOAL:
    case Indexes::TOP:
    case Indexes::START:
    case Indexes::OPPOSITE:
        return 1;
    case Indexes::JOIN:
    case Indexes::CORNER:
    case Indexes::CORNER_MIRROR:
        return 0;
    }
    throw std::invalid_argument("Cube: unknown type " + std::to_string(static_cast<int>(type)));
}

int Cube::SecondColourSlot(Indexes type) {
    return FirstColourSlot(type) + 1;
}

Engine::MeshRenderer& Cube::ShownRenderer() const {
    const int index = static_cast<int>(m_type);
    if (index < 0 || static_cast<size_t>(index) >= m_meshRenderers.size() || !m_meshRenderers[index])
        throw std::out_of_range("Cube '" + Owner().Name() + "': no model variant " + std::to_string(index) +
                                " (the model has " + std::to_string(m_meshRenderers.size()) +
                                " mesh renderers)");
    return *m_meshRenderers[static_cast<size_t>(index)];
}

void Cube::ApplyColour(Color colour, int slot, size_t minSlots, Color& applied) {
    if (colour == applied)
        return;
    Engine::MeshRenderer& shown = ShownRenderer();
    auto materials = shown.SharedMaterials();
    // A variant with too few slots keeps its authored material; the colour stays unapplied.
    if (materials.size() < minSlots)
        return;
    const int index = static_cast<int>(colour);
    if (index < 0 || static_cast<size_t>(index) >= m_colourMats.size())
        throw std::out_of_range("Cube '" + Owner().Name() + "': no colour material for colour " +
                                std::to_string(index) + " (m_colourMats has " +
                                std::to_string(m_colourMats.size()) + ")");
    // The level's shared colour materials go into the shared list: no per-cube copies.
    materials[static_cast<size_t>(slot)] = m_colourMats[static_cast<size_t>(index)];
    shown.SetSharedMaterials(materials);
    applied = colour;
}

// Setting the cube up from its fields:
//   1. every variant's renderer, inactive ones included, in hierarchy order;
//   2. the variant of the type is shown, the others hidden;
//   3. the shown variant's yaw follows the rotation;
//   4. the colour slots of the type;
//   5. the first colour and 6. the second, where the variant has the slots;
//   7. what was applied is remembered, so an unchanged field is not applied again.
void Cube::SetupCube() {
    // 1. Every variant, inactive ones included, in hierarchy order.
    m_meshRenderers.clear();
    for (Engine::MeshRenderer* r : Owner().GetComponentsInChildren<Engine::MeshRenderer>(true))
        m_meshRenderers.emplace_back(r);

    // 2. Show the variant of the type.
    if (m_type != m_currentType) {
        Engine::MeshRenderer& shown = ShownRenderer();
        for (auto& r : m_meshRenderers)
            if (r)
                r->Owner().SetActive(false);
        shown.Owner().SetActive(true);
    }
    // 3. Its yaw.
    if (m_rotation != m_currentRotation)
        ShownRenderer().Owner().SetRotation(Engine::Quat::Euler(0.0f, YawOf(m_rotation), 0.0f));
    // 4. The colour slots of the type.
    m_mat1Index = FirstColourSlot(m_type);
    m_mat2Index = SecondColourSlot(m_type);
    // 5., 6. The colours, where the variant has the slots.
    ApplyColour(m_color1, m_mat1Index, 2, m_currentColor1);
    ApplyColour(m_color2, m_mat2Index, 3, m_currentColor2);
    // 7.
    m_currentType = m_type;
    m_currentRotation = m_rotation;
}

void Cube::OnStart() {
    SetupCube();
    if (m_tutorialCubes && Engine::Application::IsPlaying()) {
        m_canFlash = true;
        StartRoutine(FlashEmissive());
        GameplayEvents::CameraAligned.Subscribe(this, &Cube::GameplayEvents_CameraAligned);
        m_subscribed = true;
    }
}

void Cube::OnDestroy() {
    if (m_subscribed)
        GameplayEvents::CameraAligned.Unsubscribe(this, &Cube::GameplayEvents_CameraAligned);
    m_subscribed = false;
}

void Cube::GameplayEvents_CameraAligned() {
    m_canFlash = false;
}

Engine::Routine Cube::FlashEmissive() {
    // A per-renderer copy, so that only this cube glows.
    auto material = ShownRenderer().Material();
    if (!material)
        throw std::logic_error("Cube '" + Owner().Name() + "': the shown variant has no material to glow");
    const Engine::Rgba black = Engine::Rgba::Black();
    Engine::Rgba from = black;
    Engine::Rgba to = material->Color();
    material->EnableKeyword("_EMISSION");
    float elapsed = 0;
    for (;;) {
        if (!m_canFlash) {
            material->EnableKeyword("_EMISSION");
            material->SetColor("_EmissionColor", black);
            co_return;
        }
        elapsed += Engine::Time::DeltaTime();
        if (elapsed < GLOW_PULSE_TIME) {
            material->SetColor("_EmissionColor", Engine::Rgba::Lerp(from, to, elapsed / GLOW_PULSE_TIME));
        } else {
            // The turn-around step sets no colour.
            elapsed = 0;
            std::swap(from, to);
        }
        co_await Engine::EndOfFrame{};
    }
}
