// Reading and changing records: ids, the bytes on disk after each change, the header the rewrite
// patches, listeners, closed and deleted stores, and damaged files that changes must get past.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rms/InvalidRecordIDException.h"
#include "rms/RecordEnumeration.h"
#include "rms/RecordListener.h"
#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "rms/RecordStoreFullException.h"
#include "rms/RecordStoreNotOpenException.h"
#include "runtime/ArrayIndexOutOfBoundsException.h"
#include "runtime/NullPointerException.h"
#include "tests/rms/StoreFiles.h"
#include "tests/support/FileOperationFaults.h"

using namespace javax::microedition::rms;
using java::lang::ArrayIndexOutOfBoundsException;
using testsupport::byteArray;
using testsupport::bytesIn;
using testsupport::jstr;
using testsupport::narrow;
using testsupport::StoreFileBytes;

namespace {

class Listener : public java::lang::Object, public virtual RecordListener {
    TESL_CLASS(Listener, "tests.rms.Listener", java::lang::Object, RecordListener)
public:
    Listener() noexcept {}
    Listener(std::vector<std::string>* log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
    void recordAdded(const JavaPtr<RecordStore>& store, int id) override { note(store, "added", id); }
    void recordChanged(const JavaPtr<RecordStore>& store, int id) override { note(store, "changed", id); }
    void recordDeleted(const JavaPtr<RecordStore>& store, int id) override { note(store, "deleted", id); }

private:
    void note(const JavaPtr<RecordStore>& store, const char* what, int id) {
        if (m_log != nullptr)
            m_log->push_back(m_tag + " " + what + " " + std::to_string(id) + " v" +
                             std::to_string(store->getVersion()));
    }
    std::vector<std::string>* m_log = nullptr;
    std::string m_tag;
};

class Records : public testsupport::StoreFixture {
protected:
    JavaPtr<RecordStore> open(const char* name = "s") {
        return RecordStore::openRecordStore(jstr(name), true);
    }
    std::vector<int> ids(const JavaPtr<RecordStore>& store) {
        JavaPtr<JArray<int>> all = store->getRecordIDs();
        return std::vector<int>(all->begin(), all->end());
    }
    // The store file as the builder would write it.
    std::string expectedFile(const JavaPtr<RecordStore>& store,
                             const std::vector<std::pair<int, std::string>>& records) {
        StoreFileBytes file(u"s", 1, store->getVersion(), store->getLastModified(), store->getNextRecordID());
        for (const auto& [id, bytes] : records) file.record(id, bytes);
        return file.bytes();
    }
    int add(const JavaPtr<RecordStore>& store, const std::string& bytes) {
        return store->addRecord(byteArray(bytes), 0, static_cast<int>(bytes.size()));
    }
};

TEST_F(Records, IdsOnlyGrowAndTheFileHoldsExactlyTheRecords) {
    JavaPtr<RecordStore> store = open();
    EXPECT_EQ(store->getNumRecords(), 0);
    EXPECT_TRUE(ids(store).empty());
    EXPECT_EQ(add(store, "one"), 1);
    EXPECT_EQ(add(store, "two"), 2);
    store->deleteRecord(2);
    EXPECT_EQ(add(store, "three"), 3);
    store->deleteRecord(1);
    EXPECT_EQ(ids(store), std::vector<int>{3});
    EXPECT_EQ(store->getNextRecordID(), 4);
    EXPECT_EQ(store->getVersion(), 5);
    EXPECT_EQ(storeFile("rs_1"), expectedFile(store, {{3, "three"}}));
    store->closeRecordStore();
    RecordStore::tidyUp();
    EXPECT_EQ(files(), std::vector<std::string>{"rs_1"}) << "no temporary file stays behind the program";
}

// While the program runs, a save keeps at most the store's previous version beside it (the file it
// swapped out, for the next save to write over), and never writes into a file another name points at:
// a backup linked to the store keeps the bytes it had. The program's end leaves the store alone with what
// others put there.
TEST_F(Records, NothingOfASaveOutlivesTheProgram) {
    const std::filesystem::path store = data() / "rs_1";
    const std::filesystem::path backup = data() / "backup";
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> files;
    } cases[] = {
        {"left alone", [] {}, {"rs_1"}},
        {"linked to as a backup",
         [&] { std::filesystem::create_hard_link(store, backup); },
         {"backup", "rs_1"}},
        {"a symbolic link to it",
         [&] { std::filesystem::create_symlink("rs_1", backup); },
         {"backup", "rs_1"}},
    };
    for (const auto& c : cases) {
        RecordStore::tidyUp();
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        JavaPtr<RecordStore> s = open();
        add(s, "one");
        add(s, std::string(3000, 't'));
        c.act();
        const std::string before = storeFile("rs_1");
        std::vector<std::string> whileRunning = c.files;
        whileRunning.push_back("rs_swap0");
        std::sort(whileRunning.begin(), whileRunning.end());
        std::string previous = storeFile("rs_1");
        for (const auto& [id, bytes] : {std::pair{1, "again"}, std::pair{2, "short"}}) {
            s->setRecord(id, byteArray(bytes), 0, 5);
            EXPECT_EQ(files(), whileRunning) << c.what;
            EXPECT_EQ(storeFile("rs_swap0"), previous) << c.what << ": only the previous version is kept";
            previous = storeFile("rs_1");
        }
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(backup))) {
            EXPECT_EQ(storeFile("backup"), before) << c.what << ": the backup keeps what it had";
        }
        EXPECT_EQ(storeFile("rs_1"), expectedFile(s, {{1, "again"}, {2, "short"}})) << c.what;
        s->closeRecordStore();
        RecordStore::tidyUp();
        EXPECT_EQ(files(), c.files) << c.what << ", after the end";
        JavaPtr<RecordStore> reopened = open();
        EXPECT_EQ(bytesIn(reopened->getRecord(1)), "again") << c.what;
        EXPECT_EQ(bytesIn(reopened->getRecord(2)), "short") << c.what;
    }
}

