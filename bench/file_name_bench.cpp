// What naming a screenshot costs: the name, a long pattern, and loading a glibc locale's formats.

// What naming a screenshot costs: composing the name from loaded formats
// (done once per capture, between the grab and the write), formatting a long
// pattern, and reading the formats from a glibc locale (done once at start).
// Run: build-bench/bench/file_name_bench after
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZORVEND_TESTS=OFF
//   cmake --build build-bench --target file_name_bench
#include <benchmark/benchmark.h>

#include "core/file_name/date_time_format.h"
#include "core/file_name/shot_file_name.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_era_calendar.h"
#include "platform/posix/posix_locale_items.h"

namespace zorvend {
namespace {

// The locale named by the environment when it is set, else US English.
std::string BenchLocale()
{
    const std::string name = TimeLocaleName();
    return name == "C" ? "en_US.UTF-8" : name;
}

void BM_BuildShotFileName(benchmark::State& state)
{
    const PosixLocaleItems items(BenchLocale());
    const PosixEraCalendar calendar(BenchLocale());
    PosixClock clock;
    ShotFileNamer namer(items, calendar, clock);
    namer.LoadLocaleFormats();
    for (auto _ : state)
        benchmark::DoNotOptimize(namer.BuildShotFileName());
}
BENCHMARK(BM_BuildShotFileName);

void BM_FormatLongPattern(benchmark::State& state)
{
    const PosixLocaleItems items(BenchLocale());
    const PosixEraCalendar calendar(BenchLocale());
    const LocaleFormats formats = LoadLocaleFormats(items);
    const LocalDateTime value{2025, 12, 14, 15, 5, 7, 89};
    const std::u16string pattern = u"dddddd 'at' hh:nn:ss.zzz AMPM (c) tt";
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatDateTimeText(pattern, value, formats, calendar));
}
BENCHMARK(BM_FormatLongPattern);

void BM_LoadPosixLocale(benchmark::State& state)
{
    for (auto _ : state) {
        const PosixLocaleItems items(BenchLocale());
        benchmark::DoNotOptimize(LoadLocaleFormats(items));
    }
}
BENCHMARK(BM_LoadPosixLocale);

} // namespace
} // namespace zorvend

BENCHMARK_MAIN();
