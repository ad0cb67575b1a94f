/*
 * Turns a mixer's list of group descriptions into live groups on first use and holds their levels,
 * which are read as gain while sound is mixed. The lookups and TransitionTo call Build first,
 * which returns at once when the groups exist. A timed transition stores a start and a target
 * level per group, and Advance writes the blend straight into the groups. A snapshot passes its
 * levels to the mixer's TransitionTo, then hands a mixer still in transition to the world's
 * AudioSystem, which advances it.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

// The walk up ends because Build links a group only to an earlier one, so parents cannot form a
// loop. A group at 0.8 under a parent at 0.5 gives 0.4.
float AudioMixerGroup::EffectiveGain() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g; g = g->m_parent)
        gain *= g->m_level;
    return gain;
}

AudioMixer::~AudioMixer() {
    // Sources may keep groups longer than the mixer: they then pass sound through unchanged.
    for (auto& g : m_live) {
        // Both pointers are raw, so a group that outlives the mixer must drop them before they
        // dangle.
        g->m_mixer = nullptr;
        g->m_parent = nullptr;
        g->m_level = 1.0f;
    }
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::vector<AudioMixerGroupDesc> groups) {
    auto m = std::make_shared<AudioMixer>();
    m->m_groups = std::move(groups);
    return m;
}

void AudioMixer::Build() const {
    if (m_built)
        return;
    std::vector<std::shared_ptr<AudioMixerGroup>> live;
    const std::string mixerName = AssetPath().empty() ? std::string("mixer") : "mixer '" + AssetPath() + "'";
    for (size_t i = 0; i < m_groups.size(); ++i) {
        const auto& d = m_groups[i];
        if (d.m_name.empty())
            throw std::invalid_argument(mixerName + ": group " + std::to_string(i) + " has no name");
        // The negated comparison refuses NaN as well as negative values.
        if (!(d.m_volume >= 0))
            throw std::invalid_argument(mixerName + ": group '" + d.m_name + "' has a negative volume");
        auto g = std::make_shared<AudioMixerGroup>();
        g->m_name = d.m_name;
        g->m_mixer = const_cast<AudioMixer*>(this);
        g->m_index = static_cast<int>(i);
        g->m_level = d.m_volume;
        for (auto& other : live)
            if (other->m_name == d.m_name)
                throw std::invalid_argument(mixerName + ": two groups are named '" + d.m_name + "'");
        if (!d.m_parent.empty()) {
            for (auto& other : live)
                if (other->m_name == d.m_parent)
                    g->m_parent = other.get();
            if (!g->m_parent)
                throw std::invalid_argument(mixerName + ": the parent '" + d.m_parent + "' of group '" +
                                            d.m_name + "' is not an earlier group");
        }
        g->m_path = g->m_parent ? g->m_parent->m_path + "/" + g->m_name : g->m_name;
        live.push_back(std::move(g));
    }
    // Stored only once the whole list has passed: a throw above leaves m_live empty and m_built
    // false, so the next use checks the list again.
    m_live = std::move(live);
    m_built = true;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view pattern) const {
    Build();
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    for (auto& g : m_live)
        if (pattern.empty() || g->m_path.find(pattern) != std::string::npos)
            out.push_back(g);
    return out;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
    Build();
    for (auto& g : m_live)
        if (g->m_name == name)
            return g;
    return nullptr;
}

size_t AudioMixer::GroupCount() const {
    Build();
    return m_live.size();
}

void AudioMixer::TransitionTo(const std::vector<std::pair<std::string, float>>& levels, float seconds) {
    Build();
    // Starting from the current levels keeps unlisted groups where they are. Every name and level
    // is checked before a group or the running transition is touched, so a throw changes nothing;
    // a name listed twice takes its last level.
    std::vector<float> target(m_live.size());
    for (size_t i = 0; i < m_live.size(); ++i)
        target[i] = m_live[i]->m_level;
    for (auto& [name, level] : levels) {
        auto g = FindGroup(name);
        if (!g)
            throw std::invalid_argument("snapshot level for group '" + name + "', which the mixer lacks");
        if (!(level >= 0))
            throw std::invalid_argument("snapshot level " + std::to_string(level) + " for group '" + name +
                                        "' is negative");
        target[static_cast<size_t>(g->m_index)] = level;
    }
    // NaN seconds also takes this branch. Clearing m_transitionLeft cancels a transition in
    // progress, which would otherwise overwrite these levels.
    if (!(seconds > 0)) {
        for (size_t i = 0; i < m_live.size(); ++i)
            m_live[i]->m_level = target[i];
        m_transitionLeft = 0;
        return;
    }
    m_from.resize(m_live.size());
    for (size_t i = 0; i < m_live.size(); ++i)
        m_from[i] = m_live[i]->m_level;
    m_to = std::move(target);
    m_transitionLength = seconds;
    m_transitionLeft = seconds;
}

void AudioMixer::Advance(float seconds) {
    if (m_transitionLeft <= 0 || !(seconds > 0))
        return;
    m_transitionLeft = std::max(0.0f, m_transitionLeft - seconds);
    const float t = 1.0f - m_transitionLeft / m_transitionLength;
    // Halfway example: 0.5 s into a 2 s move from 1 to 0, 1.5 s are left, t is 0.25 and the level
    // is 0.75. The last step copies the target, so rounding cannot leave a level slightly off.
    for (size_t i = 0; i < m_live.size() && i < m_to.size(); ++i)
        m_live[i]->m_level = m_transitionLeft <= 0 ? m_to[i] : m_from[i] + (m_to[i] - m_from[i]) * t;
}

std::shared_ptr<AudioMixerSnapshot> AudioMixerSnapshot::Create(std::shared_ptr<AudioMixer> mixer,
                                                               std::vector<AudioMixerLevel> levels) {
    auto s = std::make_shared<AudioMixerSnapshot>();
    s->m_mixer = std::move(mixer);
    s->m_levels = std::move(levels);
    return s;
}

void AudioMixerSnapshot::TransitionTo(float seconds) {
    if (!m_mixer)
        throw std::logic_error("snapshot '" + AssetPath() + "' has no mixer");
    std::vector<std::pair<std::string, float>> levels;
    levels.reserve(m_levels.size());
    for (auto& l : m_levels)
        levels.emplace_back(l.m_group, l.m_level);
    World* world = World::CurrentOrNull();
    // Without a world nothing would call Advance, so the move is made at once instead of hanging
    // at its start.
    m_mixer->TransitionTo(levels, world ? seconds : 0.0f);
    if (world && m_mixer->InTransition())
        AudioSystem::Of(*world).Track(m_mixer);
}

} // namespace Engine
