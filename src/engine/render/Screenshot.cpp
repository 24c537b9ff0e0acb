/*
 * Encodes RGBA pixels as PNG and writes them to disk. The whole image is first built in memory
 * through a callback and only then written, so an encoding failure leaves an existing file at the
 * path untouched.
 */
#include "engine/render/Screenshot.h"

#include <cerrno>
#include <cstring>
#include <fstream>

// The implementation stays private to this file so that no other unit's copy can clash with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {
// Matches the callback type of stb_image_write; context is the vector passed to the encoder. It
// appends, so the data may arrive in several pieces.
void AppendToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool Screenshot::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                          std::string* error) {
  // The sizes are widened before multiplying so that the product isn't computed in int. A 1920 x
  // 1080 picture needs 8,294,400 bytes; a longer buffer is accepted and its tail ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    if (error) *error = "no picture to write to " + path;
    return false;
  }
  std::vector<uint8_t> png;
  // The last argument is the distance between rows in bytes; rows are packed without padding.
  if (!stbi_write_png_to_func(AppendToVector, &png, width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "cannot encode the picture for " + path;
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace engine
