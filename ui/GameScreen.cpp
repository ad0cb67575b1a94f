#include "ui/GameScreen.h"

#include "base/GameplayEvents.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/StageCamera.h"
#include "puzzle/StageFraming.h"
#include "ui/LevelText.h"
#include "ui/Localization.h"
#include "ui/PauseScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// The prompts' objects under the screen, by prompt.
std::string_view HintObject(std::string_view prompt) {
    if (prompt == GameScreen::ANIM_L_R_TUTORIAL)
        return "HintLeftRight";
    if (prompt == GameScreen::ANIM_U_D_TUTORIAL)
        return "HintUpDown";
    if (prompt == GameScreen::ANIM_4WAY_TUTORIAL)
        return "HintFourWays";
    if (prompt == GameScreen::ANIM_STOP_TUTORIAL)
        return "HintStop";
    return {};
}

// The prompt's figure (arrows and hand, with the hand's travel) in canvas units: width, height.
Engine::Vec2 FigureSize(std::string_view prompt) {
    if (prompt == GameScreen::ANIM_L_R_TUTORIAL)
        return {820, 240};
    if (prompt == GameScreen::ANIM_U_D_TUTORIAL)
        return {240, 620};
    if (prompt == GameScreen::ANIM_4WAY_TUTORIAL)
        return {700, 620};
    return {240, 260}; // the stop prompt: the hand and its press
}

constexpr float CAPTION_HEIGHT = 90; // canvas units, under the figure
constexpr float CAPTION_GAP = 20;
constexpr float CAPTION_FONT = 54;
// A generous average advance of the interface font, in ems: the caption is sized from it.
constexpr float CHAR_ADVANCE = 0.56f;
// Kept free between a prompt and the cluster's box, as a share of the safe area's smaller side.
constexpr float CLUSTER_GAP_SHARE = 0.02f;
// Below this share of its natural size a prompt is hard to read.
constexpr float READABLE_SCALE = 0.5f;

int CodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

} // namespace

void GameScreen::OnCreate() {
    GameplayEvents::GameStarted.Subscribe(this, &GameScreen::GameplayEvents_GameStarted);
    GameplayEvents::CameraAligned.Subscribe(this, &GameScreen::GameplayEvents_CameraAligned);
    GameplayEvents::RoutingFinished.Subscribe(this, &GameScreen::GameplayEvents_RoutingFinished);
    // The screen is drawn in the frame it is made, before its first frame starts it: the label is right
    // from that frame on, not the template's.
    if (m_levelText)
        SetupScreen();
}

void GameScreen::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this, &GameScreen::GameplayEvents_GameStarted);
    GameplayEvents::CameraAligned.Unsubscribe(this, &GameScreen::GameplayEvents_CameraAligned);
    GameplayEvents::RoutingFinished.Unsubscribe(this, &GameScreen::GameplayEvents_RoutingFinished);
}

void GameScreen::OnStart() {
    SetupScreen();
}

void GameScreen::Pause() {
    PauseScreen::Open();
}

void GameScreen::SetupScreen() {
    Engine::Text* text = m_levelText.Get();
    if (!text) {
        Engine::Log::Error("GameScreen: no level text is set", Owner().Name());
        return;
    }
    UI::ShowLoadedLevel(*text);
}

GameScreen::Directions GameScreen::AllowedDirections(const PlayerRotator& r) {
    Directions d;
    d.sideways = !r.m_lockYCompletely && r.m_cameraYClamp > 0;
    d.upDown = !r.m_lockXCompletely && r.m_cameraXClamp > r.m_cameraNegativeXClamp;
    return d;
}

std::string_view GameScreen::DragPrompt(Directions d) {
    if (d.sideways && d.upDown)
        return ANIM_4WAY_TUTORIAL;
    if (d.sideways)
        return ANIM_L_R_TUTORIAL;
    if (d.upDown)
        return ANIM_U_D_TUTORIAL;
    return {};
}

bool GameScreen::Knows(std::string_view key) {
    return Engine::Prefs::GetInt(key, 0) != 0;
}

void GameScreen::Learn(std::string_view key) {
    // Kept at once; the store decides when it reaches disk (with the level's progress at the latest).
    if (!Knows(key))
        Engine::Prefs::SetInt(key, 1);
}

