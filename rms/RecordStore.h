// javax.microedition.rms.RecordStore: named stores of numbered byte records, one file per store in the
// data directory. A file ("rs_" + number) holds a checksummed header with the store's name, then the
// records in the order they were added; every change rewrites the whole file into a new one that
// replaces the old in one rename. Every operation runs under one process-wide lock, never held while
// application code (listeners, filters) runs, and the data directory is locked against a second
// process at the first open. The file work lives in RecordStoreFile.cpp, the registry of open stores
// in RecordStoreRegistry.cpp.
#pragma once

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/files/RegularFiles.h"
#include "rms/StoreFileHeader.h"
#include "runtime/JArray.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace java::io {
class DataInputStream;
class FileInputStream;
class FileOutputStream;
}  // namespace java::io

namespace javax::microedition::rms {

class RecordComparator;
class RecordEnumeration;
class RecordFilter;
class RecordListener;
class RecordStore;

// The record checksum: recordID + d[0] 31 + d[1] 31^2 + ... over the signed bytes, wrapping in 32 bits.
int getRecordChunkCRC(int recordID, const JavaPtr<JArray<signed char>>& data);
int getRecordChunkCRC(int recordID, const signed char* bytes, int count);
// The offset in the file of the first chunk with that id whose checksum holds, with its bytes in data;
// -1 when there is none. Chunks with other ids are passed over whatever their checksums.
int getRecordInternal(const JavaPtr<::java::io::FileInputStream>& file, int recordID,
                      JavaPtr<JArray<signed char>>& data, RecordStore& store);

class RecordStore : public ::java::lang::Object {
    TESL_CLASS(RecordStore, "javax.microedition.rms.RecordStore", ::java::lang::Object)
public:
    using StringArray = JArray<JavaPtr<::java::lang::String>>;

    static constexpr int RSMAGIC = 0x74737366;  // "tssf"
    static constexpr int RS_FORMAT_VERSION = 1;
    static constexpr int AUTHMODE_PRIVATE = 0;
    static constexpr int AUTHMODE_ANY = 1;
    static constexpr int MAX_NAME_LENGTH = 32;

    RecordStore() noexcept {}
    // Creates the file of a new store (exists false) or loads the header of fileName; isValid says
    // whether that worked.
    RecordStore(const JavaPtr<::java::lang::String>& name, bool exists,
                const JavaPtr<::java::lang::String>& fileName);
    ~RecordStore() override = default;

    RecordStore* TESLinvokeconstructor() {
        Object::TESLinvokeconstructor();
        return this;
    }

    // How a rewrite of the store file went: Failed leaves the old file as it was; NotDurable means the
    // new file is in place but the directory could not be synced, so a power loss may bring back the old.
    enum class Rewrite { Failed, NotDurable, Done };

    // A slice outside data throws ArrayIndexOutOfBoundsException (null data is an empty record when
    // numBytes is 0, NullPointerException otherwise). RecordStoreFullException when the ids are used up
    // or the file cannot be rewritten; then nothing has changed, unless the new file is in place but
    // could not be made durable, which the listeners hear of. RecordStoreException when another
    // program wrote the file since this store read it: nothing is written over it, and the next change
    // starts from that file.
    virtual int addRecord(const JavaPtr<JArray<signed char>>& data, int offset, int numBytes);
    virtual void addRecordListener(const JavaPtr<RecordListener>& listener);
    virtual void closeRecordStore();
    // A record whose checksum fails is deleted (or replaced, by setRecord) all the same.
    virtual void deleteRecord(int recordId);
    virtual JavaPtr<RecordEnumeration> enumerateRecords(const JavaPtr<RecordFilter>& filter,
                                                        const JavaPtr<RecordComparator>& comparator,
                                                        bool keepUpdated);
    virtual long long getLastModified();
    virtual JavaPtr<::java::lang::String> getName();
    virtual int getNextRecordID();
    virtual int getNumRecords();
    // InvalidRecordIDException also for a record whose checksum fails; RecordStoreException when the
    // store file cannot be read.
    virtual JavaPtr<JArray<signed char>> getRecord(int recordId);
    virtual int getRecord(int recordId, const JavaPtr<JArray<signed char>>& buffer, int offset);
    virtual int getRecordSize(int recordId);
    virtual int getSize();
    virtual int getSizeAvailable();
    virtual int getVersion();
    virtual void removeRecordListener(const JavaPtr<RecordListener>& listener);
    virtual void setMode(int authmode, bool writable);
    virtual void setRecord(int recordId, const JavaPtr<JArray<signed char>>& newData, int offset,
                           int numBytes);

