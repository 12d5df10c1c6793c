#pragma once

#include <QString>

#include <stdexcept>

namespace vl::lsp {

// The error codes of JSON-RPC 2.0 and of the protocol on top of it.
namespace ErrorCode {
constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int InvalidParams = -32602;
constexpr int InternalError = -32603;
constexpr int ServerNotInitialized = -32002;
} // namespace ErrorCode

// An error answer to a request; a handler throws it, the dispatcher answers with it.
struct RpcError : std::runtime_error
{
    RpcError(int code, const QString &message)
        : std::runtime_error(message.toStdString()), code(code), text(message)
    {
    }

    int code;
    QString text;
};

} // namespace vl::lsp
