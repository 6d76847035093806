/*
 * Checks that a frame encoded as PNG decodes back to its colours with full alpha, that an unusable
 * frame gives no bytes and no file, that writing a file replaces the old one whole, and that
 * launch images are found under the names a folder or a bundle uses. pixelWord builds each pixel
 * from bytes in memory order, and decode copies decodePNG's buffer out and frees it. Every
 * comparison therefore holds byte order, not integer value, on both sides.
 */
#include "platform/codecs/PngEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/codecs/PngDecoder.h"
#include "platform/host/LaunchImage.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// The bytes are copied, not shifted in, so red is the lowest-addressed byte on any host, the same
// layout the expected words below are built with.
uint32_t pixelWord(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    uint32_t word;
    const uint8_t bytes[4] = {red, green, blue, alpha};
    std::memcpy(&word, bytes, 4);
    return word;
}

// Gives an empty vector when decodePNG returns null. The width is cast to size_t before the
// multiply so the count is not an int product.
std::vector<uint32_t> decode(const std::vector<uint8_t>& png, int32_t& width, int32_t& height) {
    uint32_t* pixels = platform::decodePNG(png.data(), png.size(), &width, &height);
    std::vector<uint32_t> words;
    if (pixels != nullptr) words.assign(pixels, pixels + static_cast<size_t>(width) * height);
    std::free(pixels);
    return words;
}

