#!/usr/bin/env bash
# Configures a small outer project that adds Plinkora with add_subdirectory,
# as a host vendor's superbuild or a packaging build does, and checks that
# every file of the project is found in the project's own folders: the outer
# project's source folder holds only its CMakeLists.txt, so any path into it
# that the generated build names means a file looked up in the wrong place.
#
#   subdirectory_configure_test.sh PROJECT_SOURCE_DIR
set -euo pipefail
PROJECT="$(realpath "$1")"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/plinkora-superbuild.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

OUTER="$WORK/outer"
mkdir -p "$OUTER"
cat >"$OUTER/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.22)
project(OuterBuild LANGUAGES C CXX)
add_subdirectory("$PROJECT" plinkora)
CMAKE

cmake -S "$OUTER" -B "$WORK/out" >"$WORK/configure.log" 2>&1 ||
    { tail -n 30 "$WORK/configure.log"; fail "the outer build does not configure"; }

# Every generated build file, searched for paths into the outer source folder.
strays="$(grep -rhoI --exclude=CMakeCache.txt "$OUTER/[^\"' ;)]*" "$WORK/out" \
          | grep -vx "$OUTER/CMakeLists.txt" | sort -u || true)"
[ -z "$strays" ] || fail "the build looks for the project's files in the outer project: $strays"

# The project's own files are found where they are.
grep -rqF "$PROJECT/tools/contentpack/" "$WORK/out/plinkora/tests" || fail "the tests do not compile the content pack's code"
grep -rqF "$PROJECT/resources/presets/" "$WORK/out/plinkora" || fail "the factory presets are not embedded"
grep -rqF "PLINKORA_SOURCE_DIR=\\\"$PROJECT\\\"" "$WORK/out/plinkora/tests" ||
    grep -rqF "PLINKORA_SOURCE_DIR=\"$PROJECT\"" "$WORK/out/plinkora/tests" ||
    fail "the tests are not given the project's source folder"

# A build of its own picks Release; inside another build the outer project decides.
! grep -q "^CMAKE_BUILD_TYPE:STRING=Release" "$WORK/out/CMakeCache.txt" ||
    fail "the project forces the outer build's build type"

echo "Plinkora configures as a subdirectory of another build, with its files in its own folders"
