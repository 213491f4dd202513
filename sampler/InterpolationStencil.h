#pragma once

#include "dsp/Simd.h"

#include <juce_core/juce_core.h>

#include <type_traits>

/** The four-point Lagrange interpolation of a sample's frames at a position:
    its first frame and the four weights, shared by every channel.

    The frames are n-2 .. n+1 with n = trunc (x), or the first four frames
    below x = 3, where the polynomial extrapolates. Everything is in float.
    Playback stops before the position reaches the length, so frame n+1 lies
    at most in the silent frames that follow the file in the sample's buffer.
*/
struct InterpolationStencil
{
    InterpolationStencil (int length, double position) noexcept
    {
        const auto x = (float) position;
        // In exact arithmetic n + 1 never passes length; the float position of a
        // very long sample may round up, so keep the stencil inside the buffer.
        // The lower bound comes last: a sample of one frame still reads frames
        // 0 to 3, the frame and its silent padding.
        const auto n = juce::jmax (2, juce::jmin ((int) x, length));

        const auto nf = (float) n;
        const auto d0 = x - (nf - 2.0f);
        const auto d1 = x - (nf - 1.0f);
        const auto d2 = x - nf;
        const auto d3 = x - (nf + 1.0f);

        // The Lagrange basis polynomials of the abscissae n-2 .. n+1, whose
        // denominators are -6, 2, -2 and 6, sharing their products of two.
        constexpr float sixth = 1.0f / 6.0f;
        const auto d01 = d0 * d1;
        const auto d23 = d2 * d3;
        first = n - 2;
        w0 = d1 * d23 * -sixth;
        w1 = d0 * d23 * 0.5f;
        w2 = d01 * d3 * -0.5f;
        w3 = d01 * d2 * sixth;
    }

    /** The interpolated value of one channel's frames. */
    float apply (const float* frames) const noexcept
    {
        const auto* f = frames + first;
        return f[0] * w0 + f[1] * w1 + f[2] * w2 + f[3] * w3;
    }

    int first;
    float w0, w1, w2, w3;
};

#if ONDARA_SSE2
/** The interpolation stencils of four successive frames, one frame per lane:
    the same arithmetic as InterpolationStencil, lane by lane. */
struct FourStencils
{
    /** Without the bounds, (int) x is taken as it is: right where every x is
        at least 2 and at most the length. */
    template <bool bounded>
    FourStencils (double p0, double p1, double p2, double p3, int length, std::bool_constant<bounded>) noexcept
    {
        const auto x = _mm_movelh_ps (_mm_cvtpd_ps (_mm_set_pd (p1, p0)), _mm_cvtpd_ps (_mm_set_pd (p3, p2)));

        // n = jmax (2, jmin ((int) x, length)), with compare-and-select
        // (SSE2 has no integer min or max).
        const auto select = [] (__m128i mask, __m128i a, __m128i b)
        {
            return _mm_or_si128 (_mm_and_si128 (mask, a), _mm_andnot_si128 (mask, b));
        };

        const auto len = _mm_set1_epi32 (length), two = _mm_set1_epi32 (2);
        auto n = _mm_cvttps_epi32 (x);

        if constexpr (bounded)
        {
            n = select (_mm_cmpgt_epi32 (n, len), len, n);
            n = select (_mm_cmplt_epi32 (n, two), two, n);
        }
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (first), _mm_sub_epi32 (n, two));

        const auto nf = _mm_cvtepi32_ps (n);
        const auto d0 = _mm_sub_ps (x, _mm_sub_ps (nf, _mm_set1_ps (2.0f)));
        const auto d1 = _mm_sub_ps (x, _mm_sub_ps (nf, _mm_set1_ps (1.0f)));
        const auto d2 = _mm_sub_ps (x, nf);
        const auto d3 = _mm_sub_ps (x, _mm_add_ps (nf, _mm_set1_ps (1.0f)));

        constexpr float sixth = 1.0f / 6.0f;
        const auto d01 = _mm_mul_ps (d0, d1);
        const auto d23 = _mm_mul_ps (d2, d3);
        w0 = _mm_mul_ps (_mm_mul_ps (d1, d23), _mm_set1_ps (-sixth));
        w1 = _mm_mul_ps (_mm_mul_ps (d0, d23), _mm_set1_ps (0.5f));
        w2 = _mm_mul_ps (_mm_mul_ps (d01, d3), _mm_set1_ps (-0.5f));
        w3 = _mm_mul_ps (_mm_mul_ps (d01, d2), _mm_set1_ps (sixth));
    }

    /** The four frames' interpolated values of one channel. */
    __m128 apply (const float* frames) const noexcept
    {
        auto t0 = _mm_loadu_ps (frames + first[0]);
        auto t1 = _mm_loadu_ps (frames + first[1]);
        auto t2 = _mm_loadu_ps (frames + first[2]);
        auto t3 = _mm_loadu_ps (frames + first[3]);
        _MM_TRANSPOSE4_PS (t0, t1, t2, t3);     // now t_k holds tap k of the four frames

        return _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (t0, w0), _mm_mul_ps (t1, w1)),
                                       _mm_mul_ps (t2, w2)),
                           _mm_mul_ps (t3, w3));
    }

    alignas (16) int first[4];
    __m128 w0, w1, w2, w3;
};

