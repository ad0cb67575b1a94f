// The bucket record format: our JSON reader and writer against nlohmann-json, and a whole record
// (encode, gzip, Base64) against zlib deflating the same bytes alone.
#include "core/utils/Compression.h"
#include "core/utils/JsonSerializer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

using namespace GVCore;
using GVCore::Utils::JsonSerializer;

namespace {
// A flat table of 200 keys whose values cycle through four kinds, 50 of each: i = 0 stores the
// integer 0, 1 a short text, 2 the float 0.74, 3 the digits 1700000000003 as a string.
Table BigTable() {
    Table t;
    for (int i = 0; i < 200; ++i) {
        std::string k = "key_number_" + std::to_string(i);
        if (i % 4 == 0)
            t.Set(k, Value(i * 1000));
        else if (i % 4 == 1)
            t.Set(k, Value(std::string("value text ") + std::to_string(i)));
        else if (i % 4 == 2)
            t.Set(k, Value(static_cast<float>(i) * 0.37f));
        else
            t.Set(k, Value(std::to_string(1700000000000LL + i)));
    }
    return t;
}
// The nested case: three small tables inside one, 13 values in all.
Table RealBuckets() {
    Table device({{"vendor_id", "3f2a9c1e-7b44-4d2e-9a1f-0c5e8b7d6a21"}});
    Table stats({{"stats_install_time", "1700000000000"},
                 {"stats_boot_count", 12},
                 {"stats_boot_count_this_version", 3},
                 {"stats_session_count", 40},
                 {"stats_session_count_this_version", 9},
                 {"current_install_version", "0.0.1.0"},
                 {"original_install_version", "0.0.1.0"},
                 {"stats_session_finished_time_stamp", "1700000123456"},
                 {"accumulative_session_time", "987654"},
                 {"total_number_of_plays", 77}});
    Table audio({{"MUSIC_ENABLED", 1}, {"SFX_ENABLED", 0}});
    return Table(
        {{"BUCKET_DEVICE", Value(device)}, {"BUCKET_USE_STATS", Value(stats)}, {"Audio", Value(audio)}});
}
// Argument 0 picks the flat table and any other the nested one. Both are built on the first call,
// which the benchmarks make before their timed loops, and the reference stays valid until the
// program exits.
const Table& Pick(int which) {
    static Table a = BigTable(), b = RealBuckets();
    return which ? b : a;
}
} // namespace

static void OurDecode(benchmark::State& s) {
    std::string text = *JsonSerializer::JsonEncode(Pick(s.range(0)));
    for (auto _ : s)
        benchmark::DoNotOptimize(JsonSerializer::JsonDecode(text));
}
static void NlohmannParse(benchmark::State& s) {
    // The text comes from our own writer, so both readers parse the same bytes.
    std::string text = *JsonSerializer::JsonEncode(Pick(s.range(0)));
    for (auto _ : s)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
static void OurEncode(benchmark::State& s) {
    const Table& t = Pick(s.range(0));
    for (auto _ : s)
        benchmark::DoNotOptimize(JsonSerializer::JsonEncode(t));
}
static void NlohmannDump(benchmark::State& s) {
    // An ordered_json keeps the keys in the order of the text, where plain json would sort them by
    // name.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(*JsonSerializer::JsonEncode(Pick(s.range(0))));
    for (auto _ : s)
        benchmark::DoNotOptimize(j.dump());
}
// Each pass encodes twice: the table to JSON, then the wrapper that holds the compressed text as
// its data string.
static void BuildRecord(benchmark::State& s) {
    const Table& t = Pick(s.range(0));
    for (auto _ : s) {
        std::string json = *JsonSerializer::JsonEncode(t);
        Table record({{"version", "0.0.1.0"},
                      {"compressed", true},
                      {"data", Utils::Compression::CompressStringGZip(json)}});
        benchmark::DoNotOptimize(JsonSerializer::JsonEncode(record));
    }
}
static void BareDeflate(benchmark::State& s) {
    // Encoded before the loop, so the passes time zlib with its set-up and output buffer, but no
    // JSON or Base64 work.
    std::string json = *JsonSerializer::JsonEncode(Pick(s.range(0)));
    for (auto _ : s) {
        z_stream zs{};
        // Window bits of 15 give the largest window, and the added 16 asks for a gzip header and
        // trailer instead of zlib's.
        deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        // The bound depends on the parameters set by deflateInit2, so it is asked for afterwards;
        // a buffer of that size lets one Z_FINISH call write the whole stream.
        std::vector<unsigned char> out(deflateBound(&zs, json.size()));
        zs.next_in = (Bytef*)json.data();
        zs.avail_in = json.size();
        zs.next_out = out.data();
        zs.avail_out = out.size();
        deflate(&zs, Z_FINISH);
        deflateEnd(&zs);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(OurDecode)->Arg(0)->Arg(1);
BENCHMARK(NlohmannParse)->Arg(0)->Arg(1);
BENCHMARK(OurEncode)->Arg(0)->Arg(1);
BENCHMARK(NlohmannDump)->Arg(0)->Arg(1);
BENCHMARK(BuildRecord)->Arg(0)->Arg(1);
BENCHMARK(BareDeflate)->Arg(0)->Arg(1);
