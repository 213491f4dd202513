# The files compiled into the plug-in as the BinaryData namespace: the factory
# presets, the font, the images and the DSP toolkit's texts, in table order.

set(PLINKORA_FONT_FILE "${CMAKE_CURRENT_SOURCE_DIR}/.cache/fonts/Kavivanar-Regular.ttf"
    CACHE FILEPATH "The Kavivanar Regular TrueType font (fetched from npm when missing)")

if(NOT EXISTS "${PLINKORA_FONT_FILE}")
    message(STATUS "Fetching the Kavivanar font")
    execute_process(
        COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/fetch-font.sh" "${PLINKORA_FONT_FILE}"
        RESULT_VARIABLE plinkora_font_result)

    if(NOT plinkora_font_result EQUAL 0 OR NOT EXISTS "${PLINKORA_FONT_FILE}")
        message(FATAL_ERROR "The Kavivanar font could not be fetched; run scripts/setup.sh "
                            "or set PLINKORA_FONT_FILE to a Kavivanar-Regular.ttf")
    endif()
endif()

get_filename_component(plinkora_font_name "${PLINKORA_FONT_FILE}" NAME)
if(NOT plinkora_font_name STREQUAL "Kavivanar-Regular.ttf")
    message(FATAL_ERROR "PLINKORA_FONT_FILE must be named Kavivanar-Regular.ttf")
endif()

set(plinkora_presets "${CMAKE_CURRENT_SOURCE_DIR}/resources/presets")
set(plinkora_images "${CMAKE_CURRENT_SOURCE_DIR}/resources/images")
set(plinkora_toolkit "${CMAKE_CURRENT_SOURCE_DIR}/resources/Ondara")

set(PLINKORA_RESOURCE_FILES
    "${plinkora_presets}/Marshal Kit.PlinkoraPreset"
    "${plinkora_presets}/Micron Kit.PlinkoraPreset"
    "${plinkora_presets}/Typewriter Bells.PlinkoraPreset"
    "${plinkora_presets}/Typewriter Buzz.PlinkoraPreset"
    "${plinkora_presets}/Typewriter.PlinkoraPreset"
    "${plinkora_presets}/Uppercut Kit.PlinkoraPreset"
    "${plinkora_presets}/Voltage Kit.PlinkoraPreset"
    "${plinkora_presets}/Init.PlinkoraPreset"
    "${plinkora_presets}/Midi Keyboard.PlinkoraPreset"
    "${plinkora_presets}/Computer Keyboard.PlinkoraPreset"
    "${plinkora_presets}/Big Room Boomer.PlinkoraPreset"
    "${plinkora_presets}/Bootleg Business.PlinkoraPreset"
    "${plinkora_presets}/For Whom The Bit Tolls.PlinkoraPreset"
    "${plinkora_presets}/Had Too Much.PlinkoraPreset"
    "${plinkora_presets}/Hipster Ambience.PlinkoraPreset"
    "${plinkora_presets}/Interference.PlinkoraPreset"
    "${plinkora_presets}/Mega Sega.PlinkoraPreset"
    "${plinkora_presets}/No Plinkoras.PlinkoraPreset"
    "${plinkora_presets}/QWERTY Riser.PlinkoraPreset"
    "${plinkora_presets}/Robo-SMR.PlinkoraPreset"
    "${plinkora_presets}/Wet Pluck.PlinkoraPreset"
    "${plinkora_toolkit}/LICENSE.md"
    "${plinkora_toolkit}/README.md"
    "${PLINKORA_FONT_FILE}"
    "${plinkora_images}/DrumKit.svg"
    "${plinkora_images}/MidiKeyboard.svg"
    "${plinkora_images}/Keyboard.svg"
    "${plinkora_images}/Typewriter.svg"
    "${plinkora_images}/Arrow_left.svg"
    "${plinkora_images}/Arrow_right.svg"
    "${plinkora_images}/piano.svg"
    "${plinkora_images}/LogoFillWhite.svg"
    "${plinkora_images}/Delete.svg"
    "${plinkora_images}/Info.svg"
    "${plinkora_images}/LogoLicence.svg"
    "${plinkora_images}/book.svg"
    "${plinkora_images}/Randomize.svg"
    "${plinkora_images}/Save.svg"
    "${plinkora_images}/zoom.svg")

juce_add_binary_data(PlinkoraResources
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${PLINKORA_RESOURCE_FILES})

# The generator's rule only watches its list of file names; regenerate the
# data whenever one of the files itself changes.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_PlinkoraResources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${PLINKORA_RESOURCE_FILES})
