/*
 * Fills the global TypeRegistry with the engine's component and asset classes, each under a string
 * name. AssetDatabase looks those names up when it checks the components of a scene or template
 * and when it creates an asset, and it refuses a file whose type it can't find. Registration
 * therefore has to come before the first such document is loaded. The three partial functions
 * share nothing but the registry, and RegisterEngineTypes runs them one after another.
 */
#include "engine/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Fields.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"

namespace Engine {

void RegisterEngineTypes() {
    RegisterEnginePhysicsTypes();
    RegisterEngineUiTypes();
    RegisterEngineRenderTypes();
}

void RegisterEnginePhysicsTypes() {
    auto& r = TypeRegistry::Global();

    // Physics.
    r.RegisterComponent<Rigidbody>("Rigidbody");
    r.RegisterComponent<Rigidbody2D>("Rigidbody2D");
    r.RegisterComponent<BoxTrigger>("BoxTrigger");
    r.RegisterComponent<SphereTrigger>("SphereTrigger");
    r.RegisterComponent<BoxTrigger2D>("BoxTrigger2D");
    r.RegisterComponent<CircleTrigger2D>("CircleTrigger2D");

    // Animation.
    r.RegisterComponent<Animator>("Animator");
    // The kind matters as well as the name: LoadAsset refuses a type that isn't registered as an
    // asset, and ValidateDocument one that isn't a component.
    r.RegisterAsset<AnimatorController>("AnimatorController");
    r.RegisterAsset<AnimationClip>("AnimationClip");
}

// The strings are what data files hold as "type", so a renamed class must keep its string or
// existing files stop loading.
void RegisterEngineUiTypes() {
    auto& r = TypeRegistry::Global();
    r.RegisterComponent<RectTransform>("RectTransform");
    r.RegisterComponent<Canvas>("Canvas");
    r.RegisterComponent<CanvasScaler>("CanvasScaler");
    r.RegisterComponent<CanvasGroup>("CanvasGroup");
    r.RegisterComponent<Text>("Text");
    r.RegisterComponent<Image>("Image");
    r.RegisterComponent<Selectable>("Selectable");
    r.RegisterComponent<Button>("Button");
    r.RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
}

void RegisterEngineRenderTypes() {
    auto& r = TypeRegistry::Global();
    r.RegisterComponent<Camera>("Camera");
    r.RegisterComponent<MeshRenderer>("MeshRenderer");
    r.RegisterComponent<SpriteRenderer>("SpriteRenderer");
    r.RegisterComponent<LineRenderer>("LineRenderer");
    r.RegisterComponent<ParticleSystem>("ParticleSystem");
    r.RegisterComponent<Light>("Light");
    r.RegisterAsset<Material>("Material");
}

} // namespace Engine
