#pragma once

#include "core/analysis/CommandHost.h"

// The screen cursor of the commands: busy and arrow hold over the whole application
// through one override cursor; default removes it, so each control shows its own.
class ScreenCursor
{
public:
    ScreenCursor() = default;
    ~ScreenCursor();
    ScreenCursor(const ScreenCursor &) = delete;
    ScreenCursor &operator=(const ScreenCursor &) = delete;

    void Set(vl::CursorShape shape);
    vl::CursorShape Shape() const { return shape_; }

private:
    vl::CursorShape shape_ = vl::CursorShape::Default;
};