// Whatever single file call of a session fails (two saves, the close, the end), once or from then on
// for good, the end leaves the store alone in the folder: what a failed call left is removed by the
// next look at leftovers, the end's at the latest.
TEST_F(Records, AfterTheEndTheStoreIsAloneWhateverSingleCallFailed) {
    const auto session = [&] {
        try {
            JavaPtr<RecordStore> s = open();
            for (const auto& [id, bytes] : {std::pair<int, const char*>{1, "again"}, {2, "short"}}) {
                try {
                    s->setRecord(id, byteArray(bytes), 0, 5);
                } catch (RecordStoreException&) {
                }
            }
            s->closeRecordStore();
        } catch (RecordStoreException&) {
        }
        RecordStore::tidyUp();
    };
    const auto fresh = [&] {
        RecordStore::tidyUp();
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        JavaPtr<RecordStore> s = open();
        add(s, "one");
        add(s, "two");
        s->closeRecordStore();
        RecordStore::tidyUp();
    };
    fresh();
    int calls = 0;
    {
        testsupport::FileOperationFaults counting;
        session();
        calls = counting.calls();
    }
    ASSERT_GT(calls, 10);
    for (int at = 0; at < calls; ++at) {
        for (const bool persistent : {false, true}) {
            fresh();
            {
                testsupport::FileOperationFaults faults;
                faults.failAt(at, EIO, persistent);
                session();
            }
            if (persistent) session();
            EXPECT_EQ(files(), std::vector<std::string>{"rs_1"})
                << "call " << at << " failing" << (persistent ? " from then on, then a session without" : "");
        }
    }
}

