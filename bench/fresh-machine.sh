#!/usr/bin/env bash
# How long a newcomer waits: scripts/test from a fresh clone on a fresh Debian 12 machine, apt
# included. Makes a minimal Debian root (debootstrap --variant=minbase, plus git to clone with),
# clones this repository's HEAD into it and runs `time scripts/test` there, each output line
# stamped with the time of day. The root is entered as a container (a mount namespace of its own
# and pivot_root), not a chroot: the kernel refuses user namespaces inside a chroot, and the
# office's sandbox needs them. Needs root, debootstrap and Debian's archive; takes 15 minutes and
# 5 GB. Not a test: run it by hand on a quiet machine.
# Usage: bench/fresh-machine.sh [FOLDER]   (default: a new folder under /var/tmp, removed after)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap, mounts)"; exit 1; }
command -v debootstrap >/dev/null || { echo "needs debootstrap (apt-get install debootstrap)"; exit 1; }
root=${1:-$(mktemp -d /var/tmp/kv-fresh-XXXXXX)}
[ -n "${1:-}" ] || trap 'rm -rf --one-file-system "$root"' EXIT

source "$here/scripts/fresh-root.sh"
inside() { fresh_root_run "$root" "$@"; }

fresh_root_make "$root"
inside bash -c 'apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  --no-install-recommends git ca-certificates >/dev/null && rm -rf /var/lib/apt/lists/*'
mkdir -p "$root/src"
git clone -q "$here" "$root/src/korvantaplex"
echo "fresh machine in $root, $(git -C "$here" log --oneline -1 | cut -c1-60)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
inside bash -c 'cd /src/korvantaplex && time scripts/test' 2>&1 |
  while IFS= read -r line; do printf '%(%T)T %s\n' -1 "$line"; done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
