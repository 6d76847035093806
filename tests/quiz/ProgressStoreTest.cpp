// The progress store as a start meets it, through the real record store on a real data directory, with
// the file calls failing where a test says: a read that fails is never taken for lost progress, a
// damaged store is kept under a name of its own and said, a start that could not read tries again
// before each save and goes on from what it then reads, and a save's failure names its own cause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/AppMidlet.h"
#include "platform/host/HeadlessHost.h"
#include "quiz/ProgressNotice.h"
#include "rms/RecordStore.h"
#include "tests/quiz/QuizFixtures.h"
#include "tests/support/FileOperationFaults.h"
#include "tests/support/FileRewrittenInPlace.h"
#include "tests/support/FileSeenCut.h"

using namespace quiztest;
namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

size_t occurrences(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// The folder made anew for a case (below).
void remakeData(const fs::path& folder);

class ProgressStore : public QuizFixture {
protected:
    void SetUp() override {
        QuizFixture::SetUp();
        host = std::make_unique<platform::HeadlessHost>(platform::HostScreen{320, 480, 1, "", ""});
        platform::setCurrentHost(host.get());
        shapeStatics();
    }
    void TearDown() override {
        platform::setCurrentHost(nullptr);
        host.reset();
        QuizFixture::TearDown();
    }
    // A new data directory and host, and a game of two answers saved in it.
    void freshGameOfTwoAnswers() {
        remakeData(data());
        host = std::make_unique<platform::HeadlessHost>(platform::HostScreen{320, 480, 1, "", ""});
        platform::setCurrentHost(host.get());
        restart();
        canvas->loadSavedData();
        play(2, 5);
        play(2, 6);
    }
    // What the bundle gives every run: two sections per category, three levels.
    static void shapeStatics() {
        HookCanvas::practicedDBs = jnewArray<JavaPtr<JArray<bool>>>(16);
        for (auto& sections : *HookCanvas::practicedDBs) sections = jnewArray<bool>(2);
        HookCanvas::levelThresholds = jnewArray<int32_t>(3);
    }
    // The program ends and starts again on the same data directory, up to the first load's read of
    // the progress: a new host, with no notice shown yet.
    void restart() {
        platform::setCurrentHost(nullptr);
        host = std::make_unique<platform::HeadlessHost>(platform::HostScreen{320, 480, 1, "", ""});
        platform::setCurrentHost(host.get());
        canvas = nullptr;
        HookCanvas::HookCanvas_globalStaticDestroy();
        javax::microedition::rms::RecordStore::tidyUp();
        resetQuizStatics();
        HookCanvas::HookCanvas_globalStaticCreate();
        shapeStatics();
        canvas = jnew<QuizCanvas>();
        canvas->record_store_prefix = testsupport::jstr("QUILL");
    }
    // A game at this level with this many right answers, saved.
    void play(int level, int right) {
        canvas->level = level;
        canvas->test_right = right;
        canvas->saveData();
    }
    // What the next start finds: the game at this level with this many right answers.
    void expectFoundAfterRestart(int level, int right) {
        restart();
        canvas->loadSavedData();
        EXPECT_EQ(canvas->level, level);
        EXPECT_EQ(canvas->test_right, right);
    }
    // An answer given after another program put the copy (level 2, 5 right) in the store's place: the
    // save reads the copy rather than writing over it, says so, and the game goes on from it.
    void expectTheAnswerReadsTheCopy(const std::string& copy) {
        testing::internal::CaptureStderr();
        play(1, 2);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("was changed by another program"), std::string::npos) << said;
        EXPECT_EQ(canvas->level, 2);
        EXPECT_EQ(canvas->test_right, 5);
        EXPECT_EQ(fileBytes(store()), copy);
    }
    // A start that a passing fault did not disturb: nothing said, the progress (2, 5) read, the store
    // untouched and alone, and the session's next save found after a restart.
    void expectAnUndisturbedStart(const std::string& saved, const std::string& output) {
        EXPECT_EQ(output, "");
        EXPECT_EQ(canvas->level, 2);
        EXPECT_EQ(canvas->test_right, 5);
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
        EXPECT_EQ(fileBytes(store()), saved);
        play(2, 6);
        expectFoundAfterRestart(2, 6);
    }
    fs::path store() const { return data() / "rs_1"; }
    std::vector<std::string> storeFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The files while the game runs, but for those a save keeps (the store's previous version, for the
    // next to write over, and one from before its file went, until a save has been made after it), which
    // the end removes.
    std::vector<std::string> storeFilesButTheKept() const {
        std::vector<std::string> names = storeFiles();
        std::erase_if(names, [](const std::string& name) {
            return name.starts_with("rs_swap") && name.size() > 7 &&
                   name.find_first_not_of("0123456789", 7) == std::string::npos;
        });
        return names;
    }
    // The number of reads one clean start makes.
    int readsOfAStart() {
        restart();
        testsupport::FileOperationFaults counting;
        canvas->loadSavedData();
        return counting.reads();
    }

    // The opens for reading of rs_1 that one clean start makes.
    int opensOfAStart() {
        restart();
        testsupport::FileSeenCut counting("rs_1", -1, 0);
        canvas->loadSavedData();
        return counting.opens();
    }
    std::string damagedSaid(const std::string& aside) const {
        return "the saved progress in " + data().string() + " is damaged: it is kept as " +
               (data() / aside).string() + ", and the game starts afresh";
    }
    void clearData() const {
        for (const auto& entry : fs::directory_iterator(data())) fs::remove(entry.path());
    }

    std::unique_ptr<platform::HeadlessHost> host;
};

// Where the saved store's parts lie: 26 header bytes, the name "QUILL1" and its end (14), then the
// record: id 4, length 4, its bytes, checksum 4.
constexpr size_t kNameStart = 26;
constexpr size_t kNameEnd = 26 + 14;

// A read that fails at any of the start's reads, once or for good, with an I/O error or an early end:
// once, the start's next try reads the progress; for good, the game starts afresh, says why, saves
// nothing over the store, and goes on from it once it reads again.
TEST_F(ProgressStore, AReadErrorAtAnyReadOfTheStartIsNeverTakenForLostProgress) {
    play(2, 5);
    const std::string saved = fileBytes(store());
    const int reads = readsOfAStart();
    ASSERT_EQ(canvas->level, 2);
    ASSERT_GE(reads, 1);
    struct Mode {
        const char* name;
        int error;  // 0: the read finds the end before the file's length
        bool persistent;
        const char* reason;
    };
    const Mode modes[] = {
        {"EIO once", EIO, false, "Input/output error"},
        {"an early end once", 0, false, "the file ended before its length"},
        {"EIO for good", EIO, true, "Input/output error"},
        {"an early end for good", 0, true, "the file ended before its length"},
    };
    for (const Mode& mode : modes) {
        for (int at = 0; at < reads; ++at) {
            const std::string where = std::string(mode.name) + " at read " + std::to_string(at);
            SCOPED_TRACE(where);
            restart();
            testing::internal::CaptureStderr();
            {
                testsupport::FileOperationFaults faults;
                faults.failRead(at, mode.error, mode.persistent);
                canvas->loadSavedData();
                EXPECT_GT(faults.failures(), 0);
                if (mode.persistent) {
                    EXPECT_EQ(canvas->level, 0) << "the session starts afresh";
                    // Two answers, each saved: refused, the store untouched.
                    play(1, 1);
                    play(1, 2);
                }
            }
            const std::string output = testing::internal::GetCapturedStderr();
            EXPECT_EQ(fileBytes(store()), saved);
            EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
            if (!mode.persistent) {
                EXPECT_EQ(canvas->level, 2) << "read at the next try";
                EXPECT_EQ(canvas->test_right, 5);
                EXPECT_EQ(output, "");
                continue;
            }
            const std::string cannot = "the saved progress in " + data().string() + " could not be read (" +
                                       mode.reason +
                                       "): it is kept as it is, and the game tries again before each save";
            EXPECT_EQ(
                occurrences(host->noticesShown(), ProgressNotice::text(ProgressNotice::Cause::Unreadable)),
                1u);
            EXPECT_NE(output.find("quill: " + cannot + "\n"), std::string::npos) << output;
            // The fault lifted: the next save reads the progress and the game goes on from it.
            play(1, 3);
            EXPECT_EQ(canvas->level, 2);
            EXPECT_EQ(canvas->test_right, 5);
            EXPECT_EQ(
                occurrences(host->noticesShown(), ProgressNotice::text(ProgressNotice::Cause::ReadAgain)),
                1u);
            EXPECT_EQ(fileBytes(store()), saved) << "nothing of the fresh session written over it";
            play(2, 6);
            restart();
            canvas->loadSavedData();
            EXPECT_EQ(canvas->test_right, 6);
            // Back as it was for the next case.
            writeBytes(store(), saved);
        }
    }
}

// Damage anywhere in the file, header, name, record or a cut: the start keeps the file under a name
// no scan reads, says so once, and starts afresh in a new store, which the next start finds.
TEST_F(ProgressStore, DamageAnywhereIsKeptAndSaid) {
    play(2, 5);
    const std::string saved = fileBytes(store());
    const size_t nameEnd = kNameEnd;
    ASSERT_GT(saved.size(), nameEnd + 12);
    struct Damage {
        std::string name;
        std::string bytes;
    };
    std::vector<Damage> damages;
    auto flipped = [&](size_t at) {
        std::string bytes = saved;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        return bytes;
    };
    for (size_t at = 0; at < nameEnd + 8; ++at)
        damages.push_back({"byte " + std::to_string(at), flipped(at)});
    for (size_t at : {nameEnd + 8, nameEnd + 20, saved.size() - 5, saved.size() - 1})
        damages.push_back({"byte " + std::to_string(at), flipped(at)});
    for (size_t length :
         {size_t{3}, size_t{20}, nameEnd - 1, nameEnd + 5, saved.size() / 2 + 20, saved.size() - 1})
        damages.push_back({"cut to " + std::to_string(length), saved.substr(0, length)});
    damages.push_back({"a byte too many", saved + "x"});
    // What a device leaves where the store's own bytes did not land: no other program's file.
    damages.push_back({"the first 64 bytes zeroed", std::string(64, '\0') + saved.substr(64)});
    damages.push_back({"all zeros", std::string(saved.size(), '\0')});

    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        for (const auto& entry : fs::directory_iterator(data())) fs::remove(entry.path());
        writeBytes(store(), damage.bytes);
        restart();
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_EQ(canvas->level, 0);
        EXPECT_EQ(canvas->test_right, 0);
        const std::string said = "the saved progress in " + data().string() + " is damaged: it is kept as " +
                                 (data() / "rs_1.damaged").string() + ", and the game starts afresh";
        EXPECT_EQ(output, "quill: " + said + "\n");
        EXPECT_EQ(host->noticesShown(),
                  std::vector<std::string>{ProgressNotice::text(ProgressNotice::Cause::Damaged)});
        EXPECT_EQ(fileBytes(data() / "rs_1.damaged"), damage.bytes);
        // The fresh game is saved beside it, and found by the next start.
        play(1, 1);
        expectFoundAfterRestart(1, 1);
        EXPECT_EQ(fileBytes(data() / "rs_1.damaged"), damage.bytes);
        EXPECT_EQ(storeFiles(), (std::vector<std::string>{"rs_1", "rs_1.damaged"}));
    }
}