// Without a swap of names, a save looks at the store file again just before its rename: a copy another
// program put back up to that last look is never renamed over, and the change is refused.
TEST_F(Records, WithoutASwapACopyPutBackBeforeTheLastLookIsNeverReplaced) {
    const std::string theirs = StoreFileBytes(u"s", 1, 40, 1000, 9).record(1, "theirs").bytes();
    const auto run = [&](int at, std::vector<int>* renamesBefore) {
        RecordStore::tidyUp();
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        JavaPtr<RecordStore> s = open();
        add(s, "one");
        testsupport::FileOperationFaults faults;
        faults.withoutExchange();
        for (int i = 0; renamesBefore != nullptr && i < 200; ++i)
            faults.beforeCall(i, [&, i] {
                renamesBefore->resize(i + 1);
                (*renamesBefore)[i] = faults.callsOf(testsupport::FileOperationFaults::Kind::Rename);
            });
        faults.beforeCall(at, [&] {
            writeStoreFile("theirs", theirs);
            std::filesystem::rename(data() / "theirs", data() / "rs_1");
        });
        try {
            s->setRecord(1, byteArray("mine"), 0, 4);
            return true;
        } catch (RecordStoreException&) {
            return false;
        }
    };
    std::vector<int> renamesBefore;
    ASSERT_TRUE(run(-1, &renamesBefore));
    // The call before which the rename is made: only a copy put in between the last look and it goes.
    int rename = -1;
    for (size_t i = 0; i + 1 < renamesBefore.size() && rename < 0; ++i) {
        if (renamesBefore[i + 1] > renamesBefore[i]) rename = static_cast<int>(i);
    }
    ASSERT_GT(rename, 0);
    for (int at = 0; at < rename; ++at) {
        EXPECT_FALSE(run(at, nullptr)) << "their copy put back before call " << at;
        EXPECT_EQ(storeFile("rs_1"), theirs) << "their copy put back before call " << at;
    }
}

// Another program puts a copy of the store of its own under the name a save writes its new file under,
// before any file call of a save, of the save after it, of the close or of the program's end (or writes
// it into a file there between them): its copy is never written into nor removed, and the store is
// found as the last save that returned left it, as a failed save would have made it, or as their copy
// where a save failed on it (which the save said).
TEST_F(Records, ACopyPutUnderTheSavesNameIsNeverWrittenIntoNorRemoved) {
    using Kind = testsupport::FileOperationFaults::Kind;
    const std::string theirs = StoreFileBytes(u"s", 1, 40, 1000, 9).record(1, "theirs").bytes();
    const std::filesystem::path spare = storeDirectory() / "rs_swap0";
    struct Outcome {
        bool firstDone = false, secondDone = false;
        // The copy was put in just before a removal: a name can only be removed, never a file, so a
        // copy renamed over the spare at that moment goes with it.
        bool beforeAnUnlink = false;
    };
    // The two saves, the close and the end; put runs before call number at, or with at -1 before the
    // step numbered step (0 to 3).
    bool withoutExchange = false;
    auto run = [&](const std::function<void()>& put, int at, int step, Outcome& outcome) {
        freshDirectory();
        JavaPtr<RecordStore> store = open();
        add(store, "one");
        add(store, "two");
        testsupport::FileOperationFaults faults;
        if (withoutExchange) faults.withoutExchange();
        int callsThen = -1;
        faults.beforeCall(at, [&] {
            callsThen = faults.calls();
            put();
        });
        faults.beforeCall(at + 1, [&] {
            outcome.beforeAnUnlink =
                faults.calls() == callsThen + 1 && callsThen >= 0 && faults.kinds().back() == Kind::Unlink;
        });
        const std::function<void()> steps[] = {
            [&] { store->setRecord(1, byteArray("again"), 0, 5), outcome.firstDone = true; },
            [&] { store->setRecord(2, byteArray("short"), 0, 5), outcome.secondDone = outcome.firstDone; },
            [&] { store->closeRecordStore(); },
            [&] { RecordStore::tidyUp(); },
        };
        for (int i = 0; i < 4; ++i) {
            if (i == step) put();
            try {
                steps[i]();
            } catch (RecordStoreException&) {
            }
        }
        if (at >= 0 && faults.allCalls() == at + 1)
            outcome.beforeAnUnlink =
                faults.calls() == callsThen + 1 && callsThen >= 0 && faults.kinds().back() == Kind::Unlink;
        return faults.allCalls();
    };
    auto check = [&](const std::string& where, const Outcome& outcome) {
        bool kept = false;
        for (const std::string& file : files()) kept = kept || storeFile(file) == theirs;
        EXPECT_TRUE(kept || outcome.beforeAnUnlink) << where << ": their copy went";
        JavaPtr<RecordStore> reopened = open();
        auto record = [&](int id) {
            try {
                return bytesIn(reopened->getRecord(id));
            } catch (InvalidRecordIDException&) {
                return std::string("none");
            }
        };
        const std::string found = record(1) + " " + record(2);
        std::vector<std::string> allowed = {"again short"};
        if (!outcome.secondDone) allowed.push_back("again two");
        if (!outcome.firstDone) allowed.insert(allowed.end(), {"one two", "one short"});
        if (!outcome.secondDone) allowed.push_back("theirs none");
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), found), allowed.end()) << where << ": " << found;
        reopened->closeRecordStore();
    };
    const auto byRename = [&] {
        writeStoreFile("theirs", theirs);
        std::filesystem::rename(storeDirectory() / "theirs", spare);
    };
    // On a file system without a swap of two names too, where a save renames its file over the store's.
    for (const bool noSwap : {false, true}) {
        withoutExchange = noSwap;
        Outcome unused;
        const int calls = run(byRename, -1, -1, unused);
        for (int at = 0; at < calls; ++at) {
            Outcome outcome;
            run(byRename, at, -1, outcome);
            check(std::string(noSwap ? "without a swap, " : "") + "renamed before call " + std::to_string(at),
                  outcome);
        }
    }
    withoutExchange = false;
    // Written into a file there: bytes written while a save writes the file mix with the save's own,
    // so only the moments between the steps are tried.
    const auto inPlace = [&] { writeStoreFile("rs_swap0", theirs); };
    for (int step = 0; step < 4; ++step) {
        Outcome outcome;
        run(inPlace, -1, step, outcome);
        check("written before step " + std::to_string(step), outcome);
    }
}

