#include "core/text/OutputTarget.h"

#include "core/text/AnalysisErrors.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

namespace vl {

namespace {

// Opens a new file named target and six letters, that no other file has; the mode is
// lessened by the user's file mode mask as for any new file. -1 with errno on failure.
int CreateFileBeside(const std::string &target, mode_t mode, std::string &created)
{
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Seeded once: a fresh random source per file costs more than the rest of a small export.
    thread_local std::mt19937_64 random(std::random_device{}());
    std::uniform_int_distribution<size_t> letter(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[letter(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            created = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The file path leads to, every link on the way resolved; empty when there is none.
std::string ResolvedPath(const std::string &path)
{
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// A pipe's reader that goes away ends the write with "Broken pipe" instead of ending the
// program (and a window with whatever it holds): the signal is held back while writing and
// taken away unseen if the write raised it.
class BrokenPipeGuard
{
public:
    BrokenPipeGuard()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    BrokenPipeGuard(const BrokenPipeGuard &) = delete;
    BrokenPipeGuard &operator=(const BrokenPipeGuard &) = delete;
    ~BrokenPipeGuard()
    {
        const timespec now = {};
        if (!wasPending_) {
            while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
};

} // namespace

OutputTarget::OutputTarget(std::string path) : path_(std::move(path))
{
    struct stat info = {};
    if (::stat(path_.c_str(), &info) != 0) {
        const int error = errno;
        struct stat link = {};
        // A link to nothing: creating its target behind it would surprise; say so instead.
        if (error != ENOENT || ::lstat(path_.c_str(), &link) == 0)
            FailWithError("create", error);
        OpenReplacement(path_, std::nullopt);
    } else if (S_ISDIR(info.st_mode)) {
        FailWithError("create", EISDIR);
    } else if (S_ISREG(info.st_mode)) {
        // As with any editor's save: a file the user may not write is not replaced either.
        if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0)
            FailWithError("create", errno);
        const std::string target = ResolvedPath(path_);
        if (target.empty())
            FailWithError("create", errno);
        OpenReplacement(target, info.st_mode & 07777);
    } else {
        OpenInPlace();
    }
}

OutputTarget::OutputTarget(int fd, std::string name)
    : path_(std::move(name)), fd_(fd), ownsFd_(false)
{
}

OutputTarget::~OutputTarget()
{
    Discard();
}

void OutputTarget::OpenReplacement(const std::string &target, std::optional<unsigned> mode)
{
    targetPath_ = target;
    // A new file gets what any new file gets; a replacement keeps the permissions of the
    // file it replaces, and nobody else can open it meanwhile.
    fd_ = CreateFileBeside(target, mode ? 0600 : 0666, temporaryPath_);
    if (fd_ < 0)
        FailWithError("create", errno);
    if (mode && ::fchmod(fd_, *mode) != 0)
        FailWithError("create", errno);
}

void OutputTarget::OpenInPlace()
{
    // Neither created nor cut: the node that is there is the one written.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        FailWithError("create", errno);
    struct stat info = {};
    if (::fstat(fd_, &info) != 0)
        FailWithError("create", errno);
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        Fail("create", "it changed while it was opened");
}

void OutputTarget::Write(std::string_view bytes)
{
    std::optional<BrokenPipeGuard> guard;
    if (ownsFd_)
        guard.emplace();
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), std::min<size_t>(bytes.size(), INT_MAX));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            FailWithError("write", written < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void OutputTarget::Commit()
{
    if (!ownsFd_)
        return;
    // On the disk before it takes the place of the previous file; a file system that cannot
    // sync has nothing more to do.
    if (ReplacesTarget() && ::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP)
        FailWithError("write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        FailWithError("write", errno);
    if (ReplacesTarget()) {
        if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
            FailWithError("write", errno);
        temporaryPath_.clear();
    }
}

void OutputTarget::Discard()
{
    if (!ownsFd_)
        return;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
}

void OutputTarget::Fail(const char *action, const std::string &reason)
{
    if (!ownsFd_)
        throw EOutputError(std::string("Cannot ") + action + " to " + path_ + ": " + reason,
                           reason);
    Discard();
    throw EOutputError(std::string("Cannot ") + action + " file " + path_ + ": " + reason, reason);
}

void OutputTarget::FailWithError(const char *action, int error)
{
    if (!ownsFd_ && error == EPIPE)
        throw EBrokenPipe(std::string("Cannot ") + action + " to " + path_ + ": " +
                              std::strerror(error),
                          std::strerror(error));
    Fail(action, std::strerror(error));
}

} // namespace vl
