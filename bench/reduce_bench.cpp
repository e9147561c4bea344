// The 1/N averaging of a decoded PNG, WebP or HEIF picture: a 24-megapixel
// photo-sized picture, colour and grey, at 1/2, 1/4 and 1/8. Bytes per
// second count the source picture read.
//
// Run: build/native-release/bench/reduce_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/reduce.h"

namespace {

using namespace korvane;

constexpr std::uint32_t kWidth = 6000, kHeight = 4000;

void BM_Reduce(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  std::mt19937 rng(1);
  std::vector<std::vector<std::uint8_t>> source(kHeight, std::vector<std::uint8_t>(std::size_t{kWidth} * channels));
  for (auto& row : source)
    for (auto& b : row) b = static_cast<std::uint8_t>(rng() >> 24);
  std::vector<std::uint8_t*> sourceRows;
  for (auto& row : source) sourceRows.push_back(row.data());
  const std::uint32_t w = ReducedSide(kWidth, n), h = ReducedSide(kHeight, n);
  std::vector<std::vector<std::uint8_t>> target(h, std::vector<std::uint8_t>(std::size_t{w} * channels));
  std::vector<std::uint8_t*> targetRows;
  for (auto& row : target) targetRows.push_back(row.data());

  for (auto _ : state) {
    ReduceByAveraging(sourceRows.data(), kWidth, kHeight, channels, n, targetRows.data());
    benchmark::DoNotOptimize(targetRows[0][0]);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * channels);
}
BENCHMARK(BM_Reduce)->ArgNames({"channels", "n"})->ArgsProduct({{3, 1}, {2, 4, 8}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
