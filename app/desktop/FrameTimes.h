// Frame timing of a window (the desktop player's --bench-frames and the bare floor program in bench/
// print the same line, so that the two can be compared): the whole frame from swap to swap, the CPU
// time of the process per frame (every thread, the software renderer's included), the drawing time
// (from the start of drawing to glFinish) and the time from start-up to the first presented frame.
// Header only: the floor program uses it without the game.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace Vantage::Desktop {

class FrameTimes {
public:
    using Clock = std::chrono::steady_clock;

    // Taken when the program starts; the first presented frame is measured from here.
    explicit FrameTimes(Clock::time_point start = Clock::now()) : m_start(start) {
        m_frame.reserve(4096);
        m_cpu.reserve(4096);
        m_draw.reserve(4096);
    }

    void BeginDrawing() { m_drawStart = Clock::now(); }
    // After glFinish: the picture is really drawn, not only queued.
    void EndDrawing() { m_draw.push_back(Ms(Clock::now() - m_drawStart)); }
    // Right after the swap.
    void Presented() {
        const auto now = Clock::now();
        const std::clock_t cpu = std::clock();
        if (m_presented == 0)
            m_firstFrameMs = Ms(now - m_start);
        else {
            m_frame.push_back(Ms(now - m_lastSwap));
            m_cpu.push_back(1000.0 * static_cast<double>(cpu - m_lastCpu) / CLOCKS_PER_SEC);
        }
        ++m_presented;
        m_lastSwap = now;
        m_lastCpu = cpu;
    }

    // One line: "drawing WxH: N frames, median D ms, worst W ms; frame F ms; cpu C ms; first frame S ms
    // (renderer: R)", every figure but the worst a median.
    void Print(int width, int height, const char* renderer) const {
        if (m_draw.empty())
            return;
        std::printf("drawing %dx%d: %zu frames, median %.3f ms, worst %.3f ms; frame %.3f ms; cpu %.3f ms; "
                    "first frame %.3f ms (renderer: %s)\n",
                    width, height, m_draw.size(), Median(m_draw), Worst(m_draw), Median(m_frame),
                    Median(m_cpu), m_firstFrameMs, renderer ? renderer : "?");
    }

private:
    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
    static double Median(std::vector<double> v) {
        if (v.empty())
            return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    static double Worst(const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    }

    Clock::time_point m_start, m_drawStart, m_lastSwap;
    std::clock_t m_lastCpu = 0;
    long long m_presented = 0;
    double m_firstFrameMs = 0;
    std::vector<double> m_frame, m_cpu, m_draw;
};

} // namespace Vantage::Desktop
