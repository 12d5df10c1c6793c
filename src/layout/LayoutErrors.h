#pragma once

#include <stdexcept>
#include <string>

namespace vl::layout {

// Common base of the layout errors; never raised itself. what() is the message text.
class ELayoutErr : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The equations cannot be put in an order in which each can be evaluated.
class ELayoutIncomplete : public ELayoutErr
{
public:
    ELayoutIncomplete();
};

// A rule refers to a control that has no metrics entry in the panel.
class ELayoutBadRelCtl : public ELayoutErr
{
public:
    ELayoutBadRelCtl();
};

// A division by zero, or a value that does not fit a coordinate, while solving.
class ELayoutArithmetic : public ELayoutErr
{
public:
    using ELayoutErr::ELayoutErr;
};

// A rule combination without a defined result, refused when metrics are read or built.
class ELayoutBadRules : public ELayoutErr
{
public:
    using ELayoutErr::ELayoutErr;
};

// A position outside the metrics list: "List index out of bounds (%d)".
class ELayoutListIndex : public ELayoutErr
{
public:
    explicit ELayoutListIndex(int index);
};

// The ancestor offered for comparison is not a layout panel.
class ELayoutInvalidCast : public ELayoutErr
{
public:
    ELayoutInvalidCast();
};

} // namespace vl::layout
