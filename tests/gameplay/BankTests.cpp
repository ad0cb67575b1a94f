// The money bank and the named resources: balances saved as decimal text, spending down to exactly 0,
// refusals, and the change announcements.
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "gameplay/progression/Bank.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using GVGameplay::ResourcesManager;
using GVGameplay::SimpleBank;

namespace {

// Runs SimpleBank and ResourcesManager over an in-memory store, with a Recorder subscribed to
// their static change events. The first Instance() call creates a manager; the bank loads its
// balance then, while a resource loads when it is registered, so tests put saved text in the store
// beforehand. Loading is announced like a change and is the first entry recorded. The tests
// therefore compare three things: the balance in memory, the text in the store and the sequence of
// announcements.
struct Recorder {
    std::vector<int64_t> money;
    std::vector<std::pair<std::string, int64_t>> resources;
    void OnMoney(int64_t v) { money.push_back(v); }
    void OnResource(const std::string& id, int64_t v) { resources.emplace_back(id, v); }
};

class BankTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Engine::Prefs::Install(m_store.get());
        Engine::StaticResets::ResetAll();
        // Subscribed before a test first calls Instance(), so that the announcement made on
        // loading is heard.
        SimpleBank::MoneyValueChanged.Subscribe(&m_rec, &Recorder::OnMoney);
        ResourcesManager::ResourceValueChanged.Subscribe(&m_rec, &Recorder::OnResource);
    }
    void TearDown() override {
        // The events are static but point at m_rec, a member of this fixture, so they are emptied
        // before it is destroyed.
        SimpleBank::MoneyValueChanged.Clear();
        ResourcesManager::ResourceValueChanged.Clear();
        Engine::StaticResets::ResetAll();
        Engine::Prefs::Install(nullptr);
    }

    std::unique_ptr<Engine::PrefsStore> m_store = Engine::PrefsStore::InMemory();
    Engine::World m_world;
    Recorder m_rec;
};

TEST_F(BankTest, AFreshBankHoldsNothingAndSaysSoOnce) {
    SimpleBank& bank = *SimpleBank::Instance();
    EXPECT_EQ(bank.Money(), 0);
    EXPECT_EQ(m_rec.money, std::vector<int64_t>{0});
    EXPECT_FALSE(m_store->HasKey("Bank")) << "loading writes nothing";
}

TEST_F(BankTest, TheBalanceIsLoadedAndEveryChangeSavedAsText) {
    m_store->SetString("Bank", "10");
    SimpleBank& bank = *SimpleBank::Instance();
    EXPECT_EQ(bank.Money(), 10);
    bank.AddMoney(5);
    EXPECT_EQ(m_store->GetString("Bank"), "15");
    bank.AddMoney(-20);
    EXPECT_EQ(bank.Money(), -5) << "negative amounts are accepted";
    // 9000000000 does not fit in 32 bits, so this also checks that the full 64-bit value reaches
    // the text.
    bank.OverrideMoney(9000000000LL);
    EXPECT_EQ(m_store->GetString("Bank"), "9000000000");
    EXPECT_EQ(m_rec.money, (std::vector<int64_t>{10, 15, -5, 9000000000LL}));

    // 9000000000 plus the largest int64_t would overflow. The call throws and the balance stays as
    // it was.
    EXPECT_THROW(bank.AddMoney(std::numeric_limits<int64_t>::max()), std::out_of_range);
    EXPECT_EQ(bank.Money(), 9000000000LL);
}

TEST_F(BankTest, UnreadableSavedMoneyReadsAsZero) {
    // The whole text has to be a number: the leading 12 is not used.
    m_store->SetString("Bank", "12 coins");
    EXPECT_EQ(SimpleBank::Instance()->Money(), 0);
}

