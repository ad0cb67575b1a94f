// Particle systems: data for the renderer's effects. A system with m_playOnAwake starts playing
// whenever its object is switched on (so an effect shows when its object is activated) and stops when
// switched off. A system that does not loop stops by itself after m_duration seconds of scaled time.
// Game code finds systems among all loaded objects, inactive ones included, with
// World::FindComponents<ParticleSystem>(true) or GetComponentInChildren<ParticleSystem>(true).
#pragma once

#include "engine/assets/Fields.h"
#include "engine/math/Rgba.h"
#include "engine/scene/Component.h"

namespace Engine {

class ParticleSystem : public Component {
public:
    bool m_playOnAwake = true;
    float m_duration = 5;
    bool m_loop = true;
    Rgba m_color = Rgba::White();
    float m_rate = 10; // particles per second while playing

    void Play();
    // Stops emitting.
    void Stop();
    void Pause() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }
    // Seconds since the last Play.
    float Time() const { return m_time; }
    // Particles emitted since the last Play (by the rate, plus Emit calls).
    long long EmittedCount() const { return m_emitted; }
    void Emit(int count);
    Rgba Color() const { return m_color; }
    void SetColor(const Rgba& c) { m_color = c; }

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    static void Describe(Fields<ParticleSystem>& f);

private:
    bool m_playing = false;
    float m_time = 0;
    double m_emitCarry = 0;
    long long m_emitted = 0;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    LightType m_type = LightType::Directional;
    Rgba m_color = Rgba::White();
    float m_intensity = 1;
    float m_range = 10;
    static void Describe(Fields<Light>& f);
};

} // namespace Engine

VANTAGE_ENUM_NAMES(Engine::LightType, {{"Directional", Engine::LightType::Directional},
                                       {"Point", Engine::LightType::Point},
                                       {"Spot", Engine::LightType::Spot}})
