// Opening, creating, closing, deleting and listing stores, the registry of store objects, the
// exceptions, and the refusal of a second process on the same data directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "library/FileSystem.h"
#include "rms/InvalidRecordIDException.h"
#include "rms/RecordComparator.h"
#include "rms/RecordEnumeration.h"
#include "rms/RecordFilter.h"
#include "rms/RecordListener.h"
#include "rms/RecordStore.h"
#include "rms/RecordStoreException.h"
#include "rms/RecordStoreFullException.h"
#include "rms/RecordStoreNotFoundException.h"
#include "rms/RecordStoreNotOpenException.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/NullPointerException.h"
#include "tests/rms/StoreFiles.h"
#include "tests/support/ClassRegistry.h"
#include "tests/support/FileOperationFaults.h"

using namespace javax::microedition::rms;
using java::lang::String;
using testsupport::FileOperationFaults;
using testsupport::jstr;
using testsupport::narrow;
using testsupport::narrowAll;
using testsupport::StoreFileBytes;
using testsupport::unitString;

// Registers the store, exception, listener, enumeration, filter and comparator classes with the
// test class registry before any test runs.
QUILL_REGISTER_CLASSES(RecordStore, RecordStoreException, RecordStoreFullException,
                       RecordStoreNotFoundException, RecordStoreNotOpenException, InvalidRecordIDException,
                       RecordListener, RecordEnumeration, RecordFilter, RecordComparator);

