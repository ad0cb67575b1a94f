// Whole-number balances in the preference store, each saved as the decimal text of a 64-bit integer:
// the money of SimpleBank under "Bank", and any number of resources of ResourcesManager under
// "Resource_" + id. Every change is saved at once and announced with the new balance. Spending may
// take a balance down to exactly 0; amounts of either sign are accepted.
#pragma once

#include "base/MonoSingleton.h"
#include "engine/events/Event.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace GVGameplay {

class SimpleBank : public GVCore::Utils::MonoSingleton<SimpleBank> {
public:
    static constexpr std::string_view PREFS_BANK = "Bank";

    using LongDelegate = Engine::Delegate<int64_t>;
    // Raised with the new balance on every change, and with the loaded balance by Init.
    static inline Engine::Event<int64_t> MoneyValueChanged;

    int64_t Money() const { return m_money; }

    // Each throws std::out_of_range, changing nothing, when the result leaves the 64-bit range.
    void AddMoney(int64_t money);
    void OverrideMoney(int64_t money);
    // False, changing nothing, when the balance is below the cost; otherwise spends and returns true.
    bool Purchase(int64_t cost);
    bool CanAfford(int64_t cost) const { return m_money >= cost; }

    static void SendMoneyValueChanged(int64_t newValue);

protected:
    void Init() override;

private:
    void Store(int64_t money);

    int64_t m_money = 0;
};

// Resources must be registered, once each, before any other use: an id used unregistered throws
// std::out_of_range and an id registered twice throws std::invalid_argument, both naming the id.
class ResourcesManager : public GVCore::Utils::MonoSingleton<ResourcesManager> {
public:
    static constexpr std::string_view PREFS_RESOURCE = "Resource_";

    using StringLongDelegate = Engine::Delegate<const std::string&, int64_t>;
    // Raised with the resource id and its new balance.
    static inline Engine::Event<const std::string&, int64_t> ResourceValueChanged;

    // Loads the saved balance (0 when none) and announces it.
    void RegisterResource(const std::string& resourceId);
    bool IsRegistered(std::string_view resourceId) const { return m_resourcesValues.count(resourceId) != 0; }
    int64_t GetResource(std::string_view resourceId) const;
    void Add(const std::string& resourceId, int64_t value);
    // Saves, stores and announces the value, registering the id when it is new.
    void OverrideValue(const std::string& resourceId, int64_t newValue);
    bool Purchase(const std::string& resourceId, int64_t cost);
    bool CanAfford(std::string_view resourceId, int64_t cost) const {
        return GetResource(resourceId) >= cost;
    }

    static void SendResourceValueChanged(const std::string& resource, int64_t newValue);
    static std::string ResourceKey(std::string_view resourceId);

protected:
    void Init() override {}

private:
    void Store(const std::string& resourceId, int64_t value);

    std::map<std::string, int64_t, std::less<>> m_resourcesValues;
};

} // namespace GVGameplay
