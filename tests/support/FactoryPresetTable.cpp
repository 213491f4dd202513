/*
 * Holds the values expected of the factory presets and builds from them what a test compares
 * against. Init is a complete set of 58 values, and each preset stores only its changes, which
 * valuesOf lays over that set. writeDocumentFromTree takes such a full map and writes it into a
 * copy of a parameter tree to get the preset's XML. The two tables are built on the first call and
 * then shared by const reference, while the other functions build a new result each time. Values
 * are kept as text so that their last digits survive.
 */
#include "support/FactoryPresetTable.h"

namespace PlinkoraTest
{
const std::vector<PresetValue>& initPresetValues()
{
    // The ids of the 32 modulation slot parameters, kept alive for the table.
    static const std::vector<std::string> slotIds = [] {
        // Eight targets times four slots give the 32 ids, grouped by target: bitsMA1, bitsMA2,
        // bitsMS1, bitsMS2, then cutoffMA1 and so on.
        std::vector<std::string> ids;
        for (auto* target : { "bits", "cutoff", "drive", "mix", "offset", "res", "sRate", "size" })
            for (auto* slot : { "MA1", "MA2", "MS1", "MS2" })
                ids.push_back (std::string (target) + slot);
        return ids;
    }();

    // Built after slotIds, whose strings it points into. A PresetValue holds bare pointers, so the
    // id vector must be complete and must not change from here on: short strings may keep their
    // characters inside the string object, and moving them would leave the pointers dangling. The
    // other ids and texts are literals, which live as long as the program.
    static const std::vector<PresetValue> values = [] {
        std::vector<PresetValue> v;

        // The last character but one tells the two kinds of slot id apart. In "cutoffMA1" it is
        // 'A', which gives the tiny non-zero text, and in "cutoffMS1" it is 'S', which gives
        // "0.0".
        for (const auto& id : slotIds)
            v.push_back ({ id.c_str(), id[id.size() - 2] == 'A' ? "1.490116119384766e-6" : "0.0" });

        // The 32 slot values, these 13 zeros, the 5 single values after them, the 4 ones and the
        // last 4 make up the 58. An id added twice would go unnoticed here, but valuesOf would
        // keep only its later text and return fewer pairs than this table has entries.
        for (auto* id : { "attackA", "attackB", "decayA", "decayB", "shapeA", "shapeB", "rateSyncA", "rateSyncB",
                          "inst", "mix", "offset", "res", "size" })
            v.push_back ({ id, "0.0" });

        v.push_back ({ "bits", "32.0" });
        v.push_back ({ "cutoff", "22000.0" });
        v.push_back ({ "sRate", "48000.0" });
        // The values of drive and gain lie just above zero and are not rounded: "0.0" would be
        // another text and, once parsed, another number.
        v.push_back ({ "drive", "5.21540641784668e-7" });
        v.push_back ({ "gain", "1.192092895507812e-6" });

        for (auto* id : { "rateA", "rateB", "syncA", "syncB" })
            v.push_back ({ id, "1.0" });

        v.push_back ({ "sustA", "100.0" });
        v.push_back ({ "sustB", "100.0" });
        // This is the single-precision number directly below 0.001000000047497451. Typewriter Buzz
        // has that upper neighbour as its relB, which is why it lists relB as a change although
        // the two differ by a single step. Writing 0.001 in both places would lose the difference.
        v.push_back ({ "relA", "0.0009999999310821295" });
        v.push_back ({ "relB", "0.0009999999310821295" });
        return v;
    }();

    return values;
}

// A parameter that a preset does not list has its Init text, so a change to initPresetValues
// reaches each preset that leaves that parameter out. Wet Pluck, for example, lists sizeMA1 but
// not sizeMS1, which therefore stays "0.0".
const std::vector<FactoryPreset>& factoryPresets()
{
    // Menu ids start at 1 and follow the order of the entries without a gap, so an entry's id is
    // its index plus one. The names are spelled exactly as in factoryResourceOrder, which lists
    // the same 21 in another order.
    static const std::vector<FactoryPreset> presets {
        { "Init", 1, {} },
        { "Typewriter", 2, { { "drive", "16.30000114440918" } } },
        { "Computer Keyboard", 3, { { "drive", "10.00000095367432" }, { "inst", "1.0" } } },
        { "Midi Keyboard", 4, { { "drive", "10.00000095367432" }, { "inst", "2.0" } } },
        { "Marshal Kit", 5, { { "drive", "8.100000381469727" }, { "inst", "3.0" } } },
        { "Micron Kit", 6, { { "drive", "6.000000476837158" }, { "inst", "4.0" } } },
        { "Uppercut Kit", 7, { { "drive", "1.500000596046448" }, { "inst", "5.0" } } },
        { "Voltage Kit", 8, { { "drive", "3.000000476837158" }, { "inst", "6.0" } } },
        { "Typewriter Bells", 9, { { "cutoff", "3000.0" }, { "cutoffMA1", "81.10000610351562" }, { "cutoffMS1", "7.0" },
                                   { "inst", "7.0" } } },
        { "Typewriter Buzz", 10, { { "cutoff", "1000.0" }, { "cutoffMA1", "100.0" }, { "cutoffMS1", "7.0" },
                                   { "drive", "10.00000095367432" }, { "inst", "8.0" }, { "relB", "0.001000000047497451" } } },
        { "Big Room Boomer", 11, { { "bits", "1.0" }, { "cutoff", "96.0" }, { "cutoffMA1", "17.30000114440918" },
                                   { "cutoffMS1", "3.0" }, { "drive", "9.40000057220459" }, { "gain", "-4.999999046325684" },
                                   { "inst", "2.0" }, { "mix", "20.0" }, { "mixMA1", "43.60000228881836" }, { "mixMS1", "3.0" },
                                   { "offsetMA1", "-100.0" }, { "rateSyncA", "10.0" }, { "rateSyncB", "15.0" }, { "res", "10.0" },
                                   { "sRateMA1", "-99.30000305175781" }, { "sRateMS1", "4.0" }, { "shapeB", "2.0" },
                                   { "size", "55.0" }, { "sizeMA1", "-100.0" }, { "sizeMS1", "4.0" }, { "sustA", "97.0" } } },
        { "Bootleg Business", 12, { { "bits", "5.800000190734863" }, { "bitsMA1", "13.50000190734863" }, { "bitsMS1", "8.0" },
                                    { "cutoff", "3000.0" }, { "drive", "10.00000095367432" }, { "driveMA1", "14.50000190734863" },
                                    { "driveMS1", "6.0" }, { "gain", "-1.999998807907104" }, { "inst", "4.0" },
                                    { "mixMA1", "76.30000305175781" }, { "mixMA2", "25.30000114440918" }, { "mixMS1", "6.0" },
                                    { "mixMS2", "3.0" }, { "offset", "33.0" }, { "rateSyncA", "10.0" }, { "res", "13.0" },
                                    { "sRate", "16000.0" }, { "shapeA", "2.0" }, { "sizeMA1", "47.70000076293945" },
                                    { "sizeMS1", "6.0" } } },
        { "For Whom The Bit Tolls", 13, { { "bits", "4.0" }, { "bitsMA1", "17.60000228881836" }, { "bitsMS1", "6.0" },
                                          { "cutoff", "500.0" }, { "drive", "9.000000953674316" },
                                          { "driveMA1", "0.8000015020370483" }, { "driveMS1", "6.0" }, { "inst", "8.0" },
                                          { "mix", "10.0" }, { "mixMA1", "22.80000114440918" }, { "mixMS1", "6.0" },
                                          { "offset", "41.20000076293945" }, { "relA", "2.0" }, { "res", "35.0" },
                                          { "sRate", "6000.0" }, { "sRateMA1", "100.0" }, { "sRateMS1", "6.0" },
                                          { "size", "50.0" } } },
        { "Had Too Much", 14, { { "bits", "12.0" }, { "cutoff", "10000.0" }, { "cutoffMA1", "79.0" }, { "cutoffMS1", "7.0" },
                                { "drive", "8.000000953674316" }, { "driveMA1", "1.300001502037048" },
                                { "driveMA2", "3.400001525878906" }, { "driveMS1", "3.0" }, { "driveMS2", "6.0" },
                                { "gain", "-7.19999885559082" }, { "inst", "5.0" }, { "mix", "50.0" }, { "mixMA1", "-100.0" },
                                { "mixMS1", "4.0" }, { "offsetMA1", "100.0" }, { "offsetMS1", "6.0" }, { "rateSyncA", "15.0" },
                                { "rateSyncB", "13.0" }, { "relA", "0.0" }, { "res", "15.0" }, { "resMA1", "11.60000133514404" },
                                { "resMS1", "7.0" }, { "sRate", "10000.0" }, { "shapeA", "2.0" }, { "size", "15.0" },
                                { "sizeMA1", "41.20000076293945" }, { "sizeMS1", "3.0" } } },
        { "Hipster Ambience", 15, { { "bits", "10.0" }, { "bitsMA1", "-50.29999923706055" }, { "bitsMS1", "6.0" },
                                    { "cutoff", "225.0" }, { "cutoffMA1", "46.20000076293945" }, { "cutoffMS1", "3.0" },
                                    { "drive", "5.000000476837158" }, { "mix", "20.0" }, { "offset", "100.0" },
                                    { "offsetMA1", "-54.79999923706055" }, { "offsetMS1", "6.0" }, { "rateSyncA", "15.0" },
                                    { "res", "21.0" }, { "sRate", "8000.0" }, { "sRateMA1", "-93.59999847412109" },
                                    { "sRateMS1", "6.0" }, { "size", "30.0" } } },
        { "Interference", 16, { { "bits", "6.0" }, { "bitsMA1", "-100.0" }, { "bitsMS1", "4.0" }, { "cutoff", "10.0" },
                                { "cutoffMA1", "26.50000190734863" }, { "cutoffMS1", "3.0" }, { "drive", "25.0" },
                                { "driveMA1", "98.0" }, { "driveMS1", "6.0" }, { "gain", "-4.499999046325684" }, { "inst", "8.0" },
                                { "mix", "10.0" }, { "mixMA1", "25.90000152587891" }, { "mixMA2", "-100.0" }, { "mixMS1", "6.0" },
                                { "mixMS2", "4.0" }, { "rateSyncA", "7.0" }, { "rateSyncB", "17.0" },
                                { "relA", "1.695000052452087" }, { "res", "20.0" }, { "sRateMA1", "100.0" }, { "shapeA", "1.0" },
                                { "size", "40.0" }, { "sizeMA1", "28.50000190734863" }, { "sizeMS1", "6.0" }, { "sustA", "1.0" } } },
        { "Mega Sega", 17, { { "bits", "4.0" }, { "cutoff", "8000.0" }, { "drive", "4.000000476837158" }, { "inst", "4.0" },
                             { "mix", "5.0" }, { "mixMA1", "17.00000190734863" }, { "mixMS1", "3.0" }, { "rateSyncA", "13.0" },
                             { "res", "10.0" }, { "sRate", "8000.0" } } },
        { "No Plinkoras", 18, { { "bits", "15.5" }, { "bitsMA1", "-100.0" }, { "bitsMS1", "3.0" }, { "cutoff", "2577.0" },
                                { "cutoffMA1", "82.10000610351562" }, { "cutoffMS1", "7.0" }, { "drive", "22.5" },
                                { "driveMA1", "-81.19999694824219" }, { "driveMS1", "3.0" }, { "gain", "-5.19999885559082" },
                                { "inst", "4.0" }, { "mix", "12.0" }, { "mixMA1", "27.10000228881836" },
                                { "mixMA2", "63.10000228881836" }, { "mixMS1", "3.0" }, { "mixMS2", "6.0" },
                                { "offset", "3.900000095367432" }, { "offsetMA1", "79.0" }, { "offsetMS1", "3.0" },
                                { "rateSyncA", "16.0" }, { "rateSyncB", "7.0" }, { "res", "20.0" }, { "sRate", "222.0" },
                                { "sRateMA1", "19.60000228881836" }, { "sRateMS1", "4.0" }, { "shapeA", "3.0" },
                                { "shapeB", "1.0" }, { "size", "25.0" }, { "sizeMA1", "36.00000381469727" }, { "sizeMS1", "6.0" } } },
        { "QWERTY Riser", 19, { { "bitsMA1", "-100.0" }, { "bitsMS1", "3.0" }, { "cutoff", "10.0" }, { "cutoffMA1", "100.0" },
                                { "cutoffMS1", "3.0" }, { "driveMA1", "-1.29999852180481" }, { "driveMS1", "3.0" },
                                { "gain", "-0.9999988079071045" }, { "inst", "1.0" }, { "mixMA1", "50.90000152587891" },
                                { "mixMS1", "3.0" }, { "offsetMA1", "100.0" }, { "offsetMS1", "3.0" }, { "rateSyncA", "18.0" },
                                { "res", "15.0" }, { "sRate", "24000.0" }, { "sRateMA1", "-98.69999694824219" },
                                { "sRateMS1", "3.0" }, { "shapeA", "3.0" }, { "size", "100.0" } } },
        { "Robo-SMR", 20, { { "bits", "2.299999952316284" }, { "bitsMA1", "31.40000152587891" }, { "bitsMS1", "3.0" },
                            { "cutoff", "3000.0" }, { "cutoffMA1", "98.0" }, { "cutoffMS1", "8.0" },
                            { "drive", "10.00000095367432" }, { "gain", "-1.999998807907104" }, { "inst", "2.0" },
                            { "mixMA1", "52.80000305175781" }, { "mixMS1", "8.0" }, { "offset", "30.0" },
                            { "rateSyncA", "16.0" }, { "res", "20.0" }, { "sRate", "1500.0" },
                            { "sRateMA1", "96.40000152587891" }, { "sRateMS1", "6.0" }, { "shapeA", "1.0" },
                            { "sizeMA1", "23.40000152587891" }, { "sizeMS1", "8.0" } } },
        { "Wet Pluck", 21, { { "cutoffMA1", "-100.0" }, { "cutoffMS1", "3.0" }, { "drive", "14.00000095367432" },
                             { "gain", "-3.999998807907104" }, { "inst", "8.0" }, { "mix", "20.0" }, { "offset", "13.0" },
                             { "rateSyncB", "13.0" }, { "relA", "10.0" }, { "relB", "0.8980000615119934" }, { "res", "25.0" },
                             { "shapeA", "3.0" }, { "shapeB", "2.0" }, { "size", "50.0" }, { "sizeMA1", "-98.90000152587891" } } },
    };

    return presets;
}

juce::StringPairArray valuesOf (const FactoryPreset& preset)
{
    // False makes the keys case-sensitive, so an id has to match exactly, as in "sRate".
    juce::StringPairArray values (false);

    for (const auto& v : initPresetValues())
        values.set (v.id, v.text);

    // Runs after the Init loop because set replaces the text of a key that is already there. For
    // Typewriter, drive first gets "5.21540641784668e-7" and then "16.30000114440918", and the
    // other 57 values stay as Init has them. With the loops swapped, Init would overwrite each
    // change. An id that Init lacks would be added as one more pair, not rejected.
    for (const auto& v : preset.changes)
        values.set (v.id, v.text);

    return values;
}

juce::String writeDocumentFromTree (juce::AudioProcessorValueTreeState& tree, const juce::StringPairArray& values)
{
    // Works on a copy, so the values written below do not reach the parameters of the tree passed
    // in. The element names, the order of the children and their other properties come from that
    // tree.
    auto state = tree.copyState();

    for (auto child : state)
    {
        const auto id = child.getProperty ("id").toString();
        // A child whose id is not in the map keeps the value it has in the tree; without this
        // check it would get 0, as a missing key reads as an empty text. The cast to float rounds
        // the value as a parameter would, and the cast back to double gives the digits that are
        // written. Both "8.1" and "8.100000381469727" end up as 8.100000381469727, whereas a plain
        // double would keep 8.1 as it is.
        if (values.containsKey (id))
            child.setProperty ("value", (double) (float) values[id].getDoubleValue(), nullptr);
    }

    return state.createXml()->toString();
}

// A position in this list is not a menu id. Init is eighth here but has menu id 1, and Marshal Kit
// is first but has menu id 5. The first ten places all differ from the menu, while from Big Room
// Boomer, the eleventh, to the end the two orders agree. A test that looks only at the later
// presets would therefore not notice the orders being mixed up.
juce::StringArray factoryResourceOrder()
{
    return { "Marshal Kit", "Micron Kit", "Typewriter Bells", "Typewriter Buzz", "Typewriter", "Uppercut Kit",
             "Voltage Kit", "Init", "Midi Keyboard", "Computer Keyboard", "Big Room Boomer", "Bootleg Business",
             "For Whom The Bit Tolls", "Had Too Much", "Hipster Ambience", "Interference", "Mega Sega",
             "No Plinkoras", "QWERTY Riser", "Robo-SMR", "Wet Pluck" };
}
}
