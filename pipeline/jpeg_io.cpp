/*
 * Binds libjpeg's callbacks to the converter. A fatal error keeps its text in JpegErrorManager and
 * longjmps to err.jump, so the caller must setjmp there before any library call that can fail. A
 * warning is printed by the library's rule, and the first one is also kept. The source and
 * destination managers move kJpegBufferSize bytes at a time through a platform::File or a
 * MemoryOutput. They are allocated once in the permanent pool and rebound on each Attach call, so
 * one compress or decompress object can be reused. LimitDecoder and CoefficientBufferBytes let a
 * caller refuse many-scan or oversized files.
 */
#include "pipeline/jpeg_io.h"

#include <jerror.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace korvane {
namespace {

// --- error manager ------------------------------------------------------------

[[noreturn]] void JumpBack(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  // This tells the caller which object failed, since the decoder and the encoder may share one
  // manager.
  err->failedInDecoder = cinfo->is_decompressor != 0;
  std::longjmp(err->jump, 1);
}

void ExitByJump(j_common_ptr cinfo) {
  // Without backing store (the library is built without temporary files)
  // this error only means that the whole-image buffers passed the cap.
  if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) FailConversion(cinfo, kDecoderMemoryText);
  // The message goes to the standard error stream as the library writes it, and its formatted text
  // is kept in fatalMessage for the result. The memory case above never returns, because
  // FailConversion jumps.
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->output_message)(cinfo);
  (*cinfo->err->format_message)(cinfo, err->fatalMessage);
  JumpBack(cinfo);
}

// The decoder calls this at least once for every scan it reads into its
// coefficient buffers.
void LimitScans(j_common_ptr cinfo) {
  // The monitor's signature is shared with compress objects, hence the check. A file fails on its
  // 501st scan.
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
    FailConversion(cinfo, kTooManyScansText);
}

// The library's own rule (first warning shown, later ones counted), plus a
// copy of the first warning for the file's result line.
void EmitMessage(j_common_ptr cinfo, int msgLevel) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  jpeg_error_mgr* pub = cinfo->err;
  // A negative level is a warning: the first is printed, later ones are only counted unless
  // trace_level is 3 or more.
  if (msgLevel < 0) {
    if (pub->num_warnings == 0 || pub->trace_level >= 3) (*pub->output_message)(cinfo);
    // warned is not reset by SetUpErrorManager, so the kept text is always the first warning of
    // the whole conversion.
    if (!err->warned) {
      (*pub->format_message)(cinfo, err->firstWarning);
      err->warned = true;
    }
    pub->num_warnings++;
  } else if (pub->trace_level >= msgLevel) {
    (*pub->output_message)(cinfo);
  }
}

// --- source ---------------------------------------------------------------------

struct HandleSource {
  jpeg_source_mgr pub;
  platform::File* file;
  JOCTET* buffer;
  boolean startOfFile;
};

void InitSource(j_decompress_ptr cinfo) {
  // Lets FillInputBuffer tell an empty file, which is an error, from one cut off after some data.
  reinterpret_cast<HandleSource*>(cinfo->src)->startOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<HandleSource*>(cinfo->src);
  std::uint32_t got = 0;
  // A failed read counts as the end of the file.
  if (!src->file->Read(src->buffer, kJpegBufferSize, &got)) got = 0;
  if (got == 0) {
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // A fake end-of-image marker, so that a cut-off file decodes to the end.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  src->startOfFile = FALSE;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long numBytes) {
  jpeg_source_mgr* src = cinfo->src;
  if (numBytes <= 0) return;
  // A skip may span several refills. Skipping 70000 bytes with 1000 left reads twice and then
  // advances 3464 into the second buffer. Past the end, each refill yields the 2-byte fake marker,
  // so the loop still ends.
  while (numBytes > static_cast<long>(src->bytes_in_buffer)) {
    numBytes -= static_cast<long>(src->bytes_in_buffer);
    (void)(*src->fill_input_buffer)(cinfo);
  }
  src->next_input_byte += numBytes;
  src->bytes_in_buffer -= static_cast<std::size_t>(numBytes);
}

// Nothing to release: the file is not owned and the buffer lives in the permanent pool.
void TermSource(j_decompress_ptr) {}

// --- destination ----------------------------------------------------------------

struct HandleDestination {
  jpeg_destination_mgr pub;
  platform::File* file;
  JOCTET* buffer;
  MemoryOutput* memory;  // set instead of `file` for an encode in memory
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<HandleDestination*>(cinfo->dest);
  // The buffer comes from the image pool, which the library frees with each image, so it is taken
  // again at every start.
  dest->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kJpegBufferSize));
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kJpegBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<HandleDestination*>(cinfo->dest);
  // The library calls this only when the buffer is full, so all kJpegBufferSize bytes are written.
  if (!dest->file->Write(dest->buffer, kJpegBufferSize)) ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kJpegBufferSize;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<HandleDestination*>(cinfo->dest);
  // Only the used part of the last buffer is written.
  const std::size_t count = kJpegBufferSize - dest->pub.free_in_buffer;
  if (count > 0 && !dest->file->Write(dest->buffer, static_cast<std::uint32_t>(count)))
    ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Keeps `count` bytes of the buffer while the file stays within its cap.
