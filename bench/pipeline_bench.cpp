// The converter against the in-process limit: the same photo decoded at the
// same scale and encoded at the same quality with the same library calls,
// nothing else (whole file read into memory, output written in one go).
// Prints the ratio ours/limit per scale, then the peak memory of a 1/1
// conversion with a quarter turn, measured in a child process. The same photo
// stored sideways (EXIF orientation 6) runs at 1/1 and 1/2 against a limit
// that decodes, turns the rows plainly and encodes, and has its own memory
// figure with the user's quarter turn on top. With --heic=FILE and --png=FILE,
// those convert at 1/1 too, against the library's own decode into RGB rows
// and the same encode. A long edge of 1600 pixels runs against a limit that
// decodes at the same eighths, makes the same resize call and encodes.
//
// Run: bash bench/run.sh   (or build/native-release/bench/pipeline_bench [--heic=F] [--png=F] [PHOTO])
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/format_limit.h"
#include "bench/limit_codec.h"
#include "bench/resize_limit.h"
#include "pipeline/converter.h"
#include "platform/text.h"

extern char** environ;

namespace {

using namespace korvane;
namespace fs = std::filesystem;

std::string photo = KORVANE_SAMPLES_DIR "/Kleiber_by_Lukas_Baubkus.jpg";
fs::path outDir;
std::string sideways;  // the photo with an EXIF block saying "turn clockwise" (orientation 6)
std::string heic, png;  // other formats' pictures, when given

// An "Exif\0\0" APP1 segment whose IFD0 holds orientation 6, put right
// after the start marker.
void WriteSidewaysPhoto() {
  static const unsigned char exif[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                       0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
  std::ifstream in(photo, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Beside, not in, the output folder: its output must not replace it.
  fs::create_directories(outDir / "source");
  sideways = (outDir / "source" / "sideways.jpg").string();
  std::ofstream out(sideways, std::ios::binary);
  out << bytes.substr(0, 2) << std::string(reinterpret_cast<const char*>(exif), sizeof exif) << bytes.substr(2);
}

// Every repetition writes a new file, as a batch does into its new folder.
// Replacing the last repetition's output would time the file system instead:
// ext4 starts writing a file out when it is renamed over an existing one, or
// when a file truncated to nothing is closed.
void RemoveOutputs(benchmark::State& state) {
  state.PauseTiming();
  for (const fs::directory_entry& e : fs::directory_iterator(outDir))
    if (e.is_regular_file()) fs::remove(e.path());
  state.ResumeTiming();
}

int ScaleIndex(int denominator) { return denominator == 1 ? 0 : denominator == 2 ? 1 : denominator == 4 ? 2 : 3; }

// The longer side of a JPEG file, from its header.
JDIMENSION LongSide(const fs::path& file) {
  const std::vector<unsigned char> bytes = bench::ReadWholeFile(file.string());
  if (bytes.empty()) return 0;
  jpeg_error_mgr err;
  jpeg_decompress_struct d;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  const JDIMENSION side = std::max(d.image_width, d.image_height);
  jpeg_destroy_decompress(&d);
  return side;
}

// With `longEdge`, the first output must have that long side: a converter
// that did not resize would time something else.
void ConvertWith(benchmark::State& state, const std::string& source, const OutputSettings& s,
                 JDIMENSION longEdge = 0) {
  const std::u16string src = Utf8ToUtf16(source);
  const std::u16string dst = outDir.u16string();
  Converter converter;
  bool checked = longEdge == 0;
  for (auto _ : state) {
    const ConversionResult& r = converter.Convert(src, dst, s);
    if (!r.converted) state.SkipWithError(Utf16ToUtf8(r.line).c_str());
    if (!checked && r.converted) {
      state.PauseTiming();
      checked = true;
      const bool right = LongSide(outDir / fs::path(r.outputName)) == longEdge;
      state.ResumeTiming();
      if (!right) {
        state.SkipWithError("the converter does not make the long edge asked");
        break;
      }
    }
    RemoveOutputs(state);
  }
}

void ConvertPhoto(benchmark::State& state, const std::string& source) {
  OutputSettings s;
  s.scale = ScaleIndex(static_cast<int>(state.range(0)));
  ConvertWith(state, source, s);
}

void BM_ProcessImage(benchmark::State& state) { ConvertPhoto(state, photo); }

// The long edge asked of the converter and of its limit.
constexpr std::uint32_t kLongEdge = 1600;

void BM_ProcessImageLongEdge(benchmark::State& state) {
  OutputSettings s;
  s.sizeMode = kSizeLongEdge;
  s.longEdge = kLongEdge;
  ConvertWith(state, photo, s, kLongEdge);
}
void BM_ProcessImageSideways(benchmark::State& state) { ConvertPhoto(state, sideways); }
void BM_ProcessHeic(benchmark::State& state) { ConvertPhoto(state, heic); }
void BM_ProcessPng(benchmark::State& state) { ConvertPhoto(state, png); }

// A plain quarter turn clockwise into a second buffer: the bottom-left
// corner becomes the top-left.
std::unique_ptr<unsigned char[]> TurnClockwise(const unsigned char* pixels, JDIMENSION width, JDIMENSION height,
                                               int components, std::vector<JSAMPROW>& rows) {
  std::unique_ptr<unsigned char[]> turned(new unsigned char[std::size_t(width) * height * components]);
  const std::size_t stride = std::size_t(height) * components;
  rows.resize(width);
  for (JDIMENSION y = 0; y < width; ++y) {
    unsigned char* out = turned.get() + y * stride;
    rows[y] = out;
    for (JDIMENSION x = 0; x < height; ++x)
      std::memcpy(out + std::size_t(x) * components,
                  pixels + (std::size_t(height - 1 - x) * width + y) * components, components);
  }
  return turned;
}

// Encodes `rows` in one call, writes the file in one go, ends the decoder.
void EncodeAndWrite(jpeg_decompress_struct& d, jpeg_error_mgr& err, JSAMPROW* rows, JDIMENSION width,
                    JDIMENSION height, const fs::path& out) {
  jpeg_compress_struct c;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  bench::StartEncoder(c, err, d, width, height, 100, &mem, &memSize);
  jpeg_write_scanlines(&c, rows, height);
  jpeg_finish_decompress(&d);
  jpeg_finish_compress(&c);
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<char*>(mem), static_cast<std::streamsize>(memSize));
  std::free(mem);
  jpeg_destroy_compress(&c);
  jpeg_destroy_decompress(&d);
}

// The limit: read, decode at 1/N into one buffer, (turn it,) encode in one
// call, write.
void Limit(benchmark::State& state, const std::string& source, bool turn) {
  const unsigned denominator = static_cast<unsigned>(state.range(0));
  const fs::path out = outDir / "limit.jpg";
  for (auto _ : state) {
    const std::vector<unsigned char> file = bench::ReadWholeFile(source);
    jpeg_error_mgr err;
    jpeg_decompress_struct d;
    bench::StartDecoder(d, err, file, denominator);
    const std::size_t stride = std::size_t(d.output_width) * d.output_components;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[stride * d.output_height]);
    std::vector<JSAMPROW> rows(d.output_height);
    for (JDIMENSION y = 0; y < d.output_height; ++y) rows[y] = pixels.get() + y * stride;
    while (d.output_scanline < d.output_height)
      jpeg_read_scanlines(&d, rows.data() + d.output_scanline, d.output_height - d.output_scanline);
    std::unique_ptr<unsigned char[]> turned;
    JDIMENSION width = d.output_width, height = d.output_height;
    if (turn) {
      turned = TurnClockwise(pixels.get(), width, height, d.output_components, rows);
      pixels.reset();
      std::swap(width, height);
    }
    EncodeAndWrite(d, err, rows.data(), width, height, out);
    RemoveOutputs(state);
  }
}

void BM_Limit(benchmark::State& state) { Limit(state, photo, false); }

// The long edge's limit: read, decode at the eighths the converter picks into
// one buffer, resize with the converter's call into a second, encode, write.
void BM_LimitLongEdge(benchmark::State& state) {
  const fs::path out = outDir / "limit.jpg";
  for (auto _ : state) {
    const std::vector<unsigned char> file = bench::ReadWholeFile(photo);
    jpeg_error_mgr err;
    jpeg_decompress_struct d;
    bench::Resized r = bench::DecodeToLongEdge(d, err, file, kLongEdge);
    if (!r.ok) state.SkipWithError("the resize has no memory");
    EncodeAndWrite(d, err, r.rows.data(), r.width, r.height, out);
    RemoveOutputs(state);
  }
}

void BM_LimitSideways(benchmark::State& state) { Limit(state, sideways, true); }

// Another format's limit at 1/1: the library's decode, the same encode.
void FormatLimit(benchmark::State& state, bool (*limit)(const std::string&, int, const std::string&),
                 const std::string& source) {
  const std::string out = (outDir / "limit.jpg").string();
  for (auto _ : state) {
    if (!limit(source, 100, out)) state.SkipWithError(("the library refuses " + source).c_str());
    RemoveOutputs(state);
  }
}
void BM_LimitHeic(benchmark::State& state) { FormatLimit(state, bench::HeifLimit, heic); }
void BM_LimitPng(benchmark::State& state) { FormatLimit(state, bench::PngLimit, png); }

// Ours and the limit alternate repetition by repetition (each repetition is
// its own registration), so that drift hits both alike.
constexpr int kRepetitions = 9;

void RegisterPair(const char* ours, void (*oursFn)(benchmark::State&), const char* limit,
                  void (*limitFn)(benchmark::State&), std::initializer_list<int> scales) {
  for (int scale : scales)
    for (int repetition = 0; repetition < kRepetitions; ++repetition)
      for (auto* b : {benchmark::RegisterBenchmark(ours, oursFn), benchmark::RegisterBenchmark(limit, limitFn)})
        b->Arg(scale)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

void RegisterPairs() {
  RegisterPair("BM_ProcessImage", BM_ProcessImage, "BM_Limit", BM_Limit, {1, 2, 8});
  RegisterPair("BM_ProcessImageLongEdge", BM_ProcessImageLongEdge, "BM_LimitLongEdge", BM_LimitLongEdge, {0});
  RegisterPair("BM_ProcessImageSideways", BM_ProcessImageSideways, "BM_LimitSideways", BM_LimitSideways, {1, 2});
  if (!heic.empty()) RegisterPair("BM_ProcessHeic", BM_ProcessHeic, "BM_LimitHeic", BM_LimitHeic, {1});
  if (!png.empty()) RegisterPair("BM_ProcessPng", BM_ProcessPng, "BM_LimitPng", BM_LimitPng, {1});
}

// Takes --heic=FILE and --png=FILE out of the arguments.
void TakeFormatArguments(int* argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], "--heic=", 7) == 0) heic = argv[i] + 7;
    else if (std::strncmp(argv[i], "--png=", 6) == 0) png = argv[i] + 6;
    else argv[kept++] = argv[i];
  }
  *argc = kept;
}