    // Names are 1 to 32 units without U+0000: IllegalArgumentException otherwise (NullPointerException
    // for null). RecordStoreException when the data directory cannot be listed or is locked by another
    // process.
    static JavaPtr<RecordStore> openRecordStore(const JavaPtr<::java::lang::String>& recordStoreName,
                                                bool createIfNecessary);
    static JavaPtr<RecordStore> openRecordStore(const JavaPtr<::java::lang::String>& recordStoreName,
                                                bool createIfNecessary, int authmode, bool writable);
    static JavaPtr<RecordStore> openRecordStore(const JavaPtr<::java::lang::String>& recordStoreName,
                                                const JavaPtr<::java::lang::String>& vendorName,
                                                const JavaPtr<::java::lang::String>& suiteName);
    // Removes every file carrying the name; RecordStoreException when one cannot be removed (the store
    // then stays as it was found).
    static void deleteRecordStore(const JavaPtr<::java::lang::String>& recordStoreName);
    // Empty when there are none or the directory cannot be listed; without the files that cannot be read.
    static JavaPtr<StringArray> listRecordStores();
    static int recordStoreIsReferenced(const JavaPtr<::java::lang::String>& recordStoreName);
    // Moves the file of a store that is damaged (its header, or its records: see recordsAreWhole) to a
    // name of its own that says so (the file name and ".damaged", then a number when that is taken),
    // where no scan looks: the bytes are kept for whoever wants them. A closed store object of the
    // name leaves the registry with it. Answers that name; null, touching nothing, when the file reads
    // whole and sound or there is no such file. RecordStoreException when the file cannot be read or
    // moved, or the store is open.
    static JavaPtr<::java::lang::String> setAsideDamagedStore(
        const JavaPtr<::java::lang::String>& recordStoreName);
    // The same for a store read whole and sound whose records the application cannot use: its file
    // moves whatever it holds. Null when there is no such file.
    static JavaPtr<::java::lang::String> setAsideUnusableStore(
        const JavaPtr<::java::lang::String>& recordStoreName);
    // Moves aside, as above, every regular store file ("rs_" and a number) of the data directory that
    // is not empty and, read whole, is no store (magic, format or name) or a store whose header fails
    // its checksum under the name it carries: such a file may be any store's, its name among what is
    // damaged. Answers the new names. RecordStoreException when the directory cannot be listed or such
    // a file cannot be read or moved (what was moved by then stays moved).
    static JavaPtr<StringArray> setAsideUnnamedStoreFiles();
    // A file of the data directory that could be a store, as one reading saw it: its bytes, read whole
    // (only the head of a file too large to hold), and what its header says.
    struct FileReading {
        JavaPtr<::java::lang::String> fileName;
        bool temporary = false;
        // There, but it could not be read; the reason is noted (platform/files/FileOperations.h).
        bool unreadable = false;
        // False when image holds only the head of the file.
        bool whole = false;
        JavaPtr<JArray<signed char>> image;
        // "" when the file is no store: magic, format or name (as the header scan reads them).
        JavaPtr<::java::lang::String> storeName;
        StoreFileHeader header;
        // The header's fields (of a known format) all lay in the file.
        bool headerWhole = false;
        // Which file was read, and in what state (known when it was read whole or in part).
        platform::FileStamp stamp;
    };
    // Every file of the data directory that could be a store, each read once, in the scan's order:
    // regular files, then temporary ones.
    struct DirectoryReading {
        bool listed = false;
        std::vector<FileReading> files;
        // The directory was listed and every file read.
        bool complete() const;
        // The file the scan takes for the store of that name (a temporary file only when no regular
        // file carries it); null when there is none.
        const FileReading* storeFile(const JavaPtr<::java::lang::String>& storeName) const;
        // The same files with the same bytes: what is decided from one is decided from the other.
        bool sameAs(const DirectoryReading& other) const;
    };
    // One reading of the data directory's store files. A read that fails is asked again by itself
    // after short waits. RecordStoreException when the directory is locked by another process.
    static DirectoryReading readStoreFiles();
    // The records of a store file read whole, in file order, when its header's checksum holds under
    // the name it carries and its records are whole (recordsAreWhole); null otherwise.
    static JavaPtr<JArray<JavaPtr<JArray<signed char>>>> recordsOf(const FileReading& file);
    // Puts a closed store object for a sound store file just read (recordsOf answered its records) in
    // the registry, unless one of its name is there, so that the store's next opening reads nothing
    // again: a change then starts from what was read. Nothing happens when the registry cannot grow.
    static void registerStoreRead(const FileReading& file);
    // Moves that file aside as setAsideDamagedStore does, without reading it again: for a caller that
    // read it twice and saw the same damage both times. A closed store object living in it leaves the
    // registry. RecordStoreException when it cannot be moved or its store is open.
    static JavaPtr<::java::lang::String> setAsideStoreFile(const JavaPtr<::java::lang::String>& fileName);
    // What one decision on a store's files found: the store read (its records), no file of it, its file
    // damaged or a store file empty (files names them, as it does files not yet settled), the files
    // unreadable, or changing under two readings (or not yet settled: see settlingNs). With Read, beside
    // the file read: older names the sound files of the same store written before it (the header's
    // lastModified, then its version), duplicates those holding its very bytes, and damagedCopies those of
    // its name that are damaged; the caller sets them aside (setAsideOlderStoreFile, setAsideStoreFile).
    enum class Found { Read, Missing, Damaged, Empty, Unreadable, Changed };
    struct StoreDecision {
        Found found = Found::Unreadable;
        JavaPtr<JArray<JavaPtr<JArray<signed char>>>> records;
        JavaPtr<StringArray> files;
        JavaPtr<StringArray> older;
        JavaPtr<StringArray> duplicates;
        JavaPtr<StringArray> damagedCopies;
        // With Read, the file read.
        JavaPtr<::java::lang::String> fileRead;
        // With Damaged, those of files that are no store at all (neither the magic, as far as they
        // reach, nor a name of ownNames where a header puts it): another program's files, not damage.
        JavaPtr<StringArray> notStores;
        // With Missing, the store file names held by a folder or another non-file: a store may have
        // stood there.
        JavaPtr<StringArray> notFiles;
        // With Unreadable or Changed, the errno of the call that failed (or a code of
        // platform/files/FileOperations.h), 0 when none is known: kStillWritten when a file's time
        // moved between the two readings, kJustWritten or kDatedAhead when they agree on files
        // not yet settled.
        int error = 0;
        // With Changed for files not yet settled (files names them), how long until the last has.
        long long settlesInNs = 0;
    };
    // Reads the data directory and decides what it holds of the store storeName. Damage, an empty file
    // and a store of no records are decided only when a second whole reading sees the same files in the
    // same state; "missing" only from a listing that ended without an error and files that all read.
    // A store found is registered (registerStoreRead), so that the next change starts from this reading;
    // a store not found is noted as such, so that a change never writes over a file of it that turns up
    // later unread (RecordStoreException then, the reason kStoreReplaced). ownNames: the names the caller
    // writes its stores under; a store file carrying none of them, or whose header fails, is damage.
    static StoreDecision decideStore(const JavaPtr<::java::lang::String>& storeName,
                                     const std::vector<JavaPtr<::java::lang::String>>& ownNames);
    // Whether the file the store object of that name lives in is gone (removed, a folder made in its
    // place, or its folder), so
    // that its changes fail with ENOENT; false when there is no such object or it cannot be told.
    static bool storeFileRemoved(const JavaPtr<::java::lang::String>& storeName);
    // Moves a store file an earlier reading found older than another of its store to the file name and
    // suffix (then a number), kept for whoever wants it. RecordStoreException when it cannot be moved.
    static JavaPtr<::java::lang::String> setAsideOlderStoreFile(const JavaPtr<::java::lang::String>& fileName,
                                                                const char* suffix = ".older");
    // A store file last written less than settlingNs before now (fileClockNs, in ns since the epoch as
    // file times are) may be one another program is still writing: its damage or emptiness decides
    // nothing yet. Tests put their own; set while no other thread works on stores.
    static std::atomic<long long (*)()> fileClockNs;
    static std::atomic<long long> settlingNs;
    static constexpr long long kSettlingNs = 2'000'000'000LL;
    // Grows the registry's pointer array: std::realloc, or a test's that fails.
    static void* (*registryAllocator)(void* block, size_t bytes);
    // Drops every store object and lets go of the directory lock. Tear-down only.
    static void tidyUp();

