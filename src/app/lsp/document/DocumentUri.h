#pragma once

#include <QString>

#include <optional>
#include <string>

namespace vl::lsp {

// The local path a document URI names, as the file system's bytes: for "file:" URIs with an
// empty or "localhost" authority and an absolute path, percent-decoded, without a query or a
// fragment. Nothing for any other URI, a malformed percent escape, or a path holding a NUL.
std::optional<std::string> LocalPathOf(const QString &uri);

} // namespace vl::lsp
