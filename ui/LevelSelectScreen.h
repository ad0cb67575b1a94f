// The level-select screen, over the screen it was opened from (an overlay; from the start screen or the
// pause screen): every level reached so far, a page of CELLS_PER_PAGE at a time, each with its grade where
// the level has one. Pressing a level plays it (GameFlow::ReplayLevel); the stored progress stays the
// furthest level reached.
#pragma once

#include "engine/scene/Object.h"
#include "ui/Screen.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

class LevelSelectScreen;

// One place on the page: the level in it is the page's first level plus m_slot.
class LevelCell : public Engine::Component {
public:
    // Editor fields.
    int m_slot = 0;
    Engine::Ref<Engine::Text> m_number;
    Engine::Ref<Engine::Text> m_grade;
    Engine::Ref<Engine::Image> m_face;

    // Bound to the cell's button: plays the level shown in it.
    void Pressed();

    static void Describe(Engine::Fields<LevelCell>& f);
};

class LevelSelectScreen : public UI::Screen {
public:
    static constexpr int CELLS_PER_PAGE = 20;

    // Editor fields.
    Engine::Ref<Engine::Text> m_pageText;
    Engine::Ref<Engine::GameObject> m_previous;
    Engine::Ref<Engine::GameObject> m_next;

    // The grade of a level as the cell shows it ("★★☆" for 2 of 3), empty for a level without one.
    static std::string GradeText(int level);

    int Page() const { return m_page; }
    int PageCount() const;
    // The level (0-based) shown in a slot of this page, or -1 when the slot is empty.
    int LevelInSlot(int slot) const;
    void ShowPage(int page);
    void PreviousPage();
    void NextPage();
    // Plays a level reached (from a cell); a level not reached changes nothing.
    void Choose(int level);

    // The page with the level being played.
    void OnCreate() override;

    static void Describe(Engine::Fields<LevelSelectScreen>& f);

private:
    std::vector<LevelCell*> Cells() const;

    int m_page = 0;
};