PlayerRotator* GameScreen::Rotator() const {
    return GetWorld().FindComponent<PlayerRotator>();
}

void GameScreen::GameplayEvents_GameStarted() {
    SetupScreen();
    PlayerRotator* rotator = Rotator();
    if (!rotator) {
        Engine::Log::Error(
            "GameScreen: the loaded level has no PlayerRotator, so no tutorial prompt is shown",
            Owner().Name());
        return;
    }
    if (!Owner().ActiveInHierarchy()) {
        Engine::Log::Error("GameScreen: the screen is inactive, so no tutorial prompt is started",
                           Owner().Name());
        return;
    }
    m_heldThisLevel = false;
    m_draggedX = m_draggedY = 0;
    // A guided tutorial level asks at once.
    AskForStage(rotator->m_TutorialLevel());
}

void GameScreen::GameplayEvents_RoutingFinished() {
    // A new stage asks again for what the player has still not shown; the level's end asks nothing.
    const PlayerRotator* rotator = Rotator();
    if (!rotator || !Owner().ActiveInHierarchy())
        return;
    if (!rotator->HasStage(rotator->CurrentStage() + 1) && !rotator->TakingInput())
        return;
    AskForStage(false);
}

void GameScreen::AskForStage(bool atOnce) {
    const PlayerRotator* rotator = Rotator();
    Directions want = rotator ? AllowedDirections(*rotator) : Directions{};
    want.sideways = want.sideways && !Knows(KNOWS_TURN);
    want.upDown = want.upDown && !Knows(KNOWS_TILT);
    m_dragPrompt = std::string(DragPrompt(want));
    if (m_tutorialDelayRoutine.IsRunning())
        StopRoutine(m_tutorialDelayRoutine);
    if (m_waitRoutine.IsRunning())
        StopRoutine(m_waitRoutine);
    // A guided level asks as soon as the cluster has turned to where the stage begins (the prompt
    // stands clear of it there).
    if (!m_dragPrompt.empty())
        m_tutorialDelayRoutine = StartRoutine(
            DelayTutorialDisplay(atOnce ? PlayerRotator::SNAP_TO_START_DURATION : TUTORIAL_DELAY));
    m_waitRoutine = StartRoutine(WaitForInput());
}

Engine::Routine GameScreen::DelayTutorialDisplay(float seconds) {
    co_await Engine::Seconds{seconds};
    if (!m_dragPrompt.empty())
        Show(m_dragPrompt);
}

Engine::Routine GameScreen::WaitForInput() {
    co_await Engine::Until{[] { return Engine::Input::GetMouseButton(0); }};
    // A delayed prompt still waiting never shows; stopping a finished one is harmless.
    if (m_tutorialDelayRoutine.IsRunning())
        StopRoutine(m_tutorialDelayRoutine);
    // The drag prompt has been answered; the stop prompt stays until the path lines up.
    if (!Knows(KNOWS_LET_GO))
        Show(ANIM_STOP_TUTORIAL);
    else if (m_shown != ANIM_STOP_TUTORIAL)
        Hide();
}

void GameScreen::OnUpdate() {
    // What the drag shows the player knows: a turn along an axis the level lets the drag turn.
    if (!Engine::Input::GetMouseButton(0))
        return;
    m_heldThisLevel = true;
    const PlayerRotator* rotator = Rotator();
    if (!rotator || !rotator->TakingInput())
        return;
    const Engine::Vec2 moved = Engine::Input::State().PointerDelta();
    m_draggedX += std::abs(moved.x);
    m_draggedY += std::abs(moved.y);
    const float enough =
        DRAG_LEARNT_SHARE * static_cast<float>(std::min(Engine::Screen::Width(), Engine::Screen::Height()));
    const Directions allowed = AllowedDirections(*rotator);
    if (allowed.sideways && m_draggedX >= enough)
        Learn(KNOWS_TURN);
    if (allowed.upDown && m_draggedY >= enough)
        Learn(KNOWS_TILT);
}

void GameScreen::GameplayEvents_CameraAligned() {
    // The path lined up after the player's own drag: they know to let go.
    if (m_heldThisLevel)
        Learn(KNOWS_LET_GO);
    if (m_shown == ANIM_STOP_TUTORIAL || !m_heldThisLevel)
        Hide();
}

