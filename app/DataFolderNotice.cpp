/*
 * Turns a failure to make or use the data folder into the notice the player sees. causeOf sorts
 * the errno of the failed call into one of four causes, and text builds the notice from that cause
 * and the step that failed. An errno not listed, 0 among them, gives Other, which text answers
 * with general advice.
 */
#include "app/DataFolderNotice.h"

#include <cerrno>

#include "platform/files/PlaceWords.h"

DataFolderNotice::Cause DataFolderNotice::causeOf(int error) {
    switch (error) {
        // Both mean something that is not a folder stands on the path, so the notice tells the
        // player to move a file.
        case ENOTDIR:
        case EEXIST:
            return Cause::InTheWay;
        case EACCES:
        case EPERM:
        case EROFS:
            return Cause::NotAllowed;
        case ENOSPC:
        case EDQUOT:
            return Cause::Full;
        default:
            return Cause::Other;
    }
}

std::string DataFolderNotice::text(Step step, Cause cause, const std::string& inTheWay) {
    switch (cause) {
        case Cause::InTheWay:
            // The file's place is added only when a path is known; with an empty path the sentence
            // ends at "folder".
            return "Quill cannot start: where it keeps your progress there is a file, not a folder" +
                   (inTheWay.empty() ? std::string() : ": " + platform::PlaceWords::fileAt(inTheWay)) +
                   ".\n\nMove that file elsewhere or rename it, then start Quill again.";
        case Cause::NotAllowed:
            return std::string("Quill cannot start: it is not allowed to ") +
                   (step == Step::Make ? "write where it keeps your progress"
                                       : "open the folder it keeps your progress in") +
                   ".\n\nAsk whoever looks after this computer to let you " +
                   (step == Step::Make ? "write there" : "open that folder") + ", then start Quill again.";
        case Cause::Full:
            return "Quill cannot start: the disk is full, and it needs a little room to keep your "
                   "progress.\n\nFree some space on the disk, then start Quill again.";
        case Cause::Other:
            break;
    }
    // Other reaches here; Make and Use differ only in their first sentence.
    return step == Step::Make
               ? "Quill cannot start: it could not make the folder it keeps your progress in.\n\nStart "
                 "Quill again. If this goes on, ask whoever looks after this computer for help."
               : "Quill cannot start: the folder it keeps your progress in cannot be used.\n\nStart "
                 "Quill again. If this goes on, ask whoever looks after this computer for help.";
}
