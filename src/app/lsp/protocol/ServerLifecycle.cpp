/*
 * Gates incoming messages by a state that moves from Uninitialized through Running and ShutDown to
 * Exited. Admit only reads that state and is asked first; Initialize and Shutdown then change it,
 * and Shutdown makes no check of its own.
 */
#include "app/lsp/protocol/ServerLifecycle.h"

namespace vl::lsp {

std::optional<RpcError> ServerLifecycle::Admit(const QString &method, bool request) const
{
    // Sent as a request, "exit" gets no special treatment and is refused in the states that let
    // only the notification through.
    const bool exit = !request && method == QStringLiteral("exit");
    switch (state_) {
    case State::Uninitialized:
        if (exit || (request && method == QStringLiteral("initialize")))
            return std::nullopt;
        return RpcError(ErrorCode::ServerNotInitialized,
                        QStringLiteral("The server is not initialized: \"initialize\" comes "
                                       "first"));
    case State::Running:
        return std::nullopt;
    case State::ShutDown:
        if (exit)
            return std::nullopt;
        return RpcError(ErrorCode::InvalidRequest,
                        QStringLiteral("The server is shut down: only \"exit\" is heard now"));
    case State::Exited:
        break;
    }
    return RpcError(ErrorCode::InvalidRequest, QStringLiteral("The server has exited"));
}

void ServerLifecycle::Initialize()
{
    if (state_ != State::Uninitialized)
        throw RpcError(ErrorCode::InvalidRequest,
                       QStringLiteral("The server is initialized already"));
    state_ = State::Running;
}

void ServerLifecycle::Shutdown()
{
    state_ = State::ShutDown;
    // Kept apart from state_, because Exit overwrites that and ExitStatus still has to tell 0 from
    // 1.
    shutDown_ = true;
}

} // namespace vl::lsp
