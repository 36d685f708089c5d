# shellcheck shell=bash
# Sourced by bench/window_cost.sh: the same figures for small DOS probes in
# DOSBox, where dosbox and nasm are installed, each beside ours as the ratio
# ours / DOSBox of runs taken in turn. Probes (dos_probes/): mode 13h and a
# key wait; a fade of 52 BIOS block writes with 8 ms waits; a fade of 64/63
# retrace-paced port writes. The fades repeat until a key.

# dosbox_run PROBE OUT: the probe in DOSBox, marks at 2 s and 4 s, then a key.
dosbox_run() {
    local dir
    dir=$(mktemp -d -p "$tmp")
    cp "$tmp/probes/$1.com" "$dir/PROBE.COM"
    (cd "$dir" && "$runner" --name "DOSBox*" --at 2000:mark --at 4000:mark --at 4200:key:Return --at 6000:stop \
        -- dosbox -c "mount c $dir" -c "c:" -c "PROBE.COM" -c "exit" >"$2" 2>/dev/null)
    rm -rf "$dir"
}

# ratios OURS_RATES DOSBOX_RATES: ours / DOSBox pair by pair.
ratios() { paste "$1" "$2" | awk '$2 > 0 { printf "%.6f\n", $1 / $2 }'; }

dosbox_figures() {
    if ! command -v dosbox >/dev/null || ! command -v nasm >/dev/null; then
        echo "DOSBox probes: skipped (needs dosbox and nasm)"
        return 0
    fi
    mkdir -p "$tmp/probes"
    local probe
    for probe in wait fade_bios fade_ports; do
        nasm -f bin -i "$here/dos_probes/" -o "$tmp/probes/$probe.com" "$here/dos_probes/$probe.asm" ||
            { echo "DOSBox probes: $probe does not assemble"; return 1; }
    done
    local i f
    for i in $(seq "$runs"); do
        for probe in wait fade_bios fade_ports; do dosbox_run "$probe" "$tmp/dosbox_$probe.$i"; done
    done
    for f in "$tmp"/dosbox_wait.*; do rate "$f" 2000 4000; done >"$tmp/dosbox_wait"
    for f in "$tmp"/dosbox_fade_bios.*; do rate "$f" 2000 4000; done >"$tmp/dosbox_fade_bios"
    for f in "$tmp"/dosbox_fade_ports.*; do rate "$f" 2000 4000; done >"$tmp/dosbox_fade_ports"
    for f in "$tmp"/bannerc.*; do rate "$f" 1000 2900; done >"$tmp/ours_wait"
    for f in "$tmp"/bannerc.*; do rate "$f" 3000 3400; done >"$tmp/ours_fade_bios"
    for f in "$tmp"/orderdesk.*; do rate "$f" 1000 1800; done >"$tmp/ours_fade_ports"
    stats "DOSBox probe: mode 13h waiting for a key" "CPU-s/10s" 10 "" <"$tmp/dosbox_wait"
    ratios "$tmp/ours_wait" "$tmp/dosbox_wait" | stats "  bannerc / DOSBox" "x" 1 ""
    stats "DOSBox probe: fade, BIOS writes, 8 ms waits" "cores" 1 "" <"$tmp/dosbox_fade_bios"
    ratios "$tmp/ours_fade_bios" "$tmp/dosbox_fade_bios" | stats "  bannerc / DOSBox" "x" 1 ""
    stats "DOSBox probe: fade, retrace-paced port writes" "cores" 1 "" <"$tmp/dosbox_fade_ports"
    ratios "$tmp/ours_fade_ports" "$tmp/dosbox_fade_ports" | stats "  orderdesk / DOSBox" "x" 1 ""
}
