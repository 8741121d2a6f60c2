# Sourced: find_tool NAME prints the program's path, found on PATH or where Debian
# puts the administrator's tools (/usr/local/sbin, /usr/sbin, /sbin), which a normal
# user's PATH does not hold; status 1 when it is in neither. The C++ counterpart of
# the tests and benches is tests/common/FindTool.h.
find_tool() {
    command -v "$1" 2>/dev/null && return 0
    for dir in /usr/local/sbin /usr/sbin /sbin; do
        if [ -x "$dir/$1" ] && [ ! -d "$dir/$1" ]; then
            echo "$dir/$1"
            return 0
        fi
    done
    return 1
}
