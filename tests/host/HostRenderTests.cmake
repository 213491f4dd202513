# The tests that need a real-time server: each runs alone (RUN_SERIAL) in any
# ctest run, and scripts/test.sh runs them (label "realtime") last, once its
# builds and other tests are done.

# Plays a MIDI phrase through the built LV2 instrument in jalv, on a private
# JACK dummy server, from a fixture sample folder, and checks the recording.
if(UNIX AND NOT APPLE)
    add_test(NAME Host.JalvRendersAPhraseFromAFixtureFolder
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/jalv_render_test.sh
                $<TARGET_FILE_DIR:Plinkora_LV2>/.. "${PLINKORA_LV2_URI}")
    set_tests_properties(Host.JalvRendersAPhraseFromAFixtureFolder PROPERTIES
        TIMEOUT 300 LABELS realtime RUN_SERIAL TRUE)
endif()

# The Standalone started twice by the run command's start script, on a private
# JACK dummy server: one instance, playing through JACK.
if(UNIX AND NOT APPLE)
    add_test(NAME Host.StandaloneStartsOnceAndOpensJack
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/standalone_jack_test.sh
                $<TARGET_FILE:Plinkora_Standalone> ${PROJECT_SOURCE_DIR}/scripts/start-standalone.sh)
    set_tests_properties(Host.StandaloneStartsOnceAndOpensJack PROPERTIES
        TIMEOUT 120 LABELS realtime RUN_SERIAL TRUE)
endif()

# The editor's keyboard button clicked in jalv.gtk3 and jalv.qt5 (the LV2
# chosen by URI), the editor's window read back from the X server.
if(UNIX AND NOT APPLE)
    foreach(host jalv.gtk3 jalv.qt5)
        add_test(NAME Host.KeyboardButtonIn_${host}
            COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/jalv_keyboard_test.sh
                    $<TARGET_FILE_DIR:Plinkora_LV2>/.. "${PLINKORA_LV2_URI}" ${host})
        set_tests_properties(Host.KeyboardButtonIn_${host} PROPERTIES TIMEOUT 120)
    endforeach()
endif()