// A record read whole with a sound checksum that this version still cannot use (cut short by an older
// writer, another layout) is not reset over: the store is kept aside and said, like a damaged one.
TEST_F(ProgressStore, ARecordItCannotUseIsKeptAndSaid) {
    using javax::microedition::rms::RecordStore;
    for (const std::string& record : {std::string("\x01"), std::string("\x01\0\0\0\x07\0\0")}) {
        SCOPED_TRACE(record.size());
        for (const auto& entry : fs::directory_iterator(data())) fs::remove(entry.path());
        restart();
        {
            JavaPtr<RecordStore> rs = RecordStore::openRecordStore(testsupport::jstr("QUILL1"), true);
            JavaPtr<JArray<signed char>> bytes = jnewArray<signed char>(static_cast<int32_t>(record.size()));
            std::copy(record.begin(), record.end(), bytes->data);
            rs->addRecord(bytes, 0, bytes->length);
            rs->closeRecordStore();
        }
        const std::string kept = fileBytes(store());
        restart();
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        const std::string output = testing::internal::GetCapturedStderr();
        const std::string said = "the saved progress in " + data().string() + " is damaged: it is kept as " +
                                 (data() / "rs_1.damaged").string() + ", and the game starts afresh";
        EXPECT_EQ(output, "quill: " + said + "\n");
        EXPECT_EQ(host->noticesShown(),
                  std::vector<std::string>{ProgressNotice::text(ProgressNotice::Cause::Damaged)});
        play(1, 1);
        EXPECT_EQ(fileBytes(data() / "rs_1.damaged"), kept);
        restart();
        canvas->loadSavedData();
        EXPECT_EQ(canvas->level, 1);
    }
}

// A write the device answers with 0 (no bytes, no errno) is said as that, not as the "No such file"
// that the look for a free temporary name left behind, and the player is told the save failed, not
// that the progress could not be read; the next save makes up for it.
TEST_F(ProgressStore, AWriteThatStoresNothingNamesItsOwnCause) {
    play(1, 1);
    testing::internal::CaptureStderr();
    {
        testsupport::FileOperationFaults faults;
        faults.failEvery(testsupport::FileOperationFaults::Kind::Write, 0);
        play(2, 2);
        EXPECT_GT(faults.failures(), 0);
    }
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, "quill: the progress could not be saved in " + data().string() +
                          ": the device took no bytes of a write; the next save tries again\n");
    EXPECT_EQ(host->noticesShown(),
              std::vector<std::string>{ProgressNotice::text(ProgressNotice::Cause::NotSaved)});
    play(2, 3);
    expectFoundAfterRestart(2, 3);
}

// One read of the start arriving with a bit flipped (a bus, a cable, a device's cache), at each read
// and in each part of the file: the file is not damaged, so it is neither set aside nor taken for no
// progress. The start reads it (the reading that saw the flip disagrees with the next), says nothing,
// and the session's saves go on from it.
TEST_F(ProgressStore, ABitFlippedOnItsWayAtAnyReadOfTheStartIsNoDamage) {
    play(2, 5);
    const std::string saved = fileBytes(store());
    const int reads = readsOfAStart();
    ASSERT_GE(reads, 1);
    const size_t offsets[] = {1,
                              5,
                              12,
                              21,
                              24,
                              kNameStart + 3,
                              kNameEnd - 1,
                              kNameEnd + 2,
                              kNameEnd + 6,
                              kNameEnd + 8,
                              saved.size() - 1};
    for (int at = 0; at < reads; ++at) {
        for (size_t offset : offsets) {
            SCOPED_TRACE("read " + std::to_string(at) + ", byte " + std::to_string(offset));
            writeBytes(store(), saved);
            restart();
            testing::internal::CaptureStderr();
            {
                testsupport::FileOperationFaults faults;
                faults.flipInRead(at, offset, 0x01);
                canvas->loadSavedData();
                EXPECT_EQ(faults.failures(), 1) << "the bit arrived flipped";
            }
            expectAnUndisturbedStart(saved, testing::internal::GetCapturedStderr());
        }
    }
}

// The first save of a session starts from what the start read: a bit flipped in a read of that save
// makes no second store of the progress beside the first (which the next start would not read).
TEST_F(ProgressStore, ABitFlippedInTheFirstSavesReadsMakesNoSecondStore) {
    play(2, 5);
    for (size_t offset : {kNameStart + 3, size_t{5}}) {
        SCOPED_TRACE("byte " + std::to_string(offset));
        restart();
        canvas->loadSavedData();
        ASSERT_EQ(canvas->test_right, 5);
        {
            testsupport::FileOperationFaults faults;
            faults.flipInRead(0, offset, 0x01);
            play(2, 6);
        }
        restart();
        canvas->loadSavedData();
        EXPECT_EQ(canvas->test_right, 6);
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
        play(2, 5);
    }
}

// The store seen cut at one open of the start, as while another program rewrites it in place, cut
// anywhere (to nothing, in the header, the name, the record): the start reads it whole at its next
// try; it is never set aside, never taken for no progress, never written over by a fresh game.
TEST_F(ProgressStore, AStoreSeenCutAtAnyOpenOfTheStartIsReadNeverReset) {
    play(2, 5);
    const std::string saved = fileBytes(store());
    const int opens = opensOfAStart();
    ASSERT_GE(opens, 1);
    const size_t lengths[] = {0, 3, 20, kNameStart + 5, kNameEnd, kNameEnd + 9, saved.size() - 1};
    for (int at = 0; at < opens; ++at) {
        for (size_t length : lengths) {
            SCOPED_TRACE("open " + std::to_string(at) + ", cut to " + std::to_string(length));
            writeBytes(store(), saved);
            restart();
            testing::internal::CaptureStderr();
            {
                testsupport::FileSeenCut cut("rs_1", at, length);
                canvas->loadSavedData();
                EXPECT_EQ(cut.cuts(), 1);
            }
            expectAnUndisturbedStart(saved, testing::internal::GetCapturedStderr());
        }
    }
}

// A device that fails one read call in three for the whole session: each failing read is asked again
// by itself, so the start reads the progress and every answer's save reaches the store.
TEST_F(ProgressStore, ADiskFailingOneReadInThreeReadsTheStartAndSavesEveryAnswer) {
    for (int remainder = 0; remainder < 3; ++remainder) {
        SCOPED_TRACE("failing reads " + std::to_string(remainder) + ", " + std::to_string(remainder + 3) +
                     ", ...");
        clearData();
        restart();
        play(2, 5);
        restart();
        testing::internal::CaptureStderr();
        {
            testsupport::FileOperationFaults faults;
            faults.failEveryNthRead(3, remainder, EIO);
            canvas->loadSavedData();
            EXPECT_EQ(canvas->level, 2);
            EXPECT_EQ(canvas->test_right, 5);
            for (int right = 6; right <= 9; ++right) {
                play(2, right);
                // The answer is on the disk as soon as it is saved: a program killed now keeps it.
                testsupport::FileOperationFaults clean;
                restart();
                canvas->loadSavedData();
                EXPECT_EQ(canvas->test_right, right);
            }
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
    }
}

// Every bit of the header and the name flipped, one at a time: each store is kept under a name that
// says it is damaged, and said once; none is a silent fresh start (a flipped bit of the format once
// made a sound-looking store of another format and another name, and the game started in rs_2).
TEST_F(ProgressStore, EveryBitOfTheHeaderFlippedIsKeptAndSaid) {
    play(2, 5);
    const std::string saved = fileBytes(store());
    std::vector<std::string> silent;
    for (size_t at = 0; at < kNameEnd; ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            const std::string where = "byte " + std::to_string(at) + " bit " + std::to_string(bit);
            SCOPED_TRACE(where);
            std::string flipped = saved;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            clearData();
            writeBytes(store(), flipped);
            restart();
            testing::internal::CaptureStderr();
            canvas->loadSavedData();
            const std::string output = testing::internal::GetCapturedStderr();
            if (output.empty()) silent.push_back(where);
            EXPECT_EQ(output, "quill: " + damagedSaid("rs_1.damaged") + "\n");
            ASSERT_FALSE(host->noticesShown().empty());
            EXPECT_EQ(host->noticesShown().back(), ProgressNotice::text(ProgressNotice::Cause::Damaged));
            EXPECT_EQ(canvas->level, 0);
            EXPECT_EQ(fileBytes(data() / "rs_1.damaged"), flipped);
            EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1.damaged"});
        }
    }
    EXPECT_TRUE(silent.empty()) << silent.size() << " silent, the first " << silent.front();
}

// A store file of no bytes (emptied by the file system or a tool): said once, and the fresh game's
// store goes beside it, where the next start finds it without a word.
TEST_F(ProgressStore, AnEmptiedStoreIsSaidOnce) {
    play(2, 5);
    writeBytes(store(), "");
    restart();
    testing::internal::CaptureStderr();
    canvas->loadSavedData();
    std::string output = testing::internal::GetCapturedStderr();
    const std::string said =
        "the saved progress was empty: " + store().string() + " holds no bytes, and the game starts afresh";
    EXPECT_EQ(output, "quill: " + said + "\n");
    EXPECT_EQ(occurrences(host->noticesShown(), ProgressNotice::text(ProgressNotice::Cause::Empty)), 1u);
    EXPECT_EQ(canvas->level, 0);
    play(1, 1);
    restart();
    testing::internal::CaptureStderr();
    canvas->loadSavedData();
    output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, "");
    EXPECT_EQ(canvas->level, 1);
    EXPECT_EQ(canvas->test_right, 1);
    EXPECT_EQ(fileBytes(store()), "");
    // Emptied before the end, rs_1 left the store's previous version the only copy of the earlier
    // progress: it is kept aside, never removed.
    EXPECT_EQ(storeFiles(), (std::vector<std::string>{"rs_1", "rs_2", "rs_swap0.older"}));
    EXPECT_NE(fileBytes(data() / "rs_swap0.older"), "");
}

