/*
 * Uses GoogleTest's capture of standard output, flushing std::cout at both ends so that buffered
 * text falls on the right side.
 */
#include "support/StdoutCapture.h"

#include <gtest/gtest.h>

#include <iostream>

namespace PlinkoraTest
{
StdoutCapture::StdoutCapture()
{
    std::cout.flush();
    ::testing::internal::CaptureStdout();
}

StdoutCapture::~StdoutCapture()
{
    // GoogleTest allows one stdout capture at a time, so an unfinished one is ended here.
    if (capturing)
        takeLines();
}

juce::StringArray StdoutCapture::takeLines()
{
    std::cout.flush();
    capturing = false;

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (::testing::internal::GetCapturedStdout().c_str()));

    if (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}
}
