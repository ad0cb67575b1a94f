// The object-to-JSON serializer for saved lists and dictionaries: holder types with named fields
// become JSON objects ({"savedList": [...]}, {"key": [...], "value": [...]}) and back.
//
// Elements are anything nlohmann-json converts (numbers, strings, bools, nested vectors, and structs
// with to_json/from_json); a float that is not finite is refused. Parse gives a holder or none: text that is
// not JSON, not an object, or whose fields have the wrong shape gives none. A member that is absent keeps its
// default (an empty list).
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace GVCore::SaveData {

// The JSON form of a saved list.
template <class T> struct ListSaveHolder {
    std::vector<T> savedList;

    friend void to_json(nlohmann::json& j, const ListSaveHolder& h) {
        j = nlohmann::json{{"savedList", h.savedList}};
    }
    friend void from_json(const nlohmann::json& j, ListSaveHolder& h) {
        if (auto it = j.find("savedList"); it != j.end())
            it->get_to(h.savedList);
    }
};

// The JSON form of a saved dictionary: the i-th key belongs to the i-th value.
template <class K, class V> struct TemplateDictionary {
    std::vector<K> key;
    std::vector<V> value;

    friend void to_json(nlohmann::json& j, const TemplateDictionary& d) {
        j = nlohmann::json{{"key", d.key}, {"value", d.value}};
    }
    friend void from_json(const nlohmann::json& j, TemplateDictionary& d) {
        if (auto it = j.find("key"); it != j.end())
            it->get_to(d.key);
        if (auto it = j.find("value"); it != j.end())
            it->get_to(d.value);
    }
};

struct ObjectJson {
    // Throws std::invalid_argument when the holder holds a float that is not finite: JSON has no form
    // for NaN or an infinity (it would be written as null and the holder could not be read back).
    template <class Holder> static std::string ToJson(const Holder& holder) {
        const nlohmann::json j(holder);
        if (!AllFinite(j))
            throw std::invalid_argument("a number is not finite (NaN or an infinity has no JSON form)");
        return j.dump();
    }

    // True when no float in the tree is NaN or infinite.
    static bool AllFinite(const nlohmann::json& root) {
        std::vector<const nlohmann::json*> pending{&root};
        while (!pending.empty()) {
            const nlohmann::json* j = pending.back();
            pending.pop_back();
            if (j->is_number_float() && !std::isfinite(j->get<double>()))
                return false;
            if (j->is_structured())
                for (const nlohmann::json& child : *j)
                    pending.push_back(&child);
        }
        return true;
    }

    template <class Holder> static std::optional<Holder> FromJson(std::string_view text) {
        nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return std::nullopt;
        try {
            Holder holder{};
            from_json(j, holder);
            return holder;
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }
};

} // namespace GVCore::SaveData
