// Reduction benchmark: the work pictures of anti-aliased HD subtitles reduced to half size with the edge code's links (the code detected on each picture) against the same reduction without them, in one run.
//
// The pictures are drawn by the tests' HD generator (DejaVu Sans and Liberation Serif at 36 pixels on a
// 1080-row frame, levels by cover and by brightness, 64 subtitles each). Prints, as its last lines, the
// time the links add ("reduction with edge links / without: <ratio>") and "reduction pictures_per_s=<n>".
#include "bench/ratio_reporter.h"
#include "recognition/picture_reduction.h"
#include "recognition/text_colour.h"
#include "tests/support/hd_vobsub.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <string>
#include <vector>

using namespace glyfex;
using namespace glyfex::recognition;

namespace {

struct Work {
    picture::CodeImage codes;
    InkCodes ink;
};

std::vector<Work> g_pictures;

void BM_ReduceWithoutEdgeLinks(benchmark::State &state)
{
    for (auto _ : state)
        for (const Work &w : g_pictures)
            benchmark::DoNotOptimize(reduceByBands(w.codes, w.ink, 2).image.bytes.data());
    state.counters["pictures_per_s"] =
        benchmark::Counter(double(g_pictures.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReduceWithEdgeLinks(benchmark::State &state)
{
    for (auto _ : state)
        for (const Work &w : g_pictures)
            benchmark::DoNotOptimize(reduceByBands(w.codes, w.ink, 2, detectEdgeCode(w.codes, w.ink)).image.bytes.data());
    state.counters["pictures_per_s"] =
        benchmark::Counter(double(g_pictures.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ReduceWithoutEdgeLinks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReduceWithEdgeLinks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    // The text is drawn with QPainter, which needs a platform but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<test::HdSubtitle> subtitles = test::sampleHdSubtitles(64);
    for (const char *family : {"DejaVu Sans", "Liberation Serif"}) {
        for (const test::HdLevels levels : {test::HdLevels::ByCover, test::HdLevels::ByBrightness}) {
            test::HdTextStyle style;
            style.family = QString::fromLatin1(family);
            style.pixelSize = 36;
            style.outline = 2;
            style.levels = levels;
            for (const test::HdSubtitle &s : subtitles) {
                test::HdPicture drawn = test::drawHdSubtitle(s, style);
                ColourCandidates candidates{2, 2, 2, 2};
                if (const auto ink = detectTextColours(drawn.codes, candidates))
                    g_pictures.push_back({std::move(drawn.codes), *ink});
            }
        }
    }
    std::printf("material: %zu pictures\n", g_pictures.size());

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The time of the benchmark whose name starts with this (its options follow it).
    const auto timeOf = [&reporter](const std::string &name) {
        for (const auto &[full, time] : reporter.times())
            if (full.rfind(name, 0) == 0)
                return time;
        return 0.0;
    };
    const double without = timeOf("BM_ReduceWithoutEdgeLinks");
    const double with = timeOf("BM_ReduceWithEdgeLinks");
    if (without > 0 && with > 0) {
        std::printf("reduction with edge links / without: %.2f\n", with / without);
        std::printf("reduction pictures_per_s=%.0f\n", double(g_pictures.size()) / with * 1e3);
    }
    return 0;
}
