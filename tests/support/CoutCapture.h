#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace PlinkoraTest
{
/** Collects everything written to std::cout while the object lives. */
class ScopedCoutCapture
{
public:
    ScopedCoutCapture() : previous (std::cout.rdbuf (captured.rdbuf())) {}
    ~ScopedCoutCapture() { std::cout.rdbuf (previous); }

    std::string text() const { return captured.str(); }

    /** The captured text split at line ends (the last, empty piece dropped). */
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in (captured.str());
        for (std::string line; std::getline (in, line);)
            result.push_back (line);
        return result;
    }

private:
    std::ostringstream captured;
    std::streambuf* previous;

    ScopedCoutCapture (const ScopedCoutCapture&) = delete;
    ScopedCoutCapture& operator= (const ScopedCoutCapture&) = delete;
};
}
