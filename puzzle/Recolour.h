// Gives sprites, interface images, camera backgrounds and texts one colour of the current palette: when
// the component is created, whenever a level has been loaded (LevelLoaded) and when the game restarts
// (RestartedGame). Its own object's sprite renderer (or else its image) is always among the coloured
// elements.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "puzzle/ProjectPaletteManager.h"

#include <vector>

namespace Engine {
class Camera;
class Image;
class SpriteRenderer;
class Text;
template <class T> class Fields;
} // namespace Engine

class Recolour : public Engine::Component {
public:
    ProjectPaletteManager::Location m_location = ProjectPaletteManager::Location::BACKGROUND_COLOR;
    std::vector<Engine::Ref<Engine::SpriteRenderer>> m_sprites;
    std::vector<Engine::Ref<Engine::Image>> m_images;
    std::vector<Engine::Ref<Engine::Camera>> m_camera; // background (clear) colours
    std::vector<Engine::Ref<Engine::Text>> m_text;

    // Applies the palette colour of m_location to every listed element, list by list; entries that are
    // none (never set, or destroyed) are passed over.
    void Colour();

    void GameplayEvents_LevelLoaded();
    void GameplayEvents_RestartedGame();

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<Recolour>& f);

private:
    bool m_subscribed = false;
};