namespace {

// Gives these tests the store fixture's helpers (files, storeFile, writeStoreFile, data) with no
// additions of its own.
class Stores : public testsupport::StoreFixture {};

// Throws a default-constructed Thrown and catches it as the base RecordStoreException. If Thrown
// did not derive from it, the exception would escape and fail the calling test. The caught object
// must carry no message and report Thrown's own class name, not the base's.
template <class Thrown>
void expectCaughtAsRecordStoreException() {
    try {
        throw Thrown();
    } catch (RecordStoreException& caught) {
        EXPECT_EQ(caught.getMessage(), nullptr);
        EXPECT_STREQ(caught.getClassTypeName(), Thrown::TESLclassName);
        return;
    }
}

// The class type IDs are fixed literals. Changing how any of these classes computes its ID makes
// this test fail.
TEST(RecordStoreClasses, IdsNamesAndCasts) {
    EXPECT_EQ(RecordStore::TESLclassTypeID, 1921408126);
    EXPECT_EQ(RecordStoreException::TESLclassTypeID, 1959313777);
    EXPECT_EQ(RecordStoreFullException::TESLclassTypeID, -1575629150);
    EXPECT_EQ(RecordStoreNotFoundException::TESLclassTypeID, 1494475714);
    EXPECT_EQ(RecordStoreNotOpenException::TESLclassTypeID, -324004432);
    EXPECT_EQ(InvalidRecordIDException::TESLclassTypeID, 1326843038);
    EXPECT_EQ(RecordEnumeration::TESLclassTypeID, 414352420);
    EXPECT_EQ(RecordListener::TESLclassTypeID, 1269424119);
    // RSMAGIC must equal the four characters packed with the first in the top byte.
    EXPECT_EQ(RecordStore::RSMAGIC, ('t' << 24) | ('s' << 16) | ('s' << 8) | 'f');

    expectCaughtAsRecordStoreException<RecordStoreException>();
    expectCaughtAsRecordStoreException<RecordStoreFullException>();
    expectCaughtAsRecordStoreException<RecordStoreNotFoundException>();
    expectCaughtAsRecordStoreException<RecordStoreNotOpenException>();
    expectCaughtAsRecordStoreException<InvalidRecordIDException>();

    RecordStoreNotOpenException notOpen;
    // castAsTypeID answers null for a sibling type and the object itself for each ancestor.
    EXPECT_EQ(notOpen.castAsTypeID(RecordStoreFullException::TESLclassTypeID), nullptr);
    EXPECT_EQ(notOpen.castAsTypeID(java::lang::Object::TESLclassTypeID), &notOpen);
    EXPECT_EQ(notOpen.castAsTypeID(RecordStoreException::TESLclassTypeID), &notOpen);
    EXPECT_EQ(notOpen.castAsTypeID(java::lang::Exception::TESLclassTypeID), &notOpen);
    // The Smart base is compared through static_cast because, with several bases, its subobject
    // address need not equal the object's.
    EXPECT_EQ(notOpen.castAsTypeID(java::lang::Smart::TESLclassTypeID),
              static_cast<java::lang::Smart*>(&notOpen));
    // A message given at construction is kept and returned by getMessage.
    JavaPtr<RecordStoreFullException> full = jnew<RecordStoreFullException>(jstr("kept"));
    EXPECT_EQ(narrow(full->getMessage()), "kept");
}

// Both open overloads, without creation, report a missing store as not found.
TEST_F(Stores, OpeningWithoutCreationNeedsAStore) {
    EXPECT_THROW(RecordStore::openRecordStore(jstr("missing"), false), RecordStoreNotFoundException);
    EXPECT_THROW(RecordStore::openRecordStore(jstr("missing"), jstr("vendor"), jstr("suite")),
                 RecordStoreNotFoundException);
    // The failed opens must not have left any file behind.
    EXPECT_TRUE(files().empty());
    JavaPtr<RecordStore> first = RecordStore::openRecordStore(jstr("one"), true);
    JavaPtr<RecordStore> second =
        RecordStore::openRecordStore(jstr("two"), true, RecordStore::AUTHMODE_ANY, true);
    // Store files are numbered in creation order from rs_1.
    EXPECT_EQ(files(), (std::vector<std::string>{"rs_1", "rs_2"}));
    EXPECT_EQ(narrow(first->getName()), "one");
    EXPECT_EQ(first->getVersion(), 0);
    EXPECT_EQ(first->getNextRecordID(), 1);
    // The sizes asserted here and below agree with 28 bytes plus two per name unit. "one" gives 28
    // + 6 = 34, "s" gives 30, and a 32-unit name gives 28 + 64 = 92.
    EXPECT_EQ(first->getSize(), 28 + 6);
    EXPECT_EQ(second->getSizeAvailable(), 0);
    // Changing the mode leaves the file at the same 34 bytes a three-unit name gives.
    second->setMode(RecordStore::AUTHMODE_PRIVATE, false);
    EXPECT_EQ(storeFile("rs_2").size(), 34u);
}

TEST_F(Stores, TheRegistryAnswersOneObjectPerNameAndOneCloseClosesIt) {
    JavaPtr<RecordStore> a = RecordStore::openRecordStore(jstr("s"), true);
    JavaPtr<RecordStore> b = RecordStore::openRecordStore(jstr("s"), false);
    // A second open of a registered name returns the very same object, not a copy.
    EXPECT_EQ(a, b);
    // For a registered name the call answers 0; for an unknown spelling it answers -1.
    EXPECT_EQ(RecordStore::recordStoreIsReferenced(jstr("s")), 0);
    EXPECT_EQ(RecordStore::recordStoreIsReferenced(jstr("S")), -1) << "names are case-sensitive";
    // Both handles are one object, so this single close closes it for b too. A second close is
    // then refused as not open.
    a->closeRecordStore();
    EXPECT_THROW(b->closeRecordStore(), RecordStoreNotOpenException);
    EXPECT_THROW(b->getNextRecordID(), RecordStoreNotOpenException);
    EXPECT_EQ(narrow(b->getName()), "s") << "the plain accessors answer when closed";
    EXPECT_EQ(b->getSize(), 30);

    // Reopening answers the same object as it stood: the file is not read again.
    const long long made = a->getLastModified();
    // Rewrites the file with version 41, last-modified 5 and next ID 99 while the object stays
    // registered. The reopen below must ignore these values.
    writeStoreFile("rs_1", StoreFileBytes(u"s", 1, 41, 5, 99).bytes());
    JavaPtr<RecordStore> c = RecordStore::openRecordStore(jstr("s"), false);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->getVersion(), 0);
    EXPECT_EQ(c->getLastModified(), made);
    EXPECT_EQ(c->getNextRecordID(), 1);

    // tidyUp empties the registry, so the next open reads the file and sees 41 and 99.
    RecordStore::tidyUp();
    JavaPtr<RecordStore> fresh = RecordStore::openRecordStore(jstr("s"), false);
    EXPECT_NE(fresh, a) << "after the tear-down the store is loaded anew";
    EXPECT_EQ(fresh->getVersion(), 41);
    EXPECT_EQ(fresh->getNextRecordID(), 99);
}

// Only the valid 32-unit name creates a file, so rs_1 is the one file at the end.
TEST_F(Stores, NamesAreOneToThirtyTwoUnitsWithoutNul) {
    const std::u16string longest(32, u'x');
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(unitString(longest), true);
    store->closeRecordStore();
    RecordStore::tidyUp();
    EXPECT_EQ(RecordStore::openRecordStore(unitString(longest), false)->getSize(), 26 + 66);
    // The three refused names are 33 units, empty, and one with an embedded NUL. Streaming the
    // size into the failure message tells which case failed.
    for (const std::u16string& bad : {std::u16string(33, u'x'), std::u16string(), std::u16string(u"a\0b", 3)})
        EXPECT_THROW(RecordStore::openRecordStore(unitString(bad), true),
                     java::lang::IllegalArgumentException)
            << bad.size();
    // A null name is refused with NullPointerException rather than IllegalArgumentException.
    EXPECT_THROW(RecordStore::openRecordStore(JavaPtr<String>(), true), java::lang::NullPointerException);
    EXPECT_EQ(files(), std::vector<std::string>{"rs_1"});
}

