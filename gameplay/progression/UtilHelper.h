// Small list helpers.
#pragma once

#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"

#include <utility>

namespace GVGameplay {

class UtilHelper {
public:
    // Shuffles an indexable list (size() and operator[]) in place. The shared random generator is
    // re-seeded with the millisecond (0..999) of the clock, then, from the last index i down to 1,
    // element i is swapped with one drawn from 0..i-1, never itself: every element leaves its place
    // (one single cycle), and the outcome depends only on that millisecond. An empty list is left alone.
    template <class List> static void Shuffle(List& list) {
        if (list.size() == 0)
            return;
        Engine::Random::InitState(Engine::Clock::LocalNow().millisecond);
        for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
            int j = Engine::Random::Range(0, i);
            using std::swap;
            swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }
};

} // namespace GVGameplay
