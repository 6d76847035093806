/*
 * Turns a cause of trouble with the saved progress into the text the player reads. text gives the
 * message shown during play; for Foreign and ForeignDuringPlay it adds a sentence from keptFile
 * naming the file set aside, and for FolderIsFile it names the file in the folder's place through
 * PlaceWords. textAtEnd gives the shorter message for a save that failed as the program closed,
 * with its own reason for only four causes. causeOfFailedSave maps the errno of a failed write
 * onto ReadOnly, Full or NotSaved, whose texts either method can then give. The file keeps no
 * state of its own: each result depends only on the arguments.
 */
#include "quiz/ProgressNotice.h"

#include <cerrno>

#include "platform/files/PlaceWords.h"

namespace {

// Which file is kept and where, when the names are known: "That file, "rs_1" in the folder "quill" found
// by opening ..., is kept as it was, under the name "rs_1.damaged"."
std::string keptFile(const std::string& dataFolder, const std::string& file, const std::string& keptAs) {
    // If either name is missing, the text falls back to a sentence that names nothing, so a
    // half-known pair never prints empty quotes.
    if (file.empty() || keptAs.empty()) return "That file is kept as it was, under another name.";
    // The folder clause is added only when the folder is known. For example, file "rs_1", keptAs
    // "rs_1.damaged" and an empty folder give: That file, "rs_1", is kept as it was, under the
    // name "rs_1.damaged".
    return "That file, \"" + file + "\"" +
           (dataFolder.empty() ? std::string() : " in " + platform::PlaceWords::folderAt(dataFolder)) +
           ", is kept as it was, under the name \"" + keptAs + "\".";
}

}  // namespace

std::string ProgressNotice::text(Cause cause, const std::string& dataFolder, const std::string& file,
                                 const std::string& keptAs) {
    switch (cause) {
        case Cause::ReadOnly:
            return "Your progress is not being saved: the folder Quill keeps it in cannot be written to. "
                   "You can play on, but what you do now is lost when Quill closes, unless that folder "
                   "can be written to again.";
        case Cause::Full:
            return "Your progress is not being saved: the disk is full. You can play on, and Quill "
                   "saves again as soon as there is room: free some space to keep what you do now.";
        case Cause::NotSaved:
            return "Your progress could not be saved just now. You can play on: Quill tries again "
                   "after each answer.";
        case Cause::Unreadable:
            return "Your saved progress could not be read. It is kept as it is, and nothing you play "
                   "now replaces it: Quill tries to read it again before each save. If this goes on, "
                   "close Quill and start it again.";
        case Cause::Damaged:
            return "Your saved progress was damaged and could not be used, so the game starts afresh. "
                   "The damaged copy is kept, in case it can be mended.";
        case Cause::DamagedDuringPlay:
            return "Your saved progress was found damaged while you played. The game goes on as it is "
                   "and saves it anew; the damaged copy is kept, in case it can be mended.";
        case Cause::Empty:
            return "Your saved progress was empty, so there was nothing to go on from: the game starts "
                   "afresh.";
        case Cause::ReadAgain:
            return "Your saved progress could be read after all: the game goes on from it.";
        case Cause::ChangedElsewhere:
            return "Your saved progress was changed outside Quill while you played (a copy put back, or "
                   "another program). Quill did not write over it: the game goes on from it, and what "
                   "you did since it changed is not kept.";
        case Cause::OlderCopy:
            return "Two copies of your saved progress were found. The game goes on from the one saved "
                   "last; the other copy is kept, in case you want it.";
        case Cause::DamagedCopy:
            return "Two copies of your saved progress were found, and one was damaged. The game goes on "
                   "from the other; the damaged copy is kept, in case it can be mended.";
        case Cause::Foreign:
            return "Where Quill keeps your progress it found a file that is not Quill's, so there was no "
                   "progress to go on from: the game starts afresh. " +
                   keptFile(dataFolder, file, keptAs);
        case Cause::ForeignDuringPlay:
            return "While you played, a file that is not Quill's took the place of your saved progress. "
                   "The game goes on as it is and saves it anew. " +
                   keptFile(dataFolder, file, keptAs);
        case Cause::FolderIsFile:
            return "Your progress is not being saved: the folder Quill keeps it in has been replaced by a "
                   "file" +
                   (dataFolder.empty() ? std::string() : ", " + platform::PlaceWords::fileAt(dataFolder)) +
                   ". You can play on: once that file is moved elsewhere or renamed, Quill saves your game "
                   "again.";
        case Cause::SavedAgain:
            return "Your progress is being saved again.";
    }
    // A Cause value outside the listed enumerators, such as one made by a cast, reaches here and
    // yields an empty string.
    return {};
}

std::string ProgressNotice::textAtEnd(Cause cause) {
    // Each case adds its reason after a colon, and the default adds only a full stop. For example,
    // NotSaved gives "Quill could not save your last answers as it closed."
    const std::string lost = "Quill could not save your last answers as it closed";
    switch (cause) {
        case Cause::ReadOnly:
            return lost + ": the folder it keeps your progress in cannot be written to.";
        case Cause::Full:
            return lost + ": the disk is full. Free some space before you play again.";
        case Cause::FolderIsFile:
            return lost + ": the folder it keeps your progress in has been replaced by a file.";
        case Cause::Unreadable:
            return lost + ": your saved progress could not be read, and it is kept as it was.";
        // Causes that are not save failures, such as Damaged, Foreign or SavedAgain, also land
        // here and get no reason.
        default:
            return lost + ".";
    }
}

// An errno of 0 or below, which the header allows for "none known", matches no case and gives
// NotSaved.
ProgressNotice::Cause ProgressNotice::causeOfFailedSave(int error) {
    switch (error) {
        // A read-only file system and the permission errors all read to the player as a folder
        // that cannot be written to.
        case EROFS:
        case EACCES:
        case EPERM:
            return Cause::ReadOnly;
        // Running out of quota is told the same way as a full disk.
        case ENOSPC:
        case EDQUOT:
            return Cause::Full;
        default:
            return Cause::NotSaved;
    }
}
