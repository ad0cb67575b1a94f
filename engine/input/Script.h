// A queue of input actions by frame number, for tests and the bot:
//
//     Engine::InputScript script(world);
//     script.TouchDown(3, 0, {100, 200}).TouchMove(4, 0, {140, 200}).TouchUp(6, 0);
//     script.Run(10, 1.0 / 60);
//
// An action "at frame N" is fed just before the world steps frame N (so it is latched in frame N).
// Frames count like World::FrameCount(): the first Step is frame 1.
#pragma once

#include "engine/input/Input.h"

#include <functional>
#include <map>
#include <vector>

namespace Engine {

class InputScript {
public:
    explicit InputScript(World& world) : m_world(&world) {}

    InputScript& At(long long frame, std::function<void(InputState&)> action);
    InputScript& TouchDown(long long frame, int id, Vec2 pixels);
    InputScript& TouchMove(long long frame, int id, Vec2 pixels);
    InputScript& TouchUp(long long frame, int id);
    InputScript& PointerMove(long long frame, Vec2 pixels);
    InputScript& Button(long long frame, bool down);
    // Pointer to the position and button down at `frame`, button up at frame + 1.
    InputScript& Click(long long frame, Vec2 pixels);

    // Feeds the actions due for the next frame, then steps the world once.
    void Step(double deltaTime);
    // Steps `frames` frames.
    void Run(int frames, double deltaTime);
    bool Empty() const { return m_actions.empty(); }

private:
    World* m_world;
    std::multimap<long long, std::function<void(InputState&)>> m_actions;
};

} // namespace Engine
