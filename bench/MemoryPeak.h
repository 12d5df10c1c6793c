#pragma once

#include <fstream>
#include <string>

// The process's resident memory, now and at its peak so far, in megabytes (Linux).
struct MemoryPeak
{
    double now = 0;
    double peak = 0;

    static MemoryPeak Read()
    {
        MemoryPeak memory;
        std::ifstream status("/proc/self/status");
        std::string key;
        double kilobytes = 0;
        while (status >> key) {
            if (key == "VmRSS:" && status >> kilobytes)
                memory.now = kilobytes / 1024;
            else if (key == "VmHWM:" && status >> kilobytes)
                memory.peak = kilobytes / 1024;
        }
        return memory;
    }
};
