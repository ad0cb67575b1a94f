/*
 * Queues assert messages and shows them one after another in a single reused dialog. HandleError
 * adds an entry and CheckForNextAssert shows it if no dialog is visible; otherwise it waits. Each
 * button callback hides the dialog and calls CheckForNextAssert again, which is what moves the
 * queue along.
 */
#include "core/debugging/AssertManager.h"

#include "core/debugging/AssertDialog.h"
#include "core/debugging/Md5.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"

#include <stdexcept>

namespace GVCore::Debugging {

AssertManager::AssertManager() = default;
AssertManager::~AssertManager() = default;

// Texts that differ only in non-ASCII characters share one identity: "é" and "ü" both hash as "?".
std::string AssertManager::Md5Upper(const std::string& text) {
    // ASCII bytes: one '?' per character outside 0..127 (a UTF-8 sequence is one character).
    std::string ascii;
    ascii.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ascii.push_back(static_cast<char>(c));
        } else if ((c & 0xC0) != 0x80) {
            ascii.push_back('?'); // lead byte (or a stray byte); continuation bytes add nothing
        }
    }
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    for (const std::uint8_t byte : Md5(ascii)) {
        // High half first, so the byte 0xAF becomes "AF".
        out.push_back(HEX[byte >> 4]);
        out.push_back(HEX[byte & 0xF]);
    }
    return out;
}

void AssertManager::HandleError(const std::string& system, const std::string& message) {
    ErrorContainer entry;
    entry.message = system + "\n" + message;
    entry.encrypt = Md5Upper(entry.message);
    // Checked here and again when the entry leaves the queue, since its identity can be ignored
    // while it waits.
    if (IsIgnored(entry.encrypt))
        return;
    m_pendingErrors.push_back(std::move(entry));
    CheckForNextAssert();
}

bool AssertManager::CanShowNextAssert() const {
    AssertDialog* dialog = m_assertDialog.Get();
    // No dialog, or one whose object is gone, counts as free; ShowAssert then makes a new one.
    return dialog == nullptr || !dialog->Visible();
}

void AssertManager::CheckForNextAssert() {
    if (!CanShowNextAssert())
        return;
    while (!m_pendingErrors.empty()) {
        // Taken off the queue before it is shown, so the check made when the dialog closes starts
        // with the following entry.
        ErrorContainer entry = std::move(m_pendingErrors.front());
        m_pendingErrors.pop_front();
        if (!IsIgnored(entry.encrypt)) {
            ShowAssert(entry);
            return;
        }
    }
}

void AssertManager::ShowAssert(const ErrorContainer& errorContainer) {
    AssertDialog* dialog = m_assertDialog.Get();
    if (dialog == nullptr) {
        // Without a world the assert goes to the engine's log and is not queued again; entries
        // behind it wait for the next check.
        Engine::World* world = Engine::World::CurrentOrNull();
        if (world == nullptr) {
            Engine::Log::Error("AssertManager: no running world to show the assert in: " +
                               errorContainer.message);
            return;
        }
        Engine::GameObject* object = world->CreateObject("Assert");
        // The dialog outlives scene changes, so a load can never leave the clock stopped.
        world->DontDestroyOnLoad(object);
        dialog = object->AddComponent<AssertDialog>();
        m_assertDialog = dialog;
    }
    dialog->Owner().SetActive(true);
    // The callbacks hold a plain pointer to this manager, so it must still exist when a button is
    // pressed.
    dialog->Initialise(
        errorContainer, [this] { AssertClosedCallback(); },
        [this](const std::string& identity) { AssertIgnoreCallback(identity); });
}

void AssertManager::AssertClosedCallback() {
    // Hidden first, because CheckForNextAssert shows nothing while the dialog is visible.
    if (AssertDialog* dialog = m_assertDialog.Get())
        dialog->Owner().SetActive(false);
    CheckForNextAssert();
}

void AssertManager::AssertIgnoreCallback(const std::string& encryptString) {
    // Inserted before the next check, so queued copies of the same assert are skipped. The string
    // also belongs to the dialog's entry, which showing the next assert overwrites.
    m_ignoreAsserts.insert(encryptString);
    if (AssertDialog* dialog = m_assertDialog.Get())
        dialog->Owner().SetActive(false);
    CheckForNextAssert();
}

} // namespace GVCore::Debugging
