// The gameplay events of a run, as they are raised: counted for the level limit and, when asked for,
// written as one JSON line each:
//
//     {"frame":F,"time":T,"event":"LevelLoaded","level":L}
//
// F is the frame being stepped (the first frame is 1), T the game time in seconds at that frame and L
// the number of the level the game flow controller has loaded (-1 before the first).
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace Engine {
class World;
}

namespace Vantage {

class EventStream {
public:
    // Listens to the gameplay event hub from now until destruction. `out` may be null (count only).
    EventStream(Engine::World& world, std::ostream* out);
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    int LevelsCompleted() const { return m_levelsCompleted; }
    long long EventCount() const { return m_events; }
    // True once a line could not be written (the reader closed the pipe, the disk is full): nothing is
    // written from then on, and the runner ends the run as a quit signal would.
    bool OutputFailed() const { return m_outputFailed; }
    // Called after each event has been written (tools and tests).
    std::function<void(const std::string& event)> onEvent;

    // One line of the stream, without the line break.
    static std::string FormatLine(long long frame, double time, const std::string& event, int level);

private:
    void Write(const char* event);
    void OnLevelLoaded() { Write("LevelLoaded"); }
    void OnGameStarted() { Write("GameStarted"); }
    void OnCameraAligned() { Write("CameraAligned"); }
    void OnRoutingFinished() { Write("RoutingFinished"); }
    void OnLevelComplete();

    Engine::World* m_world;
    std::ostream* m_out;
    int m_levelsCompleted = 0;
    long long m_events = 0;
    bool m_outputFailed = false;
};

} // namespace Vantage
