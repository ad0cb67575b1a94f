/*
 * Keeps 64-bit balances in memory and mirrors them to preferences as text. In both managers a
 * change is computed and range-checked first, then passed to a Store method that updates memory,
 * writes the preference and raises the event. Listeners therefore run after the new balance is in
 * place. The events are static, so they are shared by the whole class rather than tied to an
 * instance.
 */
#include "gameplay/progression/Bank.h"

#include "core/PrefsExtension.h"
#include "engine/platform/Prefs.h"

#include <stdexcept>

namespace GVGameplay {

namespace {

// The balance as decimal text, written directly.
void WriteLong(std::string_view key, int64_t value) {
    Engine::Prefs::SetString(key, std::to_string(value));
}

// The builtin returns true when the exact sum does not fit, which avoids the undefined behaviour
// of signed overflow.
int64_t CheckedAdd(int64_t balance, int64_t amount, const std::string& what) {
    int64_t result = 0;
    if (__builtin_add_overflow(balance, amount, &result))
        throw std::out_of_range(what + ": " + std::to_string(balance) + " + " + std::to_string(amount) +
                                " is beyond the 64-bit balance range");
    return result;
}

int64_t CheckedSubtract(int64_t balance, int64_t amount, const std::string& what) {
    int64_t result = 0;
    if (__builtin_sub_overflow(balance, amount, &result))
        throw std::out_of_range(what + ": " + std::to_string(balance) + " - " + std::to_string(amount) +
                                " is beyond the 64-bit balance range");
    return result;
}

} // namespace

// ---- SimpleBank ----

void SimpleBank::Init() {
    m_money = PrefsExtension::GetLong(PREFS_BANK, 0);
    SendMoneyValueChanged(m_money);
}

// Performs no checks of its own; callers finish any arithmetic that can throw before calling it.
void SimpleBank::Store(int64_t money) {
    m_money = money;
    WriteLong(PREFS_BANK, m_money);
    SendMoneyValueChanged(m_money);
}

void SimpleBank::AddMoney(int64_t money) {
    // The argument is evaluated before Store runs, so an overflow throws with memory, preference
    // and listeners untouched.
    Store(CheckedAdd(m_money, money, "SimpleBank::AddMoney"));
}

void SimpleBank::OverrideMoney(int64_t money) {
    Store(money);
}

bool SimpleBank::Purchase(int64_t cost) {
    if (m_money < cost)
        return false;
    // The balance is at least the cost here, so the result cannot be negative; the check can only
    // fire for a negative cost, which raises the balance.
    Store(CheckedSubtract(m_money, cost, "SimpleBank::Purchase"));
    return true;
}

void SimpleBank::SendMoneyValueChanged(int64_t newValue) {
    if (MoneyValueChanged.Count() > 0)
        MoneyValueChanged.Raise(newValue);
}

// ---- ResourcesManager ----

std::string ResourcesManager::ResourceKey(std::string_view resourceId) {
    std::string key(PREFS_RESOURCE);
    key += resourceId;
    return key;
}

void ResourcesManager::RegisterResource(const std::string& resourceId) {
    if (IsRegistered(resourceId))
        throw std::invalid_argument("ResourcesManager: the resource '" + resourceId +
                                    "' is already registered");
    // Read from the same key that Store writes, so a balance saved earlier comes back on
    // registration.
    int64_t value = PrefsExtension::GetLong(ResourceKey(resourceId), 0);
    m_resourcesValues.emplace(resourceId, value);
    SendResourceValueChanged(resourceId, value);
}

int64_t ResourcesManager::GetResource(std::string_view resourceId) const {
    auto it = m_resourcesValues.find(resourceId);
    if (it == m_resourcesValues.end())
        throw std::out_of_range("ResourcesManager: the resource '" + std::string(resourceId) +
                                "' was never registered");
    return it->second;
}

void ResourcesManager::Store(const std::string& resourceId, int64_t value) {
    WriteLong(ResourceKey(resourceId), value);
    // Operator[] inserts a missing id, which is how OverrideValue registers a new one; a later
    // RegisterResource for that id then throws.
    m_resourcesValues[resourceId] = value;
    SendResourceValueChanged(resourceId, value);
}

void ResourcesManager::Add(const std::string& resourceId, int64_t value) {
    Store(resourceId,
          CheckedAdd(GetResource(resourceId), value, "ResourcesManager::Add('" + resourceId + "')"));
}

void ResourcesManager::OverrideValue(const std::string& resourceId, int64_t newValue) {
    Store(resourceId, newValue);
}

bool ResourcesManager::Purchase(const std::string& resourceId, int64_t cost) {
    // Throws for an unregistered id, so such an id is never reported as merely too expensive.
    int64_t balance = GetResource(resourceId);
    if (balance < cost)
        return false;
    Store(resourceId, CheckedSubtract(balance, cost, "ResourcesManager::Purchase('" + resourceId + "')"));
    return true;
}

void ResourcesManager::SendResourceValueChanged(const std::string& resource, int64_t newValue) {
    if (ResourceValueChanged.Count() > 0)
        ResourceValueChanged.Raise(resource, newValue);
}

} // namespace GVGameplay