// The stride is four words for a width of two, so each row carries two filler words of 7 that must
// not come back. Every alpha, 0 and 1 included, reads back as 255.
TEST(PngEncoder, FramesReadBackWithTheirColoursAndFullAlpha) {
    // Three rows of two pixels, four words apart, with every kind of alpha.
    const std::vector<uint32_t> frame = {
        pixelWord(0, 0, 0, 0),    pixelWord(255, 255, 255, 0), 7, 7,
        pixelWord(1, 2, 3, 128),  pixelWord(250, 128, 4, 255), 7, 7,
        pixelWord(9, 200, 77, 1), pixelWord(30, 60, 90, 254),  7, 7,
    };
    int32_t width = 0;
    int32_t height = 0;
    // Width 2, height 3, stride 4: six pixels are read, the words at offsets 2, 3, 6, 7, 10 and 11
    // are skipped.
    const std::vector<uint32_t> decoded = decode(platform::encodePNG(frame.data(), 2, 3, 4), width, height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
    const std::vector<uint32_t> expected = {
        pixelWord(0, 0, 0, 255),     pixelWord(255, 255, 255, 255), pixelWord(1, 2, 3, 255),
        pixelWord(250, 128, 4, 255), pixelWord(9, 200, 77, 255),    pixelWord(30, 60, 90, 255),
    };
    EXPECT_EQ(decoded, expected);
}

TEST(PngEncoder, NoFileForAFrameThatCannotBeEncoded) {
    testsupport::TemporaryDirectory directory;
    const std::vector<uint32_t> frame(4);
    // A null frame, a stride of 1 below the width of 2, and a width of 0 each give no bytes.
    EXPECT_TRUE(platform::encodePNG(nullptr, 2, 2, 2).empty());
    EXPECT_TRUE(platform::encodePNG(frame.data(), 2, 2, 1).empty());
    EXPECT_TRUE(platform::encodePNG(frame.data(), 0, 2, 2).empty());
    const std::string path = (directory.path() / "frame.png").string();
    std::string error;
    // The same zero width through the file writer fails with a reason and creates nothing at the
    // path.
    EXPECT_FALSE(platform::writePNGFile(path, frame.data(), 0, 2, 2, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PngEncoder, AWrittenFileReplacesTheOldOneWhole) {
    testsupport::TemporaryDirectory directory;
    const std::string path = (directory.path() / "frame.png").string();
    // The old content is longer than the new PNG, so any of its tail left behind would show in the
    // bytes read back.
    testsupport::writeTextFile(path, "an older, longer file that is not a PNG at all");
    const std::vector<uint32_t> frame = {pixelWord(5, 6, 7, 255)};
    std::string error;
    ASSERT_TRUE(platform::writePNGFile(path, frame.data(), 1, 1, 1, error)) << error;
    const std::string bytes = testsupport::readTextFile(path);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), width, height), frame);
    // No side file named with ".tmp" stays after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(LaunchImage, FoundUnderTheNamesTheBundleUses) {
    testsupport::TemporaryDirectory directory;
    auto writePicture = [&](const std::string& name, uint8_t red) {
        const uint32_t word = pixelWord(red, 0, 0, 255);
        const std::vector<uint8_t> png = platform::encodePNG(&word, 1, 1, 1);
        testsupport::writeTextFile(directory.path() / name, std::string(png.begin(), png.end()));
    };
    writePicture("Default@2x.png", 2);
    writePicture("Default.png", 1);
    writePicture("Default-Portrait.png", 3);
    testsupport::writeTextFile(directory.path() / "Broken.png", "not a picture");
    std::filesystem::create_directory(directory.path() / "Folder.png");
    struct Case {
        const char* name;
        const char* found;  // null: nothing
    };
    const Case cases[] = {
        {"Default", "Default@2x.png"},
        {"Default.png", "Default.png"},
        {"Default-Portrait.png", "Default-Portrait.png"},
        {"Default-Landscape.png", nullptr},
        {"Broken.png", nullptr},
        {"Broken", nullptr},
        {"Folder.png", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // An empty name stays an empty path rather than becoming the directory itself.
        const std::string path = c.name[0] == '\0' ? "" : (directory.path() / c.name).string();
        const auto image = platform::loadLaunchImage(path);
        if (c.found == nullptr) {
            EXPECT_FALSE(image.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(image.has_value()) << c.name;
        EXPECT_EQ(image->path, (directory.path() / c.found).string()) << c.name;
        EXPECT_EQ(image->width, 1);
        EXPECT_EQ(image->pixels.size(), 1u);
    }
    // As the resource builder writes a bundle: "NAME.png" kept as "NAME_png".
    testsupport::TemporaryDirectory bundle;
    // Here the names carry "_png" in place of ".png".
    const auto writeBundlePicture = [&](const std::string& name, uint8_t red) {
        const uint32_t word = pixelWord(red, 0, 0, 255);
        const std::vector<uint8_t> png = platform::encodePNG(&word, 1, 1, 1);
        testsupport::writeTextFile(bundle.path() / name, std::string(png.begin(), png.end()));
    };
    writeBundlePicture("Default@2x_png", 2);
    writeBundlePicture("Default_png", 1);
    for (const Case& c : std::vector<Case>{{"Default", "Default@2x_png"},
                                           {"Default.png", "Default_png"},
                                           {"Default-Portrait.png", nullptr}}) {
        const auto image = platform::loadLaunchImage((bundle.path() / c.name).string());
        ASSERT_EQ(image.has_value(), c.found != nullptr) << "bundle " << c.name;
        if (image) {
            EXPECT_EQ(image->path, (bundle.path() / c.found).string()) << "bundle " << c.name;
        }
    }
    // With the high-resolution picture gone, "Default" falls back to the plain one.
    std::filesystem::remove(bundle.path() / "Default@2x_png");
    const auto bundlePlain = platform::loadLaunchImage((bundle.path() / "Default").string());
    ASSERT_TRUE(bundlePlain.has_value());
    EXPECT_EQ(bundlePlain->path, (bundle.path() / "Default_png").string());

    std::filesystem::remove(directory.path() / "Default@2x.png");
    const auto plain = platform::loadLaunchImage((directory.path() / "Default").string());
    ASSERT_TRUE(plain.has_value());
    // Red 1 is the word written to Default.png, so the plain picture was decoded, not only named.
    EXPECT_EQ(plain->pixels[0], pixelWord(1, 0, 0, 255)) << "without a high-resolution picture, Default.png";
}

}  // namespace
