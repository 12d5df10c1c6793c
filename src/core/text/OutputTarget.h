#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// Where an output file goes, chosen by what its path names. A regular file, or a link to one
// (the link stays), is replaced whole: the bytes go to a temporary file beside it that takes
// its place only when complete, so a failed write leaves the previous file as it was. A
// device, a named pipe or a socket is written in place and never replaced. A folder is refused.
// Failures throw EOutputError, "Cannot create file P: reason" when the target cannot be
// opened and "Cannot write file P: reason" when writing or finishing fails.
class OutputTarget
{
public:
    explicit OutputTarget(std::string path);
    // An open descriptor, such as standard output, written in place and left open; failures
    // read "Cannot write to NAME: reason". A reader that has gone (EPIPE) fails with
    // EBrokenPipe; the signal that usually ends the program then is not held back.
    OutputTarget(int fd, std::string name);
    // An output that was not committed is abandoned: a replacement never takes the place.
    ~OutputTarget();
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    void Write(std::string_view bytes);
    // Finishes the output; a replacement now takes the target's place.
    void Commit();

    // True when the target is replaced whole, false when it is written in place.
    bool ReplacesTarget() const { return !temporaryPath_.empty(); }

private:
    // mode: the permissions to keep, none for a new file.
    void OpenReplacement(const std::string &target, std::optional<unsigned> mode);
    void OpenInPlace();
    void Discard();
    [[noreturn]] void Fail(const char *action, const std::string &reason);
    [[noreturn]] void FailWithError(const char *action, int error);

    std::string path_;
    std::string targetPath_;
    std::string temporaryPath_;
    int fd_ = -1;
    bool ownsFd_ = true;
};

// Where bytes go in pieces, such as an OutputTarget; a failed write throws.
using ByteSink = std::function<void(std::string_view bytes)>;

} // namespace vl