    // The store name in the header of that file, or "" when it is not a readable store.
    static JavaPtr<::java::lang::String> getRecordStoreName(const JavaPtr<::java::lang::String>& fileName);
    // Every store file and the name in its header, regular files first, then temporary files of names
    // not seen yet. False when the lists may be short: the directory could not be listed, or a file
    // that could be a store could not be read.
    static bool getFilenamesAndRecordStoreNames(JavaPtr<StringArray>& fileNames,
                                                JavaPtr<StringArray>& storeNames);
    // The file the store of that name lives in, or null. Throws RecordStoreException when the scan is
    // short, since the store could be in what it missed.
    static JavaPtr<::java::lang::String> getExistingRecordFilename(
        const JavaPtr<::java::lang::String>& storeName);

    // Where a record's chunk stands in the file and what it holds.
    struct FoundRecord {
        int offset = -1;
        JavaPtr<JArray<signed char>> data;
        bool checksumHolds = false;
    };
    // The first record with that id, in file order, whose chunk lies whole in the open file; its bytes
    // are read and its checksum compared. Other chunks are passed over without reading their bytes.
    bool findRecord(const JavaPtr<::java::io::FileInputStream>& file, int recordID, FoundRecord& found);
    void seekToFirstRecord(const JavaPtr<::java::io::DataInputStream>& in);
    // The next chunk: its id and (when data is given) its bytes; false at the end of the records, at a
    // chunk that does not lie whole in the file, and for read bytes whose checksum fails.
    bool getNextRecord(const JavaPtr<::java::io::DataInputStream>& in, JavaPtr<JArray<signed char>>* data,
                       int* recordID);
    // Whether the store's file, read whole, holds what writes leave: the name's end, then records with
    // rising ids below nextRecordID, each whole and (from format version 1 on) with its checksum, up
    // to the file's end. No open check. RecordStoreException when the file cannot be read.
    bool recordsAreWhole();
    // The ids of all records in file order; no open check. RecordStoreException when the store file
    // cannot be read.
    JavaPtr<JArray<int>> getRecordIDs();
    // Tells the listeners, 0 added, 1 changed, 2 deleted, without holding the store lock; the list is
    // read again at every step, so a listener removed meanwhile is not called.
    void recordChanged(int kind, int recordID);
    // Writes a new file holding this store's file with length bytes at offset replaced by chunk (offset
    // -1 appends after the last whole record; anything unreadable after that is dropped), its header
    // carrying the next version, the time and nextRecordID, and swaps it in for the store file. The
    // new file (claimed exclusively, or the kept file of the save before) is synced before the swap,
    // the directory after it; the old file is never removed first, and is kept or goes once it is out
    // of the store's name. version and lastModified change once the new file is in place.
    static Rewrite replaceRSFileChunk(const JavaPtr<RecordStore>& store, int offset, int length,
                                      const JavaPtr<JArray<signed char>>& chunk);
    void destroy();

