// Several stores of one data directory, each keeping its previous version for the next save to write
// over: what one store's sweep, a deletion, or a store too large to hold in memory does to the others'
// files and to another program's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "tests/rms/StoreFiles.h"

using namespace javax::microedition::rms;
using testsupport::byteArray;
using testsupport::bytesIn;
using testsupport::jstr;

namespace {

class KeptFiles : public testsupport::StoreFixture {
protected:
    // Large stores live in memory where there is a memory file system.
    KeptFiles() : StoreFixture(true) {}

    bool someFileHolds(const std::string& bytes) {
        for (const std::string& name : files()) {
            if (storeFile(name).find(bytes) != std::string::npos) return true;
        }
        return false;
    }
};

// Store "a" keeps rs_swap0; another program then writes its own notes under that name. Store "b"'s
// first save sweeps the folder for leftovers: it must not take a file standing under a name this run
// keeps for "a" for a killed program's leftover.
TEST_F(KeptFiles, AnotherStoresFirstSaveLeavesBytesUnderAKeptNameAlone) {
    const std::string notes = "their own notes, no store at all";
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "notes written into the kept file" : "notes put under the kept name");
        freshDirectory();
        JavaPtr<RecordStore> a = RecordStore::openRecordStore(jstr("a"), true);
        a->addRecord(byteArray("a1"), 0, 2);
        a->addRecord(byteArray("a2"), 0, 2);
        ASSERT_EQ(files(), (std::vector<std::string>{"rs_1", "rs_swap0"}));
        if (inPlace) {
            std::ofstream(storeDirectory() / "rs_swap0", std::ios::binary | std::ios::trunc) << notes;
        } else {
            writeStoreFile("theirs", notes);
            std::filesystem::rename(storeDirectory() / "theirs", storeDirectory() / "rs_swap0");
        }
        JavaPtr<RecordStore> b = RecordStore::openRecordStore(jstr("b"), true);
        b->addRecord(byteArray("b1"), 0, 2);
        EXPECT_TRUE(someFileHolds(notes)) << "after the other store's first save";
        a->addRecord(byteArray("a3"), 0, 2);
        a->closeRecordStore();
        b->closeRecordStore();
        RecordStore::tidyUp();
        EXPECT_TRUE(someFileHolds(notes)) << "after the end";
    }
}

// A killed session left the store's previous version under rs_swap0. The store is deleted, and a new
// store of the same name is made and saved, in the same run or the next: nothing of the deleted store
// outlives the end, and no older version of it is set aside beside the new store.
TEST_F(KeptFiles, NothingOfADeletedStoreOutlivesANewStoreOfItsName) {
    for (const bool sameRun : {true, false}) {
        SCOPED_TRACE(sameRun ? "made again in the same run" : "made again in the next run");
        freshDirectory();
        JavaPtr<RecordStore> old = RecordStore::openRecordStore(jstr("a"), true);
        old->addRecord(byteArray("deleted-1"), 0, 9);
        old->addRecord(byteArray("deleted-2"), 0, 9);
        old->closeRecordStore();
        // The kill: the end never comes, so the kept file stays.
        std::filesystem::copy_file(storeDirectory() / "rs_swap0", storeDirectory() / "kept");
        RecordStore::tidyUp();
        std::filesystem::rename(storeDirectory() / "kept", storeDirectory() / "rs_swap0");
        ASSERT_TRUE(someFileHolds("deleted-1"));

        RecordStore::deleteRecordStore(jstr("a"));
        if (!sameRun) RecordStore::tidyUp();
        JavaPtr<RecordStore> a = RecordStore::openRecordStore(jstr("a"), true);
        a->addRecord(byteArray("new"), 0, 3);
        a->addRecord(byteArray("newer"), 0, 5);
        a->closeRecordStore();
        RecordStore::tidyUp();
        EXPECT_EQ(files(), std::vector<std::string>{"rs_1"});
        EXPECT_FALSE(someFileHolds("deleted-1")) << "the deleted store's records are still in the folder";
    }
}

