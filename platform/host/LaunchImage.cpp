/*
 * Finds and decodes the launch picture. loadLaunchImage builds the candidate names, and loadFile
 * reads each one whole as a regular file in 64 KiB blocks, refuses it past the size cap, decodes
 * it as PNG and copies the pixels out. The first candidate that decodes wins.
 */
#include "platform/host/LaunchImage.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/codecs/PngDecoder.h"
#include "platform/files/RegularFiles.h"

namespace platform {
namespace {

// Launch pictures are a screen's worth of PNG; anything far larger is not one.
constexpr long kMaxFileBytes = 64l << 20;

std::optional<LaunchImage> loadFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(openRegularFileForReading(path.c_str()), std::fclose);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, file.get())) > 0) {
        bytes.insert(bytes.end(), block, block + count);
        // Checked after each block, so a file past 64 MiB is refused having read at most one block
        // beyond the cap.
        if (static_cast<long>(bytes.size()) > kMaxFileBytes) return std::nullopt;
    }
    if (std::ferror(file.get())) return std::nullopt;
    int32_t width = 0;
    int32_t height = 0;
    // The decoder's buffer is released with std::free on every return path, including after the
    // copy.
    std::unique_ptr<uint32_t, void (*)(void*)> pixels(decodePNG(bytes.data(), bytes.size(), &width, &height),
                                                      std::free);
    if (!pixels) return std::nullopt;
    LaunchImage image;
    image.pixels.assign(pixels.get(),
                        pixels.get() + static_cast<size_t>(width) * static_cast<size_t>(height));
    image.width = width;
    image.height = height;
    image.path = path;
    return image;
}

}  // namespace

std::optional<LaunchImage> loadLaunchImage(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const size_t lastName = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot only counts inside the last name: in "art/v1.0/launch" the dot at 6 precedes the slash
    // at 8, so there is no extension.
    const bool hasExtension = dot != std::string::npos && (lastName == std::string::npos || dot > lastName);
    std::vector<std::string> candidates{path};
    // The bare path goes first, then the high-resolution name before the plain one.
    if (!hasExtension) candidates = {path, path + "@2x.png", path + ".png"};
    for (const std::string& candidate : candidates) {
        if (auto image = loadFile(candidate)) return image;
        // The resource builder stores "NAME.png" as "NAME_png", the name the application's own reads map to.
        if (candidate.size() > 4 && candidate.compare(candidate.size() - 4, 4, ".png") == 0) {
            if (auto image = loadFile(candidate.substr(0, candidate.size() - 4) + "_png")) return image;
        }
    }
    return std::nullopt;
}

}  // namespace platform
