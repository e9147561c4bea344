// The converter's use of libjpeg: an error manager that turns a fatal library
// error into a jump back to the caller, and source and destination managers
// over the platform layer's files.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h wants FILE and size_t declared first
#include <string>

#include <jpeglib.h>

#include "platform/files.h"

namespace korvane {

struct JpegErrorManager {
  jpeg_error_mgr pub;  // first, so the library's pointer is ours too
  std::jmp_buf jump;   // where a fatal error lands
  bool failedInDecoder = false;
  char fatalMessage[JMSG_LENGTH_MAX] = {};
  bool warned = false;
  char firstWarning[JMSG_LENGTH_MAX] = {};  // the library's first warning, as formatted
};

// jpeg_std_error on `err.pub` with the exits redirected: messages still go to
// the standard error stream as the library writes them, and a fatal error
// records its text and longjmps to `err.jump` instead of ending the process.
// The captured texts survive a second set-up for the encoder.
jpeg_error_mgr* SetUpErrorManager(JpegErrorManager& err);

// Ends the running decode or encode like a fatal library error, with `text`
// as its message (also written to the standard error stream).
[[noreturn]] void FailConversion(j_common_ptr cinfo, const char* text);

// Limits a hostile file must meet. The scan cap is the one the library's own
// fuzzing uses; the memory cap keeps the library's whole-image buffers (a
// progressive or multi-scan file's coefficients) well inside the address
// space of the 32-bit product, beside the decoded rows.
constexpr int kMaxScans = 500;
constexpr long kDecoderMemoryBytes = 512L * 1024 * 1024;
constexpr char kTooManyScansText[] = "Too many scans (more than 500)";
constexpr char kDecoderMemoryText[] = "Insufficient memory (the decoder's buffers would pass 512 MB)";

// After jpeg_create_decompress: the memory cap and a progress monitor that
// fails a file with more than kMaxScans scans.
void LimitDecoder(j_decompress_ptr decoder);

// After jpeg_read_header: the bytes of the whole-image coefficient buffers
// the decoder will need (0 for a single-scan file), in 64 bits so that no
// declared size can wrap it.
std::uint64_t CoefficientBufferBytes(j_decompress_ptr decoder);

// Both managers move 64 KiB at a time. The decoder takes its fast Huffman path
// only while the source buffer still holds 512 bytes for every block of an MCU
// (3072 for a 4:2:0 photo), so with 4096 bytes three refills in four ran the
// slow path, 5% of a 1/8 conversion. The encoder likewise codes a block through
// a side buffer whenever fewer than 512 bytes are free, and 4096-byte writes
// cost a system call for every 4 KiB of output: together 2-3% of a batch at 1/2.
// The bytes read and written are the same.
constexpr std::size_t kJpegBufferSize = 65536;

// A source reading the open `file` (not owned); allocated on first use.
void AttachHandleSource(j_decompress_ptr decoder, platform::File* file);
// A destination writing the open `file` (not owned); allocated on first use.
void AttachHandleDestination(j_compress_ptr encoder, platform::File* file);

// An encoded file in memory, for a file-size limit: its bytes while the file
// stays within `cap`; past it they are dropped and only counted, so that an
// encode too large for the limit costs no more memory than the limit.
struct MemoryOutput {
  std::string bytes;
  std::uint64_t cap = 0;
  std::uint64_t total = 0;  // the whole file's length, kept or not
  bool Fits() const { return total <= cap; }
};
// A destination filling `output` (not owned), emptied at each start; the
// same record as the handle destination's, so either may follow the other.
void AttachMemoryDestination(j_compress_ptr encoder, MemoryOutput* output);

}  // namespace korvane
