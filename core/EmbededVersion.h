// The core library's version string, written into every bucket record and kept by the use statistics.
#pragma once

namespace GVCore {

struct EmbededVersion {
    static constexpr const char* Version = "0.0.1.0";
};

} // namespace GVCore
