// A piece of the puzzle's walkway. The cube's object and its descendants hold one mesh renderer per
// type, in depth-first order matching Indexes (variant 0 BASIC ... 7 OPPOSITE); only the variant of
// m_type is shown, turned to the yaw of m_rotation, with m_color1 and m_color2 put into the variant's
// colour slots. The model is authored showing BASIC at yaw 0 with orange materials, which the
// m_current* values describe, so an authored BASIC/LEFT/ORANGE/ORANGE cube is left untouched.
//
// Tutorial cubes pulse a glow (black to their own colour and back, 0.5 s each way) until the view
// first lines up (CameraAligned); from then on their emission stays black.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <memory>
#include <vector>

namespace Engine {
class Material;
class MeshRenderer;
} // namespace Engine

class Cube : public Engine::Component {
public:
    enum class Indexes : int {
        BASIC = 0,
        GOAL = 1,
        JOIN = 2,
        TOP = 3,
        START = 4,
        CORNER = 5,
        CORNER_MIRROR = 6,
        OPPOSITE = 7,
    };
    enum class Rotation : int {
        LEFT = 0,  // yaw 0
        RIGHT = 1, // yaw 180
        UP = 2,    // yaw 270
        DOWN = 3,  // yaw 90
    };
    enum class Color : int {
        ORANGE = 0,
        GREEN = 1,
        PURPLE = 2,
    };

    static constexpr float GLOW_PULSE_TIME = 0.5f;

    // Yaw in degrees of the shown variant for a rotation. Throws std::invalid_argument for a value
    // outside the enumeration.
    static float YawOf(Rotation rotation);
    // Material slots receiving the first and second colour for a type. Throws std::invalid_argument
    // for a value outside the enumeration.
    static int FirstColourSlot(Indexes type);
    static int SecondColourSlot(Indexes type);

    // Editor fields.
    Indexes m_type = Indexes::BASIC;
    Rotation m_rotation = Rotation::LEFT;
    Color m_color1 = Color::ORANGE;
    Color m_color2 = Color::ORANGE;
    std::vector<std::shared_ptr<Engine::Material>> m_colourMats; // indexed by Color
    bool m_tutorialCubes = false;

    // Last applied settings (not stored with the level).
    Indexes m_currentType = Indexes::BASIC;
    Rotation m_currentRotation = Rotation::LEFT;
    Color m_currentColor1 = Color::ORANGE;
    Color m_currentColor2 = Color::ORANGE;
    int m_mat1Index = 0;
    int m_mat2Index = 0;
    std::vector<Engine::Ref<Engine::MeshRenderer>> m_meshRenderers;
    bool m_canFlash = false;

    // Applies type, rotation and colours. Throws std::out_of_range when the model has no variant for
    // m_type, or m_colourMats has no material for a colour that has to be applied.
    void SetupCube();
    // The glow pulse; runs until m_canFlash is cleared. Throws std::logic_error when the shown variant
    // has no material.
    Engine::Routine FlashEmissive();

    void GameplayEvents_CameraAligned();

    void OnStart() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<Cube>& f);

private:
    Engine::MeshRenderer& ShownRenderer() const;
    void ApplyColour(Color colour, int slot, size_t minSlots, Color& applied);
    bool m_subscribed = false;
};

// Data files name the values ("GOAL", "RIGHT", "PURPLE") or give their numbers.
VANTAGE_ENUM_NAMES(Cube::Indexes, {{"BASIC", Cube::Indexes::BASIC},
                                   {"GOAL", Cube::Indexes::GOAL},
                                   {"JOIN", Cube::Indexes::JOIN},
                                   {"TOP", Cube::Indexes::TOP},
                                   {"START", Cube::Indexes::START},
                                   {"CORNER", Cube::Indexes::CORNER},
                                   {"CORNER_MIRROR", Cube::Indexes::CORNER_MIRROR},
                                   {"OPPOSITE", Cube::Indexes::OPPOSITE}})
VANTAGE_ENUM_NAMES(Cube::Rotation, {{"LEFT", Cube::Rotation::LEFT},
                                    {"RIGHT", Cube::Rotation::RIGHT},
                                    {"UP", Cube::Rotation::UP},
                                    {"DOWN", Cube::Rotation::DOWN}})
VANTAGE_ENUM_NAMES(Cube::Color, {{"ORANGE", Cube::Color::ORANGE},
                                 {"GREEN", Cube::Color::GREEN},
                                 {"PURPLE", Cube::Color::PURPLE}})
