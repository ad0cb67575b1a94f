/*
 * Tells the key registry which names belong to each bucket class of the catalogue, through its
 * AddKeys override. SaveDataManager::Initialise runs these before loading, and a key then finds
 * its bucket only through that registry. The created buckets share one registry, so a name used by
 * two of them makes Register throw. A constant added to a class has to be listed here too: without
 * that, reads give the default and writes throw.
 */
#include "core/savedata/Buckets.h"

namespace GVCore::SaveData {

void BucketDevice::AddKeys(KeyRegistry& registry) {
    Register(registry, VENDOR_ID);
}

void BucketUseStats::AddKeys(KeyRegistry& registry) {
    // The order does not matter to the registry, a sorted map; a repeated name ends the loop with
    // an exception.
    for (const char* name :
         {SESSION_COUNT, BOOT_COUNT, INSTALL_TIME, SESSION_COUNT_THIS_VERSION, BOOT_COUNT_THIS_VERSION,
          SESSION_FINISHED_TIME_STAMP, ACCUMULATIVE_SESSION_TIME, TOTAL_NUMBER_OF_PLAYS,
          INTERSTITIALS_WATCHED, CURRENT_INSTALL_VERSION, ORIGINAL_INSTALL_VERSION})
        Register(registry, name);
}

void BucketAudio::AddKeys(KeyRegistry& registry) {
    Register(registry, MUSIC_ENABLED);
    Register(registry, SFX_ENABLED);
}

void BucketBank::AddKeys(KeyRegistry& registry) {
    Register(registry, BANK_CURRENCY_AMMOUNT);
    Register(registry, BANK_CURRENCY_GIFT_REGISTRATION);
}

void BucketGDPR::AddKeys(KeyRegistry& registry) {
    // The prefix alone is registered; sub-keys are appended only to the stored name, so they need
    // no entries here.
    Register(registry, AGREED);
    Register(registry, TIME_AGREED);
}

void BucketHaptic::AddKeys(KeyRegistry& registry) {
    Register(registry, HAPTIC_ENABLED);
}

void BucketMission::AddKeys(KeyRegistry& registry) {
    Register(registry, CURRENT_QUEST_INDEX);
}

void BucketPalette::AddKeys(KeyRegistry& registry) {
    Register(registry, COLOR_BLIND_ON);
}

void BucketProducts::AddKeys(KeyRegistry& registry) {
    Register(registry, UPGRADE_RESTORE_REQUIRED);
    Register(registry, VIDEO_REWARD_KEY);
}

void BucketQuests::AddKeys(KeyRegistry& registry) {
    for (const char* name : {QUEST_COMPLETE, QUEST_ACTIVE, SUBQUEST_COMPLETE, SUBQUEST_STEP,
                             ELEMENT_IS_RUNNING, OBJECTIVE_ACCUMULATION})
        Register(registry, name);
}

void BucketSpecialOffer::AddKeys(KeyRegistry& registry) {
    for (const char* name :
         {LAST_OFFER_TIME, REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN, REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN,
          REPEAT_COOLDOWN_LAST_SHOWN_TIME, REPEAT_SHOWN_COUNT})
        Register(registry, name);
}

void BucketSubscription::AddKeys(KeyRegistry& registry) {
    Register(registry, BOOT_POPUP_TIMES_SHOWN);
    Register(registry, BOOT_POPUP_BOOT_COUNT_LAST_SHOWN);
    Register(registry, GAME_POPUP_TIMES_SHOWN);
}

} // namespace GVCore::SaveData
