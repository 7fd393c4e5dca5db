#!/bin/sh
# jexlogic developer entry point.
#   ./dev.sh run [analyzer|diagnostics]   install what is missing, build, start the program in the
#                                          current directory (its JEXLOGIC.CFG, its captures)
#   ./dev.sh test                          install what is missing, build, run every test
#   ./dev.sh bench                         build and run the benchmarks
#   ./dev.sh faults                        which self-tests (F1-F5, F8) find which board fault, with totals
# Builds go to ./build. Set JEXLOGIC_BOARD=hardware to build for a real board.
set -eu
# The program runs where it was called from: that is where JEXLOGIC.CFG and the captures are.
caller=$(pwd)
cd "$(dirname "$0")"
repo=$(pwd)

PACKAGES="cmake ninja-build g++ pkg-config libncurses-dev googletest libgtest-dev libgmock-dev \
libbenchmark-dev zlib1g-dev libpng-dev libvterm-dev libzip-dev libsigrokdecode-dev libcairo2-dev fonts-dejavu-core fontconfig \
libexpat1-dev libcap-dev libsigrok-dev"

install_missing() {
    missing=""
    for p in $PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "dev.sh: installing$missing"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
}

configure() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJEXLOGIC_BOARD="${JEXLOGIC_BOARD:-simboard}" "$@" >/dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
run)
    program=${2:-analyzer}
    case $program in analyzer | diagnostics) ;; *) echo "dev.sh: no program $program" >&2; exit 2 ;; esac
    install_missing
    configure
    cmake --build build --target "$program" -j "$jobs"
    cd "$caller"
    exec "$repo/build/$program/$program"
    ;;
test)
    install_missing
    configure
    cmake --build build -j "$jobs"
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
bench)
    install_missing
    configure
    cmake --build build -j "$jobs"
    find build/bench -type f -perm -u+x -name '*bench*' | sort | while read -r b; do
        echo "== $b"
        "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
    done
    ;;
faults)
    install_missing
    configure
    cmake --build build --target fault_table -j "$jobs"
    exec build/tests/diagnostics/fault_table
    ;;
*)
    sed -n '2,8p' "$repo/$(basename "$0")" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
