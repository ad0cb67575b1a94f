// The mixer: named groups that sources feed, and snapshots that set the groups' levels.
//
// A mixer is a data asset ("AudioMixer") listing its groups in order:
//     {"type": "AudioMixer", "fields": {"m_groups": [
//         {"m_name": "Master"},
//         {"m_name": "Music", "m_parent": "Master"},
//         {"m_name": "SFX", "m_parent": "Master", "m_volume": 0.8}]}}
// A group's path is its ancestors' names and its own joined by "/" ("Master/Music"). A group's level is
// linear gain (0 = silent, 1 = unchanged); the sound that reaches the output is multiplied by the level
// of its group and of every ancestor.
//
// A snapshot is a data asset ("AudioMixerSnapshot") naming its mixer and a level for some of its groups:
//     {"type": "AudioMixerSnapshot", "fields": {"m_mixer": "audio/Main",
//         "m_levels": [{"m_group": "Music", "m_level": 0}]}}
// TransitionTo(seconds) moves the listed groups from their current levels to the snapshot's, linearly
// over that many seconds of rendered sound (0 or less: at once); groups the snapshot does not list keep
// their level. A new transition replaces the one in progress, starting from the levels reached.
//
// The group list is checked when it is first used: an empty or repeated name, or a parent that is not
// an earlier group of the list, throws std::invalid_argument naming the group. A snapshot naming a
// group its mixer lacks throws std::invalid_argument at TransitionTo.
#pragma once

#include "engine/assets/AssetDatabase.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioMixer;

// One group of a mixer as written in the data file.
struct AudioMixerGroupDesc {
    std::string m_name;
    std::string m_parent;  // empty: a top-level group
    float m_volume = 1.0f; // starting level
    static void Describe(Fields<AudioMixerGroupDesc>& f) {
        f.Field("m_name", &AudioMixerGroupDesc::m_name)
            .Field("m_parent", &AudioMixerGroupDesc::m_parent)
            .Field("m_volume", &AudioMixerGroupDesc::m_volume);
    }
};

// A live group. Owned by its mixer; sources keep it by shared pointer. Once the mixer is gone the group
// passes sound through unchanged (level 1, no parent).
class AudioMixerGroup {
public:
    const std::string& Name() const { return m_name; }
    const std::string& Path() const { return m_path; }
    AudioMixer* Mixer() const { return m_mixer; }
    AudioMixerGroup* Parent() const { return m_parent; }
    int Index() const { return m_index; }
    // This group's own level.
    float Level() const { return m_level; }
    // The product of this group's level and every ancestor's: the gain applied to the sound it carries.
    float EffectiveGain() const;

private:
    friend class AudioMixer;
    std::string m_name, m_path;
    AudioMixer* m_mixer = nullptr;
    AudioMixerGroup* m_parent = nullptr;
    int m_index = 0;
    float m_level = 1.0f;
};

class AudioMixer : public Asset {
public:
    std::vector<AudioMixerGroupDesc> m_groups;

    AudioMixer() = default;
    ~AudioMixer() override;

    // A mixer made in code (tests, tools).
    static std::shared_ptr<AudioMixer> Create(std::vector<AudioMixerGroupDesc> groups);

    // Every group whose path contains `pattern` (case-sensitive), in the mixer's order; "" gives every
    // group.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view pattern) const;
    // The group of that name, or null.
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
    size_t GroupCount() const;

    // Moves the named groups to `levels` over `seconds` (see the header comment). Throws
    // std::invalid_argument for a name the mixer lacks or a negative level.
    void TransitionTo(const std::vector<std::pair<std::string, float>>& levels, float seconds);
    // Advances a transition in progress by `seconds` of rendered sound.
    void Advance(float seconds);
    bool InTransition() const { return m_transitionLeft > 0; }

    static void Describe(Fields<AudioMixer>& f) { f.Field("m_groups", &AudioMixer::m_groups); }

private:
    void Build() const;

    mutable bool m_built = false;
    mutable std::vector<std::shared_ptr<AudioMixerGroup>> m_live;
    std::vector<float> m_from, m_to; // per group, for the transition in progress
    float m_transitionLength = 0;
    float m_transitionLeft = 0;
};

// One level of a snapshot as written in the data file.
struct AudioMixerLevel {
    std::string m_group;
    float m_level = 1.0f;
    static void Describe(Fields<AudioMixerLevel>& f) {
        f.Field("m_group", &AudioMixerLevel::m_group).Field("m_level", &AudioMixerLevel::m_level);
    }
};

class AudioMixerSnapshot : public Asset {
public:
    std::shared_ptr<AudioMixer> m_mixer;
    std::vector<AudioMixerLevel> m_levels;

    // A snapshot made in code (tests, tools).
    static std::shared_ptr<AudioMixerSnapshot> Create(std::shared_ptr<AudioMixer> mixer,
                                                      std::vector<AudioMixerLevel> levels);

    // Moves the mixer to this snapshot over `seconds` of rendered sound (0 or less: at once). A timed
    // transition is advanced by the current world's audio system; with no world it completes at once.
    // Throws std::logic_error when the snapshot has no mixer.
    void TransitionTo(float seconds);
    AudioMixer* Mixer() const { return m_mixer.get(); }

    static void Describe(Fields<AudioMixerSnapshot>& f) {
        f.Field("m_mixer", &AudioMixerSnapshot::m_mixer).Field("m_levels", &AudioMixerSnapshot::m_levels);
    }
};

} // namespace Engine
