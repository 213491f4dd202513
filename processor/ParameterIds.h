/*
 * Pairs a fixed position with the ID string of each host parameter. The processor's constructor
 * walks the strings once and stores each raw value pointer at the same position, so later reads
 * need only an Index.
 */
#pragma once

#include <array>

/** The 58 parameter IDs in host order, with an index for each, so that the
    render road reads raw values from a table instead of looking IDs up. */
namespace ParameterIds
{
    enum Index
    {
        inst,
        /* Each target takes five places: its value, then amount and source of slot 1, then of slot
           2. Counting from cutoffMA1 (2), cutoffMS2 is 3 further on (5). */
        cutoff, cutoffMA1, cutoffMS1, cutoffMA2, cutoffMS2,
        res, resMA1, resMS1, resMA2, resMS2,
        drive, driveMA1, driveMS1, driveMA2, driveMS2,
        offset, offsetMA1, offsetMS1, offsetMA2, offsetMS2,
        sRate, sRateMA1, sRateMS1, sRateMA2, sRateMS2,
        bits, bitsMA1, bitsMS1, bitsMA2, bitsMS2,
        size, sizeMA1, sizeMS1, sizeMA2, sizeMS2,
        mix, mixMA1, mixMS1, mixMA2, mixMS2,
        attackA, decayA, sustA, relA,
        attackB, decayB, sustB, relB,
        rateA, rateB, syncA, syncB, rateSyncA, rateSyncB, shapeA, shapeB,
        gain,
        count
    };

    /* Must follow Index entry for entry: a swapped pair still compiles but reads the wrong
       parameter. */
    inline constexpr std::array<const char*, count> ids {
        "inst",
        "cutoff", "cutoffMA1", "cutoffMS1", "cutoffMA2", "cutoffMS2",
        "res", "resMA1", "resMS1", "resMA2", "resMS2",
        "drive", "driveMA1", "driveMS1", "driveMA2", "driveMS2",
        "offset", "offsetMA1", "offsetMS1", "offsetMA2", "offsetMS2",
        "sRate", "sRateMA1", "sRateMS1", "sRateMA2", "sRateMS2",
        "bits", "bitsMA1", "bitsMS1", "bitsMA2", "bitsMS2",
        "size", "sizeMA1", "sizeMS1", "sizeMA2", "sizeMS2",
        "mix", "mixMA1", "mixMS1", "mixMA2", "mixMS2",
        "attackA", "decayA", "sustA", "relA",
        "attackB", "decayB", "sustB", "relB",
        "rateA", "rateB", "syncA", "syncB", "rateSyncA", "rateSyncB", "shapeA", "shapeB",
        "gain"
    };

    static_assert (count == 58);
}