TEST_F(Stores, ADamagedHeaderIsRefusedAndLeftAsItWas) {
    std::string damaged = StoreFileBytes(u"s", 1, 3, 1000, 4).bytes();
    // Flipping one bit of byte 9 damages the header without changing the file's length.
    damaged[9] ^= 1;  // the version
    writeStoreFile("rs_1", damaged);
    // A damaged header is reported as a full store, with or without creation. The store is not
    // registered and the file is left byte for byte as it was.
    EXPECT_THROW(RecordStore::openRecordStore(jstr("s"), false), RecordStoreFullException);
    EXPECT_THROW(RecordStore::openRecordStore(jstr("s"), true), RecordStoreFullException);
    EXPECT_EQ(RecordStore::recordStoreIsReferenced(jstr("s")), -1);
    EXPECT_EQ(storeFile("rs_1"), damaged);
    EXPECT_EQ(files(), std::vector<std::string>{"rs_1"});
    // Deleting still works on the damaged file and removes it.
    RecordStore::deleteRecordStore(jstr("s"));
    EXPECT_TRUE(files().empty());
}

TEST_F(Stores, DeletingNeedsAClosedStoreAndFreesItsName) {
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("s"), true);
    // Deleting an open store is refused with the base exception and leaves its file.
    EXPECT_THROW(RecordStore::deleteRecordStore(jstr("s")), RecordStoreException);
    EXPECT_EQ(files(), std::vector<std::string>{"rs_1"});
    store->closeRecordStore();
    RecordStore::deleteRecordStore(jstr("s"));
    EXPECT_TRUE(files().empty());
    // Deletion marks the object itself, so any handle still held refuses every further use as not
    // open.
    EXPECT_TRUE(store->isDeleted);
    EXPECT_THROW(store->getNextRecordID(), RecordStoreNotOpenException);
    EXPECT_THROW(store->closeRecordStore(), RecordStoreNotOpenException);
    EXPECT_THROW(RecordStore::deleteRecordStore(jstr("s")), RecordStoreNotFoundException);
    EXPECT_THROW(RecordStore::openRecordStore(jstr("s"), false), RecordStoreNotFoundException);
    JavaPtr<RecordStore> again = RecordStore::openRecordStore(jstr("s"), true);
    EXPECT_NE(again, store);
    // The freed rs_1 is the lowest free number, so the new store takes it.
    EXPECT_EQ(narrow(again->fileName), "rs_1") << "the number of a deleted store is free again";
    // Deleting a null name reports not found rather than a null pointer.
    EXPECT_THROW(RecordStore::deleteRecordStore(JavaPtr<String>()), RecordStoreNotFoundException);
}

TEST_F(Stores, DeletingAStoreWhoseFileWentDropsTheObjectAndReportsNotFound) {
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("s"), true);
    store->closeRecordStore();
    // Removes the file behind the registry's back. Deleting then reports not found and also drops
    // the registered object.
    std::filesystem::remove(data() / "rs_1");
    EXPECT_THROW(RecordStore::deleteRecordStore(jstr("s")), RecordStoreNotFoundException);
    EXPECT_EQ(RecordStore::recordStoreIsReferenced(jstr("s")), -1);
}

// Two rs_N files and two temporary files all carry the name "s".
TEST_F(Stores, DeletingRemovesEveryFileCarryingTheName) {
    writeStoreFile("rs_1", StoreFileBytes(u"s").record(1, "first").bytes());
    writeStoreFile("rs_2", StoreFileBytes(u"other").bytes());
    writeStoreFile("rs_3", StoreFileBytes(u"s").record(1, "duplicate").bytes());
    writeStoreFile("rs_tmp0", StoreFileBytes(u"s").record(1, "leftover").bytes());
    writeStoreFile("rs_tmp1", StoreFileBytes(u"s").bytes());
    // The listing reads only rs_N files, in number order, duplicates included. The temporary
    // files' names are not listed.
    EXPECT_EQ(narrowAll(RecordStore::listRecordStores()), (std::vector<std::string>{"s", "other", "s"}));
    // One delete removes every file whose header carries the name, temporary ones included.
    RecordStore::deleteRecordStore(jstr("s"));
    EXPECT_EQ(files(), std::vector<std::string>{"rs_2"});
    EXPECT_THROW(RecordStore::openRecordStore(jstr("s"), false), RecordStoreNotFoundException)
        << "no leftover file brings the store back";
}

