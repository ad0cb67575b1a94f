// The base of every full-screen panel on the screen stack (see ScreenManager.h).
#pragma once

#include "engine/assets/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <functional>
#include <string>

namespace GVCore::UI {
class UIAnimator;
}

namespace UI {

// Identity tags of screens, set on each screen template. NUM counts them.
enum class ScreenID : int {
    NONE = 0,
    START_SCREEN = 1,
    GAMEPLAY_SCREEN = 2,
    SHOP_SCREEN = 3,
    CHALLENGES_SCREEN = 4,
    ENDLESS_CUP_SELECTION_SCREEN = 5,
    CHALLENGES_MAP_SCREEN = 6,
    XP_REWARD_SCREEN = 7,
    RESULT_SCREEN = 8,
    MULTIPLAYER_LOBBY = 9,
    MULTIPLAYER_GAMEPLAY_SCREEN = 10,
    MULTIPLAYER_GAMEOVER_SCREEN = 11,
    NUM = 12,
};

class Screen : public Engine::Component {
public:
    // Editor fields.
    ScreenID m_screenID = ScreenID::NONE;
    Engine::Ref<GVCore::UI::UIAnimator> m_uiAnimator; // the screen's animation driver

    ScreenID GetScreenID() const { return m_screenID; }

    // Both pop the top screen: wired to a back control and to a click on the dimmed background.
    virtual void OnBackPressed();
    virtual void OnBlackClicked();

    static void Describe(Engine::Fields<Screen>& f);

protected:
    // Plays a named state through the screen's driver; a screen without a driver logs an error and
    // plays nothing (the callback never comes).
    void PlayScreenAnimation(const std::string& animationName, std::function<void()> onFinished);
};

} // namespace UI

VANTAGE_ENUM_NAMES(UI::ScreenID,
                   {{"NONE", UI::ScreenID::NONE},
                    {"START_SCREEN", UI::ScreenID::START_SCREEN},
                    {"GAMEPLAY_SCREEN", UI::ScreenID::GAMEPLAY_SCREEN},
                    {"SHOP_SCREEN", UI::ScreenID::SHOP_SCREEN},
                    {"CHALLENGES_SCREEN", UI::ScreenID::CHALLENGES_SCREEN},
                    {"ENDLESS_CUP_SELECTION_SCREEN", UI::ScreenID::ENDLESS_CUP_SELECTION_SCREEN},
                    {"CHALLENGES_MAP_SCREEN", UI::ScreenID::CHALLENGES_MAP_SCREEN},
                    {"XP_REWARD_SCREEN", UI::ScreenID::XP_REWARD_SCREEN},
                    {"RESULT_SCREEN", UI::ScreenID::RESULT_SCREEN},
                    {"MULTIPLAYER_LOBBY", UI::ScreenID::MULTIPLAYER_LOBBY},
                    {"MULTIPLAYER_GAMEPLAY_SCREEN", UI::ScreenID::MULTIPLAYER_GAMEPLAY_SCREEN},
                    {"MULTIPLAYER_GAMEOVER_SCREEN", UI::ScreenID::MULTIPLAYER_GAMEOVER_SCREEN},
                    {"NUM", UI::ScreenID::NUM}})
