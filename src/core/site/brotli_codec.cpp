/*
 * Wraps Brotli in two one-shot calls over whole buffers. Decompression streams through a 64 KiB
 * stack chunk into a growing vector and maps each decoder result to either bytes or a message.
 * Compression writes once into a buffer sized from the library's worst-case bound.
 */
#include "site/brotli_codec.hpp"

#include <memory>

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace korvel {

Result<std::vector<std::uint8_t>, DecompressError> brotli_decompress(
    std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return DecompressError{"out of memory"};

  std::vector<std::uint8_t> out;
  // Reserves four times the input size as a guess; the vector still grows when the output is
  // larger.
  out.reserve(compressed.size() * 4);
  const std::uint8_t* next_in = compressed.data();
  std::size_t avail_in = compressed.size();
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    std::uint8_t* next_out = chunk;
    std::size_t avail_out = sizeof chunk;
    const BrotliDecoderResult r = BrotliDecoderDecompressStream(
        decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Each pass's output is appended before the result is checked, so the bytes of the final,
    // successful pass are kept.
    out.insert(out.end(), chunk, next_out);
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // All input was supplied at once, so a request for more input means the stream was cut
        // short.
        return DecompressError{"Unexpected EOF"};
      case BROTLI_DECODER_RESULT_ERROR:
        return DecompressError{BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))};
    }
  }
}

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> plain, int quality) {
  // Adds slack beyond the worst-case bound. If BrotliEncoderCompress still fails, the caller gets
  // an empty vector.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 1024);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             plain.data(), &size, out.data()))
    return {};
  out.resize(size);
  return out;
}

}  // namespace korvel