TEST_F(Stores, AFailedRemovalLeavesTheStoreAsItWas) {
    writeStoreFile("rs_1", StoreFileBytes(u"s").record(1, "kept").bytes());
    writeStoreFile("rs_tmp0", StoreFileBytes(u"s").record(1, "older").bytes());
    // First every unlink fails, then every fsync. Each run must throw rather than report success.
    for (bool failTheSync : {false, true}) {
        FileOperationFaults faults;
        if (failTheSync)
            faults.failEvery(FileOperationFaults::Kind::Fsync, EIO);
        else
            faults.failEvery(FileOperationFaults::Kind::Unlink, EIO);
        EXPECT_THROW(RecordStore::deleteRecordStore(jstr("s")), RecordStoreException);
    }
    // The temporary copy goes first; the file the store lives in is still there.
    EXPECT_EQ(files(), std::vector<std::string>{"rs_1"});
    EXPECT_EQ(narrow(RecordStore::openRecordStore(jstr("s"), false)->fileName), "rs_1");
}

// File-system errors must surface as exceptions, never be mistaken for an absent store.
TEST_F(Stores, WhatCannotBeReadIsNotTakenForMissing) {
    writeStoreFile("rs_1", StoreFileBytes(u"s").bytes());
    writeStoreFile("rs_2", StoreFileBytes(u"t").bytes());
    using Kind = FileOperationFaults::Kind;
    for (Kind kind : {Kind::List, Kind::Open}) {
        FileOperationFaults faults;
        faults.failEvery(kind, EIO);
        // With listing or opening failing, creation refuses instead of making a new file. Deleting
        // refuses instead of reporting not found.
        EXPECT_THROW(RecordStore::openRecordStore(jstr("s"), true), RecordStoreException);
        EXPECT_THROW(RecordStore::deleteRecordStore(jstr("t")), RecordStoreException);
        // Listing answers an empty array instead of throwing.
        EXPECT_EQ(RecordStore::listRecordStores()->length, 0);
    }
    {
        // One store file that cannot be read: the other may be the store wanted.
        FileOperationFaults faults;
        // Fails only the file call numbered 1, so one of the two store files cannot be read.
        faults.failAt(1, EIO);
        EXPECT_THROW(RecordStore::deleteRecordStore(jstr("t")), RecordStoreException);
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"rs_1", "rs_2"})) << "nothing made, nothing removed";
    EXPECT_EQ(narrowAll(RecordStore::listRecordStores()), (std::vector<std::string>{"s", "t"}));
}

TEST_F(Stores, ACreationThatCannotBeWrittenLeavesNoFile) {
    using Kind = FileOperationFaults::Kind;
    for (Kind kind : {Kind::Open, Kind::Write, Kind::Fsync, Kind::Close}) {
        {
            // The faults object lives only inside this block. The checks after it then run without
            // injected failures.
            FileOperationFaults faults;
            faults.failEvery(kind, ENOSPC);
            // Each failure kind during creation is reported as a full store. It leaves neither a
            // file nor a registered object.
            EXPECT_THROW(RecordStore::openRecordStore(jstr("s"), true), RecordStoreFullException)
                << static_cast<int>(kind);
        }
        EXPECT_TRUE(files().empty()) << static_cast<int>(kind);
        EXPECT_EQ(RecordStore::recordStoreIsReferenced(jstr("s")), -1);
    }
    // Numbers taken by something else are passed over, never emptied.
    std::filesystem::create_directories(data() / "rs_1");
    // A directory, a FIFO and a non-store file take rs_1 to rs_3. Creation must skip all three and
    // must not truncate rs_3.
    ASSERT_EQ(mkfifo((data() / "rs_2").c_str(), 0600), 0);
    testsupport::writeTextFile(data() / "rs_3", "not a store");
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("s"), true);
    EXPECT_EQ(narrow(store->fileName), "rs_4");
    EXPECT_EQ(storeFile("rs_3"), "not a store");
}

