#pragma once

#include <stdexcept>
#include <string>

namespace vl {

// Base of every error that ends a command; what() is the text shown in the error box.
class EAnalysisError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A position outside a text list: "List index out of bounds (%d)".
class EListError : public EAnalysisError
{
public:
    explicit EListError(int index);
};

// A tree position outside the tree: "Invalid index"; or a node the tree cannot take.
class ETreeError : public EAnalysisError
{
public:
    using EAnalysisError::EAnalysisError;
};

// A file that cannot be opened, read or created.
class EFileError : public EAnalysisError
{
public:
    using EAnalysisError::EAnalysisError;
};

// An output that cannot be created or written; Reason() is the system's word for why.
class EOutputError : public EFileError
{
public:
    EOutputError(const std::string &text, std::string reason);
    const std::string &Reason() const { return reason_; }

private:
    std::string reason_;
};

// Writing to a descriptor whose reader has gone, as "| head" does to standard output: the
// end of what the reader wanted, not something to complain of.
class EBrokenPipe : public EOutputError
{
public:
    using EOutputError::EOutputError;
};

// The outline grew past the node limit of OutlineTree.
class EOutlineLimit : public EAnalysisError
{
public:
    using EAnalysisError::EAnalysisError;
};

} // namespace vl
