#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "ModulationSource.h"
#include "Simd.h"
#include "SmoothedValue.h"

namespace Ondara
{

/** A modulatable value: a per-channel smoothed base value with a range, a response
    skew and a configurable number of modulation slots.

    Each slot pairs a ModulationSource with an amount from -1 to 1, smoothed per
    channel. Per sample and channel the summed slot contributions (limited to -1..1)
    move the base value that fraction of the way towards the top or the bottom of the
    range; the result is then clamped to the range.

    Call order: setup(), set minValue and maxValue, then per block any number of
    setParameterValue() and setModulationSource() calls, and per sample and channel
    one getNextModulatedParameterValue().
*/
template <typename SampleType>
class ModulationParameter
{
public:
    using Source = ModulationSource<SampleType>;

    /** Sizes the parameter for numChannels and numSources slots.

        Every base value restarts at initialValue, every amount at 0, and every slot is
        made inactive. Source pointers that survive the resize stay stored but are
        ignored until setModulationSource() runs again. The range is not touched.
    */
    void setup (const double& sampleRate, const int& numChannels, const SampleType& initialValue,
                const SampleType& rampSeconds, const int& numSources, const SampleType& newSkew)
    {
        sources.resize ((size_t) numSources);

        amounts.resize ((size_t) numSources);
        for (auto& slotAmounts : amounts)
        {
            slotAmounts.resize ((size_t) numChannels);
            for (auto& amount : slotAmounts)
                amount = makeRamp (0, rampSeconds, sampleRate);
        }

        shapedAmounts.resize ((size_t) numSources);
        for (auto& slotShapes : shapedAmounts)
            slotShapes.assign ((size_t) numChannels, ShapedAmount {});

        sourceActive.assign ((size_t) numSources, false);
        anyActive = false;

        baseValues.resize ((size_t) numChannels);
        for (auto& base : baseValues)
            base = makeRamp (initialValue, rampSeconds, sampleRate);

        lastValues.resize ((size_t) numChannels);
        skew = newSkew;
    }

    /** Sets new targets for the base value and for each slot's amount (one per slot,
        in slot order, fractions in -1..1). Unchanged values change nothing. */
    void setParameterValue (const SampleType& value, const std::vector<SampleType>& newAmounts)
    {
        setTargets (value, newAmounts.data());
    }

    /** The same for a braced list of amounts, which needs no allocation: the form to
        use on the audio thread, e.g. setParameterValue (value, { amount1, amount2 }). */
    void setParameterValue (const SampleType& value, std::initializer_list<SampleType> newAmounts)
    {
        setTargets (value, newAmounts.begin());
    }

    /** Puts source into slot; an empty pointer leaves the slot inactive. */
    void setModulationSource (std::shared_ptr<Source> source, const int& slot)
    {
        sourceActive[(size_t) slot] = (source != nullptr);
        sources[(size_t) slot] = std::move (source);
        anyActive = std::find (sourceActive.begin(), sourceActive.end(), true) != sourceActive.end();
    }

    /** Advances the channel's smoothing by one sample and returns the modulated value,
        clamped to the range. The slots' sources are read at sampleIndex. */
    SampleType getNextModulatedParameterValue (const int& channel, const int& sampleIndex)
    {
        const auto ch = (size_t) channel;
        auto value = baseValues[ch].getNextValue();

        if (anySourceActive())
            value = applyModulation (value, ch, sampleIndex);

        lastValues[ch] = value;

        if (value < minValue)
            return minValue;

        if (value > maxValue)
            return maxValue;

        return value;
    }

    /** True while the channel's base value or one of its slot amounts is still
        ramping towards a new target. */
    bool isSmoothing (const int& channel) const noexcept
    {
        const auto ch = (size_t) channel;

        if (baseValues[ch].countdown != 0)
            return true;

        for (const auto& slotAmounts : amounts)
            if (slotAmounts[ch].countdown != 0)
                return true;

        return false;
    }

    /** Ends every running ramp of every channel (base values and slot
        amounts) at its target: what a ramp does over silence, where nothing
        would hear it move. lastValues stays. */
    void settle() noexcept
    {
        for (auto& base : baseValues)
            base.settle();

        for (auto& slotAmounts : amounts)
            for (auto& amount : slotAmounts)
                amount.settle();
    }

    /** Advances the channel's smoothing by numSamples without reading the
        sources: the same as that many calls of getNextModulatedParameterValue,
        except that lastValues stays. */
    void skip (const int& channel, int numSamples) noexcept
    {
        const auto ch = (size_t) channel;
        skipRamp (baseValues[ch], numSamples);

        for (auto& slotAmounts : amounts)
            skipRamp (slotAmounts[ch], numSamples);
    }

