// Blocking asserts: a queue of messages shown one at a time in the assert dialog, with the game clock
// stopped while it shows. IGNORE hides an assert for the rest of the run (by its identity, the MD5 of
// its text as 32 upper-case hex digits); CLOSE only dismisses it.
#pragma once

#include "engine/scene/Object.h"

#include <deque>
#include <set>
#include <string>

namespace GVCore::Debugging {

class AssertDialog;

struct ErrorContainer {
    std::string message;
    std::string encrypt; // MD5 of the message, upper-case hex
};

class AssertManager {
public:
    AssertManager();
    ~AssertManager();
    AssertManager(const AssertManager&) = delete;
    AssertManager& operator=(const AssertManager&) = delete;

    // Queues "<system>\n<message>" unless its identity is ignored, then shows the next assert.
    void HandleError(const std::string& system, const std::string& message);
    // When no dialog is visible: drops ignored entries from the front of the queue and shows the first
    // other one.
    void CheckForNextAssert();
    bool CanShowNextAssert() const;
    void ShowAssert(const ErrorContainer& errorContainer);
    void AssertClosedCallback();
    void AssertIgnoreCallback(const std::string& encryptString);

    bool IsIgnored(const std::string& identity) const { return m_ignoreAsserts.count(identity) != 0; }
    size_t PendingCount() const { return m_pendingErrors.size(); }
    // The dialog, or nullptr before the first assert (or once its object is gone).
    AssertDialog* Dialog() const { return m_assertDialog.Get(); }

    // The MD5 of the text's ASCII bytes (characters above 127 count as '?'), 32 upper-case hex digits.
    static std::string Md5Upper(const std::string& text);

private:
    std::deque<ErrorContainer> m_pendingErrors;
    Engine::Ref<AssertDialog> m_assertDialog;
    std::set<std::string> m_ignoreAsserts;
};

} // namespace GVCore::Debugging
