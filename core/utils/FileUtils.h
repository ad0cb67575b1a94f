// Whole-file text helpers. Names are used as given (relative names resolve against the working folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace GVCore::Utils {

class FileUtils {
public:
    // The whole text of the file, or of sFileName + ".txt" when the first does not exist; nullopt when
    // neither exists or the file cannot be read.
    static std::optional<std::string> ReadTextFile(const std::string& sFileName);
    // Creates or replaces the file with the text and one line break. False when it cannot be written.
    static bool WriteTextFile(const std::string& sFilePathAndName, std::string_view sTextContents);
};

} // namespace GVCore::Utils
