// Loads ahead, a piece at a time, the data assets and templates a document names and those they name
// in turn (an asset's own assets before it), so that a front end that must not stop for long can spread
// the loading of a scene's assets over several of its frames before the scene is built.
//
// It only fills the database's caches, in no order the game can tell: what fails to load here is left
// for the scene's own load, which reports it naming the file as it always does. A string of the
// document counts as a name when the index has an asset or a template of that name.
#pragma once

#include "engine/assets/AssetDatabase.h"

#include <set>
#include <string>
#include <vector>

namespace Engine {

class AssetPreload {
public:
    AssetPreload(AssetDatabase& assets, const Json& document);

    // One piece of the work: a file read for the names in it, or one asset loaded. False once nothing
    // is left.
    bool Step();
    bool Done() const { return m_pending.empty(); }

private:
    struct Item {
        std::string path;
        bool isTemplate = false;
        bool expanded = false; // its file read and what it names queued ahead of it
    };
    // Queues the names inside a value, the first named to be loaded first.
    void QueueNamesIn(const Json& value);

    AssetDatabase& m_assets;
    std::vector<Item> m_pending; // a stack: the last is the next
    std::set<std::string> m_seen;
};

} // namespace Engine
