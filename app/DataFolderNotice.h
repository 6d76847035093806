// What the player is told in a box when the program cannot start for want of its data folder: what went
// wrong and the step that fits it, in the player's words. The flag that names another folder and the
// system's reason are for the line on stderr, never the box; a file in the folder's way is named by
// where it stands, in the player's words.
#pragma once

#include <string>

class DataFolderNotice {
public:
    // The folder could not be made (or is no folder), or, standing, could not be looked at or taken
    // for this program.
    enum class Step { Make, Use };
    enum class Cause {
        InTheWay,    // a file stands where the folder should be
        NotAllowed,  // the player may not write there, or the disk is read-only
        Full,        // no room left on the disk, or the player's share of it used up
        Other,       // anything else, or nothing known
    };

    // The cause from the errno of the call that failed (0: none known).
    static Cause causeOf(int error);
    // inTheWay: the path of the file in the folder's way (InTheWay), empty when not known.
    static std::string text(Step step, Cause cause, const std::string& inTheWay = {});
};
