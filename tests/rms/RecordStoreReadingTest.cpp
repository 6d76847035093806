// What a decision on a store's files says of them beyond what it found: which files are no store at all,
// and why files it could not decide on were left undecided.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/FileOperations.h"
#include "rms/RecordStore.h"
#include "tests/rms/StoreFiles.h"
#include "tests/support/FileOperationFaults.h"

using namespace javax::microedition::rms;
using testsupport::jstr;
using testsupport::StoreFileBytes;

namespace {

// The clock a decision reads file times against, for the test to put where it wants.
std::atomic<long long> fileClock{0};
long long testFileClock() {
    return fileClock.load();
}

class RecordStoreReading : public testsupport::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_clock = RecordStore::fileClockNs.exchange(testFileClock);
        m_settling = RecordStore::settlingNs.exchange(RecordStore::kSettlingNs);
    }
    void TearDown() override {
        RecordStore::fileClockNs = m_clock;
        RecordStore::settlingNs = m_settling;
        StoreFixture::TearDown();
    }
    // The next start's look at store "s", the one name this program writes.
    RecordStore::StoreDecision start() {
        RecordStore::tidyUp();
        return RecordStore::decideStore(jstr("s"), {jstr("s")});
    }
    long long writtenAtNs(const std::string& fileName) {
        struct stat status {};
        EXPECT_EQ(stat((storeDirectory() / fileName).c_str(), &status), 0);
        return status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
    }
    static std::vector<std::string> names(const JavaPtr<RecordStore::StringArray>& array) {
        std::vector<std::string> out;
        for (int i = 0; array && i < array->length; ++i) out.push_back(array->data[i]->val());
        return out;
    }

    const std::string store = StoreFileBytes(u"s").record(1, "one").bytes();

private:
    long long (*m_clock)() = nullptr;
    long long m_settling = 0;
};

std::string flipped(std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    return bytes;
}

// A file in a store's place whose bytes hold nothing of a store (neither the magic as far as the file
// reaches, nor the store's name where a header puts it) is another program's, and the decision says
// so; a store hit anywhere, its magic too, is damage.
TEST_F(RecordStoreReading, AFileWithNothingOfAStoreIsToldFromADamagedStore) {
    const std::string firstFormat = StoreFileBytes(u"s", 0).record(1, "one").bytes();
    struct Case {
        const char* name;
        std::string bytes;
        bool noStore;
    };
    const Case cases[] = {
        {"another program's text", "Notes of another program, complete.\n", true},
        {"bytes of nothing", std::string(300, '\x9C') + "not a store", true},
        {"one byte", "x", true},
        {"its first magic byte hit", flipped(store, 0), false},
        {"its last magic byte hit", flipped(store, 3), false},
        {"the first format, its magic hit", flipped(firstFormat, 1), false},
        {"cut inside its magic", store.substr(0, 3), false},
        {"its name hit", flipped(store, 27), false},
        {"its format hit", flipped(store, 5), false},
        {"its checksum hit", flipped(store, 24), false},
        {"its record hit", flipped(store, store.size() - 6), false},
        {"another store's, whole", StoreFileBytes(u"t").record(1, "one").bytes(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDirectory();
        writeStoreFile("rs_1", c.bytes);
        fileClock = writtenAtNs("rs_1") + 60'000'000'000LL;
        const RecordStore::StoreDecision decision = start();
        EXPECT_EQ(decision.found, RecordStore::Found::Damaged);
        EXPECT_EQ(names(decision.files), std::vector<std::string>{"rs_1"});
        EXPECT_EQ(names(decision.notStores),
                  c.noStore ? std::vector<std::string>{"rs_1"} : std::vector<std::string>{});
    }
}

// Files a decision leaves undecided say why: "still being written" only of a file whose time moved
// between the two looks at it; a file that sat still is one dated moments ago or ahead of the clock,
// which nothing says anyone still writes.
TEST_F(RecordStoreReading, AnUndecidedFileSaysWhetherAnythingWroteItBetweenTheLooks) {
    using Kind = testsupport::FileOperationFaults::Kind;
    const std::string cut = store.substr(0, store.size() - 4);
    constexpr long long kSecond = 1'000'000'000LL;
    struct Case {
        const char* name;
        long long clockFromItsTime;  // the clock, from the file's time
        // Before the second reading's listing, another program at work on the file (or nothing).
        void (*between)(const std::filesystem::path& file);
        RecordStore::Found found;
        int error;
    };
    const Case cases[] = {
        {"written a millisecond ago, left alone", kSecond / 1000, nullptr, RecordStore::Found::Changed,
         platform::kJustWritten},
        {"dated a second ahead, left alone", -kSecond, nullptr, RecordStore::Found::Changed,
         platform::kDatedAhead},
        {"dated three seconds ahead, left alone: another clock's", -3 * kSecond, nullptr,
         RecordStore::Found::Damaged, 0},
        {"written a minute ago, left alone", 60 * kSecond, nullptr, RecordStore::Found::Damaged, 0},
        {"written a minute ago, then written again between the looks", 60 * kSecond,
         [](const std::filesystem::path& file) { testsupport::writeTextFile(file, "more"); },
         RecordStore::Found::Changed, platform::kStillWritten},
        {"written a minute ago, then removed between the looks", 60 * kSecond,
         [](const std::filesystem::path& file) { std::filesystem::remove(file); },
         RecordStore::Found::Changed, platform::kFileChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDirectory();
        writeStoreFile("rs_1", cut);
        fileClock = writtenAtNs("rs_1") + c.clockFromItsTime;
        RecordStore::StoreDecision decision;
        {
            testsupport::FileOperationFaults faults;
            if (c.between != nullptr)
                faults.beforeCallOf(Kind::List, 1, [&] { c.between(storeDirectory() / "rs_1"); });
            decision = start();
        }
        EXPECT_EQ(decision.found, c.found);
        EXPECT_EQ(decision.error, c.error);
    }
}

}  // namespace