// Damage and emptiness wait for a file written a moment ago, which may be a copy still under way, and
// only for it: a file whose time is far ahead of the clock (a copy that kept another clock's times, a
// clock set back) is decided at once, or the store would stay unread and unsaved until that time came.
TEST_F(ProgressStore, DamageAndEmptinessWaitOnlyForAFileWrittenAMomentAgo) {
    play(2, 5);
    const std::string saved = fileBytes(store());
    // A settling time of an hour: a moment ago stays a moment ago however slowly the test runs.
    javax::microedition::rms::RecordStore::settlingNs = 3600LL * 1'000'000'000LL;
    const auto now = fs::file_time_type::clock::now();
    struct Case {
        const char* name;
        std::string bytes;
        fs::file_time_type written;
        bool decided;
    };
    const Case cases[] = {
        {"cut, a moment ago", saved.substr(0, saved.size() / 2), now, false},
        {"cut, two hours ago", saved.substr(0, saved.size() / 2), now - std::chrono::hours(2), true},
        {"cut, a day ahead", saved.substr(0, saved.size() / 2), now + std::chrono::hours(24), true},
        {"cut, a year ahead", saved.substr(0, saved.size() / 2), now + std::chrono::hours(24 * 365), true},
        {"empty, a moment ago", "", now, false},
        {"empty, a day ahead", "", now + std::chrono::hours(24), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(data())) fs::remove(entry.path());
        writeBytes(store(), c.bytes);
        fs::last_write_time(store(), c.written);
        restart();
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        const std::string said = testing::internal::GetCapturedStderr();
        const bool damagedSaid = said.find("is damaged") != std::string::npos;
        const bool emptySaid = said.find("was empty") != std::string::npos;
        if (c.decided) {
            EXPECT_TRUE(c.bytes.empty() ? emptySaid : damagedSaid) << said;
            // Decided, the fresh game is saved and found again.
            play(1, 1);
            expectFoundAfterRestart(1, 1);
        } else {
            EXPECT_FALSE(damagedSaid || emptySaid) << said;
            // Nothing writes it: it is said as written moments ago, not as still being written.
            EXPECT_NE(said.find("(the file was written moments ago and may not be whole yet)"),
                      std::string::npos)
                << said;
            EXPECT_EQ(said.find("still being written"), std::string::npos) << said;
            EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
        }
        // Whatever was decided, the file found is kept as it was.
        const fs::path kept = c.decided && !c.bytes.empty() ? data() / "rs_1.damaged" : store();
        EXPECT_EQ(fileBytes(kept), c.bytes);
    }
}

// The file clock of the settling test: the store file was written a millisecond before the start's first
// look, however long the test took to come to it, and the clock runs on in real time from there.
std::atomic<long long> storeWrittenAtNs{0};
std::atomic<long long> firstLookNs{0};
long long clockFromTheFirstLook() {
    const long long steady = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    long long first = 0;
    if (firstLookNs.compare_exchange_strong(first, steady)) first = steady;
    return storeWrittenAtNs.load() + 1'000'000 + (steady - first);
}

// A damaged or empty file written a moment ago may be a copy still under way: the start waits until it
// has settled and then decides, so that what it says is what the file is.
TEST_F(ProgressStore, AFileDamagedAMomentAgoIsDecidedOnceItHasSettled) {
    using javax::microedition::rms::RecordStore;
    play(2, 5);
    const std::string saved = fileBytes(store());
    // Longer than the start's retries of a failed reading, within the program's settling time.
    RecordStore::settlingNs = 1'500'000'000LL;
    for (const std::string& bytes : {saved.substr(0, saved.size() / 2), std::string()}) {
        SCOPED_TRACE(bytes.empty() ? "empty" : "cut");
        clearData();
        writeBytes(store(), bytes);
        struct stat written {};
        ASSERT_EQ(stat(store().c_str(), &written), 0);
        storeWrittenAtNs = written.st_mtim.tv_sec * 1'000'000'000LL + written.st_mtim.tv_nsec;
        firstLookNs = 0;
        const auto clock = RecordStore::fileClockNs.exchange(clockFromTheFirstLook);
        restart();
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        const std::string said = testing::internal::GetCapturedStderr();
        RecordStore::fileClockNs = clock;
        EXPECT_NE(said.find(bytes.empty() ? "was empty" : "is damaged"), std::string::npos) << said;
        EXPECT_EQ(said.find("could not be read"), std::string::npos) << said;
        play(1, 1);
        expectFoundAfterRestart(1, 1);
    }
}

// Whether another program could lock the folder now, as a second quill starting there does.
bool anotherCanLock(const fs::path& folder) {
    const int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (other < 0) return false;
    const bool had = flock(other, LOCK_EX | LOCK_NB) == 0;
    close(other);
    return had;
}

// The store file, or the whole data folder, removed while the game runs: the next save writes the store
// anew from the game as it stands and says so, once; no word promises a retry or blames another
// program, and every answer since is found after a restart.
TEST_F(ProgressStore, AStoreRemovedDuringPlayIsWrittenAnewAtTheNextSave) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "the data folder removed" : "rs_1 removed");
        clearData();
        restart();
        canvas->loadSavedData();
        play(2, 5);
        play(2, 6);
        if (folder)
            fs::remove_all(data());
        else
            fs::remove(store());
        testing::internal::CaptureStderr();
        play(2, 7);
        play(2, 8);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string anew = "was removed while the game ran: it is written anew";
        size_t times = 0;
        for (size_t at = said.find(anew); at != std::string::npos; at = said.find(anew, at + 1)) ++times;
        EXPECT_EQ(times, 1u) << said;
        EXPECT_EQ(said.find("tries again"), std::string::npos) << said;
        EXPECT_EQ(said.find("another program"), std::string::npos) << said;
        EXPECT_TRUE(host->noticesShown().empty());
        EXPECT_EQ(canvas->test_right, 8);
        if (folder) {
            EXPECT_EQ(fs::status(data()).permissions() & fs::perms::all, fs::perms::owner_all);
            // The folder made anew is this program's as the old one was: a second one is refused there.
            EXPECT_FALSE(anotherCanLock(data()));
        }
        EXPECT_EQ(storeFilesButTheKept(), std::vector<std::string>{"rs_1"});
        expectFoundAfterRestart(2, 8);
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
    }
}

// The data folder removed during play and made anew by another program that took it first (a second
// quill started there): no save writes in it, and that is said; the game goes on as it stands and is
// saved once the folder is free again.
TEST_F(ProgressStore, AFolderMadeAnewAndTakenByAnotherIsNeverWrittenIn) {
    clearData();
    restart();
    canvas->loadSavedData();
    play(2, 5);
    fs::remove_all(data());
    fs::create_directories(data());
    const int theirs = open(data().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(theirs, 0);
    ASSERT_EQ(flock(theirs, LOCK_EX | LOCK_NB), 0);
    testing::internal::CaptureStderr();
    play(2, 6);
    play(2, 7);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("another quill"), std::string::npos) << said;
    EXPECT_EQ(said.find("written anew"), std::string::npos) << said;
    EXPECT_EQ(storeFiles(), std::vector<std::string>{});
    close(theirs);
    play(2, 8);
    EXPECT_FALSE(anotherCanLock(data()));
    expectFoundAfterRestart(2, 8);
}

// The folder made anew for a case: a case may have removed it, or put a file in its place.
void remakeData(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// rs_1 removed, the whole data folder removed, or a second name made for rs_1 (a backup's hard link), at
// each read of a save: nothing changed, and that save says what did happen and what the next one does,
// which the next one then does: it writes the game anew, or (the link) writes it to a file of its own and
// leaves the linked one as it was. Every answer since is found after a restart.
TEST_F(ProgressStore, AStoreRemovedOrLinkedToWhileASaveReadsItIsSaidAsWhatHappened) {
    using Kind = testsupport::FileOperationFaults::Kind;
    play(2, 5);
    play(2, 6);
    int reads = 0;
    {
        testsupport::FileOperationFaults counting;
        play(2, 7);
        reads = counting.callsOf(Kind::Read);
    }
    ASSERT_GE(reads, 1);
    const std::string in = data().string();
    const std::string anew = "quill: the saved progress in " + in +
                             " was removed while the game ran: it is written anew from "
                             "the game as it stands\n";
    enum class Act { FileRemoved, MovedAway, FolderRemoved, Linked };
    struct Case {
        const char* name;
        Act act;
        std::string said;      // by the save that read
        bool notSaved;         // that save said so in the window too
        std::string nextSaid;  // by the next save
    };
    const Case cases[] = {
        {"rs_1 removed", Act::FileRemoved,
         "quill: the progress could not be saved in " + in +
             ": the file was removed while it was read; the next save writes the game anew\n",
         true, anew},
        // Moved out of the folder, it has no name left there: removed, as far as the folder goes.
        {"rs_1 moved out of the folder", Act::MovedAway,
         "quill: the progress could not be saved in " + in +
             ": the file was removed while it was read; the next save writes the game anew\n",
         true, anew},
        // Nothing is left that a save could write over: the folder is made again at once.
        {"the data folder removed", Act::FolderRemoved, anew, false, ""},
        {"a hard link made to rs_1", Act::Linked,
         "quill: the progress could not be saved in " + in +
             ": the file was given a second name while it was read; the next save writes the game to a "
             "new file, and the other name keeps this one as it was\n",
         true, "quill: the progress is saved again in " + in + "\n"},
    };
    for (const Case& c : cases) {
        for (int at = 0; at < reads; ++at) {
            SCOPED_TRACE(std::string(c.name) + " at read " + std::to_string(at) + " of the save");
            freshGameOfTwoAnswers();
            const std::string linked = fileBytes(store());
            testing::internal::CaptureStderr();
            {
                testsupport::FileOperationFaults faults;
                faults.beforeCallOf(Kind::Read, at, [&] {
                    if (c.act == Act::FileRemoved) fs::remove(store());
                    if (c.act == Act::MovedAway) fs::rename(store(), data().parent_path() / "moved-away");
                    if (c.act == Act::FolderRemoved) fs::remove_all(data());
                    if (c.act == Act::Linked) fs::create_hard_link(store(), data() / "backup");
                });
                play(2, 7);
            }
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said, c.said);
            EXPECT_EQ(said.find("changed"), std::string::npos) << said;
            EXPECT_EQ(host->noticesShown(),
                      c.notSaved
                          ? std::vector<std::string>{ProgressNotice::text(ProgressNotice::Cause::NotSaved)}
                          : std::vector<std::string>{});
            testing::internal::CaptureStderr();
            play(2, 8);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.nextSaid);
            if (c.act == Act::Linked) {
                EXPECT_EQ(fileBytes(data() / "backup"), linked);
                fs::remove(data() / "backup");
            }
            if (c.act == Act::MovedAway) {
                EXPECT_EQ(fileBytes(data().parent_path() / "moved-away"), linked);
                fs::remove(data().parent_path() / "moved-away");
            }
            expectFoundAfterRestart(2, 8);
            EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
        }
    }
    // A store the start could not read is read again before the next save: rs_1 removed during that
    // read is not said to be kept as it is.
    SCOPED_TRACE("rs_1 removed while a held store is read again");
    freshGameOfTwoAnswers();
    restart();
    testing::internal::CaptureStderr();
    {
        testsupport::FileOperationFaults faults;
        faults.failRead(0, EIO, true);
        canvas->loadSavedData();
    }
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(canvas->progress_store_held);
    testing::internal::CaptureStderr();
    {
        testsupport::FileOperationFaults faults;
        faults.beforeCallOf(Kind::Read, 0, [&] { fs::remove(store()); });
        play(1, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quill: the progress is not saved: the saved progress in " + in +
                  " still could not be read (the file was removed while it was read)\n");
    // Nothing is held any more: the next save writes the game anew, and says so.
    testing::internal::CaptureStderr();
    play(1, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quill: the saved progress in " + in +
                  " is not there any more: it is written anew from the game as it stands\n");
    EXPECT_EQ(host->noticesShown().back(), ProgressNotice::text(ProgressNotice::Cause::SavedAgain));
    expectFoundAfterRestart(1, 2);
}