TEST_F(Records, SlicesAndEmptyRecords) {
    JavaPtr<RecordStore> store = open();
    EXPECT_EQ(store->addRecord(byteArray("0123456789"), 2, 3), 1);
    EXPECT_EQ(store->addRecord(byteArray("xyz"), 3, 0), 2);
    EXPECT_EQ(store->addRecord(nullptr, 0, 0), 3);
    EXPECT_EQ(bytesIn(store->getRecord(1)), "234");
    EXPECT_EQ(store->getRecordSize(2), 0);
    ASSERT_TRUE(store->getRecord(3));
    EXPECT_EQ(store->getRecord(3)->length, 0);
    EXPECT_NE(store->getRecord(1), store->getRecord(1)) << "a new array each time";
    EXPECT_EQ(storeFile("rs_1"), expectedFile(store, {{1, "234"}, {2, ""}, {3, ""}}));

    struct Bad {
        JavaPtr<JArray<signed char>> data;
        int offset, count;
    };
    for (const Bad& bad : {Bad{byteArray("abc"), 2, 2}, Bad{byteArray("abc"), -1, 1},
                           Bad{byteArray("abc"), 0, -1}, Bad{byteArray("abc"), 0x7fffffff, 2}})
        EXPECT_THROW(store->addRecord(bad.data, bad.offset, bad.count), ArrayIndexOutOfBoundsException);
    EXPECT_THROW(store->addRecord(nullptr, 0, 1), java::lang::NullPointerException);
    EXPECT_THROW(store->setRecord(1, byteArray("ab"), 1, 2), ArrayIndexOutOfBoundsException);
    EXPECT_EQ(store->getNextRecordID(), 4) << "refused slices change nothing";
    EXPECT_EQ(store->getVersion(), 3);
}

TEST_F(Records, ReplacingKeepsThePlaceAndMovesWhatFollows) {
    JavaPtr<RecordStore> store = open();
    add(store, "aa");
    add(store, "bb");
    add(store, "cc");
    const int before = store->getSize();
    store->setRecord(2, byteArray("a much longer record"), 0, 20);
    EXPECT_EQ(store->getSize(), before + 18);
    EXPECT_EQ(storeFile("rs_1"), expectedFile(store, {{1, "aa"}, {2, "a much longer record"}, {3, "cc"}}));
    store->setRecord(1, byteArray(""), 0, 0);
    EXPECT_EQ(bytesIn(store->getRecord(3)), "cc");
    EXPECT_EQ(storeFile("rs_1"), expectedFile(store, {{1, ""}, {2, "a much longer record"}, {3, "cc"}}));
    EXPECT_EQ(store->getNextRecordID(), 4);
}

