// The in-process limit of a batch: every file read whole into memory, decoded
// at 1/S and encoded at quality Q (baseline) with the same library calls,
// 16 rows at a time, and written in one go into OUT_DIR; JOBS threads, each
// taking the next file in order. No names, reports, metadata or checks: what
// is left of a batch when everything but the library's work is taken away.
// bench/batch.sh times it beside the command-line tool and djpeg|cjpeg.
// With S given as LNNNN, each file is made NNNN pixels on its long side
// instead: decoded whole at the eighths the converter picks, resized with its
// call and encoded (bench/long_edge.sh).
//
// Usage: batch_limit S|LNNNN Q JOBS OUT_DIR FILE...
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/limit_codec.h"
#include "bench/resize_limit.h"

namespace {

namespace bench = korvane::bench;

struct Job {
  unsigned scale = 2;
  std::uint32_t longEdge = 0;  // instead of 1/scale when not 0
  int quality = 90;
  std::string outDir;
};

void Write(const Job& job, const std::string& source, unsigned char* out, unsigned long outSize) {
  const std::string name = source.substr(source.find_last_of('/') + 1);
  std::ofstream(job.outDir + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(outSize));
  std::free(out);
}

// The long edge: the scaled decode into one buffer, the resize into another.
bool ConvertToLongEdge(const Job& job, const std::string& source, const std::vector<unsigned char>& file) {
  jpeg_error_mgr err;
  jpeg_decompress_struct d;
  bench::Resized r = bench::DecodeToLongEdge(d, err, file, job.longEdge);
  jpeg_compress_struct c;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  bench::StartEncoder(c, err, d, r.width, r.height, job.quality, &out, &outSize);
  jpeg_write_scanlines(&c, r.rows.data(), r.height);
  jpeg_finish_decompress(&d);
  jpeg_finish_compress(&c);
  Write(job, source, out, outSize);
  jpeg_destroy_compress(&c);
  jpeg_destroy_decompress(&d);
  return r.ok;
}

bool Convert(const Job& job, const std::string& source) {
  const std::vector<unsigned char> file = bench::ReadWholeFile(source);
  if (file.empty()) return false;
  if (job.longEdge != 0) return ConvertToLongEdge(job, source, file);
  jpeg_error_mgr err;
  jpeg_decompress_struct d;
  bench::StartDecoder(d, err, file, job.scale);
  jpeg_compress_struct c;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  bench::StartEncoder(c, err, d, d.output_width, d.output_height, job.quality, &out, &outSize);

  const std::size_t stride = std::size_t(d.output_width) * d.output_components;
  std::vector<unsigned char> strip(stride * 16);
  JSAMPROW rows[16];
  for (int i = 0; i < 16; ++i) rows[i] = strip.data() + i * stride;
  while (d.output_scanline < d.output_height) {
    const JDIMENSION n = jpeg_read_scanlines(&d, rows, 16);
    jpeg_write_scanlines(&c, rows, n);
  }
  jpeg_finish_decompress(&d);
  jpeg_finish_compress(&c);
  Write(job, source, out, outSize);
  jpeg_destroy_compress(&c);
  jpeg_destroy_decompress(&d);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: batch_limit S|LNNNN Q JOBS OUT_DIR FILE...\n");
    return 2;
  }
  // Freed memory stays with the process, as in the command-line tool.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 0x7fffffff);
  Job job;
  if (argv[1][0] == 'L')
    job.longEdge = static_cast<std::uint32_t>(std::atoi(argv[1] + 1));
  else
    job.scale = static_cast<unsigned>(std::atoi(argv[1]));
  job.quality = std::atoi(argv[2]);
  const int jobs = std::atoi(argv[3]);
  job.outDir = argv[4];
  const std::vector<std::string> files(argv + 5, argv + argc);

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int j = 0; j < (jobs < 1 ? 1 : jobs); ++j)
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < files.size();)
        if (!Convert(job, files[i])) failed = true;
    });
  for (std::thread& t : threads) t.join();
  return failed ? 1 : 0;
}