// The data folder replaced by a file of its name while the game runs, between two saves or during a
// save's read, of a store read soundly or of one the start could not read (never kept as it is): said as a
// folder that is a file now, once, in the player's words too; saves go on failing while it stands, and once
// the file is moved away the next one makes the folder again and writes the game anew.
TEST_F(ProgressStore, ADataFolderReplacedByAFileIsSaidAsSuch) {
    using Kind = testsupport::FileOperationFaults::Kind;
    const std::string said = "quill: the progress is not saved: the data directory " + data().string() +
                             " is a file now, not a folder; every save tries again, and once the file is "
                             "moved away the next one makes the folder again and writes the game anew\n";
    for (const bool held : {false, true}) {
        for (const bool duringARead : {false, true}) {
            SCOPED_TRACE(std::string(held ? "a held store, " : "") +
                         (duringARead ? "during a save's read" : "between two saves"));
            freshGameOfTwoAnswers();
            // Held: the start could not read it, and every save reads it again first.
            const int level = held ? 1 : 2, first = held ? 1 : 7;
            if (held) {
                restart();
                testsupport::FileOperationFaults faults;
                faults.failRead(0, EIO, true);
                testing::internal::CaptureStderr();
                canvas->loadSavedData();
                testing::internal::GetCapturedStderr();
                ASSERT_TRUE(canvas->progress_store_held);
            }
            auto replace = [&] {
                fs::remove_all(data());
                writeBytes(data(), "a file of the folder's name");
            };
            testing::internal::CaptureStderr();
            {
                testsupport::FileOperationFaults faults;
                if (duringARead)
                    faults.beforeCallOf(Kind::Read, 0, replace);
                else
                    replace();
                play(level, first);
            }
            EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
            testing::internal::CaptureStderr();
            play(level, first + 1);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once";
            EXPECT_EQ(host->noticesShown().back(),
                      ProgressNotice::text(ProgressNotice::Cause::FolderIsFile, data().string()));
            if (!held) {
                EXPECT_EQ(host->noticesShown().size(), 1u);
            }
            EXPECT_EQ(fileBytes(data()), "a file of the folder's name");
            fs::remove(data());
            testing::internal::CaptureStderr();
            play(level, first + 2);
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "quill: the saved progress in " + data().string() +
                          " was removed while the game ran: it is written anew from the game as it stands\n");
            EXPECT_EQ(host->noticesShown().back(), ProgressNotice::text(ProgressNotice::Cause::SavedAgain));
            expectFoundAfterRestart(level, first + 2);
        }
    }
}

// The data folder replaced by a file at any call of a save (just after the save before it, or in its
// middle): whatever the save finds, the first word is that the folder is a file now, never another
// program's change of the progress.
TEST_F(ProgressStore, ADataFolderReplacedByAFileAtAnyCallOfASaveIsFirstSaidAsSuch) {
    const std::string said = "quill: the progress is not saved: the data directory " + data().string() +
                             " is a file now, not a folder; every save tries again, and once the file is "
                             "moved away the next one makes the folder again and writes the game anew\n";
    freshGameOfTwoAnswers();
    int calls = 0;
    {
        testsupport::FileOperationFaults counting;
        play(2, 7);
        calls = counting.allCalls();
    }
    ASSERT_GT(calls, 0);
    for (int at = 0; at < calls; ++at) {
        SCOPED_TRACE("before call " + std::to_string(at));
        freshGameOfTwoAnswers();
        testing::internal::CaptureStderr();
        {
            testsupport::FileOperationFaults faults;
            faults.beforeCall(at, [&] {
                fs::remove_all(data());
                writeBytes(data(), "a file of the folder's name");
            });
            play(2, 7);
        }
        const std::string output = testing::internal::GetCapturedStderr();
        if (!fs::is_regular_file(data())) continue;  // the save was over before that call
        // A save that worked before the file came says nothing; one that did not says the folder is a file.
        if (!output.empty()) {
            EXPECT_EQ(output, said);
        }
        testing::internal::CaptureStderr();
        play(2, 8);
        const std::string next = testing::internal::GetCapturedStderr();
        EXPECT_EQ(output + next, said) << "said once, first as what it is";
        fs::remove(data());
    }
}