    // The lock every public operation of the store and its enumerations takes, once: it guards the
    // registry, every store's fields and files, and the enumerations' fields. Not recursive: what runs
    // under it calls the ...Locked helpers, and it is let go before any application code is called.
    static std::mutex& storeLock();

    JavaPtr<::java::lang::String> name;
    bool isOpen = false;
    bool isDeleted = false;
    bool isValid = false;
    long long lastModified = 0;
    int nextRecordID = 0;
    int version = 0;
    int formatVersion = 0;
    JavaPtr<::java::lang::String> fileName;
    // The store file as this process last read or wrote it. A change replaces the file only while the
    // file under fileName is still that one, with the header's version this store holds: a file another
    // program wrote since (a copy put back, a sync tool) is read before anything is written over it.
    platform::FileStamp fileStamp;
    // A digest of the whole file as this process last read or wrote it, when it had it all in hand: a
    // file whose stamp moved but whose bytes are these (its mode or links changed, the same bytes copied
    // back) is still the one this store knows.
    unsigned long long fileDigest = 0;
    bool fileDigestKnown = false;
    // The file this process last wrote, in the pieces it wrote it from: its digest is taken only when a
    // stamp moved, so that a save makes no pass over the bytes it writes.
    struct WrittenPieces {
        JavaPtr<JArray<signed char>> image;
        JavaPtr<JArray<signed char>> chunk;
        size_t position = 0;
        size_t resume = 0;
        size_t total = 0;
    };
    WrittenPieces written;
    // fileDigest, taken from the pieces written when the save kept them.
    unsigned long long lastFileDigest() const;
    // Set when a change found the file changed since: the store's next opening reads it again.
    bool replacedElsewhere = false;
    // Replaced, never changed in place, when a listener comes or goes.
    JavaPtr<JArray<JavaPtr<RecordListener>>> listeners;

private:
    static JavaPtr<::java::lang::String> setAsideStore(const JavaPtr<::java::lang::String>& recordStoreName,
                                                       bool evenWhenSound);
    friend class RecordEnumerationImpl;

