# A fresh minimal Debian 12 root to try the project or its package in, as a new machine has it.
# Sourced by scripts/package-check and bench/fresh-machine.sh; needs root and debootstrap.
#   fresh_root_make ROOT    debootstrap --variant=minbase bookworm into ROOT (from the default mirror)
#   fresh_root_run ROOT CMD...   runs CMD as root inside ROOT, entered as a container

fresh_root_make() {
  debootstrap --variant=minbase bookworm "$1" >/dev/null
  cp /etc/resolv.conf "$1/etc/"
}

# A mount namespace of its own and pivot_root, not a chroot: the kernel refuses user namespaces
# inside a chroot, and the office's sandbox needs them.
fresh_root_run() {
  unshare --mount --fork --propagation private bash -c '
    set -e
    root=$1; shift
    mount --rbind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mkdir -p "$root/.oldroot"
    cd "$root"
    pivot_root . .oldroot
    umount -l /.oldroot
    cd /
    exec env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
  ' sh "$@"
}
