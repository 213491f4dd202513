# Code that more than one program of the project links, each compiled once
# into a static library of its own. The first folder that needs one declares
# it (the tests come before the benchmarks and the tools).

# The content-pack generator's code (tools/contentpack): the generator's
# command-line entry point links it, and the tests test it directly.
function(plinkora_content_pack_library)
    if(TARGET PlinkoraContentPackCode)
        return()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/contentpack/*.cpp)
    add_library(PlinkoraContentPackCode STATIC EXCLUDE_FROM_ALL ${sources})
    target_include_directories(PlinkoraContentPackCode PUBLIC ${PROJECT_SOURCE_DIR}/tools)
    target_link_libraries(PlinkoraContentPackCode PUBLIC PlinkoraCore)
endfunction()

# The tests' fixture writers (a fresh HOME, WAV files, instrument folders),
# which the benchmarks use to build their inputs as well.
function(plinkora_fixture_library)
    if(TARGET PlinkoraFixtures)
        return()
    endif()
    add_library(PlinkoraFixtures STATIC EXCLUDE_FROM_ALL ${PLINKORA_FIXTURE_SOURCES})
    target_include_directories(PlinkoraFixtures PUBLIC ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(PlinkoraFixtures PUBLIC PlinkoraCore)
endfunction()

set(PLINKORA_FIXTURE_SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/InstrumentFixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TestHome.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/WavFixture.cpp)