    JavaPtr<JArray<signed char>> getRecordLocked(int recordId);
    JavaPtr<JArray<int>> getRecordIDsLocked();
    void addRecordListenerLocked(const JavaPtr<RecordListener>& listener);
    // The list the listener left, for the caller to drop once the lock is let go.
    JavaPtr<JArray<JavaPtr<RecordListener>>> removeRecordListenerLocked(
        const JavaPtr<RecordListener>& listener);
    // image: the store file as just read, when the caller has it.
    static Rewrite replaceRSFileChunkLocked(RecordStore& store, int offset, int length,
                                            const JavaPtr<JArray<signed char>>& chunk,
                                            JavaPtr<JArray<signed char>> image = nullptr);
    // A save's steps, in order (replaceRSFileChunkLocked): the store file read once, the new file
    // written beside it, the two swapped and what came out checked, and the file read kept or dropped.
    struct SaveRead {
        // The file whole; null when it is too large to hold (the streams then serve).
        JavaPtr<JArray<signed char>> image;
        // Its header as read, before the image's copy is patched for the new file.
        std::vector<signed char> readHead;
        // Where its last whole record ends.
        long long total = 0;
    };
    struct SaveWrite {
        // The new file's name, the name it goes under, and the file made (unknown when unread).
        JavaPtr<::java::lang::String> temporary;
        JavaPtr<::java::lang::String> target;
        platform::FileStamp made;
        // The store file and the file swapped out, as the swap (or the rename) left them.
        platform::FileStamp standing;
        platform::FileStamp swappedOut;
        StoreFileHeader header;
        WrittenPieces pieces;
    };
    // Done: the new file stands as the store, the file read out of its name (under temporary, to be
    // kept or dropped) or replaced by the rename. Refused: another program's file stands there, said.
    enum class Swap { Failed, Refused, Swapped, Renamed };
    bool readForSave(JavaPtr<JArray<signed char>> image, SaveRead& read);
    bool writeNewFile(SaveRead& read, int offset, int length, const JavaPtr<JArray<signed char>>& chunk,
                      SaveWrite& write);
    Swap swapAndCheck(const SaveRead& read, SaveWrite& write, bool& durable);
    // After a swap: the file read, now under swappedOut, is kept for the next save to write over once
    // the directory sync has made the swap lasting, and removed otherwise. Whether the sync succeeded.
    bool keepOrDrop(const JavaPtr<::java::lang::String>& swappedOut, const platform::FileStamp& out);
    // The kept file open for writing over, while it is still the very file kept, unchanged and with no
    // other name; null otherwise, and then its name goes.
    JavaPtr<::java::io::FileOutputStream> takeKeptFile(JavaPtr<::java::lang::String>& taken);
    // Removes the kept file, if it is still the one kept; the store keeps none after, unless the removal
    // failed (keptName then stays set, for the next try).
    void dropKeptFile();
    // Whether the store's file, read again now, is the one this store last read or wrote.
    bool fileReadsBackAsLastSeen() const;
    // The store's file went or was replaced: its kept file is removed if that file reads back as last
    // seen after all, else held as olderName, never written over, until the store is done with it.
    void supersedeKeptFile();
    // The store is done with its kept files (the program's end, the store leaving the registry): each is
    // removed only while the store's file reads back as last seen (olderName only once a save has been
    // made lasting since), else, still the very file kept, moved aside under its name and ".older". The
    // store keeps none after, unless a removal failed. Whether the store's file read back.
    bool letGoOfKeptFile();
    // Moves the file aside as ".older" while it is still the file stamped; otherwise leaves it be.
    void setAsideUnlessChanged(const JavaPtr<::java::lang::String>& file, const platform::FileStamp& stamp);
    // Notes ENOENT when a folder or another non-file stands under the store's file name.
    void noteNonFileInPlace() const;
    // Removes the kept file and what a removal that failed this run left; false when one may remain.
    bool removeOwnLeftovers();
    // Whether nothing stands under the name in the data directory now (a failed look is no answer).
    static bool nameIsFree(const JavaPtr<::java::lang::String>& storeFile);
    // Whether no file stands under the store's file name now: nothing, or a folder or other non-file.
    bool fileIsGone() const;
    // A change refused because the store file went: no other program's file, just none.
    bool refuseForRemovedFile();
    static JavaPtr<RecordStore> openRecordStoreLocked(const JavaPtr<::java::lang::String>& recordStoreName,
                                                      bool createIfNecessary);
    static int recordStoreIsReferencedLocked(const JavaPtr<::java::lang::String>& recordStoreName);

