// The command line from arbitrary bytes: the input is split at line breaks into arguments. A bad
// command line may only ever be refused with Vantage::UsageError.
#include "app/runner/Options.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    if (size == 0)
        args.clear();
    Vantage::Options o;
    try {
        o = Vantage::ParseOptions(args);
    } catch (const Vantage::UsageError&) {
        return 0;
    }
    // What the runner relies on once the line is accepted.
    if (!(o.fps > 0 && o.fps <= 10000) || (o.frames && *o.frames < 0) || (o.dataDir && o.dataDir->empty()))
        __builtin_trap();
    return 0;
}
