#pragma once

#include <cstdint>

// Processes pending window events in the middle of a long command, at most once per
// interval, so that the window stays responsive without paying for it on every item.
class ThrottledEventPump
{
public:
    static constexpr int kIntervalMs = 15;

    ThrottledEventPump();
    // Returns whether events were processed this time.
    bool Pump();

private:
    std::int64_t lastMs_;
};