    void createStoreFile();
    void loadHeader();
    // Set by loadHeader when the header was read whole and is damaged.
    bool headerDamaged = false;
    // Reads an id and a length; false unless the whole chunk they announce lies in the file and (from
    // format version 1 on) the id is one the store can have given out.
    bool readChunkHead(::java::io::DataInputStream& in, int& recordID, int& length);
    // The record of that id, checksum failing or not; InvalidRecordIDException when there is none.
    // With image, the file as read for that, so that a change reads it only once.
    FoundRecord locateRecord(int recordID, JavaPtr<JArray<signed char>>* image = nullptr);

    // The file's first `wanted` bytes, or all of it when it is shorter, read in as few calls as its
    // size allows, a failing read asked again after short waits. Null unless outcome is Done.
    static JavaPtr<JArray<signed char>> readFileBytes(const JavaPtr<::java::lang::String>& fileName,
                                                      size_t wanted, platform::FileRead& outcome,
                                                      platform::FileStamp* stamp = nullptr);
    // The stamp of a store file of the data directory now; unknown when it cannot be read.
    static platform::FileStamp stampOfStoreFile(const JavaPtr<::java::lang::String>& fileName);
    // Whether the file under fileName is still the one this store last read or wrote: the header's
    // version and time in image (the whole file, when given), and its stamp, or else the very bytes.
    bool fileIsAsLastSeen(const platform::FileStamp& now, const JArray<signed char>* image) const;
    // XXH3 over the pieces in turn, as over one run of their bytes.
    static unsigned long long digestOf(std::initializer_list<std::span<const signed char>> pieces);
    // Whether the file under fileName is, at the last moment before a rewrite replaces it, still the
    // one the rewrite read: the stamp it had then (read), or else the same bytes (readHead: the header
    // as read, before the rewrite patched image's copy of it). Null image: the stamp alone.
    bool stillTheFileRead(const platform::FileStamp& read, const std::vector<signed char>& readHead,
                          const JArray<signed char>* image) const;
    // Whether the file a swap put under swappedOut (stamped out just after) is the one the rewrite read
    // (imageStamp, or else the same bytes).
    bool cameOutAsRead(const JavaPtr<::java::lang::String>& swappedOut, const platform::FileStamp& out,
                       const std::vector<signed char>& readHead, const JArray<signed char>* image) const;
    // Whether the file holds the bytes read: readHead, then image's after it.
    static bool sameBytesAs(const JavaPtr<::java::lang::String>& file,
                            const std::vector<signed char>& readHead, const JArray<signed char>* image);
    // Reads the store's file again after another program changed it: the scan finds it, its header is
    // loaded. A store whose files are all gone starts a new file.
    void reloadAfterOutsideChange();
    // Names whose store a decision found no file of (decideStore); guarded by the store lock.
    static std::vector<std::u16string>& namesSeenMissing();
    static bool seenMissingLocked(const JavaPtr<::java::lang::String>& storeName, bool forget);
    // Notes that a reading found no file of the store.
    static void registerStoreMissing(const JavaPtr<::java::lang::String>& storeName);
    // After a reading found the store (storeRead) or found none: removes what saves and creations of
    // it left, which no start reads as the store and no one else needs.
    static void removeSaveLeftovers(const JavaPtr<::java::lang::String>& storeName, bool storeRead);
    // The store file names among names that hold a folder or another non-file (or cannot be looked at).
    static JavaPtr<StringArray> storeNamesHeldByNonFiles(const JavaPtr<StringArray>& names);
    // Whether candidate is a file a save or a creation of the store storeName left: under a save's or a
    // creation's name, readable, and carrying that name (carried) or none at all.
    static bool isLeftoverOf(const JavaPtr<::java::lang::String>& candidate,
                             const JavaPtr<::java::lang::String>& storeName,
                             JavaPtr<::java::lang::String>& carried);
    // What one reading says of the store (decideStore's first step); chosen: the file read, with Read.
    static Found decideFromReading(const DirectoryReading& reading, const JavaPtr<::java::lang::String>& name,
                                   const std::vector<JavaPtr<::java::lang::String>>& ownNames,
                                   StoreDecision& decision, const FileReading*& chosen);
    // The name in a file's head as the scan reads it; "" when it is none.
    static JavaPtr<::java::lang::String> storeNameIn(const signed char* bytes, long long length,
                                                     StoreFileHeader& header, bool& headerWhole);
    // A new store's file takes the first number from 1 up under which nothing stands.
    static JavaPtr<::java::lang::String> freeStoreFileName();