TEST_F(Records, CopyingIntoABuffer) {
    JavaPtr<RecordStore> store = open();
    add(store, "abcd");
    JavaPtr<JArray<signed char>> buffer = byteArray("........");
    EXPECT_EQ(store->getRecord(1, buffer, 4), 4);
    EXPECT_EQ(bytesIn(buffer), "....abcd");
    JavaPtr<JArray<signed char>> small = byteArray("........");
    EXPECT_THROW(store->getRecord(1, small, 5), ArrayIndexOutOfBoundsException);
    EXPECT_THROW(store->getRecord(1, small, -1), ArrayIndexOutOfBoundsException);
    EXPECT_EQ(bytesIn(small), "........");
    EXPECT_THROW(store->getRecord(1, nullptr, 0), java::lang::NullPointerException);
    EXPECT_THROW(store->getRecord(9, small, 0), InvalidRecordIDException);
}

TEST_F(Records, UnknownIdsChangeNothing) {
    JavaPtr<RecordStore> store = open();
    add(store, "x");
    const std::string file = storeFile("rs_1");
    EXPECT_THROW(store->getRecord(2), InvalidRecordIDException);
    EXPECT_THROW(store->getRecordSize(0), InvalidRecordIDException);
    EXPECT_THROW(store->setRecord(2, byteArray("y"), 0, 1), InvalidRecordIDException);
    EXPECT_THROW(store->deleteRecord(-1), InvalidRecordIDException);
    EXPECT_EQ(storeFile("rs_1"), file);
    EXPECT_EQ(store->getVersion(), 1);
}

TEST_F(Records, TheHeaderFollowsEveryChangeAcrossARestart) {
    JavaPtr<RecordStore> store = open();
    long long last = store->getLastModified();
    for (int change = 1; change <= 3; ++change) {
        if (change == 1) add(store, "r");
        if (change == 2) store->setRecord(1, byteArray("rr"), 0, 2);
        if (change == 3) store->deleteRecord(1);
        EXPECT_EQ(store->getVersion(), change);
        EXPECT_GE(store->getLastModified(), last);
        last = store->getLastModified();
    }
    store->closeRecordStore();
    RecordStore::tidyUp();
    JavaPtr<RecordStore> again = RecordStore::openRecordStore(jstr("s"), false);
    EXPECT_EQ(again->getVersion(), 3);
    EXPECT_EQ(again->getLastModified(), last);
    EXPECT_EQ(again->getNextRecordID(), 2);
}

TEST_F(Records, ClosedAndDeletedStores) {
    JavaPtr<RecordStore> store = open();
    add(store, "x");
    store->closeRecordStore();
    EXPECT_THROW(add(store, "y"), RecordStoreNotOpenException);
    EXPECT_THROW(store->setRecord(1, byteArray("y"), 0, 1), RecordStoreNotOpenException);
    EXPECT_THROW(store->deleteRecord(1), RecordStoreNotOpenException);
    EXPECT_THROW(store->getRecord(1), RecordStoreNotOpenException);
    EXPECT_THROW(store->getRecord(1, byteArray("."), 0), RecordStoreNotOpenException);
    EXPECT_THROW(store->getRecordSize(1), RecordStoreNotOpenException);
    EXPECT_THROW(store->getNumRecords(), RecordStoreNotOpenException);
    EXPECT_EQ(ids(store), std::vector<int>{1}) << "the id list needs no open store";
    EXPECT_EQ(store->enumerateRecords(nullptr, nullptr, false)->numRecords(), 1);
    RecordStore::deleteRecordStore(jstr("s"));
    EXPECT_THROW(store->getRecord(1), RecordStoreNotOpenException);
    store->isOpen = true;  // the order of the checks: open first, then deleted
    EXPECT_THROW(store->getRecord(1), RecordStoreException);
    EXPECT_THROW(add(store, "z"), RecordStoreException);
    store->isOpen = false;
}