// A store too large to hold in memory is saved through the streams, which tell the file only by its
// stamp. A mode change or a backup linked to the file moves its ctime without a write: like a store
// read whole, it must still be saved, not refused as another program's file.
TEST_F(KeptFiles, AStreamedStoreSavesAfterItsModeOrLinksChanged) {
    const std::string large(65 * 1024 * 1024, 'z');
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a backup linked to the store file" : "the store file's mode changed");
        freshDirectory();
        writeStoreFile("rs_1", testsupport::StoreFileBytes(u"a", 1, 3, 1000).record(1, large).bytes());
        JavaPtr<RecordStore> a = RecordStore::openRecordStore(jstr("a"), false);
        a->addRecord(byteArray("two"), 0, 3);
        if (link) {
            std::filesystem::create_hard_link(storeDirectory() / "rs_1", storeDirectory() / "backup");
        } else {
            std::filesystem::permissions(storeDirectory() / "rs_1", std::filesystem::perms::owner_read |
                                                                        std::filesystem::perms::owner_write);
        }
        EXPECT_NO_THROW(a->addRecord(byteArray("three"), 0, 5));
        a->closeRecordStore();
        RecordStore::tidyUp();
        a = RecordStore::openRecordStore(jstr("a"), false);
        EXPECT_EQ(a->getNumRecords(), 3) << "the answer saved after the change is lost";
        a->closeRecordStore();
        std::filesystem::remove(storeDirectory() / "backup");
    }
}

// A store saved through the streams keeps its previous version like any other, beside another store's
// kept file: the next save writes over it whatever the sizes (shrinking below the streamed size and
// growing past it again), and each store reads only its own records.
TEST_F(KeptFiles, AStreamedStoreWritesOverItsKeptFileBesideAnotherStores) {
    const std::string large(65 * 1024 * 1024, 'z');
    writeStoreFile("rs_1",
                   testsupport::StoreFileBytes(u"a", 1, 3, 1000).record(1, large).record(2, "two").bytes());
    JavaPtr<RecordStore> b = RecordStore::openRecordStore(jstr("b"), true);
    b->addRecord(byteArray("b1"), 0, 2);
    JavaPtr<RecordStore> a = RecordStore::openRecordStore(jstr("a"), false);
    a->addRecord(byteArray("three"), 0, 5);
    b->addRecord(byteArray("b2"), 0, 2);
    a->addRecord(byteArray("four"), 0, 4);
    a->deleteRecord(1);
    EXPECT_LT(a->getSize(), 1024) << "the large version's bytes stayed behind the shrunk store";
    EXPECT_TRUE(a->recordsAreWhole());
    a->addRecord(byteArray("five"), 0, 4);
    a->setRecord(2, byteArray(large + "!"), 0, static_cast<int>(large.size()) + 1);
    a->addRecord(byteArray("six"), 0, 3);
    b->addRecord(byteArray("b3"), 0, 2);
    a->closeRecordStore();
    b->closeRecordStore();
    RecordStore::tidyUp();
    EXPECT_EQ(files(), (std::vector<std::string>{"rs_1", "rs_2"}));
    a = RecordStore::openRecordStore(jstr("a"), false);
    b = RecordStore::openRecordStore(jstr("b"), false);
    EXPECT_TRUE(a->recordsAreWhole());
    const JavaPtr<JArray<int>> ids = a->getRecordIDs();
    EXPECT_EQ(std::vector<int>(ids->data, ids->data + ids->length), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(a->getRecordSize(2), static_cast<int>(large.size()) + 1);
    EXPECT_EQ(bytesIn(a->getRecord(5)), "five");
    EXPECT_EQ(bytesIn(a->getRecord(6)), "six");
    EXPECT_EQ(b->getNumRecords(), 3);
    EXPECT_EQ(bytesIn(b->getRecord(3)), "b3");
}

}  // namespace
