// The bucket catalogue. The store always creates the first three (device, use statistics, audio); the
// others exist for projects that add them through SaveDataManager::IDelegate. Names ending in "_" are
// prefixes meant to be combined with a sub-key.
#pragma once

#include "core/savedata/BucketBase.h"

namespace GVCore::SaveData {

// Holds a single key. As in the classes below, BUCKET_KEY names the record in the preference store
// and the other constants are both registry names and the start of stored names, so changing a
// string's text cuts the bucket off from values saved earlier. A new class here also needs its
// BUCKET_KEY in the list of IsBucketRecordKey for the dump to decode its record.
class BucketDevice : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEVICE";
    static constexpr const char* VENDOR_ID = "vendor_id";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// Some names here extend others, which matters when sub-keys are used: SESSION_COUNT with the
// sub-key "_this_version" gives "stats_session_count_this_version", the same entry as
// SESSION_COUNT_THIS_VERSION without one.
class BucketUseStats : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_USE_STATS";
    static constexpr const char* SESSION_COUNT = "stats_session_count";
    static constexpr const char* BOOT_COUNT = "stats_boot_count";
    static constexpr const char* INSTALL_TIME = "stats_install_time";
    static constexpr const char* SESSION_COUNT_THIS_VERSION = "stats_session_count_this_version";
    static constexpr const char* BOOT_COUNT_THIS_VERSION = "stats_boot_count_this_version";
    static constexpr const char* SESSION_FINISHED_TIME_STAMP = "stats_session_finished_time_stamp";
    static constexpr const char* ACCUMULATIVE_SESSION_TIME = "accumulative_session_time";
    static constexpr const char* TOTAL_NUMBER_OF_PLAYS = "total_number_of_plays";
    static constexpr const char* INTERSTITIALS_WATCHED = "interstitials_watched";
    static constexpr const char* CURRENT_INSTALL_VERSION = "current_install_version";
    static constexpr const char* ORIGINAL_INSTALL_VERSION = "original_install_version";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

class BucketAudio : public BucketBase {
public:
    // This record name has no BUCKET_ prefix; it has to stay as it is for saved records to be
    // found.
    static constexpr const char* BUCKET_KEY = "Audio";
    static constexpr const char* MUSIC_ENABLED = "MUSIC_ENABLED";
    static constexpr const char* SFX_ENABLED = "SFX_ENABLED";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

class BucketBank : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_BANK";
    // The spelling is part of the stored name; a different one would no longer find the saved
    // value.
    static constexpr const char* BANK_CURRENCY_AMMOUNT = "bank_currency_ammount";
    static constexpr const char* BANK_CURRENCY_GIFT_REGISTRATION = "bank_currency_gift_registration";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

class BucketGDPR : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "GDPR";
    // With the sub-key "x" the entry is stored as "agreed_x", while the bucket is still looked up
    // by "agreed_". It cannot clash with TIME_AGREED, whose entries start with "time_".
    static constexpr const char* AGREED = "agreed_";
    static constexpr const char* TIME_AGREED = "time_agreed_";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

class BucketHaptic : public BucketBase {
public:
    // The record name does not follow from the class name: it ends in HAPTIC_MANAGER, and saved
    // records are found by that text.
    static constexpr const char* BUCKET_KEY = "BUCKET_HAPTIC_MANAGER";
    static constexpr const char* HAPTIC_ENABLED = "haptic_enabled";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// Present at run time only if a project adds it; without that, reads of CURRENT_QUEST_INDEX give
// the caller's default and writes throw.
class BucketMission : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_MISSION";
    static constexpr const char* CURRENT_QUEST_INDEX = "current_quest_index";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

class BucketPalette : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_PALETTE";
    static constexpr const char* COLOR_BLIND_ON = "COLOR_BLIND_ON";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

class BucketProducts : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_PRODUCTS";
    static constexpr const char* UPGRADE_RESTORE_REQUIRED = "upgrade_restore_required";
    // The text ends in "_" though the constant's name does not, so the sub-key "a" is stored as
    // "VIDEO_REWARD_KEY_a".
    static constexpr const char* VIDEO_REWARD_KEY = "VIDEO_REWARD_KEY_";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// These names have no trailing separator, so a sub-key follows directly: QUEST_COMPLETE with "7"
// is stored as "questComplete7". None of them begins with another, so sub-keys cannot make two of
// them share an entry.
class BucketQuests : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_QUESTS";
    static constexpr const char* QUEST_COMPLETE = "questComplete";
    static constexpr const char* QUEST_ACTIVE = "questActive";
    static constexpr const char* SUBQUEST_COMPLETE = "subQuestComplete";
    static constexpr const char* SUBQUEST_STEP = "subQuestStep";
    static constexpr const char* ELEMENT_IS_RUNNING = "elementIsRunning";
    static constexpr const char* OBJECTIVE_ACCUMULATION = "objectiveAccumulation";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// None of these key names begins with another, so an entry with a sub-key cannot be mistaken for
// one of a different key.
class BucketSpecialOffer : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_SPECIAL_OFFER";
    static constexpr const char* LAST_OFFER_TIME = "last_offer_time";
    static constexpr const char* REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN = "repeat_cooldown_boots_at_last_shown";
    static constexpr const char* REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN =
        "repeat_cooldown_sessions_at_last_shown";
    static constexpr const char* REPEAT_COOLDOWN_LAST_SHOWN_TIME = "repeat_cooldown_last_shown_time";
    static constexpr const char* REPEAT_SHOWN_COUNT = "repeat_shown_count";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

class BucketSubscription : public BucketBase {
public:
    // The record name is plural, unlike the class name; saved records are found by this text
    // alone.
    static constexpr const char* BUCKET_KEY = "BUCKET_SUBSCRIPTIONS";
    static constexpr const char* BOOT_POPUP_TIMES_SHOWN = "BOOT_POPUP_TIMES_SHOWN";
    static constexpr const char* BOOT_POPUP_BOOT_COUNT_LAST_SHOWN = "BOOT_POPUP_BOOT_COUNT_LAST_SHOWN";
    static constexpr const char* GAME_POPUP_TIMES_SHOWN = "GAME_POPUP_TIMES_SHOWN";
    void AddKeys(KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

} // namespace GVCore::SaveData
