// How the file filters open their files. The driver owns every file that a
// run reads or writes and decides by one rule which of them a filter may
// open (driver/run_files.h); it hands that owner to the table of writefile
// streams. Without an owner (the evaluator on its own) files open plainly.
#pragma once

#include <string>

namespace orvanta::zol {

class FileOwner {
public:
    virtual ~FileOwner() = default;

    // Opens `name` for writefile: appended to, or emptied. The descriptor
    // (close-on-exec), or -1 with `refusal` set to the reason when the file
    // may not be written, else errno set.
    virtual int openStream(const std::string& name, bool append, const char*& refusal) = 0;
    // Opens `name` for readfile, as openStream does.
    virtual int openForReading(const std::string& name, const char*& refusal) = 0;
};

}  // namespace orvanta::zol
