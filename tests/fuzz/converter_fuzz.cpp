// libFuzzer harness for the decode path: any bytes as a .jpg file (the
// first bytes choose the decoder: JPEG, PNG or WebP) through the converter at every scale (and in the grey mode, which changes what the
// decoder is asked for). Each call must end with one result line and leave
// an output file exactly when it reports success.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "pipeline/converter.h"
#include "pipeline/picture_decoder.h"
#include "platform/files.h"
#include "platform/text.h"

using namespace korvane;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct QuietError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void JumpOut(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<QuietError*>(cinfo->err)->jump, 1); }
void Silent(j_common_ptr, int) {}

// Declared pixels, or 0 when the header does not read. Inputs that declare
// more than the library's own fuzzers allow are left out: they only measure
// decoding speed, and the unit tests cover the size limits.
std::uint64_t DeclaredPixels(const std::uint8_t* data, std::size_t size) {
  jpeg_decompress_struct cinfo{};
  QuietError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JumpOut;
  err.pub.emit_message = Silent;
  std::uint64_t pixels = 0;
  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    pixels = std::uint64_t{cinfo.image_width} * cinfo.image_height;
  }
  jpeg_destroy_decompress(&cinfo);
  // Another format's header, through its decoder.
  if (SniffFormat(data, size) != PictureFormat::kJpeg) {
    PictureDecoder decoder;
    PictureFacts facts;
    std::string error;
    if (decoder.Open(SniffFormat(data, size), data, size, UINT64_MAX, &facts, &error) == PictureOpen::kOk)
      pixels = std::uint64_t{facts.width} * facts.height;
  }
  return pixels;
}

// A fresh folder for the input and the output, made once per run.
std::string Folder() {
  char pattern[] = "/tmp/korvane-fuzz-XXXXXX";
  Check(mkdtemp(pattern) != nullptr);
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DeclaredPixels(data, size) > 1024u * 1024) return 0;
  static const std::string folder = Folder();
  static const bool made = platform::CreateFolder(Utf8ToUtf16(folder + "/out"));
  (void)made;
  const std::string source = folder + "/in.jpg";
  const std::string output = folder + "/out/in.jpg";
  std::FILE* f = std::fopen(source.c_str(), "wb");
  Check(f != nullptr);
  Check(size == 0 || std::fwrite(data, 1, size, f) == size);
  std::fclose(f);
  static Converter converter;  // one for every input, as a batch worker keeps its own
  for (int pass = 0; pass < 5; ++pass) {
    OutputSettings settings;
    settings.scale = pass % 4;
    if (pass == 4) settings.colorMode = kColorGrayscale;
    std::remove(output.c_str());
    const ConversionResult& r = converter.Convert(Utf8ToUtf16(source), Utf8ToUtf16(folder + "/out"), settings);
    Check(!r.line.empty() && r.line.find_first_of(u"\r\n") == std::u16string::npos);
    Check(r.converted == platform::QueryAttributes(Utf8ToUtf16(output)).exists);
  }
  return 0;
}
