// vantage-levelgen: writes the shipped chunk scenes, or remakes one level from a seed and a few
// parameters.
//
//   vantage-levelgen all [--out DIR]
//   vantage-levelgen level NAME [--seed N] [--cubes N] [--tolerance DEG] [--push N] [--hops N] [--out DIR|-]
#include "engine/assets/Json.h"
#include "tools/levelgen/LevelGen.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE =
    "usage: vantage-levelgen all [--out DIR]\n"
    "       vantage-levelgen level NAME [--seed N] [--cubes N] [--tolerance DEG] [--push N] [--hops N] "
    "[--out DIR|-]\n";

// The whole string must be a decimal integer. from_chars reports empty input and values too large
// for long through ec, while "12x" parses as 12 but stops before the x, so the end check rejects
// it.
std::optional<long> ParseInt(const std::string& s) {
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// stof throws when no number starts the string or the value is out of range, and both become
// nullopt here. It also stops quietly at trailing text: "5deg" gives 5 with used at 1 of 4
// characters, hence the length comparison.
std::optional<float> ParseFloat(const std::string& s) {
    try {
        size_t used = 0;
        const float v = std::stof(s, &used);
        if (used != s.size())
            return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Returns the exit status for wrong usage, so main can report and leave in one statement.
int Bad(const std::string& why) {
    std::cerr << "vantage-levelgen: " << why << "\n" << USAGE;
    return 2;
}

std::string Describe(const LevelGen::LevelParams& params, const LevelGen::Layout& layout) {
    const size_t stages = params.targetYaws.size();
    return params.name + ": " + std::to_string(stages) + (stages == 1 ? " stage, " : " stages, ") +
           std::to_string(layout.cubes.size()) + " cubes (" + std::to_string(layout.attempts) + " attempts)";
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Bad("no command");
    std::string out = std::string(VANTAGE_ASSETS_DIR) + "/scenes/levels";
    try {
        if (args[0] == "all") {
            for (size_t i = 1; i < args.size(); ++i) {
                // An --out with nothing after it fails this test too and is reported as an unknown
                // argument.
                if (args[i] == "--out" && i + 1 < args.size())
                    out = args[++i];
                else
                    return Bad("unknown argument '" + args[i] + "'");
            }
            // Each level is written before the next is generated, so when one throws, the scenes
            // already finished stay on disk.
            for (const LevelGen::LevelParams& params : LevelGen::ShippedLevels()) {
                const LevelGen::Layout layout = LevelGen::Generate(params);
                LevelGen::WriteScenes({params}, out);
                std::cout << Describe(params, layout) << "\n";
            }
            return 0;
        }
        if (args[0] == "level") {
            if (args.size() < 2)
                return Bad("level needs a NAME");
            std::optional<LevelGen::LevelParams> params;
            // The shipped entry is copied, so parameters without an option on the command line
            // keep their listed values.
            for (const LevelGen::LevelParams& s : LevelGen::ShippedLevels())
                if (s.name == args[1])
                    params = s;
            if (!params)
                return Bad("no level named '" + args[1] + "'");
            // Options come in pairs, and the word after an option is always taken as its value:
            // "--seed --push" tries to read "--push" as the seed and fails.
            for (size_t i = 2; i < args.size(); ++i) {
                const std::string& a = args[i];
                if (i + 1 >= args.size())
                    return Bad("'" + a + "' needs a value");
                const std::string v = args[++i];
                if (a == "--out") {
                    out = v;
                } else if (a == "--tolerance") {
                    const auto f = ParseFloat(v);
                    if (!f)
                        return Bad("bad number '" + v + "'");
                    params->tolerance = *f;
                } else {
                    // The number is parsed before the option name is checked, so an unknown option
                    // with a non-numeric value is reported as a bad number.
                    const auto n = ParseInt(v);
                    if (!n)
                        return Bad("bad number '" + v + "'");
                    // Name and range are tested together, so a known option outside its range
                    // matches no branch and reaches the final else: "--push 6" is refused there.
                    // The value given to --cubes applies to every stage.
                    if (a == "--seed" && *n >= 0 && *n <= 0xffffffffL)
                        params->seed = static_cast<std::uint32_t>(*n);
                    else if (a == "--cubes" && *n >= 3 && *n <= 24)
                        for (int& c : params->cubesPerStage)
                            c = static_cast<int>(*n);
                    else if (a == "--push" && *n >= 1 && *n <= 5)
                        params->maxPush = static_cast<int>(*n);
                    else if (a == "--hops" && *n >= 0 && *n <= 4)
                        params->hops = static_cast<int>(*n);
                    else
                        return Bad("unknown argument or value out of range: " + a + " " + v);
                }
            }
            const LevelGen::Layout layout = LevelGen::Generate(*params);
            // With "-" standard output carries the scene text alone, without the summary line, so
            // it can be piped or redirected. Only the level command gives "-" this meaning.
            if (out == "-") {
                std::cout << LevelGen::FormatScene(LevelGen::SceneDocument(*params, layout));
            } else {
                LevelGen::WriteScenes({*params}, out);
                std::cout << Describe(*params, layout) << "\n";
            }
            return 0;
        }
        return Bad("unknown command '" + args[0] + "'");
    } catch (const std::invalid_argument& e) {
        // This handler must precede the std::exception one, which would otherwise catch
        // invalid_argument as well. Unusable parameters thus exit with 2, like wrong usage, while
        // other failures, such as an exhausted attempt budget or an unwritable file, exit with 1.
        std::cerr << "vantage-levelgen: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vantage-levelgen: " << e.what() << "\n";
        return 1;
    }
}
