// Materials: a shader name, a main colour, named colour and float properties and keywords. Data asset
// "Material". Renderers share material objects; Clone() gives an independent copy.
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/math/Rgba.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct NamedColor {
    std::string m_name;
    Rgba m_value;
    static void Describe(Fields<NamedColor>& f);
};

struct NamedFloat {
    std::string m_name;
    float m_value = 0;
    static void Describe(Fields<NamedFloat>& f);
};

class Material : public Asset {
public:
    // The main colour's property name: GetColor("_Color") and SetColor("_Color", c) reach m_color.
    static constexpr const char* MAIN_COLOR = "_Color";

    std::string m_shader = "Standard";
    Rgba m_color = Rgba::White();
    std::vector<NamedColor> m_colors; // e.g. "_EmissionColor"
    std::vector<NamedFloat> m_floats;
    std::vector<std::string> m_keywords; // enabled keywords, e.g. "_EMISSION"

    Rgba Color() const { return m_color; }
    void SetColor(const Rgba& c) { m_color = c; }
    // Sets (adding when missing) a named colour.
    void SetColor(std::string_view name, const Rgba& c);
    // A named colour; black when the material has no such property.
    Rgba GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name) const; // 0 when missing
    bool HasProperty(std::string_view name) const;
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    // An independent copy of every property (not registered under any asset path).
    std::shared_ptr<Material> Clone() const;

    static void Describe(Fields<Material>& f);
};

} // namespace Engine
