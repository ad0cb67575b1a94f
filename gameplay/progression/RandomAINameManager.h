// Display names for computer-controlled rivals: a built-in list of 253 names, shuffled once when the
// manager initialises and handed out in that order, wrapping after the last.
#pragma once

#include "base/MonoSingleton.h"

#include <string>
#include <vector>

class RandomAINameManager : public GVCore::Utils::MonoSingleton<RandomAINameManager> {
public:
    static constexpr int NAME_COUNT = 253;

    RandomAINameManager();

    // The next name; the sequence repeats every NAME_COUNT calls.
    std::string GetRandomName();

    const std::vector<std::string>& NameList() const { return m_nameList; }
    int CurrentIndex() const { return m_currentIndex; }
    // The names in their built-in order.
    static const std::vector<std::string>& BuiltInNames();

protected:
    // Seeds the shared random generator with the tick count, then shuffles the list.
    void Init() override;

private:
    int m_currentIndex = 0;
    std::vector<std::string> m_nameList;
};
