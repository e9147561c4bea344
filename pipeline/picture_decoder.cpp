/*
 * Open places the source class for the given format into a variant, replacing any earlier source,
 * and forwards the call to it. SetDecodingThreads and Decode then act on that same source. The
 * monostate alternative means no decoder, so Decode after an unknown format returns false.
 * OpenResult maps each source's bool or enum result onto PictureOpen.
 */
#include "pipeline/picture_decoder.h"

#include <new>
#include <type_traits>

namespace korvane {
namespace {

// A source's Open says yes or no, or gives an enum of the same three
// outcomes as PictureOpen.
template <class Result>
PictureOpen OpenResult(Result result) {
  // A bool source cannot report kTooLarge. For an enum, any value other than kOk or kTooLarge
  // counts as kFailed.
  if constexpr (std::is_same_v<Result, bool>)
    return result ? PictureOpen::kOk : PictureOpen::kFailed;
  else
    return result == Result::kOk ? PictureOpen::kOk
           : result == Result::kTooLarge ? PictureOpen::kTooLarge
                                         : PictureOpen::kFailed;
}

}  // namespace

PictureOpen PictureDecoder::Open(PictureFormat format, const std::uint8_t* data, std::size_t size,
                                 std::uint64_t maxPictureBytes, PictureFacts* facts, std::string* error) {
  switch (format) {
    case PictureFormat::kPng: source_.emplace<PngSource>(); break;
    case PictureFormat::kWebp: source_.emplace<WebpSource>(); break;
    case PictureFormat::kHeif: source_.emplace<HeifSource>(); break;
    default:
      // Resetting drops any earlier source, so a later Decode cannot reach it.
      source_.emplace<std::monostate>();
      try {
        *error = kNotAPictureText;
      } catch (const std::bad_alloc&) {
        // If copying the text runs out of memory, the error is left empty instead of letting
        // bad_alloc leave Open.
        error->clear();
      }
      return PictureOpen::kFailed;
  }
  return std::visit(
      [&](auto& source) {
        // This branch lets the generic lambda compile for every alternative of the variant.
        if constexpr (std::is_same_v<std::decay_t<decltype(source)>, std::monostate>)
          return PictureOpen::kFailed;
        else
          return OpenResult(source.Open(data, size, maxPictureBytes, facts, error));
      },
      source_);
}

void PictureDecoder::SetDecodingThreads(int threads) {
  // get_if gives null for any other source, so the call does nothing for them.
  if (auto* heif = std::get_if<HeifSource>(&source_)) heif->SetDecodingThreads(threads);
}

bool PictureDecoder::Decode(std::uint8_t* const* rows, std::string* error) {
  return std::visit(
      [&](auto& source) {
        // With no source, Decode fails and leaves *error as it was.
        if constexpr (std::is_same_v<std::decay_t<decltype(source)>, std::monostate>)
          return false;
        else
          return source.Decode(rows, error);
      },
      source_);
}

}  // namespace korvane
