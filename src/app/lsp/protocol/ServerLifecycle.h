#pragma once

#include "app/lsp/protocol/RpcError.h"

#include <QString>

#include <optional>

namespace vl::lsp {

// Where the server stands between "initialize" and "exit", and what that lets through:
// before "initialize" only it is answered (other requests get -32002) and notifications other
// than "exit" are dropped; after "shutdown" every request gets -32600 and only "exit" is
// heard. "exit", or the end of the input, ends the server: with status 0 after "shutdown",
// 1 without.
class ServerLifecycle
{
public:
    enum class State
    {
        Uninitialized,
        Running,
        ShutDown,
        Exited
    };

    State Current() const { return state_; }
    bool Ended() const { return state_ == State::Exited; }
    int ExitStatus() const { return shutDown_ ? 0 : 1; }

    // Whether a message may go to its handler now; the error otherwise.
    std::optional<RpcError> Admit(const QString &method, bool request) const;

    // Throws RpcError when the server was initialized already.
    void Initialize();
    void Shutdown();
    void Exit() { state_ = State::Exited; }

private:
    State state_ = State::Uninitialized;
    bool shutDown_ = false;
};

} // namespace vl::lsp
