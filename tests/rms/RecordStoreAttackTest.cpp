// A save's leftovers met together with another program's copy: what a session of this store left is its
// own to remove, what another program left is never removed, and the end leaves the store alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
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
    // The next start's look at the store, as the quiz's start makes it.
    RecordStore::StoreDecision start() {
        RecordStore::tidyUp();
        return RecordStore::decideStore(jstr("s"), {jstr("s")});
    }
    const std::string theirs = StoreFileBytes(u"s", 1, 40, 1000, 9).record(1, "theirs").bytes();
};

// The removal of the file a save swapped out fails once; then another program puts its copy back under
// the store's name, which the next change reads and refuses. The session's own leftover (the store's
// version before the save) is still the session's to remove: the end, or the next start, leaves their
// copy alone in the folder, with nothing set aside that no one put there.
TEST_F(RecordStoreAttack, AFailedRemovalThenAnotherProgramsCopyLeavesNothingBehind) {
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "the store opened again after the refusal" : "the store closed at once");
        RecordStore::tidyUp();
        std::filesystem::remove_all(storeDirectory());
        std::filesystem::create_directories(storeDirectory());
        JavaPtr<RecordStore> s = open();
        s->addRecord(byteArray("one"), 0, 3);
        s->addRecord(byteArray("two"), 0, 3);
        {
            testsupport::FileOperationFaults faults;
            faults.failKindAt(testsupport::FileOperationFaults::Kind::Unlink, 0, EIO);
            s->setRecord(1, byteArray("again"), 0, 5);
        }
        ASSERT_EQ(files(), (std::vector<std::string>{"rs_1", "rs_swap0"})) << "the removal did not fail";
        writeStoreFile("theirs", theirs);
        std::filesystem::rename(storeDirectory() / "theirs", storeDirectory() / "rs_1");
        EXPECT_THROW(s->setRecord(2, byteArray("mine"), 0, 4), RecordStoreException);
        s->closeRecordStore();
        if (reopened) {
            s = open();
            s->closeRecordStore();
        }
        RecordStore::tidyUp();
        EXPECT_EQ(files(), std::vector<std::string>{"rs_1"}) << "after the end";
        EXPECT_EQ(start().found, RecordStore::Found::Read);
        EXPECT_EQ(files(), std::vector<std::string>{"rs_1"}) << "after the next start";
        EXPECT_EQ(storeFile("rs_1"), theirs);
    }
}

}  // namespace