    // A change reads the store file once, whole, with one read: the walks below answer on those bytes
    // exactly as the stream walks do on the file. Null when the file cannot be opened (opened false)
    // or is too large to hold at once (opened true: the stream walks then serve).
    JavaPtr<JArray<signed char>> readImage(bool& opened) const;
    // The stamp of the file as the last readImage read it.
    mutable platform::FileStamp imageStamp;
    long long firstRecordOffset(const JArray<signed char>& image) const;
    bool chunkHeadAt(const JArray<signed char>& image, long long& at, int& recordID, int& length) const;
    bool findRecordIn(const JArray<signed char>& image, int recordID, FoundRecord& found) const;
    long long readableEndOf(const JArray<signed char>& image) const;
    bool recordsWholeIn(const JArray<signed char>& image) const;
    bool recordsWholeLocked();
    // The chunk for this id and slice, checksummed as the format wants.
    JavaPtr<JArray<signed char>> buildChunk(int recordID, const JavaPtr<JArray<signed char>>& data,
                                            int offset, int numBytes) const;
    // The offset just past the last record chunk that lies whole in the file; -1 when the name does
    // not end inside it, or (unreadable then set, when given) when the file could not be read.
    long long readableEnd(bool* unreadable = nullptr);
    long long readableEndOver(const JavaPtr<::java::io::FileInputStream>& file);
    // Removes the files a save or a creation of this store left (a save's under kSwapFilePrefix, a
    // creation's under kTemporaryFilePrefix) that carry its name or no readable name at all, never the
    // file the store lives in nor replacement. A sound copy of the store that no save of it left there
    // is moved aside instead (mayBeAnotherCopy). False when one could not be removed.
    bool removeLeftoverTemporaries(const JavaPtr<::java::lang::String>& replacement);
    // Whether candidate is the name a store of the registry keeps its previous version under; under the
    // store lock.
    static bool keptByAStore(const JavaPtr<::java::lang::String>& candidate);
    // Whether a leftover file is a sound store of this name that no save of it left there.
    bool mayBeAnotherCopy(const JavaPtr<::java::lang::String>& leftover) const;
    // A store living in a temporary file moves to a regular name with its next rewrite.
    static JavaPtr<::java::lang::String> rewriteTarget(RecordStore& store);
    // RecordStoreNotOpenException for a closed store, RecordStoreException for a deleted one.
    void checkOpen() const;
    // checkOpen, and a store whose last change another program's file refused reads that file first.
    void checkChangeable();
    // After a rewrite that failed: RecordStoreException when another program's file refused it,
    // RecordStoreFullException otherwise.
    [[noreturn]] void throwRefusedChange() const;
    int headerSize() const { return StoreFileHeader::sizeFor(formatVersion); }
    int checksumSize() const { return formatVersion >= 1 ? 4 : 0; }
    bool formatIsWritable() const { return StoreFileHeader::isKnownFormat(formatVersion); }

