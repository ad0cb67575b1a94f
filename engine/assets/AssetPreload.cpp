#include "engine/assets/AssetPreload.h"

#include "engine/assets/Json.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace Engine {

AssetPreload::AssetPreload(AssetDatabase& assets, const Json& document) : m_assets(assets) {
    QueueNamesIn(document);
}

void AssetPreload::QueueNamesIn(const Json& value) {
    // Without recursion: files are read with their nesting bounded, but a walk need not rely on it.
    std::vector<Item> found;
    std::vector<const Json*> walk{&value};
    while (!walk.empty()) {
        const Json& v = *walk.back();
        walk.pop_back();
        if (v.is_string()) {
            const std::string& name = v.get_ref<const std::string&>();
            const bool isTemplate = m_assets.HasTemplate(name);
            if ((isTemplate || m_assets.HasAsset(name)) && m_seen.insert(name).second)
                found.push_back(Item{name, isTemplate});
        } else if (v.is_structured()) {
            // Pushed last to first, so that the walk meets the values in file order.
            const size_t before = walk.size();
            for (const Json& child : v)
                walk.push_back(&child);
            std::reverse(walk.begin() + static_cast<std::ptrdiff_t>(before), walk.end());
        }
    }
    // The stack's top is the next: the first found goes last.
    m_pending.insert(m_pending.end(), std::make_move_iterator(found.rbegin()),
                     std::make_move_iterator(found.rend()));
}

bool AssetPreload::Step() {
    if (m_pending.empty())
        return false;
    Item& top = m_pending.back();
    try {
        if (!top.expanded) {
            top.expanded = true;
            const std::string path = top.path; // the queue may grow and move the item
            if (top.isTemplate) {
                if (std::shared_ptr<const Template> t = m_assets.LoadTemplate(path))
                    QueueNamesIn(t->Document());
            } else if (std::optional<Json> doc = m_assets.AssetDocument(path)) {
                QueueNamesIn(*doc);
            }
            return !m_pending.empty();
        }
        if (!top.isTemplate)
            (void)m_assets.LoadAsset(top.path);
    } catch (const std::exception&) {
        // Left for the load that needs it: that one reports it.
    }
    m_pending.pop_back();
    return !m_pending.empty();
}

} // namespace Engine
