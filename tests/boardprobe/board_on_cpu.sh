#!/usr/bin/env bash
# boardprobe on the camera's CPU class: the shipped (MinSizeRel) armel
# program runs under qemu-arm, emulating an ARMv5TE core (arm926), on the
# fake board of each case below; the native program runs on the same board.
# Both must leave the same bytes: every file under /hisi/etc, what was
# written to the GPIO files, the ADC requests the device saw, standard output
# and error, and the exit status.
#
# Each run has a private root of its own (a mount namespace): the board's
# files are real files there (/sys/class/gpio, /dev/io_dev, /hisi/etc), the
# build machine's /usr and /etc are bound in read-only for the emulator, the
# armel C library and the native program, and boardprobe_adc_request answers
# the one ADC request that neither the emulator nor a regular file can.
#
#   tests/boardprobe/board_on_cpu.sh [WORK_DIR]
# Environment: BOARD_ON_CPU_ARMEL (an armel boardprobe build folder to use
# instead of building one: how a changed build is tried by hand),
# BOARD_ON_CPU_NO_SHIM=1 (run the armel program without the ADC stand-in),
# ISPTUNE_JOBS (at most this many runs and compilers at once).
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$top/build-test/board-cpu}
jobs=${ISPTUNE_JOBS:-$(nproc)}

# build NAME [cmake options...]: boardprobe and the ADC stand-in at the
# shipped build type.
build() {
    local dir=$work/$1
    shift
    rm -rf "$dir"
    if ! { cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DISPTUNE_BUILD_TOOLS=OFF \
        -DISPTUNE_BUILD_BENCH=OFF "$@" >"$dir.log" 2>&1 &&
        cmake --build "$dir" -j "$jobs" --target boardprobe boardprobe_adc_request >>"$dir.log" 2>&1; }; then
        echo "board_on_cpu: build $dir failed:"
        tail -n 30 "$dir.log"
        return 1
    fi
}

# The cases: name, GPIO value file ("-": no GPIO interface), device contents
# ("-": no device), Device.ini and Ver.ini ("-": missing), as printf formats.
dev='A=1\nB=0\nB1T0A1M0C0P1=0\n'
ver_ns='V1.0 2017\nAAA_BBB_NotSupport_W_CCC\nBuild 7\n'
ver_b1='V1.0 2017\nAAA_BBB_B1T0A1M0C0P1_W_CCC\nBuild 7\n'
cases() {
    local raw
    # Every edge of the voltage windows (raw results, 3.3 V over 1024 steps):
    # GPIO 1 selects the B1 variant in window 1 and B2 in window 3.
    for raw in 0 62 63 193 194 318 319 449 450 574 575 620 621 744 745 791 792 915 916 961 962 1023; do
        printf '%s\n' "edge-$raw|1\n|$raw|$dev|$ver_ns"
    done
    printf '%s\n' "gpio0|0\n|683|$dev|$ver_ns"
    printf '%s\n' "gpio2|2\n|683|$dev|$ver_ns"
    printf '%s\n' "gpio3|3\n|1023|$dev|$ver_b1"
    printf '%s\n' "gpio4|4\n|256|$dev|$ver_ns"
    printf '%s\n' "gpio-letter|x\n|256|$dev|$ver_ns"
    printf '%s\n' "gpio-empty||256|$dev|$ver_ns"
    printf '%s\n' "no-gpio|-|256|$dev|$ver_ns"
    printf '%s\n' "adc-fails|1\n|EIO|$dev|$ver_b1"
    printf '%s\n' "no-device|1\n|-|$dev|$ver_b1"
    printf '%s\n' "no-flag-file|1\n|256|-|$ver_ns"
    printf '%s\n' "no-version-file|1\n|256|$dev|-"
    printf '%s\n' "version-grows|1\n|256|$dev|$ver_ns"
    printf '%s\n' "version-shrinks|0\n|256|A=1\nB1T0A1M0C0P1=1\n|$ver_b1"
    printf '%s\n' "version-same-length|1\n|683|$dev|$ver_b1"
    printf '%s\n' "flag-already-set|1\n|256|A=0\nB1T0A1M0C0P1=1\n|$ver_b1"
    printf '%s\n' "crlf|1\n|683|A=1\r\nB1T0A1M0C0P1=1\r\n|V1.0 2017\r\nAAA_BBB_B1T0A1M0C0P1_W_CCC\r\nBuild 7\r\n"
}

# board ROOT GPIO ADC DEV VER: the fake board's files.
board() {
    local root=$1
    mkdir -p "$root/probe" "$root/dev" "$root/proc" "$root/usr" "$root/etc" "$root/hisi/etc" "$root/sys/class"
    if [ "$2" != - ]; then
        mkdir -p "$root/sys/class/gpio/gpio2"
        : >"$root/sys/class/gpio/export"
        : >"$root/sys/class/gpio/unexport"
        : >"$root/sys/class/gpio/gpio2/direction"
        # shellcheck disable=SC2059  # the case's contents are printf formats
        printf "$2" >"$root/sys/class/gpio/gpio2/value"
    fi
    [ "$3" = - ] || printf '%s' "$3" >"$root/dev/io_dev"
    # shellcheck disable=SC2059  # the case's contents are printf formats
    [ "$4" = - ] || printf "$4" >"$root/hisi/etc/Device.ini"
    # shellcheck disable=SC2059
    [ "$5" = - ] || printf "$5" >"$root/hisi/etc/Ver.ini"
    : >"$root/dev/null"
    # The top-level links of a merged /usr (lib -> usr/lib, ...) as the
    # build machine has them; a real folder is bound in like /usr.
    local entry
    for entry in bin sbin lib lib32 lib64 libx32; do
        if [ -L "/$entry" ]; then
            ln -s "$(readlink "/$entry")" "$root/$entry"
        elif [ -d "/$entry" ]; then
            mkdir -p "$root/$entry"
        fi
    done
}