// Collects every repetition so that the medians' ratios can be printed after
// the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) {
        times[r.run_name.function_name][r.run_name.args].push_back(r.GetAdjustedRealTime());
        cpuTimes[r.run_name.function_name][r.run_name.args].push_back(r.GetAdjustedCPUTime());
      }
  }
  // By wall clock, or by the processor time of the whole process (libheif
  // decodes on a thread of its own).
  double Median(const std::string& name, const std::string& args, bool cpu = false) {
    std::vector<double> v = (cpu ? cpuTimes : times)[name][args];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::map<std::string, std::map<std::string, std::vector<double>>> times, cpuTimes;
};

// Peak memory of one 1/1 conversion of `source` with a quarter turn, in a
// fresh process.
int MemoryChild(const std::string& source) {
  OutputSettings s;
  s.scale = 0;
  s.rotation = kRotateClockwise;
  Converter converter;
  const ConversionResult& r = converter.Convert(Utf8ToUtf16(source), outDir.u16string(), s);
  std::fprintf(stderr, "memory run: %s\n", Utf16ToUtf8(r.line).c_str());
  return r.converted ? 0 : 1;
}

// Measured before the benchmarks run: a spawned child starts from the
// parent's peak resident size (the kernel carries it across the exec of a
// vfork child), so after them it would report the benchmarks' peak.
std::string MeasureMemory(const char* self, const std::string& source, const char* what) {
  // Decoded size from the header alone.
  jpeg_error_mgr err;
  jpeg_decompress_struct d;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  FILE* f = std::fopen(source.c_str(), "rb");
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  jpeg_calc_output_dimensions(&d);
  const double decoded = double(d.output_width) * d.output_height * d.output_components;
  jpeg_destroy_decompress(&d);
  std::fclose(f);

  pid_t pid;
  const std::string dir = outDir.string();
  char* argv[] = {const_cast<char*>(self), const_cast<char*>("--memory-child"), const_cast<char*>(source.c_str()),
                  const_cast<char*>(dir.c_str()), nullptr};
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return "memory run: no child\n";
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double peak = usage.ru_maxrss * 1024.0;
  const double limit = 2.2 * decoded + 16.0 * 1024 * 1024;
  char line[256];
  std::snprintf(line, sizeof line, "peak memory, 1/1 %s: %.1f MiB (decoded image %.1f MiB; target <= %.1f MiB) %s\n", what,
                peak / 1048576, decoded / 1048576, limit / 1048576, peak <= limit ? "OK" : "MISSED");
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--memory-child") == 0) {
    outDir = argv[3];
    return MemoryChild(argv[2]);
  }
  TakeFormatArguments(&argc, argv);
  RegisterPairs();
  benchmark::Initialize(&argc, argv);
  if (argc > 1) photo = argv[1];
  outDir = fs::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid()));
  fs::create_directories(outDir);
  WriteSidewaysPhoto();
  const std::string memory = MeasureMemory(argv[0], photo, "with a quarter turn") +
                             MeasureMemory(argv[0], sideways, "of the sideways photo with a quarter turn");

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%s\n%-8s %12s %12s %8s %s\n", photo.c_str(), "scale", "ours ms", "limit ms", "ratio", "(target <= 1.05)");
  for (const char* scale : {"1", "2", "8"}) {
    const double ours = reporter.Median("BM_ProcessImage", scale);
    const double limit = reporter.Median("BM_Limit", scale);
    if (limit > 0)
      std::printf("1/%-6s %12.1f %12.1f %8.3f %s\n", scale, ours, limit, ours / limit, ours / limit <= 1.05 ? "OK" : "MISSED");
  }
  {
    const double ours = reporter.Median("BM_ProcessImageLongEdge", "0");
    const double limit = reporter.Median("BM_LimitLongEdge", "0");
    if (limit > 0 && ours > 0)
      std::printf("%-8u %12.1f %12.1f %8.3f %s  (long edge: decode at M/8, resize, encode)\n", kLongEdge, ours, limit,
                  ours / limit, ours / limit <= 1.05 ? "OK" : "MISSED");
    else if (limit > 0)
      std::printf("%-8u %12s %12.1f  (long edge: the converter made another size)\n", kLongEdge, "-", limit);
  }
  std::printf("sideways (EXIF orientation 6) against decode, plain turn, encode:\n");
  for (const char* scale : {"1", "2"}) {
    const double ours = reporter.Median("BM_ProcessImageSideways", scale);
    const double limit = reporter.Median("BM_LimitSideways", scale);
    if (limit > 0)
      std::printf("1/%-6s %12.1f %12.1f %8.3f %s\n", scale, ours, limit, ours / limit, ours / limit <= 1.05 ? "OK" : "MISSED");
  }
  for (const auto& [name, file] : {std::pair<const char*, const std::string&>{"Heic", heic}, {"Png", png}}) {
    const double ours = reporter.Median(std::string("BM_Process") + name, "1");
    const double limit = reporter.Median(std::string("BM_Limit") + name, "1");
    const double cpu = reporter.Median(std::string("BM_Process") + name, "1", true) /
                       reporter.Median(std::string("BM_Limit") + name, "1", true);
    if (limit > 0)
      std::printf("%s at 1/1 against the library's decode and the encode:\n%-8s %12.1f %12.1f %8.3f %s; by processor time %.3f\n",
                  file.c_str(), "1/1", ours, limit, ours / limit, ours / limit <= 1.05 ? "OK" : "MISSED", cpu);
  }
  std::printf("\n");
  std::printf("%s", memory.c_str());
  fs::remove_all(outDir);
  benchmark::Shutdown();
  return 0;
}