void KeepInMemory(j_compress_ptr cinfo, std::size_t count) {
  auto* dest = reinterpret_cast<HandleDestination*>(cinfo->dest);
  MemoryOutput& out = *dest->memory;
  // total counts every byte, kept or dropped. Once it passes the cap, it only grows, so Fits stays
  // false for the rest of the encode.
  out.total += count;
  if (!out.Fits()) {
    // Swapping with an empty string releases the capacity, which clear would keep.
    std::string().swap(out.bytes);
    return;
  }
  bool room = true;
  try {
    out.bytes.append(reinterpret_cast<const char*>(dest->buffer), count);
  } catch (const std::bad_alloc&) {
    room = false;
  }
  // Outside the handler: the jump must not leave one open.
  if (!room) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

void InitMemoryDestination(j_compress_ptr cinfo) {
  InitDestination(cinfo);
  MemoryOutput& out = *reinterpret_cast<HandleDestination*>(cinfo->dest)->memory;
  // The cap is left as the caller set it; only the previous encode's bytes and count are reset.
  out.bytes.clear();
  out.total = 0;
}

boolean EmptyMemoryBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<HandleDestination*>(cinfo->dest);
  KeepInMemory(cinfo, kJpegBufferSize);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kJpegBufferSize;
  return TRUE;
}

void TermMemoryDestination(j_compress_ptr cinfo) {
  // Keeps the part of the last buffer the encoder filled.
  KeepInMemory(cinfo, kJpegBufferSize - cinfo->dest->free_in_buffer);
}

// One record serves both destinations, allocated on first use.
void AttachDestination(j_compress_ptr cinfo, void (*init)(j_compress_ptr), boolean (*empty)(j_compress_ptr),
                       void (*term)(j_compress_ptr), platform::File* file, MemoryOutput* memory) {
  if (cinfo->dest == nullptr) {
    // Sized for HandleDestination, so either Attach can reuse the record. Both file and memory are
    // set on every call, the unused one to null.
    cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(HandleDestination)));
  }
  auto* dest = reinterpret_cast<HandleDestination*>(cinfo->dest);
  dest->pub.init_destination = init;
  dest->pub.empty_output_buffer = empty;
  dest->pub.term_destination = term;
  dest->file = file;
  dest->memory = memory;
}

}  // namespace

void FailConversion(j_common_ptr cinfo, const char* text) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::fprintf(stderr, "%s\n", text);
  // The "%s" format keeps the text literal and truncates it to JMSG_LENGTH_MAX.
  std::snprintf(err->fatalMessage, sizeof err->fatalMessage, "%s", text);
  JumpBack(cinfo);
}

void LimitDecoder(j_decompress_ptr cinfo) {
  // With no backing store, passing this cap raises JERR_NO_BACKING_STORE, which ExitByJump reports
  // as kDecoderMemoryText.
  cinfo->mem->max_memory_to_use = kDecoderMemoryBytes;
  // The monitor is installed once per object; a progress manager already present is left in place.
  if (cinfo->progress == nullptr) {
    auto* progress = static_cast<jpeg_progress_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_progress_mgr)));
    *progress = jpeg_progress_mgr{};
    progress->progress_monitor = LimitScans;
    cinfo->progress = progress;
  }
}

std::uint64_t CoefficientBufferBytes(j_decompress_ptr cinfo) {
  // The library's own rule for buffering the whole image.
  if (!cinfo->progressive_mode && cinfo->comps_in_scan >= cinfo->num_components) return 0;
  std::uint64_t bytes = 0;
  for (int ci = 0; ci < cinfo->num_components; ++ci) {
    const jpeg_component_info& comp = cinfo->comp_info[ci];
    // Rows and columns of blocks, rounded up to whole MCUs as the library does.
    const std::uint64_t h = comp.h_samp_factor > 0 ? static_cast<std::uint64_t>(comp.h_samp_factor) : 1;
    const std::uint64_t v = comp.v_samp_factor > 0 ? static_cast<std::uint64_t>(comp.v_samp_factor) : 1;
    // These round up to whole MCUs: 101 blocks at factor 2 become 102 columns. A 101 x 75
    // component at 2x2 counts 102 x 76 blocks.
    const std::uint64_t columns = (comp.width_in_blocks + h - 1) / h * h;
    const std::uint64_t rows = (comp.height_in_blocks + v - 1) / v * v;
    bytes += columns * rows * sizeof(JBLOCK);
  }
  return bytes;
}

jpeg_error_mgr* SetUpErrorManager(JpegErrorManager& err) {
  // This resets only `pub`, leaving the jump target and the kept texts untouched.
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ExitByJump;
  err.pub.emit_message = EmitMessage;
  return &err.pub;
}

void AttachHandleSource(j_decompress_ptr cinfo, platform::File* file) {
  if (cinfo->src == nullptr) {
    auto* src = static_cast<HandleSource*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(HandleSource)));
    src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegBufferSize));
    cinfo->src = &src->pub;
  }
  auto* src = reinterpret_cast<HandleSource*>(cinfo->src);
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInputBuffer;
  src->pub.skip_input_data = SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->file = file;
  // An empty buffer makes the library call fill_input_buffer before its first read, and start a
  // rebound source fresh.
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
}

void AttachHandleDestination(j_compress_ptr cinfo, platform::File* file) {
  AttachDestination(cinfo, InitDestination, EmptyOutputBuffer, TermDestination, file, nullptr);
}

void AttachMemoryDestination(j_compress_ptr cinfo, MemoryOutput* output) {
  AttachDestination(cinfo, InitMemoryDestination, EmptyMemoryBuffer, TermMemoryDestination, nullptr, output);
}

}  // namespace korvane
