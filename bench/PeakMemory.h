#pragma once

#include <fstream>
#include <string>

namespace stumpex::bench {

// Peak resident memory of this process, in bytes.
inline double PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

} // namespace stumpex::bench
