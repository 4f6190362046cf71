/*
 * Declares whole-buffer Brotli decompression, which reports failures as a message, and
 * compression, whose quality defaults to 11.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace korvel {

struct DecompressError {
  std::string message;
};

Result<std::vector<std::uint8_t>, DecompressError> brotli_decompress(
    std::span<const std::uint8_t> compressed);

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> plain, int quality = 11);

}  // namespace korvel