void GameScreen::Show(std::string_view prompt) {
    if (Engine::GameObject* hint = Owner().FindChild(HintObject(prompt)))
        Place(*hint, prompt);
    m_shown = std::string(prompt);
    PlayScreenAnimation(m_shown, nullptr);
}

void GameScreen::Hide() {
    if (m_shown.empty())
        return;
    m_shown.clear();
    PlayScreenAnimation(std::string(ANIM_IDLE), nullptr);
}

Engine::Rect GameScreen::ClusterBox(std::string_view prompt) const {
    const PlayerRotator* rotator = Rotator();
    StageCamera* framing = GetWorld().FindComponent<StageCamera>();
    const Engine::Camera* camera = framing ? framing->Owner().GetComponent<Engine::Camera>() : nullptr;
    if (!rotator || !camera || !camera->Orthographic() || rotator->StageCount() == 0)
        return {};
    const int stage = std::clamp(rotator->CurrentStage(), 0, rotator->StageCount() - 1);
    const std::vector<Engine::Vec3> cluster = StageFraming::ClusterPoints(*rotator);
    StageFraming::ViewBox box;
    // Where the cluster rests while the prompt shows; the camera frames the stage about the cluster's
    // middle at that turn.
    Engine::Vec3 resting = rotator->StageBeginning(stage);
    if (prompt == ANIM_STOP_TUTORIAL) {
        // Shown while the player turns: wherever the stage may take the cluster.
        box = StageFraming::ViewOfStage(*rotator, *camera, stage).whole;
        resting = rotator->Owner().EulerAngles();
        box.Add(StageFraming::Project(*camera, cluster, resting, StageFraming::POINT_RADIUS));
    } else {
        // A drag prompt shows only until the first touch, while the cluster rests where the stage begins.
        box = StageFraming::Project(*camera, cluster, resting, StageFraming::POINT_RADIUS);
    }
    return StageFraming::ScreenBox(box, framing->ShotAt(stage, resting), Engine::Screen::Width(),
                                   Engine::Screen::Height());
}

