/*
 * Forwards static storage calls to the core facade, so that callers need no umbrella pointer of
 * their own. Each call fetches the facade through Core(), which either yields a usable reference
 * or throws, and the result or exception of the forwarded call passes straight back. No state is
 * kept here, so a call sees whichever facade exists at that moment.
 */
#include "core/Gorvan.h"

#include <stdexcept>

// Looks the facade up on every call because ResetForTests() deletes it and a cached pointer would
// dangle. Instance() creates the umbrella when needed, so only the core half can be null here.
GVCore::Umbrella::CoreAccess& Gorvan::Core() {
    GVCore::Umbrella::CoreAccess* core = GVCore::Umbrella::Instance()->Core();
    // Before start-up the message ends in "(the bootstrap has not started the core)"; after a
    // recorded failure it carries that failure's text instead.
    if (core == nullptr)
        throw std::logic_error("Gorvan: the core facade does not exist (" +
                               GVCore::Umbrella::Instance()->WhyNoCore() + ")");
    return *core;
}

int Gorvan::GetInt(std::string_view bucketKey, int defaultValue, std::string_view subKey) {
    return Core().GetInt(bucketKey, defaultValue, subKey);
}
void Gorvan::SetInt(std::string_view bucketKey, int value, std::string_view subKey) {
    Core().SetInt(bucketKey, value, subKey);
}
float Gorvan::GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey) {
    return Core().GetFloat(bucketKey, defaultValue, subKey);
}
void Gorvan::SetFloat(std::string_view bucketKey, float value, std::string_view subKey) {
    Core().SetFloat(bucketKey, value, subKey);
}
bool Gorvan::GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey) {
    return Core().GetBool(bucketKey, defaultValue, subKey);
}
void Gorvan::SetBool(std::string_view bucketKey, bool value, std::string_view subKey) {
    Core().SetBool(bucketKey, value, subKey);
}
int64_t Gorvan::GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey) {
    return Core().GetLong(bucketKey, defaultValue, subKey);
}
void Gorvan::SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey) {
    Core().SetLong(bucketKey, value, subKey);
}
std::string Gorvan::GetString(std::string_view bucketKey, std::string defaultValue, std::string_view subKey) {
    return Core().GetString(bucketKey, std::move(defaultValue), subKey);
}
void Gorvan::SetString(std::string_view bucketKey, std::string value, std::string_view subKey) {
    Core().SetString(bucketKey, std::move(value), subKey);
}
void Gorvan::Save() {
    Core().SaveBucketData();
}
