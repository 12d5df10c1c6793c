#include "app/ThrottledEventPump.h"

#include <QCoreApplication>

ThrottledEventPump::ThrottledEventPump()
{
    sinceLast_.start();
}

bool ThrottledEventPump::Pump()
{
    if (sinceLast_.elapsed() < kIntervalMs)
        return false;
    QCoreApplication::processEvents();
    sinceLast_.restart();
    return true;
}
