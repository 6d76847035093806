// A file rewritten in place while a program reads its directory, as a copy tool restores a backup: a
// writer thread empties the file (the copy's truncating open) before one listing and writes the new
// bytes before a later one, each step finished before the listing goes on, so the interleaving is fixed
// and nothing waits on time. Listings are numbered from 0 as they reach the file operations. For
// single-threaded programs under test; the system's table comes back at the end of the scope.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/files/FileOperations.h"

namespace testsupport {

class FileRewrittenInPlace {
public:
    // Empties path before listing emptyAt, writes bytes into it before listing fillAt (-1: never). With
    // renamedOver, the empty file is a new one renamed over path (a tool that writes beside and renames).
    FileRewrittenInPlace(std::string path, std::string bytes, int emptyAt, int fillAt,
                         bool renamedOver = false)
        : m_path(std::move(path)),
          m_bytes(std::move(bytes)),
          m_emptyAt(emptyAt),
          m_fillAt(fillAt),
          m_renamedOver(renamedOver) {
        active() = this;
        m_writer = std::thread([this] { write(); });
        platform::setFileOperations(&table());
    }
    ~FileRewrittenInPlace() {
        platform::setFileOperations(nullptr);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_step = Step::End;
        }
        m_changed.notify_all();
        m_writer.join();
        active() = nullptr;
    }
    FileRewrittenInPlace(const FileRewrittenInPlace&) = delete;
    FileRewrittenInPlace& operator=(const FileRewrittenInPlace&) = delete;

    // Whether the writer has written the new bytes.
    bool filled() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_filled;
    }

private:
    enum class Step { None, Empty, Fill, Done, End };

    static FileRewrittenInPlace*& active() {
        static FileRewrittenInPlace* current = nullptr;
        return current;
    }

    // The writer: each step when asked, the descriptor kept open between them as a copy keeps it.
    void write() {
        int descriptor = -1;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [this] {
                return m_step == Step::Empty || m_step == Step::Fill || m_step == Step::End;
            });
            if (m_step == Step::End) break;
            if (m_step == Step::Empty && m_renamedOver) {
                const std::string beside = m_path + ".new";
                descriptor = ::open(beside.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644);
                if (descriptor >= 0 && ::rename(beside.c_str(), m_path.c_str()) != 0) {
                    ::close(descriptor);
                    descriptor = -1;
                }
            } else if (m_step == Step::Empty) {
                descriptor = ::open(m_path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644);
            } else if (descriptor >= 0) {
                m_filled = ::write(descriptor, m_bytes.data(), m_bytes.size()) ==
                           static_cast<ssize_t>(m_bytes.size());
                ::close(descriptor);
                descriptor = -1;
            }
            m_step = Step::Done;
            m_changed.notify_all();
        }
        if (descriptor >= 0) ::close(descriptor);
    }

    // Runs a step on the writer and waits until it is done.
    void run(Step step) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_step = step;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_step == Step::Done; });
        m_step = Step::None;
    }

    static const platform::FileOperations& table() {
        static const platform::FileOperations rewriting = [] {
            platform::FileOperations t = platform::systemFileOperations();
            t.list = [](const char* path, std::vector<std::string>* names) {
                FileRewrittenInPlace* self = active();
                if (self != nullptr) {
                    const int index = self->m_listings++;
                    if (index == self->m_emptyAt) self->run(Step::Empty);
                    if (index == self->m_fillAt) self->run(Step::Fill);
                }
                return platform::systemFileOperations().list(path, names);
            };
            return t;
        }();
        return rewriting;
    }

    const std::string m_path;
    const std::string m_bytes;
    const int m_emptyAt;
    const int m_fillAt;
    const bool m_renamedOver;
    int m_listings = 0;
    mutable std::mutex m_mutex;  // guards m_step and m_filled
    std::condition_variable m_changed;
    Step m_step = Step::None;
    bool m_filled = false;
    std::thread m_writer;
};

}  // namespace testsupport
