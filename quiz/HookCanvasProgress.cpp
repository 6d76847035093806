// The progress record: every lasting field of the quiz in one record of store index 0, written whole
// whenever what it holds changes (an answer, a new level, the next question, a finished test) and
// read once at the first main menu. What is read is checked before it is trusted: a stored file may
// come from other content, another version or a damaged device.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/AppMidlet.h"
#include "engine/HookCanvas.h"
#include "library/ByteArrayInputStream.h"
#include "library/ByteArrayOutputStream.h"
#include "library/DataInputStream.h"
#include "library/DataOutputStream.h"
#include "library/File.h"
#include "library/PrintStream.h"
#include "library/System.h"
#include "platform/files/FileOperations.h"
#include "platform/files/FileSystemPaths.h"
#include "platform/files/RegularFiles.h"
#include "platform/files/SavesAtStake.h"
#include "platform/host/Host.h"
#include "rms/RecordStore.h"
#include "rms/RecordStoreFullException.h"
#include "rms/RecordStoreNotFoundException.h"
#include "runtime/EOFException.h"
#include "runtime/Exception.h"
#include "shell/StartUp.h"

using java::io::ByteArrayInputStream;
using java::io::ByteArrayOutputStream;
using java::io::DataInputStream;
using java::io::DataOutputStream;
using java::io::EOFException;
using java::lang::String;
using javax::microedition::rms::RecordStore;

