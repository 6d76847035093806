// java.io.FileOutputStream: writes a file in the data directory (a leading "/" names a file there
// too, and ".png" names keep their ending). The file is created or emptied by the first write, not
// by the constructor; flush and close put everything written on the device. Bytes gather in a buffer
// of its own and go out through the platform's file operations.
#pragma once

#include <functional>
#include <memory>

#include "library/OutputStream.h"
#include "platform/files/RegularFiles.h"

namespace java::lang {
class String;
}

namespace java::io {

class FileOutputStream : public OutputStream {
    TESL_CLASS(FileOutputStream, "java.io.FileOutputStream", OutputStream)
public:
    explicit FileOutputStream(const JavaPtr<::java::lang::String>& name);
    // Flushes.
    ~FileOutputStream() override;

    void close() override;
    // Closes the file, so that the bytes are on the device; a later write appends to them.
    void flush() override;
    void write(const JavaPtr<JArray<signed char>>& b) override;
    // Throws NullPointerException for a null b and IndexOutOfBoundsException for a range outside b.
    void write(const JavaPtr<JArray<signed char>>& b, int off, int len) override;
    void write(int b) override;

    // Opens the file if it is not open: the first time emptied (or created), after a flush for
    // appending. A failure sets the write-error flag. Answers whether the file is open.
    bool openStream();
    // Makes the file now as a new one, failing when the name is taken (which leaves that file alone
    // and every later write refused): the way to claim a fresh name. Answers 0, or errno of the
    // failure (EEXIST for a taken name); a failure sets the write-error flag. Its name is not synced
    // at the flush: the caller renames the file or syncs the directory when the name must last.
    int createExclusively();
    // Writes over the file under the name while it is still the one stamped expected and has no other
    // name, from its start: the first flush cuts it to what was written. Answers 0 or errno of the
    // failure (ESTALE for another file); a failure sets the write-error flag and leaves the file alone.
    // A file of the caller's own, written anew, keeps its blocks rather than freeing them and taking new.
    int overwriteExisting(const platform::FileStamp& expected);
    // Set by a refused name, a failed open, a short write and a failed flush or close: the caller
    // must not take the file as saved.
    bool writeErrorOccurred() const { return m_writeError; }
    // The file createExclusively or overwriteExisting opened (unknown when its attributes could not
    // be read): the file under the name later may be another.
    const platform::FileStamp& openedAs() const { return m_openedAs; }
    void setWriteErrorOccurred(bool error) { m_writeError = error; }

private:
    static constexpr int kBufferSize = 8192;

    // Opens the file with open (a descriptor or -1 with errno) unless it was opened before; answers 0 or
    // the errno of the failure, after which the stream writes nothing.
    int openOnce(const std::function<int()>& open);
    // Writes out the buffered bytes; a failure sets the write-error flag.
    void drain();
    void writeThrough(const signed char* bytes, int count);

    JavaPtr<::java::lang::String> m_path;
    bool m_opened = false;
    bool m_writeError = false;
    int m_descriptor = -1;
    bool m_usable = false;
    // Whether the file was opened once already, so that reopening must keep its bytes.
    bool m_started = false;
    std::unique_ptr<signed char[]> m_buffer;
    int m_buffered = 0;
    // Bytes written since the file was opened, and whether the flush cuts the file there.
    long long m_written = 0;
    bool m_cutAtFlush = false;
    platform::FileStamp m_openedAs;
    // Set by the first open, which may have created the file: its name is put on the device too.
    bool m_nameUnsynced = false;
};

}  // namespace java::io
