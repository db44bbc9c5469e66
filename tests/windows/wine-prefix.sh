#!/usr/bin/env bash
# wine-prefix.sh TEMPLATE
# Makes the Wine prefix that every Windows test copies, unless it is there
# already for this Wine: `wineboot -i` takes several seconds, a copy of hard
# links a fraction of one. Its relay trace is kept to the message boxes, so
# that a test reads their texts from the program's standard error.
set -euo pipefail
template=$(realpath -m "$1")  # Wine takes only an absolute path
export WINEPREFIX=$template WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
version=$(wine --version 2>/dev/null)
if [ "$(cat "$template/.made-by" 2>/dev/null)" = "$version" ]; then
    exit 0
fi
rm -rf "$template"
wineboot -i
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d 'user32.MessageBoxW;user32.MessageBoxA' /f
# Its registry is on disk once the server has ended.
wineserver -w
echo "$version" >"$template/.made-by"