namespace {

using StringArray = JArray<JavaPtr<String>>;
using StringArrays = JArray<JavaPtr<StringArray>>;

constexpr int kScoreSlots = HookCanvas::TEST_CATEGORY + 1;
constexpr int kFreshQuestionsAsked = 48;
// No play reaches this many answers; a larger stored count would overflow as the game adds to it.
constexpr int32_t kMaxCount = 1000000000;

// The data stream's int and boolean reads give made-up values past the end; every read here fails
// there instead, so a cut record is a damaged one.
void need(DataInputStream& in, long long bytes) {
    if (bytes < 0 || in.available() < bytes) throw EOFException();
}

int32_t readInt(DataInputStream& in) {
    need(in, 4);
    return in.readInt();
}

bool readBoolean(DataInputStream& in) {
    need(in, 1);
    return in.readBoolean();
}

// Fields 5 and 6 count as set only for the byte 1.
bool readStrictFlag(DataInputStream& in) {
    return in.readByte() == 1;
}

// A length that the rest of the record could hold with at least minimumEach bytes per element.
int32_t readLength(DataInputStream& in, int minimumEach) {
    const int32_t length = readInt(in);
    if (length > 0) need(in, static_cast<long long>(length) * minimumEach);
    return length;
}

void writeStrings(DataOutputStream& out, const JavaPtr<StringArray>& strings) {
    if (!strings) {
        out.writeInt(0);
        return;
    }
    out.writeInt(strings->length);
    for (const JavaPtr<String>& s : *strings) out.writeUTF(s ? s : jnew<String>());
}

JavaPtr<StringArray> readStrings(DataInputStream& in) {
    const int32_t length = readLength(in, 2);
    JavaPtr<StringArray> strings = jnewArray<JavaPtr<String>>(std::max(length, 0));
    for (JavaPtr<String>& s : *strings) s = in.readUTF();
    return strings;
}

// Straight to the process's stderr: the runtime's System.err shares standard output with the debug
// output, where a player would never look for it.
void report(const std::string& text) {
    std::fprintf(stderr, "quill: %s\n", text.c_str());
}

// A read that fails at start is mostly a passing one (a descriptor table full for a moment, a device
// waking): the start tries again this long after each failure, under a second in all.
constexpr int kStartRetryWaitsMs[] = {50, 150, 300, 450};
// Every wait of the start's reading, its own and its reads', shares this bound, so that a failing disk
// is said soon; a save's share each theirs, two saves an answer at most.
constexpr std::chrono::milliseconds kStartRetryBudget{1200};
constexpr std::chrono::milliseconds kSaveRetryBudget{100};

std::string dataDirectory() {
    return _savePathIs != nullptr ? _savePathIs : "the data directory";
}

// Whether the data folder has become a regular file (a player's or a tool's doing): every store call
// then fails, with ENOTDIR, or, caught in the middle of a read, as a file removed.
bool dataFolderIsAFile(int error) {
    return (error == ENOTDIR || error == platform::kFileRemoved) && _savePathIs != nullptr &&
           platform::isRegularFile(_savePathIs);
}

std::string reasonFor(int error) {
    if (error == EWOULDBLOCK) return "the folder was made anew and another quill uses it";
    if (dataFolderIsAFile(error)) return "the data directory is a file now, not a folder";
    return error != 0 ? platform::fileFailureText(error) : "the record store refused it";
}

// The topic of the notice that a copy put back was read: the latest replaces the last.
constexpr const char* kCopyPutBackTopic = "copy put back";

// Save failures that have no errno of their own, apart from the codes of FileOperations.h: each kind
// is said once, and picks what the player is told.
constexpr int32_t kSaveHeld = -101;
constexpr int32_t kRecordNotMade = -102;
constexpr int32_t kNoReasonKnown = -103;
constexpr int32_t kFolderIsAFile = -104;
constexpr int32_t kFolderRemoved = -105;

// Whether nothing stands at the data folder's path: it was removed, and whatever held a save with it.
bool dataFolderRemoved() {
    return _savePathIs != nullptr && platform::entryState(_savePathIs) == platform::EntryState::Absent;
}

// The line for a save the data folder's removal stopped: why, when it could not be made again.
std::string folderRemovedLine(const std::string& why) {
    if (!why.empty())
        return "the progress is not saved: the data directory " + dataDirectory() +
               " was removed while the game ran and could not be made again (" + why +
               "); the next save tries again";
    return "the progress is not saved: the data directory " + dataDirectory() +
           " was removed while it was saved; the next save makes the folder again and writes the game anew";
}

// Makes the removed data folder again (mode 0700); false with why when it cannot be.
bool makeDataFolderAgain(std::string& why) {
    return _savePathIs != nullptr && platform::makeDataDirectory(_savePathIs, why);
}

// The line for a save that failed with error: what happened, and what the next save does about it.
std::string saveFailureLine(int error) {
    const std::string failed = "the progress could not be saved in " + dataDirectory() + ": ";
    if (dataFolderIsAFile(error))
        return "the progress is not saved: the data directory " + dataDirectory() +
               " is a file now, not a folder; every save tries again, and once the file is moved away "
               "the next one makes the folder again and writes the game anew";
    // The next save finds the store gone and writes the game as it stands (a folder gone is made again
    // by the save that finds it so).
    if (error == platform::kFileRemoved)
        return failed + reasonFor(error) + "; the next save writes the game anew";
    // The next save reads it, as the file it is, and swaps a file of its own in under the store's name:
    // the other name keeps the file as it was.
    if (error == platform::kFileLinked)
        return failed + reasonFor(error) +
               "; the next save writes the game to a new file, and the other name keeps this one as it was";
    return failed + reasonFor(error) + "; the next save tries again";
}

// A save from its start to its end, for the lines that say the program was cut short: the answers are
// on the device only once it is confirmed.
class SaveUnderWay {
public:
    SaveUnderWay() { platform::SavesAtStake::saveBegun(); }
    ~SaveUnderWay() { platform::SavesAtStake::saveEnded(m_confirmed); }
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;
    void confirm() { m_confirmed = true; }

private:
    bool m_confirmed = false;
};

// A save that failed as the program ends: no save comes after it, so it is said whatever was said of
// its cause before, in words that promise none, and shown in a box of the end's own (the notices have
// closed with the window).
void sayFailedAtEnd(int32_t kind) {
    std::string reason;
    if (kind == kRecordNotMade)
        reason = "its record could not be made";
    else if (kind == kSaveHeld)
        reason = "the saved progress there could not be read, and is kept as it is";
    else if (kind == kFolderRemoved)
        reason = "the data directory was removed";
    else if (kind == kFolderIsAFile)
        reason = reasonFor(ENOTDIR);
    else
        reason = reasonFor(kind == kNoReasonKnown ? 0 : kind);
    report("the progress could not be saved in " + dataDirectory() + " as the program ended: " + reason +
           "; the answers since the last save are lost");
    ProgressNotice::Cause cause = ProgressNotice::causeOfFailedSave(kind);
    if (kind == kSaveHeld) cause = ProgressNotice::Cause::Unreadable;
    if (kind == kFolderRemoved) cause = ProgressNotice::Cause::NotSaved;
    if (kind == kFolderIsAFile) cause = ProgressNotice::Cause::FolderIsFile;
    if (platform::Host* host = platform::currentHost()) host->showEndNotice(ProgressNotice::textAtEnd(cause));
}

// Waits, while the program runs, until the files a start found written moments ago have settled, or
// until one is written again: that one is being written, and a new reading sees what became of it.
void waitToSettle(long long settlesInNs, const JavaPtr<JArray<JavaPtr<String>>>& files) {
    std::vector<platform::FileStamp> seen;
    std::vector<std::string> paths;
    for (const JavaPtr<String>& name : *files) {
        JavaPtr<java::io::File> file = jnew<java::io::File>(name);
        if (!file->hasUsablePath()) continue;
        paths.push_back(file->path->val());
        seen.push_back(platform::stampOf(paths.back().c_str()));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(settlesInNs);
    while (!AppMidlet::app_terminating.load() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (size_t i = 0; i < paths.size(); ++i) {
            if (!(platform::stampOf(paths[i].c_str()) == seen[i])) return;
        }
    }
}

// Whether nothing stands under a file's name in the data folder (the folder itself maybe gone).
bool fileGone(const JavaPtr<String>& name) {
    JavaPtr<java::io::File> file = jnew<java::io::File>(name);
    return file->hasUsablePath() && platform::entryState(file->path->val()) == platform::EntryState::Absent;
}

bool isAmong(const JavaPtr<String>& name, const JavaPtr<JArray<JavaPtr<String>>>& names) {
    for (int32_t i = 0; names && i < names->length; ++i) {
        if (names->data[i] && names->data[i]->equals(name)) return true;
    }
    return false;
}

JavaPtr<JArray<int32_t>> freshInts(int32_t value) {
    JavaPtr<JArray<int32_t>> array = jnewArray<int32_t>(kScoreSlots);
    std::fill(array->begin(), array->end(), value);
    return array;
}

}  // namespace

void HookCanvas::writeArray(const DataOutputStreamRef& out, const JavaPtr<JArray<int32_t>>& array) {
    if (!array) {
        out->writeInt(0);
        return;
    }
    out->writeInt(array->length);
    for (int32_t value : *array) out->writeInt(value);
}

void HookCanvas::writeArray(const DataOutputStreamRef& out, const JavaPtr<JArray<bool>>& array) {
    if (!array) {
        out->writeInt(0);
        return;
    }
    out->writeInt(array->length);
    for (bool value : *array) out->writeBoolean(value);
}

void HookCanvas::writeArrayArray(const DataOutputStreamRef& out,
                                 const JavaPtr<JArray<JavaPtr<JArray<bool>>>>& array) {
    if (!array) {
        out->writeInt(0);
        return;
    }
    out->writeInt(array->length);
    for (const JavaPtr<JArray<bool>>& inner : *array) {
        const int32_t length = inner ? inner->length : 0;
        out->writeInt(length);
        for (int32_t i = 0; i < length; ++i) out->writeBoolean(inner->data[i]);
    }
}

JavaPtr<JArray<int32_t>> HookCanvas::readIntArray(const DataInputStreamRef& in) {
    const int32_t length = readLength(*in, 4);
    if (length == 0) return nullptr;
    JavaPtr<JArray<int32_t>> array = jnewArray<int32_t>(std::max(length, 0));
    for (int32_t& value : *array) value = readInt(*in);
    return array;
}

JavaPtr<JArray<bool>> HookCanvas::readBooleanArray(const DataInputStreamRef& in) {
    const int32_t length = readLength(*in, 1);
    if (length == 0) return nullptr;
    JavaPtr<JArray<bool>> array = jnewArray<bool>(std::max(length, 0));
    for (bool& value : *array) value = readBoolean(*in);
    return array;
}

JavaPtr<JArray<JavaPtr<JArray<bool>>>> HookCanvas::readBoolBoolArray(const DataInputStreamRef& in) {
    const int32_t length = readLength(*in, 4);
    if (length == 0) return nullptr;
    JavaPtr<JArray<JavaPtr<JArray<bool>>>> array = jnewArray<JavaPtr<JArray<bool>>>(std::max(length, 0));
    for (JavaPtr<JArray<bool>>& inner : *array) {
        const int32_t innerLength = readLength(*in, 1);
        inner = jnewArray<bool>(std::max(innerLength, 0));
        for (bool& value : *inner) value = readBoolean(*in);
    }
    return array;
}

void HookCanvas::saveData() {
    SaveUnderWay underWay;
    JavaPtr<ByteArray> record;
    try {
        JavaPtr<ByteArrayOutputStream> bytes = jnew<ByteArrayOutputStream>();
        JavaPtr<DataOutputStream> out = jnew<DataOutputStream>(bytes);
        out->writeByte(VERSION_NUMBER);
        out->writeInt(hints);
        out->writeInt(skips);
        // An answer that changes the level is saved with what it earned, though the screens show the
        // change only once its pause ends: a program killed in the pause (paused programs are) must
        // not lose it.
        int32_t savedLevel = level, savedPoints = level_points, savedAnswers = answers_in_level;
        bool savedNoTest = no_test_running;
        if (!current_mode_practice && question_answered) {
            const int32_t rank = getRanking();
            if (rank != level) {
                savedLevel = rank;
                savedPoints = 0;
                savedAnswers = 0;
                if (levelThresholds && rank >= levelThresholds->length) savedNoTest = true;
            }
        }
        out->writeInt(timer_remaining_ms);
        out->writeBoolean(savedNoTest);
        for (int32_t i = 0; i < 6; ++i) out->writeBoolean(options && i < options->length && options->data[i]);
        writeArray(out, category_scores);
        writeArray(out, category_questions_asked);
        writeArray(out, category_completed);
        out->writeInt(current_category);
        out->writeBoolean(current_mode_practice);
        out->writeInt(current_subsection);
        writeArrayArray(out, practicedDBs);
        for (int32_t value :
             {savedPoints, savedAnswers, test_right, test_wrong, answered_this_round, question_count,
              savedLevel, practice_right_total, practice_wrong, practice_right_this_game})
            out->writeInt(value);

        // The running test question: the current one in a test, the kept one while practising. A test
        // question already answered is kept by neither the record nor memory: a restart would ask it
        // again and score it twice. Continue Test then draws a new one.
        const bool test = !current_mode_practice;
        const JavaPtr<StringArray> texts = test ? (question_answered ? nullptr : question) : saved_question;
        if (!texts) {
            out->writeByte(0);
            if (test) saved_question = nullptr;
        } else {
            const JavaPtr<StringArray> lines = test ? question_lines : saved_question_lines;
            const int32_t position = test ? correct_position : saved_correct_position;
            const JavaPtr<StringArrays> answers = test ? answer_lines : saved_answer_lines;
            const JavaPtr<JArray<bool>> greyed = test ? ghosted : saved_ghosted;
            const int32_t index = test ? film_id : saved_film_id;
            out->writeByte(1);
            writeStrings(*out, texts);
            writeStrings(*out, lines);
            out->writeInt(position);
            out->writeInt(answers ? answers->length : 0);
            if (answers) {
                for (const JavaPtr<StringArray>& inner : *answers) writeStrings(*out, inner);
            }
            for (int32_t i = 0; i < 4; ++i)
                out->writeBoolean(greyed && i < greyed->length && greyed->data[i]);
            out->writeInt(index);
            saved_question = texts;
            saved_question_lines = lines;
            saved_correct_position = position;
            saved_answer_lines = answers;
            saved_ghosted = greyed;
            saved_film_id = index;
        }
        out->close();
        record = bytes->toByteArray();
    } catch (java::lang::Exception&) {
        reportSaveFailure(kRecordNotMade, "the progress could not be saved: its record could not be made");
        return;
    }
    platform::FileRetryBudget budget(kSaveRetryBudget);
    int error = 0;
    // A store that could not be read at start-up may hold more than this session, and so may one that
    // another program wrote since this session read it (a copy put back): either is read again, and
    // never overwritten unread. A store removed is read again too: with nothing there, the game as it
    // stands is written anew. The second attempt only follows such a change.
    bool removed = false, notThere = false;
    for (bool changed = false;; changed = true) {
        if (progress_store_held) {
            bool reloaded = false;
            const bool read =
                readHeldProgressAgain(reloaded, changed ? ProgressNotice::Cause::ChangedElsewhere
                                                        : ProgressNotice::Cause::ReadAgain);
            if (!read && last_store_read_error == EWOULDBLOCK) {
                reportSaveFailure(EWOULDBLOCK, "the progress is not saved: the data directory " +
                                                   dataDirectory() +
                                                   " was made anew and is in use by another quill");
                return;
            }
            // The folder replaced by a file took the store with it: nothing is kept, as for any save.
            if (!read && dataFolderIsAFile(last_store_read_error)) {
                reportSaveFailure(kFolderIsAFile, saveFailureLine(last_store_read_error));
                return;
            }
            if (!read && dataFolderRemoved()) {
                // What held the save went with the folder: nothing is left to keep, and the game as it
                // stands is written anew in the folder made again.
                std::string why;
                if (!changed && makeDataFolderAgain(why)) {
                    removed = true;
                    continue;
                }
                reportSaveFailure(kFolderRemoved, folderRemovedLine(why));
                return;
            }
            if (!read) {
                // A file removed while it was read is not kept as it is: it is gone.
                const bool gone = last_store_read_error == platform::kFileRemoved;
                reportSaveFailure(
                    kSaveHeld,
                    "the progress is not saved: the saved progress in " + dataDirectory() +
                        (changed ? " changed and could not be read (" : " still could not be read (") +
                        reasonFor(last_store_read_error) + (gone ? ")" : ") and is kept as it is"));
                return;
            }
            if (reloaded) {
                // The game is now what the store holds.
                underWay.confirm();
                return;
            }
            // Held, and now not there: whatever held it is gone, and nothing is left to keep.
            if (!removed && last_store_read == StoreRead::Missing) notThere = true;
        }
        platform::takeLastFileFailure();
        if (progress_store_damaged) setAsideDamagedProgressStore(false);
        // Saving never fails outward; a failed write leaves the store as it was, and since every save
        // writes the whole record, the next one makes up for it.
        if (!progress_store_damaged && setRecordStoreData(record, 0)) {
            underWay.confirm();
            const bool anew = (removed || notThere) && last_store_read == StoreRead::Missing;
            if (anew)
                report("the saved progress in " + dataDirectory() +
                       (removed ? " was removed while the game ran" : " is not there any more") +
                       ": it is written anew from the game as it stands");
            saidSavedAgain(!anew);
            return;
        }
        error = platform::takeLastFileFailure();
        // The folder gone at any call of the save took the store with it: never another program's
        // change, and nothing is kept. It is made again and the game written anew, once a save.
        const bool folderGone = dataFolderRemoved();
        std::string why;
        if (!changed && folderGone && makeDataFolderAgain(why)) {
            removed = true;
            progress_store_held = true;
            continue;
        }
        if (folderGone) {
            reportSaveFailure(kFolderRemoved, folderRemovedLine(why));
            return;
        }
        if (!changed && error == ENOENT && RecordStore::storeFileRemoved(record_store_prefix + 1)) {
            removed = true;
            progress_store_held = true;
            continue;
        }
        if (changed || error != platform::kStoreReplaced) break;
        progress_store_held = true;
        // The folder made a file took the store with it: no other program's copy is there to read.
        if (dataFolderIsAFile(ENOTDIR)) {
            error = ENOTDIR;
            break;
        }
        report("the saved progress in " + dataDirectory() +
               " was changed by another program since it was read: it is read again, not written over");
    }
    const int32_t kind = dataFolderIsAFile(error) ? kFolderIsAFile : error != 0 ? error : kNoReasonKnown;
    reportSaveFailure(kind, saveFailureLine(error));
}

void HookCanvas::saidSavedAgain(bool line) {
    tellSavingGoesOn(ProgressNotice::Cause::SavedAgain,
                     line ? "the progress is saved again in " + dataDirectory() : std::string());
}

void HookCanvas::reportSaveFailure(int32_t kind, const std::string& text) {
    platform::Host* host = platform::currentHost();
    if (_destroyRequested.load() || (host != nullptr && host->ending())) {
        sayFailedAtEnd(kind);
        return;
    }
    ProgressNotice::Cause cause = ProgressNotice::causeOfFailedSave(kind);
    if (kind == kSaveHeld) cause = ProgressNotice::Cause::Unreadable;
    if (kind == kFolderRemoved) cause = ProgressNotice::Cause::NotSaved;
    if (kind == kFolderIsAFile) cause = ProgressNotice::Cause::FolderIsFile;
    tellSavingStopped(cause, text);
}

void HookCanvas::tellSavingStopped(ProgressNotice::Cause cause, const std::string& line) {
    const std::string notice = ProgressNotice::text(cause, _savePathIs != nullptr ? _savePathIs : "");
    const SavingWord::Saying saying = saving_word.stopped(line, notice);
    if (saying.line) report(line);
    if (!saying.box) return;
    if (platform::Host* host = platform::currentHost()) host->replaceNotice(SavingWord::kTopic, notice);
}

bool HookCanvas::tellSavingGoesOn(ProgressNotice::Cause cause, const std::string& line,
                                  const std::string& file, const std::string& keptAs) {
    if (!saving_word.resumed()) return false;
    if (!line.empty()) report(line);
    if (platform::Host* host = platform::currentHost())
        host->replaceNotice(
            SavingWord::kTopic,
            ProgressNotice::text(cause, _savePathIs != nullptr ? _savePathIs : "", file, keptAs));
    return true;
}

bool HookCanvas::firstSaying(const std::string& notice) {
    std::lock_guard<std::mutex> guard(notices_said_mutex);
    if (std::find(notices_said.begin(), notices_said.end(), notice) != notices_said.end()) return false;
    notices_said.push_back(notice);
    return true;
}

void HookCanvas::tellPlayer(ProgressNotice::Cause cause, const std::string& line, const std::string& file,
                            const std::string& keptAs) {
    report(line);
    const std::string notice =
        ProgressNotice::text(cause, _savePathIs != nullptr ? _savePathIs : "", file, keptAs);
    if (!firstSaying(notice)) return;
    if (platform::Host* host = platform::currentHost()) host->showNotice(notice);
}

bool HookCanvas::setAsideDamagedProgressStore(bool starting) {
    // The damaged file is moved aside, kept for whoever can mend it, and the next write creates the
    // store anew: writing into it would drop what is damaged for good. Found during play, the game
    // goes on as it is, and that is what is said.
    auto keptAs = [this, starting](const JavaPtr<String>& file, const JavaPtr<String>& aside) {
        const std::string kept = "it is kept as " + dataDirectory() + "/" + aside->val();
        // Another program's file is no damage of the progress: it is said as what it is.
        const bool notAStore = file && isAmong(file, progress_not_store_files);
        const std::string line =
            notAStore
                ? "the saved progress in " + dataDirectory() + " was not found: " + dataDirectory() + "/" +
                      file->val() + " is no file of the game's (it has no record store header); " + kept
                : "the saved progress in " + dataDirectory() + " is damaged: " + kept;
        // Another program's file is named, and the name it is kept under, for whoever wants it back.
        const std::string name = notAStore ? file->val() : std::string();
        const std::string keptName = notAStore ? aside->val() : std::string();
        if (starting) {
            tellPlayer(notAStore ? ProgressNotice::Cause::Foreign : ProgressNotice::Cause::Damaged,
                       line + ", and the game starts afresh", name, keptName);
        } else {
            // Says that saving goes on: no other word of it is needed.
            const ProgressNotice::Cause cause = notAStore ? ProgressNotice::Cause::ForeignDuringPlay
                                                          : ProgressNotice::Cause::DamagedDuringPlay;
            const std::string said = line + ", and the game goes on as it is, saved anew";
            if (!tellSavingGoesOn(cause, said, name, keptName)) tellPlayer(cause, said, name, keptName);
        }
    };
    try {
        if (progress_record_unusable) {
            const JavaPtr<String> aside = RecordStore::setAsideUnusableStore(record_store_prefix + 1);
            progress_record_unusable = false;
            if (aside) keptAs(nullptr, aside);
        }
        // The files two readings saw damaged, one by one: a file moved stays moved if the next fails.
        while (progress_damaged_files && progress_damaged_files->length > 0) {
            const JavaPtr<String> file = progress_damaged_files->data[0];
            // One removed since (or its folder) is nothing to keep any more: the store is written anew.
            const bool gone = fileGone(file);
            const JavaPtr<String> aside = gone ? nullptr : RecordStore::setAsideStoreFile(file);
            JavaPtr<JArray<JavaPtr<String>>> rest = jnew<JArray<JavaPtr<String>>>(0);
            for (int32_t i = 1; i < progress_damaged_files->length; ++i)
                rest->append(progress_damaged_files->data[i]);
            progress_damaged_files = rest;
            if (gone)
                report("the damaged saved progress " + dataDirectory() + "/" + file->val() +
                       " was removed while the game ran: nothing is set aside, and the game is saved anew");
            else
                keptAs(file, aside);
        }
        progress_store_damaged = false;
        return true;
    } catch (java::lang::Exception&) {
        return false;  // the save fails and says why; the next one tries again
    }
}

void HookCanvas::setAsideOtherCopies() {
    auto keep = [](const JavaPtr<String>& file, const char* suffix, bool damaged) {
        std::string kept = "stays as " + dataDirectory() + "/" + file->val();
        try {
            const JavaPtr<String> aside = damaged ? RecordStore::setAsideStoreFile(file)
                                                  : RecordStore::setAsideOlderStoreFile(file, suffix);
            kept = "is kept as " + dataDirectory() + "/" + aside->val();
        } catch (java::lang::Exception&) {
            // Left where it is: the next start finds both again and decides the same.
        }
        return kept;
    };
    const std::string from = last_store_read_file ? last_store_read_file->val() : std::string("the other");
    for (int32_t i = 0; last_store_read_older && i < last_store_read_older->length; ++i) {
        const JavaPtr<String> older = last_store_read_older->data[i];
        tellPlayer(ProgressNotice::Cause::OlderCopy, "two copies of the saved progress were found in " +
                                                         dataDirectory() + ": the game goes on from " + from +
                                                         ", saved last; " + older->val() +
                                                         ", saved earlier, " + keep(older, ".older", false));
    }
    // The same bytes twice are one store: nothing to tell the player.
    for (int32_t i = 0; last_store_read_duplicates && i < last_store_read_duplicates->length; ++i) {
        const JavaPtr<String> copy = last_store_read_duplicates->data[i];
        report("the saved progress in " + dataDirectory() +
               " had a second file of the same bytes: " + copy->val() + " " + keep(copy, ".copy", false));
    }
    for (int32_t i = 0; last_store_read_damaged_copies && i < last_store_read_damaged_copies->length; ++i) {
        const JavaPtr<String> damaged = last_store_read_damaged_copies->data[i];
        tellPlayer(ProgressNotice::Cause::DamagedCopy,
                   "two copies of the saved progress were found in " + dataDirectory() + " and " +
                       damaged->val() + " is damaged: the game goes on from " + from + "; the damaged copy " +
                       keep(damaged, nullptr, true));
    }
}

HookCanvas::StoreRead HookCanvas::readProgressStore(JavaPtr<ByteArray>& data, bool starting) {
    data = nullptr;
    // The progress is one record. Two are left by a save of earlier versions (add the new record,
    // then delete the old) cut between its steps: the later in the file is the newer.
    const JavaPtr<RecordList> records = getRecordStoreDataMult(0);
    for (int32_t i = records ? records->length - 1 : -1; i >= 0 && !data; --i) data = records->data[i];
    const StoreRead outcome = last_store_read;
    if (outcome == StoreRead::Read) setAsideOtherCopies();
    if (outcome == StoreRead::Damaged) {
        progress_store_damaged = true;
        progress_damaged_files = last_store_read_files;
        progress_not_store_files = last_store_read_not_stores;
        if (!setAsideDamagedProgressStore(starting)) {
            // Said as another program's only when every file found is: one damaged store is damage.
            bool notStores = progress_damaged_files && progress_damaged_files->length > 0;
            for (int32_t i = 0; notStores && i < progress_damaged_files->length; ++i)
                notStores = isAmong(progress_damaged_files->data[i], progress_not_store_files);
            const std::string line =
                notStores ? "the saved progress in " + dataDirectory() +
                                " was not found: what stands there is no file of the game's; the game "
                          : "the saved progress in " + dataDirectory() + " is damaged: the game ";
            if (starting)
                tellPlayer(notStores ? ProgressNotice::Cause::Foreign : ProgressNotice::Cause::Damaged,
                           line + "starts afresh, and the next save sets it aside");
            else
                tellPlayer(notStores ? ProgressNotice::Cause::ForeignDuringPlay
                                     : ProgressNotice::Cause::DamagedDuringPlay,
                           line + "goes on as it is, and the next save sets it aside");
        }
    } else if (outcome == StoreRead::Empty) {
        // Nothing to keep, and nothing to set aside: the new store goes beside it.
        for (const JavaPtr<String>& file : *last_store_read_files) {
            const std::string line =
                "the saved progress was empty: " + dataDirectory() + "/" + file->val() + " holds no bytes";
            // During play the game goes on as it is and the next save writes it beside the empty file:
            // nothing is lost, and the box's "starts afresh" would be untrue.
            if (starting)
                tellPlayer(ProgressNotice::Cause::Empty, line + ", and the game starts afresh");
            else
                report(line + ", and the game goes on as it is");
        }
    }
    return outcome;
}

bool HookCanvas::applyProgressRecord(const JavaPtr<ByteArray>& data) {
    try {
        JavaPtr<DataInputStream> in = jnew<DataInputStream>(jnew<ByteArrayInputStream>(data));
        in->readByte();  // The version: one layout is read whatever it says.
        hints = readInt(*in);
        skips = readInt(*in);
        timer_remaining_ms = readInt(*in);
        no_test_running = readStrictFlag(*in);
        for (int32_t i = 0; i < 6; ++i) {
            const bool set = readStrictFlag(*in);
            if (options && i < options->length) options->data[i] = set;
        }
        category_scores = readIntArray(in);
        category_questions_asked = readIntArray(in);
        category_completed = readBooleanArray(in);
        current_category = readInt(*in);
        current_mode_practice = readBoolean(*in);
        current_subsection = readInt(*in);
        practicedDBs = restorePracticed(readBoolBoolArray(in));
        level_points = readInt(*in);
        answers_in_level = readInt(*in);
        test_right = readInt(*in);
        test_wrong = readInt(*in);
        answered_this_round = readInt(*in);
        question_count = readInt(*in);
        level = readInt(*in);
        practice_right_total = readInt(*in);
        practice_wrong = readInt(*in);
        practice_right_this_game = readInt(*in);
        if (in->readByte() != 0) {
            JavaPtr<StringArray> texts = readStrings(*in);
            JavaPtr<StringArray> lines = readStrings(*in);
            const int32_t position = readInt(*in);
            const int32_t answerCount = readLength(*in, 4);
            JavaPtr<StringArrays> answers = jnewArray<JavaPtr<StringArray>>(std::max(answerCount, 0));
            for (JavaPtr<StringArray>& inner : *answers) inner = readStrings(*in);
            JavaPtr<JArray<bool>> greyed = jnewArray<bool>(4);
            for (bool& value : *greyed) value = readBoolean(*in);
            const int32_t index = readInt(*in);
            // A block the game screen cannot show is dropped; the rest of the record stands.
            const bool usable = texts->length == 5 && answers->length == 4 && position >= 1 &&
                                position <= 3 && !greyed->data[position - 1];
            if (usable) {
                saved_question = texts;
                saved_question_lines = lines;
                saved_correct_position = position;
                saved_answer_lines = answers;
                saved_ghosted = greyed;
                saved_film_id = index;
            }
        }
    } catch (java::lang::Exception&) {
        return false;
    } catch (std::bad_alloc&) {
        return false;
    }
    return true;
}

void HookCanvas::loadSavedData() {
    JavaPtr<ByteArray> data;
    platform::FileRetryBudget budget(kStartRetryBudget);
    StoreRead outcome = readProgressStore(data, true);
    // A damaged or empty file written a moment ago may be a copy still under way: the start waits
    // until it has settled and then decides, so that what is said is what the file is.
    const bool unsettled =
        last_store_read_error == platform::kJustWritten || last_store_read_error == platform::kDatedAhead;
    if (outcome == StoreRead::Unreadable && unsettled && last_store_settles_in_ns > 0 &&
        last_store_settles_in_ns <= RecordStore::kSettlingNs) {
        waitToSettle(last_store_settles_in_ns, last_store_read_files);
        outcome = readProgressStore(data, true);
    }
    for (int wait : kStartRetryWaitsMs) {
        if (outcome != StoreRead::Unreadable || AppMidlet::app_terminating.load()) break;
        if (!platform::FileRetryBudget::waitBeforeRetry(wait)) break;
        outcome = readProgressStore(data, true);
    }
    // A folder (or another non-file) under a store file's name is no removal by the player: the
    // progress that stood there is gone, and that is said.
    for (int32_t i = 0;
         outcome == StoreRead::Missing && last_store_read_not_files && i < last_store_read_not_files->length;
         ++i)
        report("the saved progress in " + dataDirectory() + " was not found: " + dataDirectory() + "/" +
               last_store_read_not_files->data[i]->val() +
               " is not a file (a folder or another program's); the game starts afresh, and the next save "
               "writes it to a file of its own");
    if (outcome == StoreRead::Unreadable && dataFolderRemoved()) {
        // Removed as the game started: nothing is left to keep or to read again. The first save makes
        // the folder again and writes the game anew.
        report("the saved progress in " + dataDirectory() +
               " was not found: the data directory was removed as the game started; the game starts "
               "afresh, and the next save makes the folder again");
    } else if (outcome == StoreRead::Unreadable && dataFolderIsAFile(last_store_read_error)) {
        // Replaced as the game started: the store went with the folder. Saves wait for the file to go.
        progress_store_held = true;
        tellSavingStopped(
            ProgressNotice::Cause::FolderIsFile,
            "the saved progress in " + dataDirectory() +
                " was not found: the data directory is a file now, not a folder; the game starts "
                "afresh, and once the file is moved away a save makes the folder again and writes "
                "the game anew");
    } else if (outcome == StoreRead::Unreadable && last_store_read_error == platform::kFileRemoved) {
        // Gone as it was read (removed or moved away): nothing is left to keep. Held still, so that a
        // file put back is read before it is written over; the first save finds it gone and writes anew.
        progress_store_held = true;
        report("the saved progress in " + dataDirectory() +
               " was not found: its file was removed as the game started; the game starts afresh, and the "
               "next save writes it anew unless the file is back");
    } else if (outcome == StoreRead::Unreadable) {
        // Nothing says the progress is gone: it stays as it is, nothing this session plays replaces
        // it, and every save reads it again first.
        progress_store_held = true;
        tellSavingStopped(ProgressNotice::Cause::Unreadable,
                          "the saved progress in " + dataDirectory() + " could not be read (" +
                              reasonFor(last_store_read_error) +
                              "): it is kept as it is, and the game tries again before each save");
    }
    if (data && !applyProgressRecord(data)) keepUnusableProgress(data);
    if (!data) resetGame(true);
    validateProgress();
}

void HookCanvas::keepUnusableProgress(JavaPtr<ByteArray>& data) {
    // Whole and checksummed, yet not a record this version can use: the next save would write a fresh
    // game over it, so it is set aside like a damaged file.
    data = nullptr;
    progress_store_damaged = true;
    progress_damaged_files = nullptr;
    progress_not_store_files = nullptr;
    progress_record_unusable = true;
    if (!setAsideDamagedProgressStore(true)) {
        tellPlayer(ProgressNotice::Cause::Damaged,
                   "the saved progress in " + dataDirectory() +
                       " is damaged: the game starts afresh, and the next save sets it aside");
    }
}

bool HookCanvas::readHeldProgressAgain(bool& reloaded, ProgressNotice::Cause cause) {
    reloaded = false;
    JavaPtr<ByteArray> data;
    const StoreRead outcome = readProgressStore(data, false);
    if (outcome == StoreRead::Unreadable) return false;
    progress_store_held = false;
    if (!data) return true;
    // Where the player is stays as it is; what the player had earned comes back.
    const bool practice = current_mode_practice;
    const int32_t category = current_category, subsection = current_subsection;
    const bool applied = applyProgressRecord(data);
    if (!applied) {
        keepUnusableProgress(data);
        resetGame(true);
        // The record the save built holds the game before the reset: the next save writes the new one.
        reloaded = true;
    }
    current_mode_practice = practice;
    current_category = category;
    current_subsection = subsection;
    validateProgress();
    if (!applied) return true;
    reloaded = true;
    const std::string line =
        "the saved progress in " + dataDirectory() + " could be read now: the game goes on from it";
    // A copy put back is no save that worked: saving stays as it was said.
    if (cause != ProgressNotice::Cause::ChangedElsewhere) {
        if (!tellSavingGoesOn(cause, line)) tellPlayer(cause, line);
        return true;
    }
    // Each copy put back takes away what was played since: told each time, its box in place of the last
    // such box.
    report(line);
    if (platform::Host* host = platform::currentHost())
        host->replaceNotice(kCopyPutBackTopic, ProgressNotice::text(cause));
    return true;
}

JavaPtr<JArray<JavaPtr<JArray<bool>>>> HookCanvas::restorePracticed(
    const JavaPtr<JArray<JavaPtr<JArray<bool>>>>& stored) {
    // The sections come from the bundle's "topics.dat": the stored flags are laid onto that shape, so
    // a record from content with other sections neither indexes past an array nor loses what fits.
    const JavaPtr<JArray<JavaPtr<JArray<bool>>>> shape = practicedDBs;
    JavaPtr<JArray<JavaPtr<JArray<bool>>>> fitted = jnewArray<JavaPtr<JArray<bool>>>(CATEGORY_COUNT);
    for (int32_t c = 0; c < CATEGORY_COUNT; ++c) {
        const JavaPtr<JArray<bool>> current = shape && c < shape->length ? shape->data[c] : nullptr;
        const JavaPtr<JArray<bool>> read = stored && c < stored->length ? stored->data[c] : nullptr;
        const int32_t sections = current ? current->length : 0;
        fitted->data[c] = jnewArray<bool>(sections);
        for (int32_t s = 0; s < sections; ++s)
            fitted->data[c]->data[s] = read && s < read->length && read->data[s];
    }
    return fitted;
}

void HookCanvas::validateProgress() {
    if (!category_scores || category_scores->length != kScoreSlots) category_scores = freshInts(0);
    if (!category_questions_asked || category_questions_asked->length != kScoreSlots)
        category_questions_asked = freshInts(kFreshQuestionsAsked);
    if (!category_completed || category_completed->length != kScoreSlots)
        category_completed = jnewArray<bool>(kScoreSlots);
    if (!practicedDBs || practicedDBs->length != CATEGORY_COUNT)
        practicedDBs = restorePracticed(practicedDBs);
    for (JavaPtr<JArray<bool>>& sections : *practicedDBs) {
        if (!sections) sections = jnewArray<bool>(0);
    }
    // Hints and skips pick a digit icon, the level a badge.
    hints = std::clamp(hints, 0, MAX_HINTS_OR_SKIPS);
    skips = std::clamp(skips, 0, MAX_HINTS_OR_SKIPS);
    level = std::max(level, 0);
    if (levelThresholds) level = std::min(level, levelThresholds->length);
    if (current_category < -1 || current_category > TEST_CATEGORY) current_category = -1;
    timer_remaining_ms = std::clamp(timer_remaining_ms, 0, QUESTION_TIMER_MAX_MS);
    for (int32_t* counter :
         {&level_points, &answers_in_level, &test_right, &test_wrong, &answered_this_round, &question_count,
          &practice_right_total, &practice_wrong, &practice_right_this_game})
        *counter = std::clamp(*counter, 0, kMaxCount);
    for (const JavaPtr<JArray<int32_t>>& counts : {category_scores, category_questions_asked}) {
        for (int32_t& count : *counts) count = std::clamp(count, 0, kMaxCount);
    }
}
