// The bundle check: the built test bundle passes, each small damage fails naming its file, and every
// resource of the bundle loads through the canvas's own resource and image loaders.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "engine/ResourceLayout.h"
#include "tests/engine/ResourceFixtures.h"
#include "tests/engine/TextFixtures.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/tools/BuiltBundles.h"
#include "tools/QuestionBankWriter.h"
#include "tools/resbuild/ArtCatalogue.h"
#include "tools/resbuild/BundleCheck.h"
#include "tools/resbuild/BundleLayout.h"
#include "tools/resbuild/ContentReader.h"

namespace toolstest {
namespace {

using Bytes = std::vector<uint8_t>;

// A practice bank of one record, to stand in for a built one.
Bytes bankOf(const reswriter::QuestionRecord& record) {
    // writeQuestionBank signals failure with an empty result and the reason in error. EXPECT is
    // used instead of ASSERT because googletest's ASSERT macros may only be used in functions that
    // return void. On failure the empty bank is still returned, and the case that uses it then
    // fails on its prefix.
    std::string error;
    Bytes bank = reswriter::writeQuestionBank({record}, &error);
    EXPECT_FALSE(bank.empty()) << error;
    return bank;
}

// BundleCheck::check reads a directory, not the in-memory file map, so every test first writes its
// map to disk through the builder's own writer.
void writeBundle(const resbuild::BundleFiles& files, const std::filesystem::path& dir) {
    resbuild::BundleBuilder::writeFiles(files, dir);
}

// The last threshold set to a value: up to the most a level may ask the bundle passes, one more fails.
TEST(BundleCheck, TheLastThresholdMayAskUpToTheMostALevelMayAsk) {
    // Three values are tried: the highest a level may ask, which must pass, one above it, which
    // must fail, and INT32_MAX, the largest value a 32-bit threshold can hold, which must also
    // fail.
    for (const auto& [value, passes] :
         {std::pair{resbuild::kMostLevelPoints, true}, std::pair{resbuild::kMostLevelPoints + 1, false},
          std::pair{INT32_MAX, false}}) {
        // Each value starts from a fresh bundle, so a threshold set in one pass never carries into
        // the next.
        resbuild::BundleFiles files = testBundle();
        setLastThreshold(files, value);
        // Each pass writes into its own temporary directory, so the check never sees files left by
        // another pass.
        testsupport::TemporaryDirectory dir;
        writeBundle(files, dir.path());
        // An empty string means the bundle passed; any other text is the first fault found.
        const std::string fault = resbuild::BundleCheck::check(dir.path());
        if (passes) {
            EXPECT_EQ(fault, "") << value;
        } else {
            // rfind(prefix, 0) returns 0 only when the fault begins with the prefix; any other
            // result is npos. For kMostLevelPoints + 1 the fault must begin "resource 0: threshold
            // 29 is " followed by that exact number. The comparison is with 0u because rfind
            // returns size_t.
            EXPECT_EQ(fault.rfind("resource 0: threshold 29 is " + std::to_string(value), 0), 0u) << fault;
        }
    }
}

// This is the baseline: the undamaged bundle has no fault. Without it, a damage case could pass
// only because the bundle was already broken in the same file.
TEST(BundleCheck, TheTestBundlePasses) {
    testsupport::TemporaryDirectory dir;
    writeBundle(testBundle(), dir.path());
    EXPECT_EQ(resbuild::BundleCheck::check(dir.path()), "");
}

// Every case damages a fresh copy of the built bundle in memory. It then writes the copy and
// requires the check's fault to begin with the case's prefix. That prefix is the damaged file, or
// the resource inside pk0.
TEST(BundleCheck, EachDamageFailsNamingItsFile) {
    struct Case {
        const char* label;
        std::function<void(resbuild::BundleFiles&)> damage;
        std::string prefix;
    };
    const Case cases[] = {
        {"truncated bank", [](resbuild::BundleFiles& f) { f["cdb0_0.dat"].pop_back(); }, "cdb0_0.dat: "},
        {"bank with a stray byte", [](resbuild::BundleFiles& f) { f["cdb5_0.dat"].push_back(0); },
         "cdb5_0.dat: "},
        {"topic without its file", [](resbuild::BundleFiles& f) { f.erase("cdb3_0.dat"); },
         "topics.dat: names cdb3_0.dat, which is missing"},
        {"test bank within the no-repeat ring",
         [](resbuild::BundleFiles& f) { f["shuffle_db.dat"] = f["cdb0_0.dat"]; }, "shuffle_db.dat: "},
        {"short mask",
         [](resbuild::BundleFiles& f) {
             // The menu mask's last step leaves segment 3 out.
             f["pk0"][packOffsetOf(f, 43) + 3] = 0x07;
         },
         "mask 43: "},
        {"truncated pack", [](resbuild::BundleFiles& f) { f["pk0"].resize(f["pk0"].size() / 2); }, "pk0: "},
        {"missing loose cue", [](resbuild::BundleFiles& f) { f.erase("ur300"); }, "ur300: missing"},
        {"cue that does not decode",
         [](resbuild::BundleFiles& f) { std::fill(f["ur292"].begin(), f["ur292"].end(), 0); }, "cue 292: "},
        {"thresholds falling", [](resbuild::BundleFiles& f) { f["pk0"][packOffsetOf(f, 0) + 3] = 9; },
         "resource 0: "},
        // Rising still, but a level no player gets through: about 1.5 billion net right answers.
        {"last threshold with a flipped byte",
         [](resbuild::BundleFiles& f) {
             // Thresholds are stored as four bytes each, so the last one starts 4 * (kLevelCount -
             // 1) bytes into resource 0. The XOR changes only the first of its four bytes.
             f["pk0"][packOffsetOf(f, 0) + 4 * (resbuild::kLevelCount - 1)] ^= 0x59;
         },
         "resource 0: threshold 29 is 1493172226, beyond any player's reach"},
        {"picture that does not decode",
         [](resbuild::BundleFiles& f) {
             // The first picture, the white twinkle, is full-colour run-length behind a one-cell table;
             // its first run loses a pixel, so the runs end short of the data.
             f["pk0"][packOffsetOf(f, 9) + 5 + 4 + 8 + 1 + 4] -= 1;
         },
         "resource 9 (TWINKLE0_WHITE low): "},
        {"missing glyph",
         [](resbuild::BundleFiles& f) {
             // The main font's character table lists 'e' no more: its code becomes 0x00FF.
             size_t table = packOffsetOf(f, resbuild::kMainFontLowId);
             // The character table is read two bytes at a time from 4 bytes past its start. The
             // entry 0x00 'e' is code 101, the number in the expected fault. The loop has no end
             // bound, so it depends on the test bundle's main font listing 'e'.
             for (size_t at = table + 4;; at += 2) {
                 if (f["pk0"][at] == 0 && f["pk0"][at + 1] == 'e') {
                     // Only the low byte changes, so the entry reads 0x00FF and the font no longer
                     // covers 101.
                     f["pk0"][at + 1] = 0xFF;
                     break;
                 }
             }
         },
         "resource 1 (main font): has no glyph for character 101"},
        {"missing language table", [](resbuild::BundleFiles& f) { f.erase("en"); }, "en: missing"},
        {"missing splash", [](resbuild::BundleFiles& f) { f.erase("Default@2x_png"); },
         "Default@2x_png: missing"},
        // The wording rules read the practice banks back as the quiz would show them.
        {"stem ending with a hint",
         [](resbuild::BundleFiles& f) {
             // The closing quotation is followed by "(go)", so the stem ends with ')' and not with
             // a sentence mark.
             f["cdb0_0.dat"] = bankOf({"Complete: \"I ___ home.\" (go)", "went", "goed", "gone", "Past."});
         },
         "cdb0_0.dat: record 0: the question does not end with"},
        {"wrong answer equal to the right one but for case",
         [](resbuild::BundleFiles& f) {
             // "their" and "Their" differ only in case, and the rule folds case before comparing.
             f["cdb1_0.dat"] = bankOf({"Which is the possessive?", "their", "Their", "there", "Possession."});
         },
         "cdb1_0.dat: record 0: a wrong answer equals the right one up to case and spaces"},
        {"gapped stem asked in two categories",
         [](resbuild::BundleFiles& f) {
             // The same gapped stem is used in two banks with different answers. The fault is
             // reported at the later bank, cdb5_0.dat, not at cdb2_0.dat.
             f["cdb2_0.dat"] =
                 bankOf({"Complete: \"___ raining again.\"", "It's", "Its", "Its'", "Short form."});
             f["cdb5_0.dat"] = bankOf({"Complete: \"___ raining again.\"", "It is", "It", "Is", "Subject."});
         },
         "cdb5_0.dat: record 0: the question is also asked in"},
    };
    for (const Case& c : cases) {
        resbuild::BundleFiles files = testBundle();
        c.damage(files);
        testsupport::TemporaryDirectory dir;
        writeBundle(files, dir.path());
        std::string fault = resbuild::BundleCheck::check(dir.path());
        // The case label is streamed with the fault, so a failure shows which damage went
        // undetected or was named wrongly.
        EXPECT_EQ(fault.rfind(c.prefix, 0), 0u) << c.label << ": " << fault;
    }
}

// The canvas reads the built bundle: the map, block 0, every picture at its catalogue size, the masks,
// the thresholds, the language table and the fonts.
class BuiltBundleLoads : public texttest::TextResourceFixture {};

// The bundle is written into the fixture's directory before the canvas is initialised. Block 0 is
// loaded before any resource is asked for.
TEST_F(BuiltBundleLoads, EveryResourceLoadsThroughTheCanvas) {
    writeBundle(testBundle(), bundle.path());
    canvas->initTessel();
    canvas->loadResourceBlock(0);
    // Every id below kResourceCount must give back a non-null byte array; an id the map lacks
    // fails here with its number.
    for (int id = 0; id < resbuild::BundleBuilder::kResourceCount; ++id) {
        EXPECT_TRUE(canvas->getResourceByteArray(id)) << "resource " << id;
    }
    // The thresholds are read as an int array, and their count must equal the level count the
    // builder uses.
    JavaPtr<JArray<int32_t>> thresholds = canvas->getResourceIntArray(resbuild::kLevelThresholdsId);
    ASSERT_TRUE(thresholds);
    EXPECT_EQ(thresholds->length, resbuild::kLevelCount);
    for (const resbuild::MaskSpec& mask : resbuild::transitionMasks()) {
        // Each transition mask must come back byte for byte as the catalogue's spec builds it.
        EXPECT_EQ(enginetest::toBytes(canvas->getResourceByteArray(mask.id)), mask.bytes())
            << "mask " << mask.id;
    }
    // Language 0 fills the static enc_strings with one entry for each screen text the builder
    // writes.
    canvas->loadLanguage(0);
    ASSERT_TRUE(HookCanvas::enc_strings);
    EXPECT_EQ(HookCanvas::enc_strings->length, static_cast<int>(resbuild::screenTexts().size()));
    // Two font slots: the low-resolution pair, then the high-resolution pair.
    for (auto pair : {std::pair{resbuild::kMainFontLowId, resbuild::kNumbersFontLowId},
                      std::pair{resbuild::kMainFontHighId, resbuild::kNumbersFontHighId}}) {
        // A load of -1 means the slot is left to the canvas. A negative result means the font
        // failed to load, and ASSERT then stops the test before that index is used.
        int main = canvas->loadBitmapFont(pair.first, -1), numbers = canvas->loadBitmapFont(pair.second, -1);
        ASSERT_GE(main, 0) << "font " << pair.first;
        ASSERT_GE(numbers, 0) << "font " << pair.second;
        // The high-resolution main font is twice the low one's height. For the numbers font,
        // height / kMainFontHeight gives the scale, 1 or 2, which is multiplied by
        // kNumbersFontHeight. With a main height of 10 and a numbers height of 8, the high pair
        // would expect 20 and 16.
        int height = pair.first == resbuild::kMainFontLowId ? resbuild::BundleBuilder::kMainFontHeight
                                                            : 2 * resbuild::BundleBuilder::kMainFontHeight;
        EXPECT_EQ(canvas->getFontHeight(main), height);
        EXPECT_EQ(canvas->getFontHeight(numbers), height / resbuild::BundleBuilder::kMainFontHeight *
                                                      resbuild::BundleBuilder::kNumbersFontHeight);
        // Both fonts of a pair are unloaded before the next pair is loaded.
        canvas->unloadFont(main);
        canvas->unloadFont(numbers);
    }
    // Scale 1 loads each picture's low-resolution id and scale 2 its high-resolution id. Both
    // width and height must be the catalogue size times the scale.
    for (int scale = 1; scale <= 2; ++scale) {
        std::vector<int> slots;
        for (const resbuild::PictureSpec& spec : resbuild::ArtCatalogue::pictures()) {
            int id = scale == 1 ? spec.lowId : spec.highId;
            int slot = canvas->loadImageID(id, -1, HookCanvas::LOADIMAGETRANSFORM_NONE, true);
            ASSERT_GE(slot, 0) << spec.name;
            ASSERT_TRUE(canvas->image_cache->data[slot]) << spec.name;
            // The cache slot holds an array of frames, and element 0 is the first decoded frame. A
            // null there means the picture did not decode.
            JavaPtr<enginetest::Image> first = canvas->image_cache->data[slot]->data[0];
            ASSERT_TRUE(first) << spec.name << " did not decode";
            EXPECT_EQ(first->getWidth(), spec.width * scale) << spec.name;
            EXPECT_EQ(first->getHeight(), spec.height * scale) << spec.name;
            // image_dimensions keeps two ints per slot, with the width at index 2 * slot.
            EXPECT_EQ(canvas->image_dimensions->data[2 * slot], spec.width * scale) << spec.name;
            slots.push_back(slot);
        }
        // Slots are freed only after a whole scale is loaded, so every picture of that scale is
        // held at once.
        for (int slot : slots) canvas->unloadImageID(slot);
    }
}

// The quiz reads the built bundle's question files: the topics, every practice bank they name, and the
// test bank, each indexed to its last record.
TEST_F(BuiltBundleLoads, EveryQuestionFileLoadsThroughTheQuiz) {
    writeBundle(testBundle(), bundle.path());
    canvas->initTessel();
    canvas->loadTopics();
    ASSERT_TRUE(HookCanvas::categoryStrings);
    // The topics file must name exactly sixteen categories.
    ASSERT_EQ(HookCanvas::categoryStrings->length, 16);
    // The same source questions are read and the Test profile's selection is taken from them. This
    // gives the names and subsection counts that the loaded topics are compared against.
    resbuild::QuizContent content = resbuild::BundleBuilder::selectContent(
        resbuild::ContentReader::readDirectory(contentDir() / "questions"), resbuild::BundleProfile::Test);
    // Saved copies the hook statics when it is built. Its destructor restores them and clears the
    // string arrays, even when an ASSERT below returns early, so later tests do not see this
    // test's choices.
    struct Saved {
        int category = HookCanvas::want_category_to_be, subsection = HookCanvas::want_subsection_to_be;
        bool practice = HookCanvas::want_practice_mode;
        ~Saved() {
            HookCanvas::want_category_to_be = category;
            HookCanvas::want_subsection_to_be = subsection;
            HookCanvas::want_practice_mode = practice;
            HookCanvas::categoryStrings = nullptr;
            HookCanvas::subsectionStrings = nullptr;
            HookCanvas::practicedDBs = nullptr;
        }
    } saved;
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(toUtf8(HookCanvas::categoryStrings->data[c]), content.categories[c].name);
        int subsections = HookCanvas::subsectionStrings->data[c]->length;
        ASSERT_EQ(subsections, static_cast<int>(content.categories[c].subsections.size()));
        for (int s = 0; s < subsections; ++s) {
            // The want_* statics choose what loadDatabase opens, so they are set before each call.
            // Practice mode with category c and subsection s selects bank cdb<c>_<s>.
            HookCanvas::want_practice_mode = true;
            HookCanvas::want_category_to_be = c;
            HookCanvas::want_subsection_to_be = s;
            canvas->loadDatabase();
            EXPECT_TRUE(canvas->database_loaded) << "cdb" << c << "_" << s;
            // Every practice bank in the test bundle holds three records.
            EXPECT_EQ(canvas->question_count, 3) << "cdb" << c << "_" << s;
        }
    }
    // Category 16 with practice mode off is one past the sixteen topics, and it selects the test
    // bank.
    HookCanvas::want_practice_mode = false;
    HookCanvas::want_category_to_be = 16;
    canvas->loadDatabase();
    EXPECT_TRUE(canvas->database_loaded);
    EXPECT_EQ(canvas->question_count, resbuild::BundleBuilder::kTestBankRecords);
}

}  // namespace
}  // namespace toolstest