// A store the start could not read (its reads failing) is held; its data folder is then removed before
// the first save, between two saves, or before any file call of the save that reads it again. What held
// it went with the folder: that save makes the folder again (the player's alone, and locked), writes the
// game anew and says so as any removal in play, never that the store is kept; the player hears that
// saving goes on. Every answer since is found after a restart.
TEST_F(ProgressStore, AHeldStoreWhoseFolderIsRemovedIsWrittenAnew) {
    const std::string anew =
        "quill: the saved progress in " + data().string() +
        " was removed while the game ran: it is written anew from the game as it stands\n";
    // Reads the store held by failing reads; the fault lasts while the returned object lives.
    auto startHeld = [&] {
        freshGameOfTwoAnswers();
        restart();
        auto faults = std::make_unique<testsupport::FileOperationFaults>();
        faults->failRead(0, EIO, true);
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(canvas->progress_store_held);
        return faults;
    };
    int calls = 0;
    {
        auto faults = startHeld();
        testing::internal::CaptureStderr();
        play(1, 1);
        testing::internal::GetCapturedStderr();
        const int before = faults->allCalls();
        play(1, 2);
        calls = faults->allCalls() - before;
    }
    ASSERT_GE(calls, 2);
    // -2: before the first save; -1: between two saves; else before that call of the second save.
    for (int at = -2; at < calls; ++at) {
        SCOPED_TRACE(at == -2   ? "before the first save"
                     : at == -1 ? "between two saves"
                                : "at call " + std::to_string(at) + " of a save");
        auto faults = startHeld();
        // The file that would not read goes with the folder.
        bool removed = false;
        auto remove = [&] {
            fs::remove_all(data());
            faults->stopFailingReads();
            removed = true;
        };
        if (at == -2) remove();
        if (at >= -1) {
            testing::internal::CaptureStderr();
            play(1, 1);
            EXPECT_NE(
                testing::internal::GetCapturedStderr().find("still could not be read (Input/output error)"),
                std::string::npos);
        }
        if (at == -1) remove();
        if (at >= 0) faults->beforeCall(faults->allCalls() + at, remove);
        testing::internal::CaptureStderr();
        play(1, 2);
        // The reads' retries end with their time budget: a slower run makes fewer calls, and a removal
        // after the save's last call is not this case.
        if (!removed) {
            testing::internal::GetCapturedStderr();
            ASSERT_GT(at, 1);
            continue;
        }
        faults.reset();
        play(1, 3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), anew);
        EXPECT_FALSE(canvas->progress_store_held);
        EXPECT_EQ(fs::status(data()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_FALSE(anotherCanLock(data()));
        EXPECT_EQ(host->noticesShown().back(), ProgressNotice::text(ProgressNotice::Cause::SavedAgain));
        expectFoundAfterRestart(1, 3);
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
    }
}

// The data folder, or rs_1 alone, removed at any file call of a start whose reads fail: the start
// cannot read it, and it holds nothing to keep: a removal is said as one, never as progress kept as it
// is; the game starts afresh and its first save writes it anew.
TEST_F(ProgressStore, AFolderRemovedAsTheStartReadsIsNoHeldStore) {
    int calls = 0;
    {
        freshGameOfTwoAnswers();
        restart();
        testsupport::FileOperationFaults faults;
        faults.failRead(0, EIO, true);
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        testing::internal::GetCapturedStderr();
        calls = faults.allCalls();
    }
    ASSERT_GE(calls, 2);
    enum class Gone { Folder, Store, FolderByAFile };
    for (const Gone gone : {Gone::Folder, Gone::Store, Gone::FolderByAFile}) {
        const bool folder = gone == Gone::Folder;
        for (int at = 0; at < calls; ++at) {
            SCOPED_TRACE(std::string(folder                ? "the folder removed"
                                     : gone == Gone::Store ? "rs_1 removed"
                                                           : "the folder replaced by a file") +
                         " at call " + std::to_string(at) + " of the start");
            freshGameOfTwoAnswers();
            restart();
            testing::internal::CaptureStderr();
            bool removed = false;
            {
                testsupport::FileOperationFaults faults;
                faults.failRead(0, EIO, true);
                faults.beforeCall(at, [&] {
                    fs::remove_all(gone == Gone::Store ? store() : data());
                    if (gone == Gone::FolderByAFile) writeBytes(data(), "a file of the folder's name");
                    faults.stopFailingReads();
                    removed = true;
                });
                canvas->loadSavedData();
            }
            const std::string said = testing::internal::GetCapturedStderr();
            // The start's retries end with their time budget: a slower run makes fewer calls.
            if (!removed) {
                ASSERT_GT(at, 1);
                continue;
            }
            // rs_1 may go after the last reading failed and before it is said: that line stands.
            if (folder) {
                EXPECT_EQ(said.find("kept as it is"), std::string::npos) << said;
                EXPECT_NE(said.find("removed"), std::string::npos) << said;
            }
            for (const char* what : {"removed", "a file now"}) {
                EXPECT_FALSE(said.find(what) != std::string::npos &&
                             said.find("kept as it is") != std::string::npos)
                    << said;
            }
            if (gone == Gone::FolderByAFile) {
                EXPECT_EQ(fileBytes(data()), "a file of the folder's name");
                fs::remove(data());
            }
            play(1, 1);
            expectFoundAfterRestart(1, 1);
            if (folder) {
                EXPECT_FALSE(canvas->progress_store_held);
                EXPECT_EQ(fs::status(data()).permissions() & fs::perms::all, fs::perms::owner_all);
            }
        }
    }
}

// Saving stopped for one cause and then for another: each is said as it comes, and the player hears
// when saving goes on. A held store whose reads fail with an I/O error, then end early, then work.
TEST_F(ProgressStore, ASaveStoppedForAnotherCauseIsSaidAgain) {
    freshGameOfTwoAnswers();
    restart();
    const std::string in = data().string();
    testing::internal::CaptureStderr();
    {
        testsupport::FileOperationFaults faults;
        faults.failRead(0, EIO, true);
        canvas->loadSavedData();
        play(1, 1);
        play(1, 2);
        faults.clear();
        faults.failRead(0, 0, true);
        play(1, 3);
        play(1, 4);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string refused =
        "quill: the progress is not saved: the saved progress in " + in + " still could not be read (";
    EXPECT_EQ(occurrences({said}, refused + "Input/output error) and is kept as it is\n"), 1u) << said;
    EXPECT_NE(said.find(refused + "the file ended before its length) and is kept as it is\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find(refused + "Input/output error"), said.rfind(refused + "Input/output error")) << said;
    EXPECT_EQ(said.find(refused + "the file ended"), said.rfind(refused + "the file ended"))
        << "once" << said;
    // The fault gone, the progress is read again, and the next save writes.
    play(1, 5);
    EXPECT_EQ(canvas->level, 2);
    play(2, 7);
    expectFoundAfterRestart(2, 7);
}

// A damaged store that could not be set aside (its rename refused) is removed while the game runs: there
// is nothing left to keep, and the next save writes the game anew and says so, where it once failed
// for good without a word after the first.
TEST_F(ProgressStore, ADamagedStoreRemovedBeforeItIsSetAsideIsWrittenAnew) {
    using Kind = testsupport::FileOperationFaults::Kind;
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "the data folder removed" : "rs_1 removed");
        remakeData(data());
        writeBytes(store(), "tssf and no header after it");
        restart();
        testing::internal::CaptureStderr();
        {
            testsupport::FileOperationFaults faults;
            faults.failKindAt(Kind::Rename, 0, EIO, true);
            canvas->loadSavedData();
            play(1, 1);
        }
        const std::string first = testing::internal::GetCapturedStderr();
        EXPECT_NE(first.find("is damaged: the game starts afresh, and the next save sets it aside"),
                  std::string::npos)
            << first;
        if (folder)
            fs::remove_all(data());
        else
            fs::remove(store());
        testing::internal::CaptureStderr();
        play(1, 2);
        play(1, 3);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(
            said.find("the damaged saved progress " + store().string() +
                      " was removed while the game ran: nothing is set aside, and the game is saved anew\n"),
            std::string::npos)
            << said;
        EXPECT_EQ(said.find("could not be saved"), std::string::npos) << said;
        EXPECT_EQ(said.find("not saved"), std::string::npos) << said;
        expectFoundAfterRestart(1, 3);
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
    }
}

// The clock store decisions read file times against, put by the test: a file's age is then what the
// test says, however long the test takes.
std::atomic<long long> fileClockAt{0};
long long testFileClock() {
    return fileClockAt.load();
}
class FileClockInUse {
public:
    FileClockInUse() : m_saved(javax::microedition::rms::RecordStore::fileClockNs.exchange(testFileClock)) {}
    ~FileClockInUse() { javax::microedition::rms::RecordStore::fileClockNs = m_saved; }
    FileClockInUse(const FileClockInUse&) = delete;
    FileClockInUse& operator=(const FileClockInUse&) = delete;

private:
    long long (*m_saved)();
};

long long writtenAtNs(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0);
    return status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
}

constexpr long long kSecondNs = 1'000'000'000LL;

// A store held because its damaged file was written moments ago, or is dated just ahead, by a clock that
// stands still so that it never settles; its data folder is then removed between two saves. The next
// save makes the folder again and writes the game anew, and says so; it never waits on a file that went.
TEST_F(ProgressStore, AStoreHeldAsJustWrittenWhoseFolderIsRemovedIsWrittenAnew) {
    using javax::microedition::rms::RecordStore;
    RecordStore::settlingNs = 1'500'000'000LL;
    for (const long long age : {kSecondNs, -kSecondNs}) {
        SCOPED_TRACE(age > 0 ? "written a second ago" : "dated a second ahead");
        remakeData(data());
        writeBytes(store(), "tssf and no header after it");
        fileClockAt = writtenAtNs(store()) + age;
        FileClockInUse clock;
        restart();
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        play(1, 1);
        const std::string held = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(canvas->progress_store_held) << held;
        fs::remove_all(data());
        testing::internal::CaptureStderr();
        play(1, 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "quill: the saved progress in " + data().string() +
                      " was removed while the game ran: it is written anew from the game as it stands\n");
        EXPECT_FALSE(canvas->progress_store_held);
        EXPECT_EQ(fs::status(data()).permissions() & fs::perms::all, fs::perms::owner_all);
        expectFoundAfterRestart(1, 2);
    }
}

// Another program's complete file, no store at all, that comes to stand as rs_1 while the game runs
// (renamed over it, or written into it) or is there at the start. Written moments ago, nothing writes it
// any more: the save says it was written moments ago, never that it is still being written; once it
// has settled it is kept aside and said as no file of the game's, never as damaged progress.
TEST_F(ProgressStore, AnotherProgramsFileInTheStoresPlaceIsSaidAsNoFileOfTheGames) {
    using javax::microedition::rms::RecordStore;
    const std::string theirs = "Notes of another program, complete.\n";
    const std::string in = data().string();
    const std::string notTheGames = "quill: the saved progress in " + in + " was not found: " + in +
                                    "/rs_1 is no file of the game's (it has no record store header); it is "
                                    "kept as " +
                                    in + "/rs_1.damaged, and the game ";
    FileClockInUse clock;
    RecordStore::settlingNs = RecordStore::kSettlingNs;
    for (const bool renamedOver : {true, false}) {
        SCOPED_TRACE(renamedOver ? "renamed over rs_1" : "written into rs_1");
        freshGameOfTwoAnswers();
        if (renamedOver) {
            writeBytes(data() / "theirs", theirs);
            fs::rename(data() / "theirs", store());
        } else {
            writeBytes(store(), theirs);
        }
        fileClockAt = writtenAtNs(store()) + kSecondNs / 1000;
        testing::internal::CaptureStderr();
        play(2, 7);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("was changed by another program since it was read"), std::string::npos) << said;
        EXPECT_NE(said.find("could not be read (the file was written moments ago and may not be whole yet)"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("still being written"), std::string::npos) << said;
        EXPECT_EQ(fileBytes(store()), theirs);
        // A minute on, it has settled.
        fileClockAt = fileClockAt + 60 * kSecondNs;
        testing::internal::CaptureStderr();
        play(2, 8);
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, notTheGames + "goes on as it is, saved anew\n");
        EXPECT_EQ(host->noticesShown(),
                  (std::vector<std::string>{ProgressNotice::text(ProgressNotice::Cause::Unreadable),
                                            ProgressNotice::text(ProgressNotice::Cause::ForeignDuringPlay,
                                                                 data().string(), "rs_1", "rs_1.damaged")}));
        EXPECT_EQ(fileBytes(data() / "rs_1.damaged"), theirs);
        expectFoundAfterRestart(2, 8);
    }
    SCOPED_TRACE("there at the start");
    remakeData(data());
    host = std::make_unique<platform::HeadlessHost>(platform::HostScreen{320, 480, 1, "", ""});
    platform::setCurrentHost(host.get());
    writeBytes(store(), theirs);
    fileClockAt = writtenAtNs(store()) + 60 * kSecondNs;
    restart();
    testing::internal::CaptureStderr();
    canvas->loadSavedData();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), notTheGames + "starts afresh\n");
    EXPECT_EQ(host->noticesShown(),
              std::vector<std::string>{ProgressNotice::text(ProgressNotice::Cause::Foreign, data().string(),
                                                            "rs_1", "rs_1.damaged")});
    // The box names the file and the name it is kept under, where a player finds them.
    EXPECT_NE(
        host->noticesShown().back().find("That file, \"rs_1\" in the folder \"" + data().filename().string() +
                                         "\" found by opening the top folder of the disk, then "),
        std::string::npos)
        << host->noticesShown().back();
    EXPECT_NE(host->noticesShown().back().find(", is kept as it was, under the name \"rs_1.damaged\"."),
              std::string::npos)
        << host->noticesShown().back();
    EXPECT_EQ(canvas->level, 0);
    EXPECT_EQ(fileBytes(data() / "rs_1.damaged"), theirs);
}

// A cut store the start cannot decide on yet: "still being written" only of one whose time moves
// between the looks at it (another program writing it at every look); one dated a second ahead of the
// clock that nothing writes is said as that. Either stays as it is, and the start says it tries again.
TEST_F(ProgressStore, AStoreIsSaidStillBeingWrittenOnlyWhileSomethingWritesIt) {
    using javax::microedition::rms::RecordStore;
    using Kind = testsupport::FileOperationFaults::Kind;
    play(2, 5);
    const std::string cut = fileBytes(store()).substr(0, kNameEnd + 6);
    FileClockInUse clock;
    RecordStore::settlingNs = RecordStore::kSettlingNs;
    struct Case {
        const char* name;
        long long clockFromItsTime;
        bool writtenAtEveryLook;
        const char* reason;
    };
    const Case cases[] = {
        {"dated a second ahead, nothing writes it", -kSecondNs, false,
         "the file is dated ahead of the clock and may not be whole yet"},
        {"written a minute ago, and again at every look", 60 * kSecondNs, true,
         "the file is still being written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remakeData(data());
        writeBytes(store(), cut);
        fileClockAt = writtenAtNs(store()) + c.clockFromItsTime;
        restart();
        testing::internal::CaptureStderr();
        {
            testsupport::FileOperationFaults faults;
            // Before every listing of the data folder: the start's readings, and every retry's.
            for (int listing = 0; c.writtenAtEveryLook && listing < 100; ++listing)
                faults.beforeCallOf(Kind::List, listing,
                                    [&] { std::ofstream(store(), std::ios::binary | std::ios::app) << "x"; });
            canvas->loadSavedData();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "quill: the saved progress in " + data().string() + " could not be read (" +
                            c.reason + "): it is kept as it is, and the game tries again before each save\n");
        EXPECT_EQ(canvas->level, 0);
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
    }
}

// A kill between a save's swap and its swap back leaves the store as the session wrote it and another
// program's copy under the save's name. The next start's clean-up of leftovers keeps that copy; what
// a save of the store itself leaves there (the file it swapped out) still goes.
TEST_F(ProgressStore, AnotherProgramsCopyLeftUnderATemporaryNameIsNeverRemoved) {
    enum class Leftover { EarlierCopy, AnotherGameSavedMoreOften, TheFileSwappedOut };
    const std::pair<Leftover, const char*> leftovers[] = {
        {Leftover::EarlierCopy, "a copy of this game two saves back"},
        {Leftover::AnotherGameSavedMoreOften, "another game, saved more often, earlier"},
        {Leftover::TheFileSwappedOut, "the file the last save swapped out"}};
    for (const auto& [leftover, name] : leftovers)
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(name) +
                         (inPlace ? ", written into the file there" : ", renamed over it"));
            clearData();
            restart();
            canvas->loadSavedData();
            std::string theirs;
            if (leftover == Leftover::AnotherGameSavedMoreOften) {
                for (int right = 1; right <= 4; ++right) play(1, right);
                theirs = fileBytes(store());
                clearData();
                restart();
                canvas->loadSavedData();
            }
            play(2, 5);
            if (leftover == Leftover::EarlierCopy) theirs = fileBytes(store());
            play(2, 6);
            if (leftover == Leftover::TheFileSwappedOut) theirs = fileBytes(store());
            play(2, 7);
            // Their file put under a save's name, or their bytes written into a file there.
            if (inPlace) {
                writeBytes(data() / "rs_swap0", theirs);
            } else {
                writeBytes(data() / "theirs", theirs);
                fs::rename(data() / "theirs", data() / "rs_swap0");
            }
            restart();
            canvas->loadSavedData();
            play(2, 8);
            bool kept = false;
            for (const std::string& file : storeFiles()) kept = kept || fileBytes(data() / file) == theirs;
            EXPECT_EQ(kept, leftover != Leftover::TheFileSwappedOut);
            expectFoundAfterRestart(2, 8);
        }
}