void GameScreen::Place(Engine::GameObject& hint, std::string_view prompt) {
    auto* rt = hint.GetComponent<Engine::RectTransform>();
    auto* parent = Owner().GetComponent<Engine::RectTransform>();
    Engine::Canvas* canvas = parent ? parent->RootCanvas() : nullptr;
    if (!rt || !parent)
        return;
    const float cs = canvas ? std::max(0.01f, canvas->ScaleFactor()) : 1.0f;
    const int sw = Engine::Screen::Width(), sh = Engine::Screen::Height();
    const Engine::Rect area = StageFraming::FramingArea(sw, sh, Engine::Screen::SafeArea());
    const float gap = CLUSTER_GAP_SHARE * std::min(area.width, area.height);

    // The prompt's natural size, in canvas units: its figure over its caption.
    Engine::Text* caption = nullptr;
    if (Engine::GameObject* c = hint.FindChild("Caption")) {
        caption = c->GetComponent<Engine::Text>();
        // A prompt's object is inactive until it shows: its words are written here, in the current
        // language, so that the caption is measured by what it will say.
        if (auto* words = c->GetComponent<UI::LocalizedText>(); words && caption)
            words->Refresh();
    }
    const Engine::Vec2 figure = FigureSize(prompt);
    const float captionWidth =
        caption ? CHAR_ADVANCE * CAPTION_FONT * static_cast<float>(CodePoints(caption->GetText())) : 0;
    const float naturalW = std::max(figure.x, captionWidth),
                naturalH = figure.y + CAPTION_GAP + CAPTION_HEIGHT;

    // The free parts of the framing area beside a box; the one the prompt fits best in, and the scale
    // it fits at there (below 0 when none is free).
    auto fit = [&](const Engine::Rect& box) {
        std::vector<Engine::Rect> free;
        if (box.width <= 0 || box.height <= 0) {
            free.push_back(area);
        } else {
            free.push_back(Engine::Rect::MinMax(area.xMin(), area.yMin(), area.xMax(), box.yMin() - gap));
            free.push_back(Engine::Rect::MinMax(area.xMin(), box.yMax() + gap, area.xMax(), area.yMax()));
            free.push_back(Engine::Rect::MinMax(area.xMin(), area.yMin(), box.xMin() - gap, area.yMax()));
            free.push_back(Engine::Rect::MinMax(box.xMax() + gap, area.yMin(), area.xMax(), area.yMax()));
        }
        std::pair<Engine::Rect, float> found{{}, -1.0f};
        for (const Engine::Rect& r : free) {
            if (r.width <= 1 || r.height <= 1)
                continue;
            const float scale = std::min({1.0f, r.width / (naturalW * cs), r.height / (naturalH * cs)});
            if (scale > found.second + 1e-4f)
                found = {r, scale};
        }
        return found;
    };
    auto [best, bestScale] = fit(ClusterBox(prompt));
    // Where the stage's turn sweeps the cluster over the whole screen, the stop prompt stands beside
    // the cluster where the stage began (where the first touch found it).
    if (prompt == ANIM_STOP_TUTORIAL && bestScale < READABLE_SCALE) {
        const auto [restingBest, restingScale] = fit(ClusterBox(ANIM_L_R_TUTORIAL));
        if (restingScale > bestScale) {
            best = restingBest;
            bestScale = restingScale;
        }
    }
    if (bestScale <= 0) { // no free space at all: the lower part of the area, smallest
        best = Engine::Rect::MinMax(area.xMin(), area.yMin(), area.xMax(), area.yMin() + 0.25f * area.height);
        bestScale = std::min({1.0f, best.width / (naturalW * cs), best.height / (naturalH * cs)});
    }
    const float s = std::max(0.05f, bestScale);
    // The content block (natural size times s) centred in the chosen space; the prompt's object is
    // that block, drawn at scale s (its texts' sizes scaled to match).
    const float blockW = std::min(best.width, naturalW * cs * s), blockH = naturalH * cs * s;
    const float bx = best.x + 0.5f * (best.width - blockW), by = best.y + 0.5f * (best.height - blockH);
    m_promptArea = Engine::Rect(bx, by, blockW, blockH);
    const Engine::Rect p = parent->ScreenRect();
    if (p.width <= 0 || p.height <= 0)
        return;
    const Engine::Vec2 centre{(bx + 0.5f * blockW - p.x) / p.width, (by + 0.5f * blockH - p.y) / p.height};
    rt->m_anchorMin = rt->m_anchorMax = centre;
    rt->m_anchoredPosition = Engine::Vec2{0, 0};
    rt->m_sizeDelta = Engine::Vec2{blockW / (cs * s), naturalH};
    hint.SetLocalScale(Engine::Vec3{s, s, 1});
    // Inside the block (its own units): the caption along the bottom, the figure above it.
    const float localH = naturalH;
    for (Engine::GameObject* child : hint.Children()) {
        auto* crt = child->GetComponent<Engine::RectTransform>();
        if (!crt)
            continue;
        if (child->Name() == "Caption") {
            crt->m_anchorMin = Engine::Vec2{0, 0};
            crt->m_anchorMax = Engine::Vec2{1, CAPTION_HEIGHT / localH};
        } else {
            const float y = (CAPTION_HEIGHT + CAPTION_GAP + 0.5f * figure.y) / localH;
            crt->m_anchorMin.y = crt->m_anchorMax.y = y;
        }
        crt->Sync();
    }
    rt->Sync();
    // Texts are drawn at their font size times the canvas's scale, whatever the objects' scale: they
    // take the block's scale here, and the caption shrinks further to fit the block's width.
    if (m_authored.empty())
        for (Engine::Text* t : Owner().GetComponentsInChildren<Engine::Text>(true))
            m_authored.push_back({t, t->FontSize()});
    for (Authored& a : m_authored) {
        Engine::Text* t = a.text.Get();
        if (!t || !t->Owner().IsChildOf(&hint))
            continue;
        float size = static_cast<float>(a.fontSize) * s;
        if (t == caption && captionWidth > 0)
            size = std::min(size, static_cast<float>(a.fontSize) * (blockW / cs) * 0.94f / captionWidth);
        t->SetFontSize(std::max(1, static_cast<int>(std::floor(size))));
    }
}

void GameScreen::Describe(Engine::Fields<GameScreen>& f) {
    f.Base<UI::Screen>().Field("m_levelText", &GameScreen::m_levelText);
    f.Method("SetupScreen", &GameScreen::SetupScreen).Method("Pause", &GameScreen::Pause);
}
