/*
 * Reads and writes whole text files through Engine::Files, with a second try under a .txt name
 * when reading.
 */
#include "core/utils/FileUtils.h"

#include "engine/platform/Files.h"

#include <filesystem>

namespace GVCore::Utils {

std::optional<std::string> FileUtils::ReadTextFile(const std::string& sFileName) {
    std::error_code ec;
    // The error_code overload answers false on a failed lookup instead of throwing, so the .txt
    // name still gets its turn.
    if (std::filesystem::is_regular_file(sFileName, ec))
        return Engine::Files::ReadAllText(sFileName);
    const std::string withExtension = sFileName + ".txt";
    if (std::filesystem::is_regular_file(withExtension, ec))
        return Engine::Files::ReadAllText(withExtension);
    return std::nullopt;
}

bool FileUtils::WriteTextFile(const std::string& sFilePathAndName, std::string_view sTextContents) {
    std::string text(sTextContents);
    text.push_back('\n');
    return Engine::Files::WriteAllText(sFilePathAndName, text);
}

} // namespace GVCore::Utils