// A kill between a save's swap and its removal of the file it swapped out leaves the store's previous
// version beside it. The next start never takes it for the store: with rs_1 there it starts from rs_1
// without a word; with rs_1 removed by a player starting afresh, it starts afresh. Either way the
// previous version is gone after the start, and nothing is set aside.
TEST_F(ProgressStore, AKilledSessionsSwappedOutFileIsNeverTheStore) {
    for (const bool removed : {false, true}) {
        for (const int saves : {2, 3, 5}) {
            SCOPED_TRACE(std::to_string(saves) + " saves before the kill" +
                         (removed ? ", rs_1 removed" : ""));
            clearData();
            restart();
            canvas->loadSavedData();
            std::string previous;
            for (int right = 1; right <= saves; ++right) {
                previous = fs::exists(store()) ? fileBytes(store()) : std::string();
                play(2, right);
            }
            // A kill now leaves the store and, at most, its previous version under the save's name.
            EXPECT_EQ(storeFilesButTheKept(), std::vector<std::string>{"rs_1"})
                << "a save left something beside the store";
            if (fs::exists(data() / "rs_swap0")) {
                EXPECT_EQ(fileBytes(data() / "rs_swap0"), previous);
            }
            restart();
            writeBytes(data() / "rs_swap0", previous);
            if (removed) fs::remove(store());
            testing::internal::CaptureStderr();
            canvas->loadSavedData();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said, "");
            EXPECT_TRUE(host->noticesShown().empty());
            EXPECT_EQ(canvas->test_right, removed ? 0 : saves);
            EXPECT_EQ(storeFiles(), removed ? std::vector<std::string>{} : std::vector<std::string>{"rs_1"});
            play(2, saves + 1);
            expectFoundAfterRestart(2, saves + 1);
            EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
        }
    }
}

// Every file call of a start and of its first save failing, once or from one call on for good, each
// kind with EIO and, where the system can answer it, ENOMEM; a restart after each, free of faults, finds
// every answer a save confirmed, and an answer not found was said to be unsaved.
TEST_F(ProgressStore, EveryFileCallOfTheStartAndFirstSaveFailingLosesNoConfirmedAnswer) {
    using Kind = testsupport::FileOperationFaults::Kind;
    play(2, 5);
    int counts[testsupport::FileOperationFaults::kKinds] = {};
    restart();
    {
        testsupport::FileOperationFaults counting;
        canvas->loadSavedData();
        play(2, 6);
        for (int k = 0; k < testsupport::FileOperationFaults::kKinds; ++k)
            counts[k] = counting.callsOf(Kind(k));
    }
    ASSERT_GT(counts[static_cast<int>(Kind::List)], 0);
    ASSERT_GT(counts[static_cast<int>(Kind::Fstat)], 0);
    ASSERT_GT(counts[static_cast<int>(Kind::Stat)], 0);
    struct Fault {
        const char* name;
        Kind kind;
        int error;
    };
    const Fault faults[] = {
        {"open EIO", Kind::Open, EIO},          {"open ENOMEM", Kind::Open, ENOMEM},
        {"read EIO", Kind::Read, EIO},          {"read ENOMEM", Kind::Read, ENOMEM},
        {"fstat EIO", Kind::Fstat, EIO},        {"fstat ENOMEM", Kind::Fstat, ENOMEM},
        {"stat EIO", Kind::Stat, EIO},          {"stat ENOMEM", Kind::Stat, ENOMEM},
        {"lstat EIO", Kind::Lstat, EIO},        {"listing EIO", Kind::List, EIO},
        {"listing ENOMEM", Kind::List, ENOMEM}, {"write EIO", Kind::Write, EIO},
        {"sync EIO", Kind::Fsync, EIO},         {"rename EIO", Kind::Rename, EIO},
        {"unlink EIO", Kind::Unlink, EIO},      {"close EIO", Kind::Close, EIO},
    };
    int confirmed = 6;
    for (const Fault& fault : faults) {
        for (bool persistent : {false, true}) {
            for (int at = 0; at < counts[static_cast<int>(fault.kind)]; ++at) {
                SCOPED_TRACE(std::string(fault.name) +
                             (persistent ? " for good from call " : " once at call ") + std::to_string(at));
                restart();
                testing::internal::CaptureStderr();
                {
                    testsupport::FileOperationFaults faulty;
                    faulty.failKindAt(fault.kind, at, fault.error, persistent);
                    canvas->loadSavedData();
                    play(2, confirmed + 1);
                }
                const std::string said = testing::internal::GetCapturedStderr();
                restart();
                canvas->loadSavedData();
                ASSERT_EQ(canvas->level, 2) << said;
                ASSERT_GE(canvas->test_right, confirmed) << "a confirmed answer lost; said: " << said;
                if (canvas->test_right == confirmed + 1) {
                    ++confirmed;
                    continue;
                }
                EXPECT_EQ(canvas->test_right, confirmed);
                EXPECT_NE(said, "") << "an answer not saved, and nothing said";
            }
        }
    }
}

// A copy put back while the program starts (a backup restored with a copy tool): the file is emptied,
// then written again, by another thread, at fixed points of the start's listings. Whatever the start
// saw, its first save never writes over what the copy put there: the game goes on from it.
TEST_F(ProgressStore, AFileRewrittenInPlaceDuringTheStartIsReadNeverWrittenOver) {
    play(2, 5);
    const std::string restored = fileBytes(store());
    struct Interleaving {
        const char* name;
        int emptyAt;
        int fillAt;
    };
    const Interleaving cases[] = {
        {"emptied before the start, written before its first save", 0, 2},
        {"emptied before the start, written between its two readings", 0, 1},
        {"emptied before the start, written after the first save's listing", 0, 3},
    };
    for (const Interleaving& c : cases) {
        SCOPED_TRACE(c.name);
        play(1, 1);  // what the copy replaces: a later session's progress
        restart();
        testing::internal::CaptureStderr();
        {
            testsupport::FileRewrittenInPlace copy(store().string(), restored, c.emptyAt, c.fillAt);
            canvas->loadSavedData();
            play(canvas->level, canvas->test_right + 1);
            play(canvas->level, canvas->test_right + 1);
            EXPECT_TRUE(copy.filled());
        }
        const std::string said = testing::internal::GetCapturedStderr();
        restart();
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        const std::string saidAtRestart = testing::internal::GetCapturedStderr();
        if (canvas->level != 2 || canvas->test_right < 5) {
            // Written after the session's store went beside the empty file: both copies are kept, the
            // newer read, and the restart says so.
            bool kept = false;
            for (const std::string& name : storeFiles()) kept = kept || fileBytes(data() / name) == restored;
            EXPECT_TRUE(kept) << said << saidAtRestart;
            EXPECT_NE(saidAtRestart.find("two copies of the saved progress"), std::string::npos)
                << said << saidAtRestart;
        } else {
            EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
        }
        clearData();
        writeBytes(store(), restored);
        restart();
    }
}

// Two files of one store (a session saved into a second while the first could not be listed): the
// start reads the newer by the header's version, wherever it lies, keeps the older aside and says so.
TEST_F(ProgressStore, TwoFilesOfOneStoreTheNewerIsReadAndTheOlderKeptAside) {
    for (bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst ? "the newer in rs_1" : "the newer in rs_2");
        clearData();
        restart();
        play(2, 5);
        const std::string older = fileBytes(store());
        play(2, 7);
        const std::string newer = fileBytes(store());
        writeBytes(data() / "rs_1", newerFirst ? newer : older);
        writeBytes(data() / "rs_2", newerFirst ? older : newer);
        const std::string olderFile = newerFirst ? "rs_2" : "rs_1";
        restart();
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(canvas->level, 2);
        EXPECT_EQ(canvas->test_right, 7);
        EXPECT_NE(said.find("two copies of the saved progress"), std::string::npos) << said;
        EXPECT_EQ(fileBytes(data() / (olderFile + ".older")), older);
        EXPECT_EQ(occurrences(host->noticesShown(), ProgressNotice::text(ProgressNotice::Cause::OlderCopy)),
                  1u);
        play(2, 8);
        expectFoundAfterRestart(2, 8);
    }
}

// A store held because it could not be read, whose read again before a save meets a listing or an
// attribute read that fails: still held, nothing written over it; read once the fault passes.
TEST_F(ProgressStore, AHeldStoreWhoseReadAgainFailsIsNeverWrittenOver) {
    using Kind = testsupport::FileOperationFaults::Kind;
    play(2, 5);
    const std::string saved = fileBytes(store());
    for (Kind kind : {Kind::List, Kind::Fstat, Kind::Open}) {
        SCOPED_TRACE(static_cast<int>(kind));
        restart();
        testing::internal::CaptureStderr();
        {
            testsupport::FileOperationFaults faults;
            faults.failRead(0, EIO, true);
            canvas->loadSavedData();
            ASSERT_EQ(canvas->level, 0);
            faults.clear();
            faults.failKindAt(kind, 0, EIO, true);
            play(1, 1);
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fileBytes(store()), saved);
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
        EXPECT_EQ(canvas->level, 1) << "still held";
        play(1, 3);
        EXPECT_EQ(canvas->level, 2) << "read again once the fault passed";
        EXPECT_EQ(canvas->test_right, 5);
        expectFoundAfterRestart(2, 5);
    }
}

// A store another program replaced after the start read it (a copy put back while playing): the next
// save reads it instead of writing over it, the game goes on from it, and the player is told.
TEST_F(ProgressStore, ASaveNeverReplacesAStoreAnotherProgramWroteSinceItWasRead) {
    play(2, 5);
    const std::string backup = fileBytes(store());
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "written in place" : "renamed over it");
        play(1, 1);
        restart();
        canvas->loadSavedData();
        ASSERT_EQ(canvas->level, 1);
        if (inPlace) {
            writeBytes(store(), backup);
        } else {
            writeBytes(data() / "copy", backup);
            fs::rename(data() / "copy", store());
        }
        expectTheAnswerReadsTheCopy(backup);
        EXPECT_GE(
            occurrences(host->noticesShown(), ProgressNotice::text(ProgressNotice::Cause::ChangedElsewhere)),
            1u);
        play(2, 6);
        expectFoundAfterRestart(2, 6);
    }
}