TEST_F(Records, ListenersAreToldInOrderOnceEach) {
    std::vector<std::string> log;
    JavaPtr<RecordStore> store = open();
    JavaPtr<RecordListener> first = jnew<Listener>(&log, "first");
    JavaPtr<RecordListener> second = jnew<Listener>(&log, "second");
    store->addRecordListener(first);
    store->addRecordListener(second);
    store->addRecordListener(first);
    add(store, "a");
    store->setRecord(1, byteArray("b"), 0, 1);
    store->removeRecordListener(first);
    store->removeRecordListener(jnew<Listener>(&log, "never added"));
    store->deleteRecord(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first added 1 v1", "second added 1 v1", "first changed 1 v2",
                                             "second changed 1 v2", "second deleted 1 v3"}));
    store->closeRecordStore();
    RecordStore::openRecordStore(jstr("s"), false);
    add(store, "c");
    EXPECT_EQ(log.back(), "second added 2 v4") << "closing keeps the listeners";
}

TEST_F(Records, ADamagedRecordCanStillBeReplacedOrDeleted) {
    writeStoreFile(
        "rs_1",
        StoreFileBytes(u"s", 1, 0, 1000, 4).record(1, "one").record(2, "bad", 5).record(3, "three").bytes());
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("s"), false);
    EXPECT_EQ(ids(store), (std::vector<int>{1, 2, 3}));
    EXPECT_THROW(store->getRecord(2), InvalidRecordIDException);
    EXPECT_THROW(store->getRecordSize(2), InvalidRecordIDException);
    EXPECT_EQ(bytesIn(store->getRecord(3)), "three");
    // The quiz's save: add the new record, delete the old ones, the damaged one among them.
    EXPECT_EQ(add(store, "four"), 4);
    store->deleteRecord(2);
    store->deleteRecord(1);
    EXPECT_EQ(storeFile("rs_1"), expectedFile(store, {{3, "three"}, {4, "four"}}));
    writeStoreFile("rs_1", StoreFileBytes(u"s", 1, 0, 1000, 3).record(1, "one").record(2, "bad", 5).bytes());
    RecordStore::tidyUp();
    store = RecordStore::openRecordStore(jstr("s"), false);
    store->setRecord(2, byteArray("good"), 0, 4);
    EXPECT_EQ(bytesIn(store->getRecord(2)), "good");
    EXPECT_EQ(storeFile("rs_1"), expectedFile(store, {{1, "one"}, {2, "good"}}));
}

TEST_F(Records, AnUnreadableTailIsDroppedByTheNextChange) {
    const std::string whole = StoreFileBytes(u"s", 1, 0, 1000, 3).record(1, "one").record(2, "two").bytes();
    for (size_t cut = 1; cut <= 15; ++cut) {
        writeStoreFile("rs_1", whole.substr(0, whole.size() - cut));
        RecordStore::tidyUp();
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("s"), false);
        EXPECT_EQ(ids(store), std::vector<int>{1}) << cut;
        EXPECT_EQ(add(store, "three"), 3) << cut;
        EXPECT_EQ(bytesIn(store->getRecord(3)), "three") << cut;
        EXPECT_EQ(storeFile("rs_1"), expectedFile(store, {{1, "one"}, {3, "three"}})) << cut;
    }
}

TEST_F(Records, AStoreLeftInATemporaryFileMovesToARegularName) {
    // What an interrupted delete-then-rename rewrite leaves: only the temporary file.
    writeStoreFile("rs_tmp3", StoreFileBytes(u"s", 1, 2, 1000, 2).record(1, "kept").bytes());
    writeStoreFile("rs_1", StoreFileBytes(u"other").bytes());
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("s"), false);
    EXPECT_EQ(narrow(store->fileName), "rs_tmp3");
    EXPECT_EQ(bytesIn(store->getRecord(1)), "kept");
    EXPECT_EQ(add(store, "new"), 2);
    EXPECT_EQ(narrow(store->fileName), "rs_2");
    EXPECT_EQ(files(), (std::vector<std::string>{"rs_1", "rs_2"}));
    EXPECT_EQ(storeFile("rs_2"), expectedFile(store, {{1, "kept"}, {2, "new"}}));
}

