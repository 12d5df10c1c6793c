#include "app/ThrottledEventPump.h"

#include <QCoreApplication>

#include <chrono>
#include <time.h>

namespace {

// Milliseconds of a clock that is cheap to read: a command asks once per line or node, over
// ten million times in a large theme. The system's coarse clock ticks every few milliseconds
// and is read four times faster than the precise one.
std::int64_t NowMs()
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#else
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
#endif
}

} // namespace

ThrottledEventPump::ThrottledEventPump() : lastMs_(NowMs()) {}

bool ThrottledEventPump::Pump()
{
    const std::int64_t now = NowMs();
    if (now - lastMs_ < kIntervalMs)
        return false;
    QCoreApplication::processEvents();
    lastMs_ = NowMs();
    return true;
}