    /** Writes the channel's next numSamples modulated values, clamped to the
        range, reading the sources from sourceIndex on: the same values as that
        many calls of getNextModulatedParameterValue with rising indices. */
    void fillModulatedValues (const int& channel, int sourceIndex, int numSamples, SampleType* destination)
    {
        if (numSamples <= 0)
            return;

        const auto ch = (size_t) channel;

        if (isSmoothing (channel) || sources.size() > maxBlockSlots)
        {
            for (int i = 0; i < numSamples; ++i)
                destination[i] = getNextModulatedParameterValue (channel, sourceIndex + i);

            return;
        }

        // Nothing ramps: the base value and the shaped amounts stand still, and
        // only the sources move. The sources' buffers are read directly.
        const auto value = baseValues[ch].target;
        const SampleType* slotSamples[maxBlockSlots] {};
        SampleType slotAmounts[maxBlockSlots] {};
        size_t numActive = 0;

        if (anySourceActive())
        {
            for (size_t slot = 0; slot < sources.size(); ++slot)
            {
                const auto amount = shapeAmount (amounts[slot][ch].target, shapedAmounts[slot][ch]);

                if (auto* source = sources[slot].get())
                {
                    slotSamples[numActive] = source->buffer.data() + sourceIndex;
                    slotAmounts[numActive] = amount;
                    ++numActive;
                }
            }
        }

        const auto lo = minValue, hi = maxValue;
        auto last = value;

        // Without a sum the value stays; with one, it moves that fraction of the
        // way to the top or the bottom of the range. (A zero sum moves it by
        // nothing, so the formula needs no test for it while the range is finite.)
        const bool finiteRange = std::isfinite (hi - value) && std::isfinite (value - lo);
        const auto up = hi - value, down = value - lo;

        // The same limits as getNextModulatedParameterValue, in the min/max form
        // that the compiler turns into vector code (a NaN passes both alike).
        const auto moved = [=] (SampleType sum) noexcept
        {
            const auto m = std::min (std::max (sum, SampleType (-1)), SampleType (1));
            const auto scale = m > 0 ? up : down;
            return value + scale * m;
        };

        const auto clamp = [=] (SampleType v) noexcept { return std::min (std::max (v, lo), hi); };

        if (numActive == 0 || ! finiteRange)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                SampleType sum = 0;

                for (size_t k = 0; k < numActive; ++k)
                    sum += slotAmounts[k] * slotSamples[k][i];

                const auto v = sum != 0 ? moved (sum) : value;
                destination[i] = clamp (v);
                last = v;
            }
        }
        else if (numActive == 1)
        {
            const auto amount = slotAmounts[0];
            const auto* samples = slotSamples[0];
            int i = 0;

           #if ONDARA_SSE2
            // Four values at a time, in the same operations as moved() and clamp():
            // std::max (a, b) is _mm_max_ps (b, a) and std::min (a, b) is
            // _mm_min_ps (b, a), NaNs and equal values included. (Without
            // fast-math the compiler keeps these selects as branches.)
            if constexpr (std::is_same_v<SampleType, float>)
            {
                const auto vAmount = _mm_set1_ps (amount), vZero = _mm_setzero_ps();
                const auto vMinusOne = _mm_set1_ps (-1.0f), vOne = _mm_set1_ps (1.0f);
                const auto vUp = _mm_set1_ps (up), vDown = _mm_set1_ps (down), vValue = _mm_set1_ps (value);
                const auto vLo = _mm_set1_ps (lo), vHi = _mm_set1_ps (hi);

                for (; i + 4 <= numSamples; i += 4)
                {
                    const auto sum = _mm_add_ps (vZero, _mm_mul_ps (vAmount, _mm_loadu_ps (samples + i)));
                    const auto m = _mm_min_ps (vOne, _mm_max_ps (vMinusOne, sum));
                    const auto positive = _mm_cmpgt_ps (m, vZero);
                    const auto scale = _mm_or_ps (_mm_and_ps (positive, vUp), _mm_andnot_ps (positive, vDown));
                    const auto v = _mm_add_ps (vValue, _mm_mul_ps (scale, m));
                    _mm_storeu_ps (destination + i, _mm_min_ps (vHi, _mm_max_ps (vLo, v)));
                }
            }
           #endif

            for (; i < numSamples; ++i)
                destination[i] = clamp (moved (SampleType (0) + amount * samples[i]));

            last = moved (SampleType (0) + amount * samples[numSamples - 1]);
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                SampleType sum = 0;

                for (size_t k = 0; k < numActive; ++k)
                    sum += slotAmounts[k] * slotSamples[k][i];

                destination[i] = clamp (moved (sum));
            }