/** A steady run of one sample, four frames at a time: forward at one step,
    each frame's interpolated value times the gain, times the frame's
    amplitude, added into the voice's channels. Everything the loop touches
    comes in by value, so that the stores, which may alias anything, do not
    force the position and the pointers back to memory at every frame. */
struct FourFrameRun
{
    double step;
    int length;
    float gain;
    const float* amps;
    int numChannels;

    /** One sample channel per voice channel; returns the position after the run. */
    double addEachChannel (double position, int first, int numQuads, const float* const* sampleChannels, float* const* voiceChannels) const noexcept
    {
        // A steady run moves forward and stays below the length. Starting
        // at frame 2 or later, in a sample whose length a float holds
        // exactly, every x then lies within [2, length]: the bounds would
        // change nothing.
        if (needsNoBounds (position))
            return addEachChannel<false> (position, first, numQuads, sampleChannels, voiceChannels);

        return addEachChannel<true> (position, first, numQuads, sampleChannels, voiceChannels);
    }

    /** One sample channel into the first numOut voice channels. */
    double addOneChannel (double position, int first, int numQuads, const float* frames, float* const* voiceChannels, int numOut) const noexcept
    {
        if (needsNoBounds (position))
            return addOneChannel<false> (position, first, numQuads, frames, voiceChannels, numOut);

        return addOneChannel<true> (position, first, numQuads, frames, voiceChannels, numOut);
    }

private:
    bool needsNoBounds (double position) const noexcept   { return position >= 2.0 && length <= (1 << 24); }

    static void addTo (float* channel, __m128 y) noexcept
    {
        _mm_storeu_ps (channel, _mm_add_ps (_mm_loadu_ps (channel), y));
    }

    template <bool bounded>
    FourStencils next (double& position) const noexcept
    {
        const auto p1 = position + step;
        const auto p2 = p1 + step;
        const auto p3 = p2 + step;
        const FourStencils stencils (position, p1, p2, p3, length, std::bool_constant<bounded>());
        position = p3 + step;
        return stencils;
    }

    template <bool bounded>
    double addEachChannel (double position, int first, int numQuads, const float* const* sampleChannels, float* const* voiceChannels) const noexcept
    {
        const auto vGain = _mm_set1_ps (gain);

        if (numChannels == 2)
        {
            const float* const left = sampleChannels[0];
            const float* const right = sampleChannels[1];
            float* const outLeft = voiceChannels[0];
            float* const outRight = voiceChannels[1];

            for (int q = 0, i = first; q < numQuads; ++q, i += 4)
            {
                const auto stencils = next<bounded> (position);
                const auto amp = _mm_loadu_ps (amps + i);
                addTo (outLeft + i, _mm_mul_ps (_mm_mul_ps (stencils.apply (left), vGain), amp));
                addTo (outRight + i, _mm_mul_ps (_mm_mul_ps (stencils.apply (right), vGain), amp));
            }

            return position;
        }

        for (int q = 0, i = first; q < numQuads; ++q, i += 4)
        {
            const auto stencils = next<bounded> (position);
            const auto amp = _mm_loadu_ps (amps + i);

            for (int c = 0; c < numChannels; ++c)
                addTo (voiceChannels[c] + i, _mm_mul_ps (_mm_mul_ps (stencils.apply (sampleChannels[c]), vGain), amp));
        }

        return position;
    }

    template <bool bounded>
    double addOneChannel (double position, int first, int numQuads, const float* frames, float* const* voiceChannels, int numOut) const noexcept
    {
        const auto vGain = _mm_set1_ps (gain);

        if (numOut == 1)
        {
            float* const out = voiceChannels[0];

            for (int q = 0, i = first; q < numQuads; ++q, i += 4)
            {
                const auto stencils = next<bounded> (position);
                addTo (out + i, _mm_mul_ps (_mm_mul_ps (stencils.apply (frames), vGain), _mm_loadu_ps (amps + i)));
            }

            return position;
        }

        for (int q = 0, i = first; q < numQuads; ++q, i += 4)
        {
            const auto stencils = next<bounded> (position);
            const auto y = _mm_mul_ps (_mm_mul_ps (stencils.apply (frames), vGain), _mm_loadu_ps (amps + i));

            for (int c = 0; c < numOut; ++c)
                addTo (voiceChannels[c] + i, y);
        }

        return position;
    }
};
#endif
