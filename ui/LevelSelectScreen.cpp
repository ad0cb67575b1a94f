/*
 * Shows the reached levels on a fixed set of cells, one page at a time, and starts the one
 * pressed. ShowPage sets m_page and rewrites every cell from it. A cell stores only its slot:
 * LevelInSlot works out the level both when the cell is drawn and when it is pressed, and Choose
 * then checks it and starts it.
 */
#include "ui/LevelSelectScreen.h"

#include "base/GameFlow.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/progression/LevelGrades.h"
#include "ui/Localization.h"
#include "ui/PauseScreen.h"

#include <algorithm>
#include <string>

namespace {

// The furthest level reached (0-based), which is also the number of levels completed.
int Reached() {
    const GameFlow* game = GameFlow::Current();
    // Kept at 0 or above, so the first level is open even without a game flow, and there is at
    // least one page.
    return game ? std::max(0, game->ReachedLevel()) : 0;
}

} // namespace

// ---- Cells ----

void LevelCell::Pressed() {
    // The nearest LevelSelectScreen at or above the cell takes the press. An empty slot gives -1,
    // which Choose ignores.
    for (Engine::GameObject* o = &Owner(); o; o = o->Parent())
        if (auto* screen = o->GetComponent<LevelSelectScreen>()) {
            screen->Choose(screen->LevelInSlot(m_slot));
            return;
        }
}

void LevelCell::Describe(Engine::Fields<LevelCell>& f) {
    f.Field("m_slot", &LevelCell::m_slot)
        .Field("m_number", &LevelCell::m_number)
        .Field("m_grade", &LevelCell::m_grade)
        .Field("m_face", &LevelCell::m_face);
    f.Method("Pressed", &LevelCell::Pressed);
}

// ---- The screen ----

std::string LevelSelectScreen::GradeText(int level) {
    return GVGameplay::LevelGrades::Stars(GVGameplay::LevelGrades::Best(level));
}

int LevelSelectScreen::PageCount() const {
    // Reached() is itself a level on show, hence the + 1: 19 gives 19 / 20 + 1 = 1 full page, 20
    // gives 2 pages, the second with one cell.
    return Reached() / CELLS_PER_PAGE + 1;
}

int LevelSelectScreen::LevelInSlot(int slot) const {
    if (slot < 0 || slot >= CELLS_PER_PAGE)
        return -1;
    // Multiplied in 64 bits so that a large page cannot overflow before the comparison. Page 2,
    // slot 3 is 2 * 20 + 3 = 43, shown only once level 43 is reached.
    const long long level = static_cast<long long>(m_page) * CELLS_PER_PAGE + slot;
    return level <= Reached() ? static_cast<int>(level) : -1;
}

std::vector<LevelCell*> LevelSelectScreen::Cells() const {
    // Inactive cells are included: ShowPage switches empty ones off and must find them again for a
    // fuller page.
    return Owner().GetComponentsInChildren<LevelCell>(true);
}

void LevelSelectScreen::OnCreate() {
    GameFlow* game = GameFlow::Current();
    const int playing = game ? std::max(0, game->ShownLevel()) : 0;
    ShowPage(std::min(playing, Reached()) / CELLS_PER_PAGE);
}

void LevelSelectScreen::ShowPage(int page) {
    // The clamp lets PreviousPage and NextPage step without checks of their own; past either end
    // the same page is drawn again.
    m_page = std::clamp(page, 0, PageCount() - 1);
    GameFlow* game = GameFlow::Current();
    const int playing = game ? game->ShownLevel() : -1;
    for (LevelCell* cell : Cells()) {
        const int level = LevelInSlot(cell->m_slot);
        // Set before the skip below, so a cell that was filled on the last page is hidden when it
        // is empty on this one.
        cell->Owner().SetActive(level >= 0);
        if (level < 0)
            continue;
        if (Engine::Text* number = cell->m_number.Get())
            number->SetText(std::to_string(level + 1));
        if (Engine::Text* grade = cell->m_grade.Get())
            grade->SetText(GradeText(level));
        // The level being played stands out.
        if (Engine::Image* face = cell->m_face.Get())
            face->SetColor(level == playing ? Engine::Rgba(1, 1, 1, 0.42f) : Engine::Rgba(1, 1, 1, 0.14f));
    }
    // Numbers as the player reads them, from 1. On page 1 with level 26 reached, first is 21 and
    // last is min(40, 27) = 27.
    const long long first = static_cast<long long>(m_page) * CELLS_PER_PAGE + 1;
    const long long last =
        std::min<long long>(first + CELLS_PER_PAGE - 1, static_cast<long long>(Reached()) + 1);
    if (Engine::Text* text = m_pageText.Get())
        UI::Localization::SetLocalizedText(*text, "select.range",
                                           {std::to_string(first), std::to_string(last)});
    if (Engine::GameObject* previous = m_previous.Get())
        previous->SetActive(m_page > 0);
    if (Engine::GameObject* next = m_next.Get())
        next->SetActive(m_page + 1 < PageCount());
}

void LevelSelectScreen::PreviousPage() {
    ShowPage(m_page - 1);
}

void LevelSelectScreen::NextPage() {
    ShowPage(m_page + 1);
}

void LevelSelectScreen::Choose(int level) {
    // Checked again because Choose is public and also receives the -1 of an empty slot.
    if (level < 0 || level > Reached())
        return;
    GameFlow* game = GameFlow::Current();
    if (!game)
        return;
    // Chosen over the pause screen: the level starts with game time going.
    if (PauseScreen* pause = PauseScreen::Current())
        pause->ReleaseTime();
    game->ReplayLevel(level);
}

void LevelSelectScreen::Describe(Engine::Fields<LevelSelectScreen>& f) {
    f.Base<UI::Screen>()
        .Field("m_pageText", &LevelSelectScreen::m_pageText)
        .Field("m_previous", &LevelSelectScreen::m_previous)
        .Field("m_next", &LevelSelectScreen::m_next);
    f.Method("PreviousPage", &LevelSelectScreen::PreviousPage)
        .Method("NextPage", &LevelSelectScreen::NextPage);
}