// A copy put back again later in the same session is told the player again, in the window too: each
// time, what was played since it was put back is lost.
TEST_F(ProgressStore, EveryCopyPutBackInASessionIsToldThePlayer) {
    play(2, 5);
    const std::string backup = fileBytes(store());
    for (size_t time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        play(1, 1);
        writeBytes(store(), backup);
        expectTheAnswerReadsTheCopy(backup);
        EXPECT_EQ(
            occurrences(host->noticesShown(), ProgressNotice::text(ProgressNotice::Cause::ChangedElsewhere)),
            time);
    }
}

// A copy put back while saving is stopped (the disk full) is read and told, but no save has worked: the
// full disk is said once on stderr for as long as saving stays stopped, and the word on saving the
// player last got still says that the progress is not being saved.
TEST_F(ProgressStore, ACopyPutBackWhileTheDiskIsFullLeavesSavingSaidStopped) {
    using Cause = ProgressNotice::Cause;
    play(2, 5);
    const std::string backup = fileBytes(store());
    play(2, 6);
    testing::internal::CaptureStderr();
    std::string afterTheCopy;
    {
        testsupport::FileOperationFaults faults;
        faults.failEvery(testsupport::FileOperationFaults::Kind::Write, ENOSPC);
        play(1, 1);
        EXPECT_EQ(host->noticeOn("saving"), ProgressNotice::text(Cause::Full));
        writeBytes(store(), backup);
        play(1, 2);
        EXPECT_EQ(canvas->test_right, 5) << "the copy is read";
        afterTheCopy = host->noticeOn("saving");
        play(1, 3);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    size_t full = 0;
    for (size_t at = said.find("No space left on device"); at != std::string::npos;
         at = said.find("No space left on device", at + 1))
        ++full;
    EXPECT_EQ(full, 1u) << said;
    EXPECT_EQ(said.find("is saved again"), std::string::npos) << said;
    EXPECT_NE(afterTheCopy.find("not being saved"), std::string::npos)
        << "the box on saving, with the disk still full: " << afterTheCopy;
}

// A copy put back at any file call of a save is never written over unsaid, and the session's answer is
// kept or said lost. Without the swap (a file system that has none) the save still saves; the copy is
// then looked for just before the rename, and one put in at the rename itself is not seen.
TEST_F(ProgressStore, ACopyPutBackAtAnyCallOfASaveIsNeverWrittenOverUnsaid) {
    play(2, 5);
    const std::string backup = fileBytes(store());
    play(1, 1);
    const std::string ours = fileBytes(store());
    for (bool swap : {true, false}) {
        SCOPED_TRACE(swap ? "with the swap" : "without the swap");
        // The calls of the save left alone; -1 is that pass.
        int calls = 0;
        for (int at = -1; at < (swap ? calls : 0); ++at) {
            SCOPED_TRACE("at call " + std::to_string(at));
            clearData();
            writeBytes(store(), ours);
            restart();
            canvas->loadSavedData();
            ASSERT_EQ(canvas->level, 1);
            testing::internal::CaptureStderr();
            {
                testsupport::FileOperationFaults faults;
                if (!swap) faults.withoutExchange();
                faults.beforeCall(at, [&] {
                    writeBytes(data() / "copy", backup);
                    fs::rename(data() / "copy", store());
                });
                play(1, 2);
                if (at < 0) calls = faults.allCalls();
            }
            const std::string said = testing::internal::GetCapturedStderr();
            if (at < 0) {
                EXPECT_EQ(said, "");
                expectFoundAfterRestart(1, 2);
                continue;
            }
            const bool read = canvas->level == 2 && canvas->test_right == 5;
            bool kept = false;
            for (const std::string& file : storeFiles()) kept = kept || fileBytes(data() / file) == backup;
            // Put in before the save's last step, the copy is read and said; after it, it stands.
            EXPECT_TRUE(kept || read) << said;
            if (read) {
                EXPECT_NE(said.find("was changed by another program"), std::string::npos) << said;
            }
            if (!kept) expectFoundAfterRestart(2, 5);
        }
    }
}

// A copy put back just as the program starts: the first reading finds no store, the second finds the
// copy. "No progress" is believed only from two readings that agree, so the start reads the copy.
TEST_F(ProgressStore, AStorePutBackBetweenTheStartsTwoReadingsIsRead) {
    play(2, 5);
    const std::string saved = fileBytes(store());
    clearData();
    restart();
    {
        testsupport::FileRewrittenInPlace copy(store().string(), saved, 1, 1);
        canvas->loadSavedData();
        EXPECT_TRUE(copy.filled());
    }
    EXPECT_EQ(canvas->level, 2);
    EXPECT_EQ(canvas->test_right, 5);
    play(2, 6);
    expectFoundAfterRestart(2, 6);
}

// Another program's copy whose header is byte for byte the one this session last wrote (its version and
// time too), only its record differs: the file's identity tells it apart, and the save reads it rather
// than writing over it.
TEST_F(ProgressStore, ACopyUnderTheSessionsOwnHeaderIsReadNeverWrittenOver) {
    play(2, 5);
    const std::string other = fileBytes(store());
    play(1, 1);
    const std::string mine = fileBytes(store());
    ASSERT_EQ(mine.size(), other.size());
    const std::string copy = mine.substr(0, kNameEnd) + other.substr(kNameEnd);
    ASSERT_NE(copy, mine);
    writeBytes(data() / "copy", copy);
    fs::rename(data() / "copy", store());
    expectTheAnswerReadsTheCopy(copy);
}

// The store as the session read or wrote it, only its stamp moved (the same bytes copied back over it, its
// mode changed): no other program's store, so the answer is saved, nothing said.
TEST_F(ProgressStore, TheSessionsOwnBytesUnderANewStampAreNoChange) {
    play(2, 5);
    // The first as the start read it, the second as the session's save wrote it.
    restart();
    canvas->loadSavedData();
    for (bool copiedBack : {true, false}) {
        SCOPED_TRACE(copiedBack ? "the same bytes renamed over it" : "its mode changed");
        const std::string mine = fileBytes(store());
        if (copiedBack) {
            writeBytes(data() / "copy", mine);
            fs::rename(data() / "copy", store());
        } else {
            fs::permissions(store(), fs::perms::owner_read | fs::perms::owner_write);
        }
        testing::internal::CaptureStderr();
        play(2, canvas->test_right + 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(canvas->test_right, copiedBack ? 6 : 7);
        // Nothing set aside, and nothing of the save's beside the store but the file it keeps.
        EXPECT_EQ(storeFilesButTheKept(), std::vector<std::string>{"rs_1"});
    }
    expectFoundAfterRestart(2, 7);
}

// An empty store file that another, still empty, file replaces between the start's two readings (a tool
// that writes beside and renames, then fills it): the bytes of both readings agree, the file does not,
// so nothing is decided until it settles, and the start reads what the tool put there.
TEST_F(ProgressStore, AnEmptyFileReplacedBetweenTheTwoReadingsIsNoEmptyStore) {
    play(2, 5);
    const std::string saved = fileBytes(store());
    clearData();
    writeBytes(store(), "");
    restart();
    {
        testsupport::FileRewrittenInPlace copy(store().string(), saved, 1, 2, true);
        canvas->loadSavedData();
        EXPECT_TRUE(copy.filled());
    }
    EXPECT_EQ(canvas->level, 2);
    EXPECT_EQ(canvas->test_right, 5);
    EXPECT_EQ(storeFiles(), std::vector<std::string>{"rs_1"});
}

}  // namespace

namespace {

// The store file's bytes with its header saying this version and time, its checksum made to hold.
std::string withHeader(const std::string& bytes, int version, long long lastModified) {
    using javax::microedition::rms::StoreFileHeader;
    std::vector<signed char> image(bytes.begin(), bytes.end());
    StoreFileHeader header;
    bool whole = false;
    EXPECT_TRUE(header.readFrom(image.data(), static_cast<long long>(image.size()), whole) && whole);
    header.version = version;
    header.lastModified = lastModified;
    header.patch(image.data(), testsupport::jstr("QUILL1"));
    return std::string(image.begin(), image.end());
}

}  // namespace

// Two files of one store, as a player puts an old game back beside the current one: the file written
// last is read (the header's time; the number of saves says nothing of when), wherever it lies; a copy
// of the same bytes is the same store, set aside without a word; a damaged copy is said as damaged,
// whichever it is, and the sound one read. What the player is told is what happened.
TEST_F(ProgressStore, TwoFilesOfOneStoreTheOneWrittenLastIsReadAndEveryWordIsTrue) {
    play(2, 5);
    const std::string current = withHeader(fileBytes(store()), 3, 2'000'000'000'000LL);
    play(1, 8);
    // Played longer (more saves), but written before the current game.
    const std::string oldGame = withHeader(fileBytes(store()), 40, 1'000'000'000'000LL);
    std::string damaged = current;
    damaged[damaged.size() - 2] ^= 0x40;
    using Cause = ProgressNotice::Cause;
    struct Case {
        const char* name;
        std::string rs1, rs2;
        int right;                // what the game goes on from: 5 the current game, 8 the old one
        const char* asideSuffix;  // the other file, kept under this name ("" when none is kept)
        Cause cause;              // the one notice shown
        bool anyNotice;
    };
    const Case cases[] = {
        {"the current game in rs_1, the old in rs_2", current, oldGame, 5, ".older", Cause::OlderCopy, true},
        {"the old game in rs_1, the current in rs_2", oldGame, current, 5, ".older", Cause::OlderCopy, true},
        {"the same bytes twice", current, current, 5, ".copy", Cause::OlderCopy, false},
        {"the current game damaged in rs_1", damaged, oldGame, 8, ".damaged", Cause::DamagedCopy, true},
        {"the current game damaged in rs_2", oldGame, damaged, 8, ".damaged", Cause::DamagedCopy, true},
        {"the old game damaged beside the current", current, damaged, 5, ".damaged", Cause::DamagedCopy,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        writeBytes(data() / "rs_1", c.rs1);
        writeBytes(data() / "rs_2", c.rs2);
        host = std::make_unique<platform::HeadlessHost>(platform::HostScreen{320, 480, 1, "", ""});
        platform::setCurrentHost(host.get());
        restart();
        testing::internal::CaptureStderr();
        canvas->loadSavedData();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(canvas->test_right, c.right) << said;
        const std::string read = c.right == 5 ? current : oldGame;
        const std::string readFile = fileBytes(data() / "rs_1") == read ? "rs_1" : "rs_2";
        const std::string other = readFile == "rs_1" ? "rs_2" : "rs_1";
        std::vector<std::string> expected{readFile, other + c.asideSuffix};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(storeFiles(), expected) << said;
        EXPECT_EQ(fileBytes(data() / (other + c.asideSuffix)), readFile == "rs_1" ? c.rs2 : c.rs1);
        const std::vector<std::string> notices = host->noticesShown();
        EXPECT_EQ(notices.size(), c.anyNotice ? 1u : 0u) << said;
        if (c.anyNotice) {
            EXPECT_EQ(occurrences(notices, ProgressNotice::text(c.cause)), 1u) << said;
        }
        // Nothing said starts afresh, and a copy said older was written before the one read.
        EXPECT_EQ(said.find("afresh"), std::string::npos) << said;
        if (c.cause == Cause::OlderCopy && c.anyNotice) {
            EXPECT_NE(said.find("the game goes on from " + readFile + ", saved last; " + other),
                      std::string::npos)
                << said;
        }
        play(canvas->level, canvas->test_right + 1);
        expectFoundAfterRestart(canvas->level, c.right + 1);
    }
}

// Another program writing the store at any file call of the start or of the first two saves: it empties
// the file and fills it a few calls later (a copy tool), writes half and the rest later (a writer that
// pauses), renames a whole copy over it, or writes the same bytes back. Once the writer is done, a
// restart finds every answer a save confirmed, or the player was told why not; the other program's copy
// is read or kept; nothing sound is set aside as damaged; nothing said is untrue.
TEST_F(ProgressStore, AnotherProgramWritingTheStoreAtAnyFileCallLosesNothingUnsaidAndSaysNothingUntrue) {
    play(3, 9);
    const std::string copy = fileBytes(store());
    play(2, 5);
    const std::string saved = fileBytes(store());
    int calls = 0;
    restart();
    {
        testsupport::FileOperationFaults counting;
        canvas->loadSavedData();
        play(canvas->level, canvas->test_right + 1);
        play(canvas->level, canvas->test_right + 1);
        calls = counting.allCalls();
    }
    ASSERT_GT(calls, 20);
    // The writer's pause, in the program's file calls: longer than both readings of a start.
    constexpr int kPause = 24;
    enum class Writer { EmptiedThenFilled, HalfThenRest, RenamedOver, SameBytesBack };
    const std::pair<Writer, const char*> writers[] = {
        {Writer::EmptiedThenFilled, "emptied, then filled"},
        {Writer::HalfThenRest, "half written, then the rest"},
        {Writer::RenamedOver, "a copy renamed over it"},
        {Writer::SameBytesBack, "the same bytes written back in place"}};
    // A file written moments ago is one still being written, as in the program.
    javax::microedition::rms::RecordStore::settlingNs = javax::microedition::rms::RecordStore::kSettlingNs;
    for (const auto& [writer, name] : writers) {
        for (int at = 0; at < calls; ++at) {
            SCOPED_TRACE(std::string(name) + " at call " + std::to_string(at));
            clearData();
            writeBytes(store(), saved);
            fs::last_write_time(store(), fs::file_time_type::clock::now() - std::chrono::minutes(1));
            host = std::make_unique<platform::HeadlessHost>(platform::HostScreen{320, 480, 1, "", ""});
            platform::setCurrentHost(host.get());
            restart();
            const fs::path target = store();
            std::string theirs = copy;
            // After the session's last replace, their write is simply the newest: nothing to say.
            int replacesAtAction = -1, replacesAtEnd = -1;
            // The writer holds its file open between its two steps, as a copy tool does.
            int descriptor = -1;
            std::string rest;
            auto finish = [&] {
                if (descriptor < 0) return;
                EXPECT_EQ(::write(descriptor, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
                ::close(descriptor);
                descriptor = -1;
            };
            int readRight = -1;
            testing::internal::CaptureStderr();
            {
                testsupport::FileOperationFaults faults;
                faults.beforeCall(at, [&] {
                    replacesAtAction = faults.callsOf(testsupport::FileOperationFaults::Kind::Rename);
                    if (writer == Writer::SameBytesBack) {
                        if (fs::exists(target)) writeBytes(target, fileBytes(target));
                        return;
                    }
                    if (writer == Writer::RenamedOver) {
                        writeBytes(data() / "copy", theirs);
                        fs::rename(data() / "copy", target);
                        return;
                    }
                    descriptor = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                    ASSERT_GE(descriptor, 0);
                    const size_t first = writer == Writer::HalfThenRest ? theirs.size() / 2 : 0;
                    ASSERT_EQ(::write(descriptor, theirs.data(), first), static_cast<ssize_t>(first));
                    rest = theirs.substr(first);
                });
                faults.beforeCall(at + kPause, finish);
                canvas->loadSavedData();
                readRight = canvas->test_right;
                play(canvas->level, canvas->test_right + 1);
                play(canvas->level, canvas->test_right + 1);
                finish();
                replacesAtEnd = faults.callsOf(testsupport::FileOperationFaults::Kind::Rename);
            }
            const bool afterTheLastReplace = replacesAtAction == replacesAtEnd;
            std::string said = testing::internal::GetCapturedStderr();
            const int sessionLevel = canvas->level, sessionRight = canvas->test_right;
            const std::vector<std::string> notices = host->noticesShown();
            javax::microedition::rms::RecordStore::settlingNs = 0;
            restart();
            testing::internal::CaptureStderr();
            canvas->loadSavedData();
            said += testing::internal::GetCapturedStderr();
            javax::microedition::rms::RecordStore::settlingNs =
                javax::microedition::rms::RecordStore::kSettlingNs;
            const std::vector<std::string> files = storeFiles();
            // Every file is whole once the writer is done: none is damaged or empty.
            for (const std::string& file : files) EXPECT_EQ(file.find(".damaged"), std::string::npos) << said;
            for (ProgressNotice::Cause untrue :
                 {ProgressNotice::Cause::Damaged, ProgressNotice::Cause::DamagedCopy,
                  ProgressNotice::Cause::Empty}) {
                EXPECT_EQ(occurrences(notices, ProgressNotice::text(untrue)), 0u) << said;
            }
            EXPECT_EQ(said.find("afresh"), std::string::npos) << said;
            const bool theirsRead = canvas->level == 3 && canvas->test_right >= 9;
            if (writer == Writer::SameBytesBack) {
                // The same bytes back are no other program's store.
                EXPECT_EQ(said.find("changed by another program"), std::string::npos) << said;
                EXPECT_EQ(said.find("two copies"), std::string::npos) << said;
            } else {
                // Their copy is read, or kept and said.
                bool kept = theirsRead;
                for (const std::string& file : files) kept = kept || fileBytes(data() / file) == copy;
                EXPECT_TRUE(kept) << said;
                if (!theirsRead && !afterTheLastReplace) {
                    EXPECT_NE(said.find("two copies"), std::string::npos) << said;
                }
            }
            // The session's answers are found after the restart, or the player was told why not.
            const bool sessionKept = canvas->level == sessionLevel && canvas->test_right == sessionRight;
            const bool anEarlierSave = canvas->level == sessionLevel && canvas->test_right >= readRight &&
                                       canvas->test_right < sessionRight && !said.empty();
            EXPECT_TRUE(sessionKept || theirsRead || anEarlierSave)
                << "found " << canvas->level << "/" << canvas->test_right << ", the session left "
                << sessionLevel << "/" << sessionRight << " from " << readRight << "; said: " << said;
            if (!sessionKept && !afterTheLastReplace) {
                EXPECT_NE(said, "") << "the session's answers lost unsaid";
            }
            if (said.empty()) {
                EXPECT_EQ(sessionRight, readRight + 2);
            }
        }
    }
}

// A store whose file system keeps no times (the stamp is its identity and size only): a copy of another
// session's store of the same size, written in place, differs from the one read only in its header and
// record. The header comparison tells it apart: the save reads it rather than writing over it.
TEST_F(ProgressStore, AnotherSessionsCopyUnderTheSameStampIsToldByItsHeader) {
    play(2, 5);
    const std::string other = fileBytes(store());
    play(2, 6);
    ASSERT_EQ(fileBytes(store()).size(), other.size());
    restart();
    testsupport::FileOperationFaults timeless;
    timeless.withoutTimes();
    canvas->loadSavedData();
    ASSERT_EQ(canvas->test_right, 6);
    writeBytes(store(), other);
    expectTheAnswerReadsTheCopy(other);
}

// A disk whose every read fails: one save and one start each retry within one bound for all their reads,
// not a bound per read. Every read past the first of each reading is a retry after a wait; the waits
// of one attempt fit its budget (a save's 100 ms: a 50 ms wait, then what is left; a start's 1.2 s: the
// waits 50, 150, 300 and 450 ms, then 50 and 150, then what is left), however slow the machine.
TEST_F(ProgressStore, ASaveAndAStartOnAFailingDiskRetryWithinOneBound) {
    play(2, 5);
    restart();
    testsupport::FileOperationFaults faults;
    faults.failRead(0, EIO, true);
    const int opensBefore = faults.callsOf(testsupport::FileOperationFaults::Kind::Open);
    canvas->loadSavedData();
    const int startReads = faults.reads();
    const int startOpens = faults.callsOf(testsupport::FileOperationFaults::Kind::Open) - opensBefore;
    EXPECT_GE(startOpens, 2);
    EXPECT_LE(startReads - startOpens, 7) << startReads << " reads, " << startOpens << " opens";
    const int readsBefore = faults.reads();
    const int opensBeforeSave = faults.callsOf(testsupport::FileOperationFaults::Kind::Open);
    testing::internal::CaptureStderr();
    play(1, 1);
    testing::internal::GetCapturedStderr();
    const int saveReads = faults.reads() - readsBefore;
    const int saveOpens = faults.callsOf(testsupport::FileOperationFaults::Kind::Open) - opensBeforeSave;
    EXPECT_GE(saveOpens, 1);
    EXPECT_LE(saveReads - saveOpens, 2) << saveReads << " reads, " << saveOpens << " opens";
}

// Each sync of a session's first two saves failing once with EIO: what is said names an input/output
// error (never a missing file), and the second save's answer, said saved, is found after a restart.
TEST_F(ProgressStore, AFailedSyncIsSaidAsItIsAndTheNextSaveKeepsTheGame) {
    using Kind = testsupport::FileOperationFaults::Kind;
    int syncs = 0;
    {
        clearData();
        restart();
        canvas->loadSavedData();
        testsupport::FileOperationFaults counting;
        play(2, 5);
        syncs = counting.callsOf(Kind::Fsync);
    }
    ASSERT_GT(syncs, 0);
    for (int at = 0; at < syncs; ++at) {
        SCOPED_TRACE("sync " + std::to_string(at) + " of the first save failing");
        clearData();
        restart();
        canvas->loadSavedData();
        testing::internal::CaptureStderr();
        {
            testsupport::FileOperationFaults faults;
            faults.failKindAt(Kind::Fsync, at, EIO);
            play(2, 5);
        }
        play(2, 6);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("No such file or directory"), std::string::npos) << said;
        EXPECT_EQ(said.find("was removed while the game ran"), std::string::npos) << said;
        restart();
        canvas->loadSavedData();
        EXPECT_EQ(canvas->level, 2);
        EXPECT_EQ(canvas->test_right, 6);
    }
}
