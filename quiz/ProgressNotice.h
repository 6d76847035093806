// What the player is told when the progress cannot be kept or read: one text per cause, in the
// player's words (what became of the progress and what they can do), without paths or system errors,
// which the technical line on stderr carries. The texts live here together so that every reader and
// writer of the progress says the same thing the same way.
#pragma once

#include <string>

class ProgressNotice {
public:
    enum class Cause {
        ReadOnly,           // the data folder cannot be written to
        Full,               // no room left on the device
        NotSaved,           // a save failed for any other reason
        Unreadable,         // the stored progress could not be read; it is kept and read again before saving
        Damaged,            // the stored progress is damaged; the game starts afresh, the damaged copy kept
        DamagedDuringPlay,  // found damaged while playing; the game goes on as it is, the damaged copy kept
        Empty,              // the store file holds no bytes; the game starts afresh beside it
        ReadAgain,          // progress that could not be read has been read after all
        ChangedElsewhere,   // another program wrote the stored progress since it was read; read again
        OlderCopy,          // two copies of the progress: the one saved last is used, the other kept aside
        DamagedCopy,        // two copies, one damaged: the sound one is used, the damaged kept aside
        Foreign,            // a file not the game's where the progress is kept: kept aside, a fresh game
        ForeignDuringPlay,  // the same found while playing: kept aside, the game goes on as it is
        FolderIsFile,       // the data folder has become a file: nothing is saved until it is moved away
        SavedAgain,         // saving had stopped, and a save has worked again
    };

    // dataFolder: the data folder's path, which names the file in its place (FolderIsFile), or the
    // folder a file that is not the game's was found in (Foreign, ForeignDuringPlay), in the player's
    // words; file and keptAs: the names of that file and of the one it is kept under. Empty, the text
    // names none.
    static std::string text(Cause cause, const std::string& dataFolder = {}, const std::string& file = {},
                            const std::string& keptAs = {});
    // What the player is told of a save that failed as the program ended, by the save's cause: no save
    // comes after it, and the game has gone.
    static std::string textAtEnd(Cause cause);
    // The cause of a failed save from the errno of the call that failed (0 or negative: none known).
    static Cause causeOfFailedSave(int error);
};
