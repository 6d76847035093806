// Puts a table of file operations in use under which one file is seen cut at one of its opens, as when
// another program rewrites it in place (a backup restored with cp, a sync tool): the opens for reading
// of the path ending in "/" + name are numbered from 0; at the chosen one the file is cut to a length
// just before it opens, and when that descriptor closes the file holds its old bytes again, in place.
// For single-threaded tests; the system's table comes back at the end of the scope.
#pragma once

#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/FileOperations.h"

namespace testsupport {

class FileSeenCut {
public:
    FileSeenCut(std::string name, int open, size_t length) {
        State& s = state();
        s.suffix = "/" + std::move(name);
        s.cutAt = open;
        s.length = length;
        s.opens = 0;
        s.cutDescriptor = -1;
        s.pending = false;
        s.cuts = 0;
        platform::setFileOperations(&table());
    }
    ~FileSeenCut() {
        restore();
        platform::setFileOperations(nullptr);
    }
    FileSeenCut(const FileSeenCut&) = delete;
    FileSeenCut& operator=(const FileSeenCut&) = delete;

    // The opens for reading of the file so far, and whether the cut happened.
    int opens() const { return state().opens; }
    int cuts() const { return state().cuts; }

private:
    struct State {
        std::string suffix;
        int cutAt = -1;
        size_t length = 0;
        int opens = 0;
        int cutDescriptor = -1;
        bool pending = false;
        int cuts = 0;
        std::string path;
        std::string bytes;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void restore() {
        State& s = state();
        if (!s.pending) return;
        std::ofstream(s.path, std::ios::binary | std::ios::trunc) << s.bytes;
        s.cutDescriptor = -1;
        s.pending = false;
    }

    static const platform::FileOperations& table() {
        static const platform::FileOperations changing = [] {
            platform::FileOperations t = platform::systemFileOperations();
            t.open = [](const char* path, int flags, mode_t mode) {
                State& s = state();
                const size_t length = path != nullptr ? std::strlen(path) : 0;
                const bool ours =
                    length >= s.suffix.size() &&
                    s.suffix.compare(0, s.suffix.size(), path + length - s.suffix.size()) == 0 &&
                    (flags & O_ACCMODE) == O_RDONLY && (flags & O_DIRECTORY) == 0;
                if (!ours || s.opens++ != s.cutAt)
                    return platform::systemFileOperations().open(path, flags, mode);
                std::ifstream in(path, std::ios::binary);
                s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                s.path = path;
                std::ofstream(path, std::ios::binary | std::ios::trunc) << s.bytes.substr(0, s.length);
                const int descriptor = platform::systemFileOperations().open(path, flags, mode);
                s.cutDescriptor = descriptor;
                s.pending = true;
                ++s.cuts;
                return descriptor;
            };
            t.close = [](int descriptor) {
                const int result = platform::systemFileOperations().close(descriptor);
                if (descriptor == state().cutDescriptor) restore();
                return result;
            };
            return t;
        }();
        return changing;
    }
};

}  // namespace testsupport