TEST_F(BankTest, PurchasesSpendDownToExactlyZeroAndRefuseBeyond) {
    m_store->SetString("Bank", "50");
    SimpleBank& bank = *SimpleBank::Instance();
    // Loading the 50 was already recorded, so it is cleared to leave only what the purchases
    // announce.
    m_rec.money.clear();
    EXPECT_TRUE(bank.CanAfford(50));
    EXPECT_FALSE(bank.CanAfford(51));
    EXPECT_FALSE(bank.Purchase(51));
    EXPECT_EQ(bank.Money(), 50);
    EXPECT_TRUE(m_rec.money.empty()) << "a refusal raises nothing";
    EXPECT_EQ(m_store->GetString("Bank"), "50");
    EXPECT_TRUE(bank.Purchase(50));
    EXPECT_EQ(bank.Money(), 0);
    EXPECT_EQ(m_store->GetString("Bank"), "0");
    // The cost is subtracted, so 0 - (-7) gives 7.
    EXPECT_TRUE(bank.Purchase(-7)) << "a negative cost raises the balance";
    EXPECT_EQ(bank.Money(), 7);
    EXPECT_EQ(m_rec.money, (std::vector<int64_t>{0, 7}));
}

TEST_F(BankTest, ResourcesAreRegisteredThenSpentUnderTheirOwnKeys) {
    m_store->SetString("Resource_Gem", "30");
    ResourcesManager& res = *ResourcesManager::Instance();
    res.RegisterResource("Gem");
    // Wood has nothing saved, so it starts at 0, and its registration is still announced.
    res.RegisterResource("Wood");
    EXPECT_EQ(res.GetResource("Gem"), 30);
    EXPECT_EQ(res.GetResource("Wood"), 0);

    EXPECT_TRUE(res.Purchase("Gem", 10));
    EXPECT_EQ(m_store->GetString("Resource_Gem"), "20");
    EXPECT_EQ(res.GetResource("Gem"), 20);
    // 21 is more than the 20 left, so the purchase is refused and adds no entry to the list
    // checked below.
    EXPECT_FALSE(res.Purchase("Gem", 21));
    EXPECT_TRUE(res.CanAfford("Gem", 20));
    EXPECT_TRUE(res.Purchase("Gem", 20));
    EXPECT_EQ(res.GetResource("Gem"), 0);
    res.Add("Wood", 4);
    EXPECT_EQ(m_store->GetString("Resource_Wood"), "4");

    using Change = std::pair<std::string, int64_t>;
    // Two registrations come first, then 30 - 10 = 20, 20 - 20 = 0 and 0 + 4 = 4.
    EXPECT_EQ(m_rec.resources,
              (std::vector<Change>{{"Gem", 30}, {"Wood", 0}, {"Gem", 20}, {"Gem", 0}, {"Wood", 4}}));
}

TEST_F(BankTest, OverrideRegistersAndOtherUsesNeedARegisteredId) {
    ResourcesManager& res = *ResourcesManager::Instance();
    res.OverrideValue("Star", 3);
    EXPECT_EQ(res.GetResource("Star"), 3);
    EXPECT_EQ(m_store->GetString("Resource_Star"), "3");
    // One entry only: registering through OverrideValue does not announce a loaded 0 before the 3.
    ASSERT_EQ(m_rec.resources.size(), 1u);
    EXPECT_EQ(m_rec.resources[0], (std::pair<std::string, int64_t>{"Star", 3}));

    // Runs a call that must throw and checks that the message names the id in single quotes. It
    // accepts any std::exception, so the exact types are checked separately at the end of the
    // test.
    auto expectNamed = [](auto&& call, const std::string& id) {
        try {
            call();
            ADD_FAILURE() << "no error for " << id;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("'" + id + "'"), std::string::npos) << e.what();
        }
    };
    expectNamed([&] { res.GetResource("Coal"); }, "Coal");
    expectNamed([&] { res.Add("Coal", 1); }, "Coal");
    expectNamed([&] { res.Purchase("Coal", 1); }, "Coal");
    expectNamed([&] { res.CanAfford("Coal", 1); }, "Coal");
    // OverrideValue has already registered Star, so registering it again counts as a duplicate.
    expectNamed([&] { res.RegisterResource("Star"); }, "Star");
    // Add and Purchase failed without leaving a key for the unknown id.
    EXPECT_FALSE(m_store->HasKey("Resource_Coal"));
    EXPECT_THROW(res.GetResource("Coal"), std::out_of_range);
    EXPECT_THROW(res.RegisterResource("Star"), std::invalid_argument);
}

} // namespace