TEST_F(Records, AMissingOrCutStoreFileIsNeverRewritten) {
    JavaPtr<RecordStore> store = open();
    add(store, "x");
    // The store's previous version, kept by the save: with rs_1 gone it is the only copy left, and stays.
    const std::vector<std::string> kept = files();
    std::filesystem::remove(data() / "rs_1");
    // A file that cannot be read is not a store without records.
    for (const auto& attempt :
         std::vector<std::function<void()>>{[&] { store->deleteRecord(1); }, [&] { store->getRecord(1); },
                                            [&] { store->getNumRecords(); }}) {
        try {
            attempt();
            ADD_FAILURE() << "no exception";
        } catch (RecordStoreException& e) {
            EXPECT_STREQ(e.getClassTypeName(), RecordStoreException::TESLclassName);
        }
    }
    EXPECT_THROW(add(store, "y"), RecordStoreFullException);
    EXPECT_EQ(store->getNextRecordID(), 2);
    EXPECT_EQ(files(), std::vector<std::string>(kept.begin() + 1, kept.end()))
        << "nothing was made from nothing";
    writeStoreFile("rs_1", std::string("tssf\0\1", 6));
    // Another program's file, cut: the change is refused as one that met a changed store, not a full one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            add(store, "y");
            ADD_FAILURE() << "no exception";
        } catch (RecordStoreException& e) {
            EXPECT_STREQ(e.getClassTypeName(), RecordStoreException::TESLclassName);
        }
    }
    std::vector<std::string> expected{"rs_1"};
    expected.insert(expected.end(), kept.begin() + 1, kept.end());
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(storeFile("rs_1"), std::string("tssf\0\1", 6));
}

TEST_F(Records, VersionZeroStoresStayVersionZero) {
    writeStoreFile("rs_1", StoreFileBytes(u"old", 0, 0, 1000, 2).record(1, "a").bytes());
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("old"), false);
    EXPECT_EQ(add(store, "bc"), 2);
    store->setRecord(1, byteArray("A!"), 0, 2);
    EXPECT_EQ(
        storeFile("rs_1"),
        StoreFileBytes(u"old", 0, 2, store->getLastModified(), 3).record(1, "A!").record(2, "bc").bytes());
}

TEST_F(Records, IdsThatRanOutMakeTheStoreFull) {
    writeStoreFile("rs_1", StoreFileBytes(u"s", 1, 0, 1000, 0x7fffffff).bytes());
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("s"), false);
    EXPECT_THROW(add(store, "x"), RecordStoreFullException);
    EXPECT_EQ(store->getNumRecords(), 0);
}

// A store file is read in as few calls as its size allows, however large: reading a record, and
// each of a change's readings of the file, takes one read call, where a stream of small blocks took
// one per block (about thirty for this store).
TEST_F(Records, AStoreFileIsReadInOneCallWhateverItsSize) {
    JavaPtr<RecordStore> s = RecordStore::openRecordStore(jstr("large"), true);
    const std::string big(256 * 1024, 'x');
    s->addRecord(byteArray(big), 0, static_cast<int>(big.size()));
    s->addRecord(byteArray("small"), 0, 5);
    {
        testsupport::FileOperationFaults counting;
        EXPECT_EQ(s->getRecord(1)->length, static_cast<int>(big.size()));
        EXPECT_EQ(counting.reads(), 1) << "getRecord";
    }
    {
        testsupport::FileOperationFaults counting;
        s->setRecord(2, byteArray("SMALL"), 0, 5);
        EXPECT_EQ(counting.reads(), 1) << "setRecord";
    }
    {
        testsupport::FileOperationFaults counting;
        s->addRecord(byteArray("third"), 0, 5);
        EXPECT_EQ(counting.reads(), 1) << "addRecord";
    }
    s->closeRecordStore();
    RecordStore::tidyUp();
    // Opening lists the directory and reads each store file's head, one call each.
    testsupport::FileOperationFaults counting;
    s = RecordStore::openRecordStore(jstr("large"), false);
    EXPECT_EQ(counting.reads(), 2) << "the scan's and the header's";
    EXPECT_EQ(bytesIn(s->getRecord(2)), "SMALL");
}

}  // namespace
