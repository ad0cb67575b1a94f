/*
 * Tests the thin layers through which game code reaches the core library. The fixture hands a save
 * store, a notification service and a network manager to the umbrella; calls on its core half or
 * on Gorvan must then arrive in that same store. Other tests leave these parts out, to separate
 * calls that fall back to a default from calls that throw. The last one covers the helper that
 * keeps longs and bools directly in the preferences.
 */
#include "core/CoreAccess.h"
#include "core/Gorvan.h"
#include "core/PrefsExtension.h"
#include "core/platform/LocalPushNotification.h"
#include "core/platform/NetworkSettingsManager.h"
#include "core/savedata/SaveDataManager.h"
#include "tests/support/CoreFixture.h"

using namespace GVCore;

namespace {

class FacadeTest : public TestSupport::CoreFixture {
protected:
    // The base set-up runs first, so the store is created on top of what it prepares. The store is
    // initialised before the umbrella receives it.
    void SetUp() override {
        CoreFixture::SetUp();
        m_store = std::make_shared<SaveData::SaveDataManager>();
        m_store->Initialise(nullptr);
        m_query = std::make_shared<Platform::NetworkSettingsQuery>();
        Umbrella::Instance()->InitialiseCoreUmbrella(
            {.saveData = m_store,
             .localPushNotification = std::make_shared<Platform::LocalPushNotification>(),
             .networkSettings = std::make_shared<Platform::NetworkSettingsManager>(nullptr, m_query)});
    }
    // Looks the core half up on each call, so it also works after a test has reset the umbrella
    // and initialised it again.
    Umbrella::CoreAccess& Core() { return *Umbrella::Instance()->Core(); }

    std::shared_ptr<SaveData::SaveDataManager> m_store;
    // Shared with the network manager, so a test can change the connection state after set-up.
    std::shared_ptr<Platform::NetworkSettingsQuery> m_query;
};

} // namespace

TEST_F(FacadeTest, ForwardsToTheStoreWithTheSubKeyLast) {
    Core().SetInt("stats_boot_count", 4);
    // Leaving the sub-key out is the same as passing an empty one.
    EXPECT_EQ(Core().GetInt("stats_boot_count"), m_store->GetInt("stats_boot_count", ""));
    Core().SetInt("stats_boot_count", 5, "_x");
    EXPECT_EQ(m_store->GetInt("stats_boot_count", "_x"), 5);
    Core().SetLong("stats_install_time", 1234567890123LL);
    // The store keeps a long as decimal text, so a value beyond 32 bits survives whole.
    EXPECT_EQ(m_store->GetString("stats_install_time"), "1234567890123");
    EXPECT_TRUE(Core().GetBool("MUSIC_ENABLED", true));
    Core().SetBool("MUSIC_ENABLED", false);
    // The stored false wins; the default of true counts only while nothing is stored.
    EXPECT_FALSE(Core().GetBool("MUSIC_ENABLED", true));
    Core().SetList<std::string>("vendor_id", {"a", "b"});
    EXPECT_EQ(Core().GetList<std::string>("vendor_id"), (std::vector<std::string>{"a", "b"}));
    Core().DeleteKey("vendor_id");
    EXPECT_TRUE(Core().GetList<std::string>("vendor_id").empty());
    // Errors of the store reach the caller unchanged.
    EXPECT_THROW(Core().SetInt("nobody", 1), std::invalid_argument);
    Core().SaveBucketData();
    EXPECT_FALSE(m_prefs->Dirty());
    EXPECT_TRUE(m_prefs->HasKey("Audio"));
}

TEST_F(FacadeTest, WithoutAStoreReadsGiveTheirDefaults) {
    // The core half is created only once, so without this reset the empty set-up below would have
    // no effect.
    Umbrella::ResetForTests();
    Umbrella::Instance()->InitialiseCoreUmbrella({});
    EXPECT_EQ(Core().GetInt("stats_boot_count", 3), 3);
    EXPECT_EQ(Core().GetString("vendor_id", "d"), "d");
    EXPECT_TRUE(Core().GetList<int>("vendor_id").empty());
    // With a store this unknown key throws; without one the write is dropped.
    EXPECT_NO_THROW(Core().SetInt("nobody", 1));
    EXPECT_NO_THROW(Core().SaveBucketData());
    EXPECT_EQ(Core().DeviceGetLanguageCode(), "");
    EXPECT_EQ(Core().GetCanvas(), nullptr);
    // These two calls have no default to fall back on, so a missing service is an error.
    EXPECT_THROW(Core().CreateLocalPushNotification(1000, "t", "b", "k"), std::logic_error);
    EXPECT_THROW(Core().CheckForConnectionToPlay(), std::logic_error);
}

TEST_F(FacadeTest, TheCoreHalfIsCreatedOnce) {
    Umbrella::CoreAccess* first = Umbrella::Instance()->Core();
    Umbrella::Instance()->InitialiseCoreUmbrella({});
    EXPECT_EQ(Umbrella::Instance()->Core(), first);
    // The second call's empty set of services is ignored, and the first store stays in place.
    EXPECT_EQ(first->GetSaveDataManager(), m_store.get());
}

TEST_F(FacadeTest, PlayMayAlwaysGoOn) {
    m_query->SetConnected(false); // airplane mode
    // Being offline does not block play; only a missing network manager throws.
    EXPECT_TRUE(Core().CheckForConnectionToPlay());
    Core().CreateLocalPushNotification(60000, "title", "body", "key");
}

TEST_F(FacadeTest, GorvanGoesThroughTheFacade) {
    Gorvan::SetString("vendor_id", "abc");
    EXPECT_EQ(Gorvan::GetString("vendor_id"), "abc");
    EXPECT_EQ(m_store->GetString("vendor_id"), "abc");
    Gorvan::Save();
    EXPECT_TRUE(m_prefs->HasKey("BUCKET_DEVICE"));
    Umbrella::ResetForTests();
    // With no core half at all even a read throws, whereas a core half without a store gives
    // defaults.
    EXPECT_THROW(Gorvan::GetInt("stats_boot_count"), std::logic_error);
    EXPECT_THROW(Gorvan::Save(), std::logic_error);
}

TEST_F(FacadeTest, PrefsExtensionKeepsLongsAsTextAndBoolsAsInts) {
    using GVGameplay::PrefsExtension;
    EXPECT_EQ(PrefsExtension::GetLong("Bank", 5), 5);
    Engine::Prefs::SetString("Bank", "");
    // An empty text counts as no value and gives the default, while a text that is not a number
    // gives 0.
    EXPECT_EQ(PrefsExtension::GetLong("Bank", 5), 5);
    Engine::Prefs::SetString("Bank", "lots");
    EXPECT_EQ(PrefsExtension::GetLong("Bank", 5), 0);
    // Below the 32-bit range, so a cut to int on the way would show.
    PrefsExtension::SetLong("Bank", -9000000000LL);
    EXPECT_EQ(Engine::Prefs::GetString("Bank"), "-9000000000");
    EXPECT_EQ(PrefsExtension::GetLong("Bank"), -9000000000LL);

    EXPECT_TRUE(PrefsExtension::GetBool("HAPTICS", true));
    Engine::Prefs::SetInt("HAPTICS", 2);
    // Only a stored 1 reads as true; 2 gives false, even against a default of true.
    EXPECT_FALSE(PrefsExtension::GetBool("HAPTICS", true));
    PrefsExtension::SetBool("HAPTICS", true);
    EXPECT_EQ(Engine::Prefs::GetInt("HAPTICS"), 1);
}
