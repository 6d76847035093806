// resbuild: builds the quiz's bundle from the sources under content/, or checks a built bundle.
#include <cstdio>
#include <cstring>
#include <string>

#include <chrono>

#include "tools/resbuild/BundleBuilder.h"
#include "tools/resbuild/BundleCheck.h"
#include "tools/resbuild/ContentReader.h"
#include "tools/resbuild/ContentRules.h"

namespace {

// Parses the command line into one of four modes and runs it: --check reads a built bundle back
// and reports its first fault, --dump prints every question, --stats prints counts and every
// content fault, and --out builds and writes the bundle. The mode is chosen by a fixed precedence,
// not by argument order: --check first, then the help when --content is missing, then --dump,
// --stats and finally --out. Usage errors exit with 64, faults and any caught std::exception with
// 1, success with 0. Each helper reads the questions afresh from DIR/questions.
const char* const kHelp =
    R"(Usage: resbuild --content DIR --out DIR [--profile full|test] [--font PATH]
       resbuild --check DIR
       resbuild --content DIR --stats | --dump

Builds the quiz's bundle from the question sources in DIR/questions (one text
file per category; the format is described in tools/resbuild/ContentReader.h):
the resource map and pack with the pictures, fonts, masks, level thresholds and
sound cues, the language table, topics.dat, the practice banks, shuffle_db.dat,
the start-up pictures and the runtime's font "tsbmpfnt". The content is checked
first: ISO-8859-1 only, every field within 255 bytes, answers within two lines
of their button, no wrong answer equal to the right one, no repeated question,
every question ending with "?", "." or "!", no two answers of a question equal
up to case and spaces (except where capital letters are asked), no right
answer of two words or more standing word for word in its question, no
pronoun disagreeing with the one it refers back to ("They are proud of her
son"), no question asked in two categories, no hand-written question below the
templates of a file's last subsection, no right answer missing the form its
subsection's title names (a superlative under "Superlatives"), and no category
asking one answer against the same two wrong ones a third time (a closed set
asked whole, at/in/on or a/an/the, may recur), and no answer holding a form
that DIR/questions/invented-forms.list names as one no learner writes. The builder and --stats also
refuse a subsection of fewer than 8 questions and a category of fewer than it
held when its floor was set.

Options:
  --content DIR   the content sources
  --out DIR       the bundle folder to write (made when missing; files of the
                  same names are replaced, others left alone)
  --profile NAME  "full" (default) or "test": the small bundle the tests use,
                  with the same ids and picture sizes, flat-colour art, level
                  thresholds of 2, one or two subsections of three questions a
                  category and a test bank of 436 questions
  --font PATH     the TrueType font the bitmap fonts are rendered from
                  (default: /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  --stats         print the question counts per category and any content fault
  --dump          print every question with its source line
  --check DIR     read a built bundle back as the quiz reads it, with the
                  wording checks above over its practice banks; exit 1 naming
                  the first fault
  --help          show this text
)";

// Prints each question under its origin, category and subsection, then its five texts; it runs no
// check, so it also shows content the builder would refuse, and an exception from reading reaches
// main's handler and exits 1.
int printQuestions(const std::string& contentDir) {
    resbuild::QuizContent content = resbuild::ContentReader::readDirectory(contentDir + "/questions");
    for (const resbuild::Category& category : content.categories) {
        for (const resbuild::Subsection& subsection : category.subsections) {
            for (const resbuild::Question& q : subsection.questions) {
                std::printf("%s | %s | %s\n  Q %s\n  A %s\n  W %s\n  W %s\n  E %s\n", q.origin.c_str(),
                            category.name.c_str(), subsection.name.c_str(), q.text.c_str(), q.right.c_str(),
                            q.wrongFirst.c_str(), q.wrongSecond.c_str(), q.explanation.c_str());
            }
        }
    }
    return 0;
}

int printStats(const std::string& contentDir) {
    resbuild::QuizContent content = resbuild::ContentReader::readDirectory(contentDir + "/questions");
    // Categories are numbered from 0 in the order the reader returns them.
    size_t index = 0;
    for (const resbuild::Category& category : content.categories) {
        size_t count = 0;
        for (const resbuild::Subsection& subsection : category.subsections)
            count += subsection.questions.size();
        std::printf("%2zu %-32s %zu subsections, %zu questions\n", index++, category.name.c_str(),
                    category.subsections.size(), count);
    }
    std::printf("total %zu questions\n", content.questionCount());
    // Faults of four checks are gathered into one list; checkLayout is not run here.
    std::vector<std::string> faults = resbuild::ContentRules::check(content);
    std::vector<std::string> wording = resbuild::ContentRules::checkWording(content);
    faults.insert(faults.end(), wording.begin(), wording.end());
    // The invented-forms list is read from DIR/questions under the name kInventedFormsFileName.
    std::vector<std::string> invented = resbuild::ContentRules::checkInventedForms(
        content, resbuild::ContentReader::readInventedForms(std::filesystem::path(contentDir) / "questions" /
                                                            resbuild::kInventedFormsFileName));
    faults.insert(faults.end(), invented.begin(), invented.end());
    std::vector<std::string> sizes = resbuild::ContentRules::checkSizes(content);
    faults.insert(faults.end(), sizes.begin(), sizes.end());
    // Faults go to stderr, one per line, while the counts above go to stdout, so the two can be
    // separated.
    for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
    // Any fault, from any of the four checks, makes the exit status 1.
    return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string contentDir;
    std::string outDir;
    std::string checkDir;
    std::string fontPath;
    resbuild::BundleProfile profile = resbuild::BundleProfile::Full;
    bool stats = false;
    bool dump = false;
    // An option that takes a value consumes the next argument; given last with no value, it fails
    // its `i + 1 < argc` test and lands in the unknown-argument branch with exit 64. A repeated
    // option overwrites the earlier value.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // --help ends parsing at once, so arguments after it are not checked.
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--content" && i + 1 < argc) {
            contentDir = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (arg == "--check" && i + 1 < argc) {
            checkDir = argv[++i];
        } else if (arg == "--font" && i + 1 < argc) {
            fontPath = argv[++i];
        } else if (arg == "--profile" && i + 1 < argc) {
            std::string name = argv[++i];
            // The names are compared exactly, so "--profile Test" is refused with 64.
            if (name != "full" && name != "test") {
                std::fprintf(stderr, "resbuild: unknown profile \"%s\" (full or test)\n", name.c_str());
                return 64;
            }
            profile = name == "test" ? resbuild::BundleProfile::Test : resbuild::BundleProfile::Full;
        } else if (arg == "--dump") {
            dump = true;
        } else if (arg == "--stats") {
            stats = true;
        } else {
            std::fprintf(stderr, "resbuild: unknown argument \"%s\" (see --help)\n", arg.c_str());
            return 64;
        }
    }
    // Exceptions from the reader, the checks, the builder and the writer all end here as exit 1.
    try {
        // --check takes precedence and ignores --content, --out, --dump and --stats even when they
        // are given.
        if (!checkDir.empty()) {
            std::string fault = resbuild::BundleCheck::check(checkDir);
            if (!fault.empty()) {
                std::fprintf(stderr, "resbuild: %s: %s\n", checkDir.c_str(), fault.c_str());
                return 1;
            }
            std::printf("resbuild: %s passes the check\n", checkDir.c_str());
            return 0;
        }
        // Every other mode needs the content directory, so without it the help goes to stderr with
        // the usage code.
        if (contentDir.empty()) {
            std::fputs(kHelp, stderr);
            return 64;
        }
        // --dump is tested before --stats, so giving both runs only the dump.
        if (dump) return printQuestions(contentDir);
        if (stats) return printStats(contentDir);
        // With --content but no --out, --dump or --stats, control falls through to the help and
        // exit 64 below.
        if (!outDir.empty()) {
            // The reported time covers both building and writing the files.
            auto started = std::chrono::steady_clock::now();
            resbuild::BundleOptions options;
            options.contentDir = contentDir;
            options.profile = profile;
            // An empty font path leaves the default that BundleOptions holds.
            if (!fontPath.empty()) options.fontPath = fontPath;
            resbuild::BundleFiles files = resbuild::BundleBuilder::build(options);
            resbuild::BundleBuilder::writeFiles(files, outDir);
            size_t bytes = 0;
            // The byte count is the sum of the built files' sizes in memory, not of what was on
            // disk before.
            for (const auto& [name, data] : files) bytes += data.size();
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            started);
            std::printf("resbuild: %zu files, %zu bytes written to %s in %lld ms\n", files.size(), bytes,
                        outDir.c_str(), static_cast<long long>(ms.count()));
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "resbuild: %s\n", error.what());
        return 1;
    }
    // Reached only when --content is given without --out, --stats or --dump.
    std::fputs(kHelp, stderr);
    return 64;
}
