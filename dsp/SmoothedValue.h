#pragma once

#include <cmath>
#include <cstdint>

namespace Ondara
{

/** A linear ramp towards a target value, advanced one sample at a time.

    A new target starts a ramp of trunc (rampSeconds * sampleRate) steps; once the
    countdown has run out the ramp returns its target. The fields are public so that
    owners can (re)initialise a value in one go: there is no reset operation.
*/
template <typename SampleType>
struct SmoothedValue
{
    SampleType current = 0;
    SampleType target = 0;
    SampleType step = 0;
    SampleType rampSeconds = 0;
    std::int32_t countdown = 0;
    double sampleRate = 1.0;

    /** Starts a ramp from the current value towards newTarget.

        Setting the same target again changes nothing. Setting the target to exactly the
        current value only replaces the target, so a running ramp carries on with its old
        step until its countdown ends.
    */
    void setTargetValue (SampleType newTarget) noexcept
    {
        // Plain comparisons on purpose: a NaN on either side counts as a change.
        if (newTarget == target)
            return;

        target = newTarget;

        // A ramp from a value that is no finite number would never become one
        // again: start from the new target instead.
        if (! std::isfinite (current))
        {
            current = newTarget;
            step = 0;
            countdown = 0;
            return;
        }

        if (newTarget == current)
            return;

        if (rampSeconds > 0)
        {
            const auto numSteps = (double) rampSeconds * sampleRate;
            step = (SampleType) (((double) newTarget - (double) current) / numSteps);
            countdown = (std::int32_t) numSteps;
        }
        else
        {
            step = newTarget - current;
            countdown = 1;
        }
    }

    /** Ends a running ramp at its target, as if it had run its course. */
    void settle() noexcept
    {
        current = target;
        step = 0;
        countdown = 0;
    }

    /** Advances the ramp by one sample. An idle ramp returns its target; current stays
        where the ramp stopped. */
    SampleType getNextValue() noexcept
    {
        if (countdown != 0)
        {
            --countdown;
            current += step;
            return current;
        }

        return target;
    }
};

} // namespace Ondara
