# Sourced by the scripts in scripts/: the Debian packages the build needs, those
# the tests need besides (Graphviz's dot draws the line diagrams, clang checks
# the driver's locking), and a function that installs the missing ones of the
# packages it is given. Its messages go to standard error.

dravi_packages=(g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev libicu-dev xz-utils)
dravi_test_packages=(graphviz clang)

install_missing_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update >&2
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}" >&2
}