# in_root ROOT OUT COMMAND...: COMMAND in ROOT as its /, with the build
# machine's /usr, /etc and the like bound in read-only; standard output and
# error and the exit status land in OUT.
in_root() {
    local root=$1 out=$2 user=()
    shift 2
    [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
    local status=0
    # shellcheck disable=SC2016  # the script is for the inner sh
    unshare --mount "${user[@]}" sh -c '
        root=$1; shift
        for dir in usr etc bin sbin lib lib32 lib64 libx32; do
            [ -d "$root/$dir" ] && [ ! -L "$root/$dir" ] || continue
            mount --rbind "/$dir" "$root/$dir" && mount -o remount,bind,ro "$root/$dir" || exit 125
        done
        mount --rbind /proc "$root/proc" && mount --bind /dev/null "$root/dev/null" || exit 125
        exec chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin "$@"' sh "$root" "$@" \
        >"$out/stdout" 2>"$out/stderr" || status=$?
    echo "$status" >"$out/status"
}

# run BUILD NAME GPIO ADC DEV VER: one run; what it left goes to
# $work/runs/BUILD/NAME (the board's files after the run, its output).
run() {
    local kind=$1 name=$2 dir=$work/runs/$1/$2
    shift 2
    rm -rf "$dir" && mkdir -p "$dir/out"
    board "$dir/root" "$@"
    local bin=$work/$kind/DeviceIdentify/boardprobe shim=$work/$kind/tests/boardprobe/libboardprobe_adc_request.so
    [ "$kind" = armel ] && [ -n "${BOARD_ON_CPU_ARMEL:-}" ] &&
        bin=$BOARD_ON_CPU_ARMEL/DeviceIdentify/boardprobe
    cp "$bin" "$dir/root/probe/boardprobe" && cp "$shim" "$dir/root/probe/adc_request.so" || return 1
    if [ "$kind" = native ]; then
        in_root "$dir/root" "$dir/out" LD_PRELOAD=/probe/adc_request.so /probe/boardprobe
    elif [ -n "${BOARD_ON_CPU_NO_SHIM:-}" ]; then
        in_root "$dir/root" "$dir/out" qemu-arm -cpu arm926 -L /usr/arm-linux-gnueabi /probe/boardprobe
    else
        in_root "$dir/root" "$dir/out" qemu-arm -cpu arm926 -L /usr/arm-linux-gnueabi \
            -E LD_PRELOAD=/probe/adc_request.so /probe/boardprobe
    fi
    # What the run left on the board: flag and version files (and anything
    # else under /hisi/etc), the GPIO files, the device's request log.
    mkdir -p "$dir/out/board"
    cp -a "$dir/root/hisi" "$dir/out/board/hisi"
    if [ -d "$dir/root/sys/class/gpio" ]; then cp -a "$dir/root/sys/class/gpio" "$dir/out/board/gpio"; fi
    if [ -f "$dir/root/dev/io_dev.log" ]; then cp "$dir/root/dev/io_dev.log" "$dir/out/board/io_dev.log"; fi
    rm -rf "$dir/root"
    return 0
}

run_line() {
    local kind=$1 line=$2 name gpio adc dev ver
    IFS='|' read -r name gpio adc dev ver <<<"$line"
    run "$kind" "$name" "$gpio" "$adc" "$dev" "$ver"
}

main() {
    mkdir -p "$work"
    build native || return 1
    build armel -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armel-toolchain.cmake" || return 1
    rm -rf "$work/runs"
    export -f board in_root run run_line
    export work
    local lines
    mapfile -t lines < <(cases)
    # shellcheck disable=SC2016  # the script is for the inner bash
    printf '%s\n' "${lines[@]}" | sed 's/^/native\t/; p; s/^native/armel/' |
        xargs -d '\n' -P "$jobs" -n 1 bash -c 'IFS=$'"'"'\t'"'"' read -r kind line <<<"$1"; run_line "$kind" "$line"' run ||
        { echo "board_on_cpu: a run could not be set up"; return 1; }
    local total=0 matched=0 name status
    for line in "${lines[@]}"; do
        name=${line%%|*}
        total=$((total + 1))
        # boardprobe always ends with 0; anything else here is a run that
        # could not start (125 to 127) or a crash, on both sides alike.
        status=$(cat "$work/runs/native/$name/out/status")
        if [ "$status" != 0 ]; then
            echo "board_on_cpu: $name: the native run ended with $status:"
            head -n 5 "$work/runs/native/$name/out/stderr"
        elif ! diff -r "$work/runs/native/$name/out" "$work/runs/armel/$name/out" >"$work/runs/$name.diff" 2>&1; then
            echo "board_on_cpu: $name: the armel run differs from the native run:"
            head -n 40 "$work/runs/$name.diff"
        else
            matched=$((matched + 1))
            rm -f "$work/runs/$name.diff"
        fi
    done
    echo "armel boardprobe: $matched of $total runs match the native build"
    [ "$matched" -eq "$total" ]
}

main