            SampleType sum = 0;
            for (size_t k = 0; k < numActive; ++k)
                sum += slotAmounts[k] * slotSamples[k][numSamples - 1];
            last = moved (sum);
        }

        lastValues[ch] = last;
    }

private:
    static constexpr size_t maxBlockSlots = 4;

    static void skipRamp (SmoothedValue<SampleType>& ramp, int numSamples) noexcept
    {
        const auto steps = ramp.countdown < numSamples ? ramp.countdown : numSamples;

        for (std::int32_t k = 0; k < steps; ++k)
            ramp.current += ramp.step;

        ramp.countdown -= steps;
    }

    /** Advances every slot's amount for the channel and moves value by the slots'
        summed, limited contributions (the read of sources at sampleIndex). Kept apart
        from the per-sample entry point so that the common unmodulated case stays small. */
    SampleType applyModulation (SampleType value, size_t ch, int sampleIndex)
    {
        SampleType sum = 0;
        const auto numSlots = sources.size();

        for (size_t slot = 0; slot < numSlots; ++slot)
        {
            // The amount advances whether or not the slot holds a source.
            const auto amount = shapeAmount (amounts[slot][ch].getNextValue(), shapedAmounts[slot][ch]);

            if (auto* source = sources[slot].get())
                sum += amount * source->getModulationSample (sampleIndex);
        }

        if (sum != 0)
        {
            const auto m = sum < -1 ? SampleType (-1) : (sum > 1 ? SampleType (1) : sum);

            if (m > 0)
                value = value + (maxValue - value) * m;
            else
                value = value + (value - minValue) * m;
        }

        return value;
    }

    void setTargets (SampleType value, const SampleType* newAmounts) noexcept
    {
        for (size_t slot = 0; slot < amounts.size(); ++slot)
            for (auto& amount : amounts[slot])
                amount.setTargetValue (newAmounts[slot]);

        for (auto& base : baseValues)
            base.setTargetValue (value);
    }

    static SmoothedValue<SampleType> makeRamp (SampleType value, SampleType rampSeconds, double sampleRate) noexcept
    {
        SmoothedValue<SampleType> ramp;
        ramp.current = value;
        ramp.target = value;
        ramp.step = 0;
        ramp.rampSeconds = rampSeconds;
        ramp.countdown = 0;
        ramp.sampleRate = sampleRate;
        return ramp;
    }

    /** Whether any slot is active, kept up to date by setup() and setModulationSource()
        so that the per-sample path need not scan the slot flags. */
    bool anySourceActive() const noexcept
    {
        return anyActive;
    }

    /** The last amount shaped for one slot and channel. Amounts mostly sit still
        between ramps, so the powers are only taken when the amount has moved. */
    struct ShapedAmount
    {
        SampleType amount = std::numeric_limits<SampleType>::quiet_NaN();
        SampleType shaped = 0;
    };

    /** Positive amounts are raised to 1 / skew and negative ones to skew, so the two
        directions respond differently unless skew is 1. */
    SampleType shapeAmount (SampleType amount, ShapedAmount& last) const noexcept
    {
        if (skew == 1)
            return amount;

        if (amount != last.amount)
        {
            last.amount = amount;

            if (amount < 0)
                last.shaped = -std::pow (-amount, skew);
            else
                last.shaped = (SampleType) std::pow ((double) amount, 1.0 / (double) skew);
        }

        return last.shaped;
    }

    std::vector<std::shared_ptr<Source>> sources;               // one per slot; empty means no source
    std::vector<std::vector<SmoothedValue<SampleType>>> amounts; // per slot, per channel

public:
    // The range has no meaningful default: owners set it right after setup().
    SampleType minValue = 0;
    SampleType maxValue = 0;

private:
    std::vector<SmoothedValue<SampleType>> baseValues;          // per channel

public:
    std::vector<SampleType> lastValues;                         // per channel, before the final clamp

private:
    std::vector<bool> sourceActive;                             // per slot
    bool anyActive = false;                                     // some entry of sourceActive is true
    SampleType skew = 1;
    std::vector<std::vector<ShapedAmount>> shapedAmounts;       // per slot, per channel
};

} // namespace Ondara