TEST_F(Stores, ATemporaryFileStandsInForAMissingStoreFile) {
    writeStoreFile("rs_5", StoreFileBytes(u"s").record(1, "in the store file").bytes());
    writeStoreFile("rs_tmp0", StoreFileBytes(u"s").record(1, "in the temporary file").bytes());
    // While rs_5 exists, its bytes win over the temporary file carrying the same name.
    EXPECT_EQ(narrow(RecordStore::openRecordStore(jstr("s"), false)->fileName), "rs_5");
    // tidyUp forces the next open to scan the directory again. Only then, with rs_5 gone, does
    // rs_tmp0 serve as the store's file.
    RecordStore::tidyUp();
    std::filesystem::remove(data() / "rs_5");
    EXPECT_EQ(narrow(RecordStore::openRecordStore(jstr("s"), false)->fileName), "rs_tmp0");
}

// A child process opens a store and holds the directory while this one tries; the child's lock goes
// with it.
TEST_F(Stores, ASecondProcessOnTheSameDirectoryIsRefused) {
    testsupport::NoHangGuard guard(60);
    // Empties the registry before the fork. The child then starts with nothing cached, and the
    // parent's later opens go to the directory.
    RecordStore::tidyUp();
    // ready carries the child's status byte to the parent; release tells the child when it may
    // exit and give up its hold.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports '0' if its create succeeded, then blocks on release. _exit ends it without
    // running the test framework's teardown; codes 2 and 3 mark pipe failures.
    if (child == 0) {
        int status = 0;
        try {
            RecordStore::openRecordStore(jstr("shared"), true);
        } catch (...) {
            status = 1;
        }
        char byte = static_cast<char>('0' + status);
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        if (read(release[0], &byte, 1) != 1) _exit(3);
        _exit(status);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, '0');
    // While the child holds the directory, every kind of access is refused with the base
    // exception. That covers opening its store, creating another and deleting.
    EXPECT_THROW(RecordStore::openRecordStore(jstr("shared"), false), RecordStoreException);
    EXPECT_THROW(RecordStore::openRecordStore(jstr("mine"), true), RecordStoreException);
    EXPECT_THROW(RecordStore::deleteRecordStore(jstr("shared")), RecordStoreException);
    ASSERT_EQ(write(release[1], &byte, 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit status 0 means the child's own create succeeded and both pipe transfers worked.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Closes all four ends, including the ones this process never used.
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
    // The child's exit releases its hold. This process then finds the rs_1 the child made and
    // creates nothing more.
    EXPECT_EQ(narrow(RecordStore::openRecordStore(jstr("shared"), false)->fileName), "rs_1");
    EXPECT_EQ(files(), std::vector<std::string>{"rs_1"});
}

}  // namespace

// An application that keeps its store open while another program puts another copy of the store in
// place: the change that meets the copy is refused as a changed store (not a full one), writes nothing
// over it, and the next change goes on from the copy, its records kept.
TEST_F(Stores, AChangeRefusedByAnotherProgramsCopyIsNoFullStoreAndTheNextStartsFromTheCopy) {
    // Builds a one-byte record holding value.
    auto record = [](signed char value) {
        auto bytes = jnewArray<signed char>(1);
        bytes->data[0] = value;
        return bytes;
    };
    JavaPtr<RecordStore> store = RecordStore::openRecordStore(jstr("progress"), true);
    store->addRecord(record(1), 0, 1);
    store->addRecord(record(2), 0, 1);
    const std::filesystem::path file = storeDirectory() / "rs_1";
    // Snapshots the file while it holds records 1 and 2 with next ID 3, before record 3 is added.
    const std::string copy = testsupport::readTextFile(file);
    store->addRecord(record(3), 0, 1);
    // The copy, as another program puts it back: renamed over the store's file.
    testsupport::writeTextFile(storeDirectory() / "copy", copy);
    // The rename puts a new file in place of the one the store last wrote.
    std::filesystem::rename(storeDirectory() / "copy", file);
    bool refusedAsChanged = false;
    try {
        // The refusal must be the base exception, never RecordStoreFullException.
        store->addRecord(record(4), 0, 1);
    } catch (RecordStoreFullException&) {
        ADD_FAILURE() << "refused as a full store";
    } catch (RecordStoreException&) {
        refusedAsChanged = true;
    }
    EXPECT_TRUE(refusedAsChanged);
    // The refused change wrote nothing over the copy.
    EXPECT_EQ(testsupport::readTextFile(file), copy);
    // The next change starts from the copy, which has next ID 3. Record 3, added before the copy
    // went back, is gone, so the new record takes ID 3 and the store holds three records.
    const int id = store->addRecord(record(5), 0, 1);
    EXPECT_EQ(id, 3) << "the copy gave out ids 1 and 2";
    EXPECT_EQ(store->getNumRecords(), 3);
    EXPECT_EQ(store->getRecord(3)->data[0], 5);
    store->closeRecordStore();
}
