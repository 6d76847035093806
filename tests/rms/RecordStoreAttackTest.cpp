// A save's leftovers met together with another program's copy: what a session of this store left is its
// own to remove, what another program left is never removed, and the end leaves the store alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "tests/rms/StoreFiles.h"
#include "tests/support/FileOperationFaults.h"

using namespace javax::microedition::rms;
using testsupport::byteArray;
using testsupport::jstr;
using testsupport::StoreFileBytes;

namespace {

class RecordStoreAttack : public testsupport::StoreFixture {
protected:
    JavaPtr<RecordStore> open() { return RecordStore::openRecordStore(jstr("s"), true); }
    // Store "s" with records one and two, alone in a new data directory.
    JavaPtr<RecordStore> freshStoreOfTwo() {
        freshDirectory();
        JavaPtr<RecordStore> s = open();
        s->addRecord(byteArray("one"), 0, 3);
        s->addRecord(byteArray("two"), 0, 3);
        return s;
    }
    // The next start's look at the store, as the quiz's start makes it.
    RecordStore::StoreDecision start() {
        RecordStore::tidyUp();
        return RecordStore::decideStore(jstr("s"), {jstr("s")});
    }
    const std::string theirs = StoreFileBytes(u"s", 1, 40, 1000, 9).record(1, "theirs").bytes();
};

// Another program's copy put back under the store's name after a save (its rename destroys the file that
// save wrote), the removal of the store's earlier kept file failing at that save or not: the change after
// is refused, and the store's previous version, swapped out and kept by the save, is now the only copy of
// the session's progress. The end never removes it: it is set aside as ".older", and neither the end nor
// the next start, which reads their copy, removes or reads it.
TEST_F(RecordStoreAttack, AnotherProgramsCopyPutBackLeavesTheSessionsPreviousVersionAside) {
    for (const bool removalFails : {false, true}) {
        for (const bool reopened : {false, true}) {
            SCOPED_TRACE(
                std::string(removalFails ? "the removal at the save fails" : "the removals work") +
                (reopened ? ", the store opened again after the refusal" : ", the store closed at once"));
            JavaPtr<RecordStore> s = freshStoreOfTwo();
            const std::string previous = storeFile("rs_1");
            {
                testsupport::FileOperationFaults faults;
                if (removalFails) faults.failKindAt(testsupport::FileOperationFaults::Kind::Unlink, 0, EIO);
                s->setRecord(1, byteArray("again"), 0, 5);
            }
            writeStoreFile("theirs", theirs);
            std::filesystem::rename(storeDirectory() / "theirs", storeDirectory() / "rs_1");
            EXPECT_THROW(s->setRecord(1, byteArray("mine"), 0, 4), RecordStoreException);
            s->closeRecordStore();
            if (reopened) {
                s = open();
                s->closeRecordStore();
            }
            RecordStore::tidyUp();
            const std::vector<std::string> ended = files();
            bool kept = false;
            for (const std::string& name : ended) {
                if (name == "rs_1") continue;
                EXPECT_TRUE(name.ends_with(".older")) << name << " outlived the program";
                kept = kept || storeFile(name) == previous;
            }
            EXPECT_TRUE(kept) << "the previous version was removed";
            EXPECT_EQ(start().found, RecordStore::Found::Read);
            EXPECT_EQ(files(), ended) << "after the next start";
            EXPECT_EQ(storeFile("rs_1"), theirs);
        }
    }
}

// One file call fails, of any kind, at any point of a session that saves over the kept file, closes or
// deletes the store and ends: the folder then holds the store (or, deleted, nothing of it) and the backup
// linked to it, nothing of the saves. The next session of the store finds nothing to set aside either.
TEST_F(RecordStoreAttack, NoSingleFailedCallLeavesTheKeptFileBehindTheProgram) {
    using Kind = testsupport::FileOperationFaults::Kind;
    const struct {
        const char* what;
        bool deleted;
    } endings[] = {{"closed", false}, {"deleted", true}};
    for (const auto& ending : endings) {
        for (const bool backup : {false, true}) {
            const auto session = [&](testsupport::FileOperationFaults* faults, Kind kind, int index) {
                JavaPtr<RecordStore> s = freshStoreOfTwo();
                if (backup)
                    std::filesystem::create_hard_link(storeDirectory() / "rs_1", storeDirectory() / "backup");
                if (faults != nullptr) faults->failKindAt(kind, index, EIO);
                try {
                    s->setRecord(1, byteArray("again"), 0, 5);
                } catch (RecordStoreException&) {
                }
                s->closeRecordStore();
                try {
                    if (ending.deleted) RecordStore::deleteRecordStore(jstr("s"));
                } catch (RecordStoreException&) {
                }
                RecordStore::tidyUp();
            };
            for (int k = 0; k < testsupport::FileOperationFaults::kKinds; ++k) {
                const Kind kind = static_cast<Kind>(k);
                int calls = 0;
                {
                    testsupport::FileOperationFaults counting;
                    session(&counting, kind, -1);
                    calls = counting.callsOf(kind);
                }
                for (int index = 0; index < calls; ++index) {
                    SCOPED_TRACE(std::string(ending.what) + (backup ? ", with a backup" : "") + ", call " +
                                 std::to_string(index) + " of kind " + std::to_string(k) + " failing");
                    {
                        testsupport::FileOperationFaults faults;
                        session(&faults, kind, index);
                    }
                    for (const std::string& name : files())
                        EXPECT_TRUE(name == "rs_1" || name == "backup") << name << " outlived the program";
                    // The next session: a store of the name again, and nothing set aside by it.
                    JavaPtr<RecordStore> s = open();
                    s->addRecord(byteArray("next"), 0, 4);
                    s->closeRecordStore();
                    RecordStore::tidyUp();
                    std::vector<std::string> expected{"rs_1"};
                    if (backup) expected.insert(expected.begin(), "backup");
                    EXPECT_EQ(files(), expected) << "after the next session";
                }
            }
        }
    }
}

// Between two saves another program writes its bytes into the file a save kept for the next to write
// over, or puts its own file under that name: the next save writes its file elsewhere, and their bytes
// stay in the folder, during the run and after its end.
TEST_F(RecordStoreAttack, AnotherProgramsBytesUnderTheKeptNameAreNeverWrittenOver) {
    const std::string unnamed = "their own notes, no store at all";
    const struct {
        const char* what;
        bool inPlace;
        const std::string& bytes;
    } cases[] = {{"their copy written into the kept file", true, theirs},
                 {"their copy put under the kept name", false, theirs},
                 {"their notes written into the kept file", true, unnamed},
                 {"their notes put under the kept name", false, unnamed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JavaPtr<RecordStore> s = freshStoreOfTwo();
        ASSERT_EQ(files(), (std::vector<std::string>{"rs_1", "rs_swap0"}));
        if (c.inPlace) {
            std::ofstream(storeDirectory() / "rs_swap0", std::ios::binary | std::ios::trunc) << c.bytes;
        } else {
            writeStoreFile("theirs", c.bytes);
            std::filesystem::rename(storeDirectory() / "theirs", storeDirectory() / "rs_swap0");
        }
        s->setRecord(1, byteArray("again"), 0, 5);
        const auto kept = [&] {
            for (const std::string& name : files()) {
                if (storeFile(name) == c.bytes) return true;
            }
            return false;
        };
        EXPECT_TRUE(kept()) << "after the save";
        s->setRecord(2, byteArray("more"), 0, 4);
        EXPECT_TRUE(kept()) << "after a second save";
        s->closeRecordStore();
        RecordStore::tidyUp();
        EXPECT_TRUE(kept()) << "after the end";
    }
}

}  // namespace