    // Leftovers only come from earlier processes and from removals that failed: one look per store and
    // run suffices otherwise.
    bool leftoversMayExist = true;
    // A removal of a file this session's saves made failed: the program's end looks once more.
    bool ownLeftoverMayExist = false;
    // The store's previous version, swapped out by the last save and kept under its save name so that
    // the next save writes over its blocks rather than freeing them and taking new ones. Only a swap
    // made lasting is kept, so that it is never what the device may still call the store; no start
    // reads it as the store, and the program's end removes it.
    JavaPtr<::java::lang::String> keptName;
    platform::FileStamp keptStamp;
    // A kept file from before the store's file went or was replaced (supersedeKeptFile), and whether a
    // save was made lasting since.
    JavaPtr<::java::lang::String> olderName;
    platform::FileStamp olderStamp;
    bool wroteSinceOlder = false;
    void noteOwnLeftover() { leftoversMayExist = ownLeftoverMayExist = true; }

    static void lockDataDirectory();
    // Every store file and its name: shadowed temporary files too when includeShadowed.
    static bool scanStoreFiles(JavaPtr<StringArray>& fileNames, JavaPtr<StringArray>& storeNames,
                               bool includeShadowed);
    // getRecordStoreName, and whether the file is a regular one that could not be read; with header,
    // the header as read.
    static JavaPtr<::java::lang::String> readStoreName(const JavaPtr<::java::lang::String>& fileName,
                                                       bool& unreadable, StoreFileHeader* header = nullptr);
    // Renames the file to its ".damaged" name (or another suffix's); RecordStoreException when it cannot.
    static JavaPtr<::java::lang::String> moveAside(const JavaPtr<::java::lang::String>& fileName,
                                                   const char* suffix = ".damaged");
    // Marks the store of a registry slot deleted and empties the slot; the caller keeps the returned
    // reference until the registry lock is let go, so the store is not destroyed under it.
    static JavaPtr<RecordStore> dropReferencedSlot(int slot);
    static void checkStoreName(const JavaPtr<::java::lang::String>& recordStoreName);

    // Every store object opened during the run; a deleted store leaves a null slot.
    static JavaPtr<RecordStore>** referencedRecordStores;
    static int numReferencedRecordStores;
};

}  // namespace javax::microedition::rms
