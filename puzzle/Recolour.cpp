/*
 * Keeps a set of visual elements in step with the current palette. Creation subscribes to the two
 * game events, adds the object's own renderer or image to the lists and paints once; after that
 * both event handlers lead back to Colour, which asks the palette manager again. Destruction
 * undoes the subscriptions.
 */
#include "puzzle/Recolour.h"

#include "base/GameplayEvents.h"
#include "engine/assets/Fields.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

void Recolour::Describe(Engine::Fields<Recolour>& f) {
    f.Field("m_location", &Recolour::m_location)
        .Field("m_sprites", &Recolour::m_sprites)
        .Field("m_images", &Recolour::m_images)
        .Field("m_camera", &Recolour::m_camera)
        .Field("m_text", &Recolour::m_text);
    f.Method("Colour", &Recolour::Colour);
}

namespace {
template <class T> void AddUnlessListed(std::vector<Engine::Ref<T>>& list, T* element) {
    // An element already listed on the component is not added a second time.
    if (std::find(list.begin(), list.end(), Engine::Ref<T>(element)) == list.end())
        list.emplace_back(element);
}
} // namespace

void Recolour::OnCreate() {
    GameplayEvents::LevelLoaded.Subscribe(this, &Recolour::GameplayEvents_LevelLoaded);
    GameplayEvents::RestartedGame.Subscribe(this, &Recolour::GameplayEvents_RestartedGame);
    m_subscribed = true;
    // The sprite renderer wins: on an object that has both, the image is not added here.
    if (auto* sprite = Owner().GetComponent<Engine::SpriteRenderer>())
        AddUnlessListed(m_sprites, sprite);
    else if (auto* image = Owner().GetComponent<Engine::Image>())
        AddUnlessListed(m_images, image);
    Colour();
}

void Recolour::OnDestroy() {
    // The flag makes this a no-op when OnCreate never ran or when the subscriptions have already
    // been removed.
    if (!m_subscribed)
        return;
    GameplayEvents::LevelLoaded.Unsubscribe(this, &Recolour::GameplayEvents_LevelLoaded);
    GameplayEvents::RestartedGame.Unsubscribe(this, &Recolour::GameplayEvents_RestartedGame);
    m_subscribed = false;
}

void Recolour::GameplayEvents_LevelLoaded() {
    Colour();
}

void Recolour::GameplayEvents_RestartedGame() {
    Colour();
}

void Recolour::Colour() {
    // Looked up once per call, so all four lists receive the same colour even though it may differ
    // from the last call's.
    const Engine::Rgba c = ProjectPaletteManager::Instance()->GetColourForlocation(m_location);
    for (auto& sprite : m_sprites)
        if (auto* s = sprite.Get())
            s->SetColor(c);
    for (auto& image : m_images)
        if (auto* i = image.Get())
            i->SetColor(c);
    for (auto& camera : m_camera)
        if (auto* cam = camera.Get())
            cam->SetBackgroundColor(c);
    for (auto& text : m_text)
        if (auto* t = text.Get())
            t->SetColor(c);
}
